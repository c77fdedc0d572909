// The current colour scheme: 128 colour slots that every screen draws with,
// and the scheme files "user\<name>.clr" that hold them (the raw 512-byte
// table, little-endian, slot 0 first).
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

constexpr int COLOR_TABLE_SIZE = 128;
constexpr int COLOR_TABLE_BYTES = COLOR_TABLE_SIZE * 4;

// Slots the screens name.
enum : int {
    COLORIDX_BACKGROUND = 0,      // 背景
    COLORIDX_HIGHLIGHT_BK = 1,    // 高亮度背景
    COLORIDX_SYSTEM_HINT = 2,     // 系统提示
    COLORIDX_SYSTEM_TEXT = 3,     // 系统文字
    COLORIDX_FRAME = 4,           // 画面外框
    COLORIDX_SMALL_FRAME = 5,     // 小边框
    COLORIDX_STOCK_NAME = 6,      // 股票名称
    COLORIDX_STOCK_CODE = 7,      // 股票代码
    COLORIDX_VALUE_LABEL = 8,     // 数值说明
    COLORIDX_DATE_TIME = 9,       // 日期时间
    COLORIDX_QUOTE_TITLE = 10,    // 报价-标题
    COLORIDX_QUOTE_RISE = 11,     // 报价-上涨
    COLORIDX_QUOTE_FLAT = 12,     // 报价-平盘
    COLORIDX_QUOTE_FALL = 13,     // 报价-下跌
    COLORIDX_QUOTE_VOLUME = 14,   // 报价-总手
    COLORIDX_CUR_VOLUME = 15,     // 报价-现手
    COLORIDX_QUOTE_AMOUNT = 16,   // 报价-金额
    COLORIDX_LIST_FRAME = 45,     // frame lines of the lists
    COLORIDX_RISE = 52,
    COLORIDX_FALL = 53,
    COLORIDX_EMPHASIS = 55,
};

// The table in use and the name of the scheme it came from.
extern COLORREF g_colorTable[COLOR_TABLE_SIZE];
extern CString g_strColorScheme;

// The name of the default scheme.
extern const char* const DEFAULT_COLOR_SCHEME;

// Fills slots 0-38 and 40-63 with the built-in colours; the other slots keep
// what they hold.
void DefaultColorScheme(COLORREF* pTable);
// Reads up to 512 bytes of the scheme file into the table (a short file
// leaves the slots it does not cover as they were); the built-in scheme when
// the file cannot be opened. Reports nothing.
void LoadColorScheme(const CString& strName, COLORREF* pTable);
// Writes the whole table to the scheme file, replacing it; FALSE when it
// cannot be written (the old file then stays) or the name is not a plain
// file name.
BOOL SaveColorScheme(const CString& strName, const COLORREF* pTable);
// A scheme name that can be a file name of the scheme folder: not empty, not
// "." or "..", without a path separator or a drive colon.
BOOL IsColorSchemeName(const CString& strName);
// "user\" + name + ".clr", relative to the application folder.
CString GetColorSchemePath(const CString& strName);
// The built-in palette (38 entries; the first 16 are the basic colours the
// appearance dialog offers).
constexpr int COLOR_PALETTE_SIZE = 38;
COLORREF GetPaletteColor(int nIndex);
