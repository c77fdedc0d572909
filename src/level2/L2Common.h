// What the Level-2 panes share: the stock's display rules, the view's cell
// heights, the cache files of the trading day, the request path on the
// view's quote socket and a few drawing steps.
#pragma once

#include <string_view>

#include "platform/CString.h"
#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CBlockBase;
class CDC;
class CMenuEx;
class CFont;
class CGoods;
class CSockData;

// Prices with three decimals: Shanghai B shares, funds and warrants.
BOOL L2ThreeDecimals(CGoods* pGoods);
// Volumes as received instead of in hands: indexes and kinds 5 and 6.
BOOL L2RawVolume(CGoods* pGoods);
// The view's title and list cell heights (the title font's text height,
// the list character cell's height).
int L2TitleCellHeight();
int L2ListCellHeight();
// How high a text in the font is (0 without a font).
int L2FontHeight(CFont* pFont);
// Makes font the largest face of that name and weight whose text is at
// most nHeight pixels high.
void L2MakeFaceWithin(CFont& font, int nHeight, int nWeight, const char* pszFace);
int L2ListCellWidth();
// The view's digit cell (its fixed-pitch character cell).
CSize L2DigitCell();

// Reads a whole cache file; FALSE when it cannot be read.
BOOL L2ReadCacheFile(const CString& strPath, std::string& bytes);
// Replaces a cache file whole (temporary file and rename), creating its
// folder first.
BOOL L2WriteCacheFile(const CString& strPath, std::string_view bytes);

// Queues the body on the record of the serial, made with the type when the
// socket has none; the record, NULL without a socket.
CSockData* L2SendRequest(DWORD dwSerial, WORD wType, const BYTE* pBody, int nLength);

void L2Line(CDC* pDC, int x1, int y1, int x2, int y2);
// A dashed vertical line (dash 3, gap 3) in the current pen.
void L2DashedColumn(CDC* pDC, int x, int y1, int y2);
// The title of a pane: the stock's name in colour 6, the title after it in
// colour 3, in the view's title font.
void L2DrawTitle(CDC* pDC, CGoods* pGoods, const char* pszTitle, const CRect& rcTitle);
// "第n页/共m页" right-aligned in the title row, a few pixels inside its right
// edge (the screen's edge on a full-screen pane), in the current font; the
// text colour is left at the system text colour.
void L2DrawPageCount(CDC* pDC, int nPage, int nPages, const CRect& rcTitle);
// Where the nSlot-th place of a paged pane's page lies: the page is
// nColumns groups side by side of nRowsPerColumn rows each, under the title
// (nHeaderHeight) and the captions' row; empty for a slot off the page.
CRect L2PageSlotRect(const CRect& rcPane, int nSlot, int nColumns, int nRowsPerColumn, int nHeaderHeight,
                     int nRowHeight);
// The rise, flat or fall colour of a price against the previous close.
COLORREF L2PriceColour(float fPreClose, float fPrice);

// The paging items of a pane's context menu: 34000 "上一页", 34001 "下一页",
// 34002 "最前一页", 34003 "最后一页"; the command runs the pane's page up,
// page down, home or end key. 0 for another command.
void L2AppendPagingMenu(CMenuEx* pMenu);
int L2PagingCommand(CBlockBase* pBlock, UINT nID);
