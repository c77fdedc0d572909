// The column record of the quote lists and grids: 36 bytes, stored in column
// files exactly as held in memory (little-endian).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

constexpr int GRID_FIELD_SIZE = 36;
constexpr int GRID_CAPTION_SIZE = 20;
// The field id of an indicator-line column.
constexpr short GRID_FIELD_INDICATOR = -100;

class CGridField
{
public:
    CGridField() = default;
    CGridField(const CGridField& other) { *this = other; }
    ~CGridField() = default;
    // Copies all seven members; the caption as a NUL-terminated text.
    CGridField& operator=(const CGridField& other);

    // The caption as a text (up to its NUL).
    CString GetCaption() const;
    // Stores a caption of at most 19 bytes, cut before a GBK character that
    // would not fit whole.
    void SetCaption(const CString& strCaption);
    // The column's title: the caption of an indicator column, else the field's.
    CString GetTitle() const;
    // The title a list's header shows: an indicator column's figures are of
    // the last whole day, which is named when it is not the trading date
    // ("MACD-DIF(12-29)").
    CString GetHeaderTitle() const;

    // The 36 bytes of the record.
    void ToBytes(BYTE* pDst) const;
    // Reads 36 bytes; the caption always ends in a NUL.
    void FromBytes(const BYTE* pSrc);

public:
    int16_t m_nFieldId = -1;
    int16_t m_nWidth = 8;
    int16_t m_nLeft = 0;
    int16_t m_nRight = 8;
    int32_t m_bShown = 1;
    int32_t m_bIndicator = 0;
    char m_szCaption[GRID_CAPTION_SIZE] = {};
};
static_assert(sizeof(CGridField) == GRID_FIELD_SIZE, "a column record is 36 bytes");

// The owned column arrays the lists and the column dialog keep.
using CGridFieldArray = std::vector<CGridField*>;

// Deletes every record and empties the array.
void ClearGridFields(CGridFieldArray& fields);
// Replaces the records of dst by copies of those of src.
void CopyGridFields(CGridFieldArray& dst, const CGridFieldArray& src);
// Appends the ten default columns: 名称, 开盘, 成交, 涨跌, 总手, 现手, 最高,
// 最低, 买入价, 卖出价, each with its field's default width.
void BuildDefaultColumns(CGridFieldArray& fields);

// Column files: a bare sequence of 40-byte records, each an int32 (0) and a
// column's 36 bytes. Appends the file's columns; FALSE (nothing appended)
// when it cannot be read or its length is not a multiple of 40.
constexpr int GRID_FILE_RECORD_SIZE = 40;
BOOL LoadGridFieldFile(const CString& strPath, CGridFieldArray& fields);
// Writes the columns in order (the folder made when missing), atomically;
// FALSE when the file could not be written.
BOOL SaveGridFieldFile(const CString& strPath, const CGridFieldArray& fields);
// Writes the columns a list (pFrom) took from the column setup (科目设置),
// then every other list of the file shows them too; when the file cannot be
// written the list keeps showing them for this run, and the user is told so:
// they are not kept.
BOOL SaveChosenColumns(const CString& strPath, const CGridFieldArray& fields, const void* pFrom);
constexpr char COLUMNS_NOT_KEPT[] = "保存科目设置出错：新的栏目只在本次运行中显示，不会保留！";

// The column files of the quote lists ("TVPM...") and of the DDE list
// ("TVDDE...") for a screen width, and every one of them of every width, in
// the user folder.
const char* ListColumnFileName(int nScreenWidth);
const char* DdeColumnFileName(int nScreenWidth);
std::vector<CString> ColumnFilePaths();
// A column file's bytes with every indicator column of strOld (caption
// "OLD-LINE") captioned "NEW-LINE", every other byte as it was: 1 when a
// column was renamed, 0 when none names it or the bytes are no column file,
// -1 when a new caption is longer than a caption holds (*pTooLong: it).
int RenameIndicatorColumns(const std::string& bytes, const CString& strOld, const CString& strNew, std::string& out,
                           CString* pTooLong = nullptr);

// The 32 fields the column setup offers, in order.
constexpr int OFFERED_FIELD_COUNT = 32;
extern const short g_offeredFields[OFFERED_FIELD_COUNT];

// At most nMax bytes of a GBK text, never splitting a double-byte character.
CString CutGbkText(const CString& strText, int nMax);
