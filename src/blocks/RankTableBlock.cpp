/*
 * Shows nine ranking tables in a three by three grid, with one marked row that keys and clicks
 * move. Rows come from a cache file first, then from replies to a request carrying the group's
 * type mask. AddData reads the cache and sends the request; Data takes the reply, has DecodeReply
 * fill and redraw the tables, and writes the cache again. The mark is a table index plus a row,
 * and the marked stock's code is kept beside it, so that the mark can follow the stock when a new
 * ranking reorders the rows.
 */
#include "blocks/RankTableBlock.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "blocks/BodyReader.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "blocks/TopListBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "net/AppSession.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/CmdUI.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/GdiObjects.h"
#include "platform/Sync.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

namespace {

// What sets one ranking apart from the next. nField is the field that scales and labels the third
// column; nDir is only handed on to the table, as rows are shown in the order the reply gives
// them.
struct TableSpec
{
    const char* pszTitle;
    short nField;
    signed char nDir;
};

// The position in this array is the table's identity: the table byte of a reply, the order in the
// cache file and the place in the grid all count the same way. Index 3 is the left table of the
// second row. Reordering the entries would put rows under the wrong titles.
const TableSpec kTables[RANK_TABLE_COUNT] = {
    {"今日涨幅排名", 25, -1},   {"5分钟涨幅排名", 31, -1}, {"今日委比前几名", 26, -1},
    {"今日跌幅排名", 25, 1},    {"5分钟跌幅排名", 31, 1},  {"今日委比后几名", 26, 1},
    {"今日震幅排名", 29, -1},   {"今日量比排名", 23, -1},  {"今日总金额排名", 6, -1},
};

// Falls back to 8 by 16 without a host, so that the layout arithmetic still has a usable size.
CSize CharCell()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetCharSize(FALSE) : CSize(8, 16);
}

// The figures end this far inside the table, clear of the next table's names
// and of the window's edge beside the right-hand tables (a pixel from it
// they read as cut).
constexpr int kRightMargin = 3;

// A stock missing from the data tables counts as not having three decimals.
BOOL IsThreeDecimals(int nFullCode)
{
    CGoods* pGoods = GetDataTables().FindStock(nFullCode);
    return pGoods && (pGoods->IsShanghaiB() || pGoods->IsFund() || pGoods->IsWarrant());
}

// Copies the date out under the data lock, which is released on return.
int ReadTradeDate()
{
    CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
    return GetDataTables().m_nTradeDate;
}

}  // namespace

// -- CRankTable

CRankTable::~CRankTable() = default;

// Resets the rows and their count but leaves the visible row count and the columns, which depend
// on the rectangle.
void CRankTable::Clear()
{
    for (RankRow& r : m_rows) r = RankRow();
    m_nRowCount = 0;
}

// The rectangle decides how many rows fit, and that must be known before LayoutColumns, which
// measures only rows that are shown. With lh 16 and a height of 200, (200 - 24 - 2.5) / 21 gives 8
// rows; the last one starts 178 pixels down and ends at 194.
void CRankTable::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const int lh = CharCell().cy;
    // Row n stands (n + 1.5) row steps down and is lh high: the last one
    // shown ends inside the table (it ran up to 2.5 pixels past its bottom,
    // cutting the names' feet).
    const int nFit = static_cast<int>((m_rect.Height() - 1.5 * lh - 2.5) / (lh + 5));
    // A table too low for its title gives a negative figure, which becomes 0 rows; a high one
    // stops at the size of the row array.
    m_nVisibleRows = static_cast<short>(std::clamp(nFit, 0, RANK_TABLE_ROWS));
    LayoutColumns();
}

// Returns -1 on the title and below the last filled row, so a caller never gets a row without
// data.
int CRankTable::HitRow(CPoint pt) const
{
    for (int i = 0; i < m_nVisibleRows && i < m_nRowCount; ++i)
        if (FilledRowRect(i).PtInRect(pt)) return i;
    return -1;
}

// Row bands adjoin without gaps, each lh + 5 high. A row that is not filled or not shown gives an
// empty rectangle, which contains no point.
CRect CRankTable::FilledRowRect(int nRow) const
{
    if (nRow < 0 || nRow >= m_nVisibleRows || nRow >= m_nRowCount) return CRect();
    const int lh = CharCell().cy;
    const int top = m_rect.top + (nRow + 1) * (lh + 5);
    return CRect(m_rect.left, top, m_rect.right, top + lh + 5);
}

// Draws the title band, its rule and then the rows. The columns are laid out again first because
// the rows may have changed since the last drawing. A row is marked only in the current table, and
// an nSelRow of -1 marks none.
void CRankTable::DrawTable(CDC* pDC, BOOL bCurrent, short nSelRow)
{
    if (!pDC) return;
    const int lh = CharCell().cy;
    const CRect rcTitle(m_rect.left, m_rect.top, m_rect.right, static_cast<int>(m_rect.top + 1.5 * lh));
    pDC->FillSolidRect(&rcTitle, RGB(0x1D, 0x1D, 0x1D));
    CFont* pOld = pDC->SelectObject(GetViewFont(VIEW_FONT_NAME));
    pDC->SetTextColor(RGB(0xC0, 0xC0, 0xC0));
    DrawBlockText(pDC, m_strTitle, rcTitle, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (pOld) pDC->SelectObject(pOld);
    CPen pen(PS_SOLID, 1, RGB(0x48, 0x48, 0x48));
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(rcTitle.left, rcTitle.bottom);
    pDC->LineTo(rcTitle.right, rcTitle.bottom);
    pDC->SelectObject(pOldPen);
    LayoutColumns();
    for (short i = 0; i < m_nRowCount && i < m_nVisibleRows; ++i) DrawRow(pDC, i, bCurrent && i == nSelRow);
}

// Builds the name, price and ranked value cells of one row from the current column edges.
// LayoutColumns calls it too, before it has set new edges, and takes only the text widths from the
// cells. The row must lie within m_rows, as it is not checked here.
void CRankTable::MakeCells(short nRow, CQuoteCell cells[3]) const
{
    const RankRow& r = m_rows[nRow];
    const int lh = CharCell().cy;
    // With lh 16 and the table's top at 0, row 2 starts at 3.5 * 21 = 73.5, cut to 73, and ends at
    // 89.
    const int top = static_cast<int>(m_rect.top + (nRow + 1.5) * (lh + 5));
    const int bottom = top + lh;
    const BOOL bThree = IsThreeDecimals(r.nFullCode);
    cells[0].m_nFieldId = FIELD_NAME;
    cells[0].SetRect(m_rect.left + 2, top, m_nNameRight, bottom);
    cells[1].m_nFieldId = FIELD_LAST;
    cells[1].m_fValue = r.fLast;
    cells[1].SetRect(m_nNameRight + 2, top, m_nPriceRight, bottom);
    cells[2].m_nFieldId = m_nSortField;
    cells[2].m_fValue = r.fValue;
    cells[2].SetRect(m_bShowPrice ? m_nPriceRight : m_nNameRight, top, m_rect.right - kRightMargin, bottom);
    for (int i = 0; i < 3; ++i) {
        CQuoteCell& c = cells[i];
        c.m_nFullCode = r.nFullCode;
        c.m_fBase = r.fPreClose;
        c.SetName(r.szName, sizeof(r.szName));
        c.m_bThreeDecimals = bThree;
        c.m_bNoTrade = HasNoTradeToday(r.fLast);
    }
}

// Sets the column edges from the widest text shown and returns whether they moved. Take cw 8 (gap
// 3), left 0, value width 50 and price width 45. At right 200 the value starts at 144, the price
// ends at 124 and names end at 66. At right 150 the value starts at 94 and names would end at 46,
// leaving them 44 pixels; if one needs 56, the price is hidden and names run to 94.
BOOL CRankTable::LayoutColumns()
{
    const int cw = CharCell().cx;
    // Columns a clear 3 px apart at least; the figures' 3 px from the edge
    // come out of these gaps, so a narrow table keeps its price.
    const int gap = std::max(3, (cw - 1) / 2);
    // These stay 0 when the table has no rows, so only the rectangle and the character width place
    // the columns.
    int nName = 0, nPrice = 0, nValue = 0;
    MeasureOnScratchDC([&](CDC* pDC) {
        for (short i = 0; i < m_nRowCount && i < m_nVisibleRows; ++i) {
            CQuoteCell cells[3];
            MakeCells(i, cells);
            nName = std::max(nName, cells[0].MeasureWidth(pDC));
            nPrice = std::max(nPrice, cells[1].MeasureWidth(pDC));
            nValue = std::max(nValue, cells[2].MeasureWidth(pDC));
        }
    });
    // The columns stand where a wide table has them; a narrower one moves
    // the price left of the widest value, then the names left of the widest
    // price. Names that would be cut to make room for the price keep the
    // room, and the price goes.
    const int L = m_rect.left + 2, R = m_rect.right - kRightMargin;
    const int nValueLeft = std::max(L, R - nValue - gap);
    const int nPriceRight = std::min(L + 8 * cw + 2 + 7 * cw, nValueLeft);
    const int nNameRight = std::min(L + 8 * cw, nPriceRight - nPrice - gap);
    const BOOL bShowPrice = nNameRight - L >= nName;
    const int nNewName = bShowPrice ? nNameRight : nValueLeft;
    const int nNewPrice = bShowPrice ? nPriceRight : nValueLeft;
    // Compared before the members are overwritten; DrawChangedRow relies on the answer to choose
    // between one row and the whole table.
    const BOOL bMoved = nNewName != m_nNameRight || nNewPrice != m_nPriceRight || bShowPrice != m_bShowPrice;
    m_nNameRight = nNewName;
    m_nPriceRight = nNewPrice;
    m_bShowPrice = bShowPrice;
    return bMoved;
}

// Redraws one row with the columns as they stand; the caller must have run LayoutColumns for the
// current data. The mark is a line under the row.
void CRankTable::DrawRow(CDC* pDC, short nRow, BOOL bSelected)
{
    // MoveSelection passes -1 here when the mark stands on no row, which must not reach m_rows.
    if (!pDC || nRow < 0 || nRow >= RANK_TABLE_ROWS) return;
    CQuoteCell cells[3];
    MakeCells(nRow, cells);
    const int top = cells[0].m_rect.top, bottom = cells[0].m_rect.bottom;
    // The whole row: the columns may have moved since it was last drawn.
    pDC->FillSolidRect(CRect(m_rect.left, top, m_rect.right, bottom), g_colorTable[COLORIDX_BACKGROUND]);
    // The line lies on the pixel row just below the filled rectangle, so filling does not remove
    // an old mark. An unmarked row therefore draws it in the background colour.
    CPen pen(PS_SOLID, 1, bSelected ? RGB(0xC0, 0xC0, 0xC0) : g_colorTable[COLORIDX_BACKGROUND]);
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(m_rect.left, bottom);
    pDC->LineTo(m_rect.right, bottom);
    pDC->SelectObject(pOldPen);
    // A name wider than its column is cut at a whole character.
    CFont* pNameFont = GetViewFont(VIEW_FONT_NAME);
    // The name's own font has to be selected while the text is fitted, or the cut would be
    // measured with another font.
    CFont* pOldFont = pNameFont ? pDC->SelectObject(pNameFont) : nullptr;
    // strnlen keeps the read inside the array when a name fills it without a closing zero.
    const CString strName = FitBlockText(
        pDC, CString(cells[0].m_szName, static_cast<int>(strnlen(cells[0].m_szName, sizeof(cells[0].m_szName)))),
        cells[0].m_rect.Width());
    if (pOldFont) pDC->SelectObject(pOldFont);
    cells[0].SetName(strName.GetString(), strName.GetLength());
    for (int i = 0; i < 3; ++i) {
        if (i == 1 && !m_bShowPrice) continue;
        cells[i].Draw(pDC, TRUE, 0, -1, 0, CString());
    }
}

// A longer or shorter text in one row can shift the columns of the whole table, and the other rows
// would then stand at the old edges. Only when nothing moved is the single row enough.
void CRankTable::DrawChangedRow(CDC* pDC, short nRow, BOOL bCurrent, short nSelRow)
{
    if (LayoutColumns()) DrawTable(pDC, bCurrent, nSelRow);
    else DrawRow(pDC, nRow, bCurrent && nRow == nSelRow);
}

// -- CRankTableBlock

CRankTableBlock::CRankTableBlock() : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial()))
{
    // Each table takes its title and field from the entry of the same index. The serial drawn in
    // the initializer stays with the block and ties its requests to their replies.
    for (int i = 0; i < RANK_TABLE_COUNT; ++i) {
        CRankTable& t = m_tables[i];
        t.m_strTitle = kTables[i].pszTitle;
        t.m_nSortField = kTables[i].nField;
        t.m_nSortDir = kTables[i].nDir;
        t.m_pOwner = this;
        t.Clear();
    }
}

CRankTableBlock::~CRankTableBlock() = default;

void CRankTableBlock::Init()
{
    m_group.LoadGroup();
}

// Thirds are whole pixels: a width of 302 gives 100 for each table and leaves 2 unused at the
// right. Each table starts one pixel in, so the pixel at 100 between the first two stays free for
// the grid line that DrawAll puts there.
void CRankTableBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const int w3 = (right - left) / 3, h3 = (bottom - top) / 3;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_tables[i * 3 + j].SetRect(left + w3 * j + 1, top + h3 * i + 1, left + w3 * j + w3, top + h3 * i + h3);
}

// Must divide the rectangle exactly as SetRect does, or the grid lines would run through the
// tables.
void CRankTableBlock::DrawAll(CDC* pDC, BOOL bErase)
{
    if (m_bHide) return;
    CBlockBase::Draw(pDC, bErase);
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    const int w3 = m_rect.Width() / 3, h3 = m_rect.Height() / 3;
    CPen pen(PS_SOLID, 1, RGB(0x48, 0x48, 0x48));
    CPen* pOld = pDC->SelectObject(&pen);
    for (int k = 1; k <= 2; ++k) {
        pDC->MoveTo(L, T + k * h3);
        pDC->LineTo(R, T + k * h3);
        pDC->MoveTo(L + k * w3, T);
        pDC->LineTo(L + k * w3, B);
    }
    pDC->SelectObject(pOld);
    for (int i = 0; i < RANK_TABLE_COUNT; ++i) m_tables[i].DrawTable(pDC, i == m_nCurTable, m_nCurRow);
}

// Goes through an off-screen drawing so that the erased background is not seen between frames.
void CRankTableBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (!pDC || m_bHide) return;
    DrawOffScreen(pDC, m_rect, [&](CDC* pMem) { DrawAll(pMem, bErase); });
}

void CRankTableBlock::Redraw()
{
    if (m_bHide) return;
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

// Moves the mark and redraws just the two rows concerned. The old row is drawn first, while the
// members still name it. Without a device context nothing changes and the result is FALSE.
BOOL CRankTableBlock::MoveSelection(int nTable, int nRow)
{
    CBlockDC dc;
    if (!dc) return FALSE;
    m_tables[m_nCurTable].DrawRow(dc, m_nCurRow, FALSE);
    m_nCurTable = static_cast<short>(nTable);
    m_nCurRow = static_cast<short>(nRow);
    m_tables[m_nCurTable].DrawRow(dc, m_nCurRow, TRUE);
    NoteMarkedStock();
    return TRUE;
}

// With no stock under the mark the old code is kept, so a stock that drops out of the ranking is
// still remembered.
void CRankTableBlock::NoteMarkedStock()
{
    if (const int nCode = GetSelectedCode()) m_nMarkedStock = nCode;
}

// Looks for the remembered stock in the current table's shown rows. If it went from row 3 to row
// 5, the mark goes to 5; if it is gone, the row becomes -1 and a later full reply can bring the
// mark back. With no remembered stock the row number stays as it is.
void CRankTableBlock::PlaceMarkOnStock()
{
    if (m_nMarkedStock <= 0) return;
    const CRankTable& t = m_tables[m_nCurTable];
    m_nCurRow = -1;
    for (short i = 0; i < t.m_nRowCount && i < t.m_nVisibleRows; ++i)
        if (t.m_rows[i].nFullCode == m_nMarkedStock) m_nCurRow = i;
}

// Returns 0 when the mark stands on no shown row or the row holds no positive code; callers use 0
// as "nothing selected".
int CRankTableBlock::GetSelectedCode() const
{
    const CRankTable& t = m_tables[m_nCurTable];
    if (m_nCurRow < 0 || m_nCurRow >= t.m_nRowCount || m_nCurRow >= t.m_nVisibleRows) return 0;
    const int nCode = t.m_rows[m_nCurRow].nFullCode;
    return nCode > 0 ? nCode : 0;
}

// Translates the 0 of GetSelectedCode into the value that stands for no selection outside this
// block.
int CRankTableBlock::GetCurrentStock() const
{
    const int nCode = GetSelectedCode();
    return nCode > 0 ? nCode : CURRENT_STOCK_UNSELECTED;
}

// The row index is ignored because all nine tables rank the same group.
BOOL CRankTableBlock::GetStockSector(int, CStockGroup& sector) const
{
    CopySectorContext(sector, m_group);
    return TRUE;
}

// The page is created only after both checks, so a failed call leaves nothing behind. It gets its
// stock and sector before the host shows it.
BOOL CRankTableBlock::OpenSelected()
{
    const int nCode = GetSelectedCode();
    CBlockHost* pHost = GetBlockHost();
    if (!nCode || !pHost) return FALSE;
    auto* pPage = NewStockPage();
    pPage->m_nStockId = nCode;
    SetPageSector(*pPage, this);
    pHost->ShowScreen(pPage, SCREEN_STOCK_PAGE);
    return TRUE;
}

int CRankTableBlock::KeyDown(UINT nChar)
{
    const CRankTable& cur = m_tables[m_nCurTable];
    switch (nChar) {
    // Steps through groups 1 to 6, so 6 goes on to 1, as does an index outside that range. The
    // remembered stock is dropped so that the mark stays on the first row instead of searching for
    // a stock of the former group. Index and group must be set before AddData, which derives the
    // cache path and the request from them.
    case VK_TAB: {
        m_nCurTable = 0;
        m_nCurRow = 0;
        m_nMarkedStock = 0;
        int n = m_nGroupIndex + 1;
        if (n < 1 || n > 6) n = 1;
        m_nGroupIndex = static_cast<short>(n);
        m_group.SetSystemGroup(m_nGroupIndex);
        Init();
        AddData();
        Redraw();
        return TRUE;
    }
    case VK_RETURN:
        return OpenSelected();
    case VK_PRIOR:
    case VK_LEFT:
    case VK_NEXT:
    case VK_RIGHT: {
        // Adding the table count before subtracting 1 keeps the remainder from going negative:
        // from table 0 backwards, (0 + 9 - 1) % 9 is 8.
        const BOOL bBack = nChar == VK_PRIOR || nChar == VK_LEFT;
        const int nTable = bBack ? (m_nCurTable + RANK_TABLE_COUNT - 1) % RANK_TABLE_COUNT
                                 : (m_nCurTable + 1) % RANK_TABLE_COUNT;
        const CRankTable& t = m_tables[nTable];
        // The same row is kept in the next table if that table shows it; otherwise, and also from
        // -1, the mark goes to row 0.
        const int nRow = m_nCurRow >= 0 && m_nCurRow < t.m_nRowCount && m_nCurRow < t.m_nVisibleRows ? m_nCurRow : 0;
        MoveSelection(nTable, nRow);
        return TRUE;
    }
    case VK_UP:
        // From no row (the marked stock left the table) to the first.
        if (m_nCurRow > 0 || (m_nCurRow < 0 && cur.m_nRowCount > 0 && cur.m_nVisibleRows > 0))
            MoveSelection(m_nCurTable, std::max(0, m_nCurRow - 1));
        return TRUE;
    case VK_DOWN:
        // From -1 this leads to row 0. In an empty table the count less 1 is -1 as well, so the
        // mark does not move.
        if (m_nCurRow < cur.m_nRowCount - 1 && m_nCurRow < cur.m_nVisibleRows - 1)
            MoveSelection(m_nCurTable, m_nCurRow + 1);
        return TRUE;
    case VK_HOME: {
        CBlockHost* pHost = GetBlockHost();
        if (!pHost) return TRUE;
        // The ranking-type choice of the list page (9) belongs to the list
        // page's own ranking types.
        auto* pList = new CStockListBlock;
        // The list page opens on the group whose rankings are shown here.
        pList->m_nSystemGroup = m_nGroupIndex;
        pList->m_group.m_nTypeMask = m_group.m_nTypeMask;
        pList->m_group.m_strName = m_group.m_strName;
        pHost->ShowScreen(pList, SCREEN_STOCK_LIST);
        return TRUE;
    }
    case VK_END: {
        CBlockHost* pHost = GetBlockHost();
        if (!pHost) return TRUE;
        auto* pTop = new CTopListBlock;
        pTop->m_nGroupIndex = m_nGroupIndex;
        pTop->m_group.SetSystemGroup(m_nGroupIndex);
        pHost->ShowScreen(pTop, SCREEN_TOP_LISTS);
        return TRUE;
    }
    default:
        return CBlockBase::KeyDown(nChar);
    }
}

// The top lh + 2 pixels of a table do not count, so a click there finds no table.
int CRankTableBlock::HitTable(CPoint pt) const
{
    const int lh = CharCell().cy;
    for (int i = 0; i < RANK_TABLE_COUNT; ++i) {
        CRect rc = m_tables[i].m_rect;
        rc.top += lh + 2;
        if (rc.PtInRect(pt)) return i;
    }
    return -1;
}

void CRankTableBlock::LButtonUp(CPoint pt)
{
    const int nTable = HitTable(pt);
    if (nTable < 0) return;
    const int nRow = m_tables[nTable].HitRow(pt);
    // A click on the row already marked ends here, without a redraw.
    if (nRow < 0 || (nTable == m_nCurTable && nRow == m_nCurRow)) return;
    MoveSelection(nTable, nRow);
}

void CRankTableBlock::LButtonDblClk(CPoint pt)
{
    const int nTable = HitTable(pt);
    if (nTable < 0) return;
    const int nRow = m_tables[nTable].HitRow(pt);
    if (nRow < 0) return;
    // Sets the mark directly, without redrawing, since OpenSelected goes on to show another
    // screen. The stock is noted so that the mark can return to it.
    m_nCurTable = static_cast<short>(nTable);
    m_nCurRow = static_cast<short>(nRow);
    NoteMarkedStock();
    OpenSelected();
}

// Rows are numbered through all tables, counting only those shown. If the first table shows 10
// rows, row 12 is row 2 of the second. A negative number or one past the last shown row gives an
// empty rectangle.
CRect CRankTableBlock::RowRect(int nRow) const
{
    if (nRow < 0) return CRect();
    for (const CRankTable& table : m_tables) {
        const int nShown = std::max(0, static_cast<int>(std::min(table.m_nVisibleRows, table.m_nRowCount)));
        if (nRow < nShown) return table.FilledRowRect(nRow);
        nRow -= nShown;
    }
    return CRect();
}

void CRankTableBlock::AddData()
{
    CBlockBase::AddData();
    // Cached rows can be shown until the reply arrives. The mark is placed after them because they
    // may stand in a different order.
    ReadCache();
    PlaceMarkOnStock();
    CSockData* pData = GetOrAddRequest(m_dwDataID, MSG_RANK_LISTS);
    if (!pData) return;
    // The mask is the whole request body, and DecodeReply compares it with the one in the reply.
    DWORD dwMask = static_cast<DWORD>(m_group.m_nTypeMask);
    pData->m_nBodyLen = static_cast<short>(PutNetField(pData->m_pBody, &dwMask, 4));
    pData->m_header.dwBodyLen = 4;
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(m_dwDataID);
}

void CRankTableBlock::RemoveData()
{
    // The stock marked when the user left (F5, Enter, another screen) is the
    // one the mark stands on when he comes back.
    NoteMarkedStock();
    WithdrawRequest(m_dwDataID);
}

// Reads a mask, a kind and a count, 7 bytes together, then the entries. Kind 0 brings complete
// lists and replaces the tables; other kinds only refresh stocks already listed. A reply with
// another mask, such as one that was under way when Tab changed the group, returns FALSE with the
// tables untouched. pDC may be null, in which case the data is taken without drawing.
BOOL CRankTableBlock::DecodeReply(const BYTE* pBody, int nLength, CDC* pDC)
{
    CBodyReader in(pBody, nLength);
    if (!in.Has(7)) return FALSE;
    if (in.Long() != m_group.m_nTypeMask) return FALSE;
    const BYTE byKind = in.Byte();
    // Read as unsigned, so a count above 32767 does not turn negative; the loop still ends where
    // the body does.
    const int nEntries = static_cast<WORD>(in.Short());
    if (byKind == 0)
        for (CRankTable& t : m_tables) t.m_nRowCount = 0;
    // Entries are read whole and only as far as the body holds them, so one
    // out of range or beyond its table's ten rows is passed over alone.
    for (int n = 0; n < nEntries && in.Has(RANK_ENTRY_SIZE); ++n) {
        // An entry takes 1 + 4 + 4 + 8 + 4 + 4 = 25 bytes. These reads must agree with
        // RANK_ENTRY_SIZE, which guards the loop.
        const int nTable = in.Byte();
        RankRow row;
        row.nFullCode = in.Long();
        row.fPreClose = ScaleFieldValue(FIELD_PRECLOSE, in.Long());
        std::memcpy(row.szName, in.Bytes(8), 8);
        row.fLast = ScaleFieldValue(FIELD_LAST, in.Long());
        const int nValue = in.Long();
        if (nTable >= RANK_TABLE_COUNT) continue;
        CRankTable& t = m_tables[nTable];
        // Scaling has to wait until the table is known, because the ranked field belongs to the
        // table and not to the entry.
        row.fValue = ScaleFieldValue(t.m_nSortField, nValue);
        if (byKind == 0) {
            if (t.m_nRowCount >= RANK_TABLE_ROWS) continue;
            CGoods* pGoods = GetDataTables().FindStock(row.nFullCode);
            // A stock the data tables lack is added to them. The full code splits into market and
            // number: 1600000 gives market 1 and number 600000. If AddStock refuses the record it
            // is deleted here, and the row is still listed without one.
            if (!pGoods && row.nFullCode >= 0) {
                auto* pNew = new CGoods;
                pNew->m_cMarket = static_cast<signed char>(row.nFullCode / 1000000);
                pNew->m_nCode = row.nFullCode % 1000000;
                pNew->SetName(row.szName, 8);
                pNew->InitRecord();
                if (GetDataTables().AddStock(pNew) >= 0) pGoods = pNew;
                else delete pNew;
            }
            t.m_rows[t.m_nRowCount++] = row;
            if (pGoods) {
                pGoods->m_fValues[FIELD_PRECLOSE] = row.fPreClose;
                pGoods->SetName(row.szName, 8);
                pGoods->SetTypeMask();
                pGoods->m_fValues[FIELD_LAST] = row.fLast;
                // The ranked field serves as an index into m_fValues, so it is checked against the
                // array's size first.
                if (t.m_nSortField >= 0 && t.m_nSortField < GOODS_VALUE_COUNT)
                    pGoods->m_fValues[t.m_nSortField] = row.fValue;
            }
            continue;
        }
        // Refreshes the row where it stands and does not reorder the table; a stock not listed
        // there is passed over.
        for (short i = 0; i < t.m_nRowCount; ++i) {
            if (t.m_rows[i].nFullCode != row.nFullCode) continue;
            t.m_rows[i] = row;
            if (CGoods* pGoods = GetDataTables().FindStock(row.nFullCode)) {
                pGoods->m_fValues[FIELD_PRECLOSE] = row.fPreClose;
                pGoods->SetName(row.szName, 8);
                pGoods->m_fValues[FIELD_LAST] = row.fLast;
                if (t.m_nSortField >= 0 && t.m_nSortField < GOODS_VALUE_COUNT)
                    pGoods->m_fValues[t.m_nSortField] = row.fValue;
            }
            // A row below the visible ones is updated in memory only.
            if (pDC && i < t.m_nVisibleRows) t.DrawChangedRow(pDC, i, nTable == m_nCurTable, m_nCurRow);
            break;
        }
    }
    // The mark is placed before drawing, so that the new picture already shows it on the right
    // row. Refreshes keep the row order and need neither step.
    if (byKind == 0) PlaceMarkOnStock();
    if (byKind == 0 && pDC) Draw(pDC, TRUE);
    return TRUE;
}

void CRankTableBlock::Data(BOOL bDraw)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    // A hidden block still takes the data in, just without a device context.
    if (bDraw && !m_bHide) {
        CBlockDC dc;
        DecodeReply(pData->m_pReply, GetReplyLength(pData), dc.Get());
    } else {
        DecodeReply(pData->m_pReply, GetReplyLength(pData), nullptr);
    }
    // Also after a reply of another sector: the current tables are kept.
    WriteCache();
}

// Adds no entries of its own to the menu.
void CRankTableBlock::AppendContextMenu(CMenuEx*, CPoint) {}

// Without a marked stock or a host the command goes to the base class. Once the group dialog has
// been called the command counts as handled, even if no list is opened.
int CRankTableBlock::OnCommand(UINT nID)
{
    if (nID != ID_GROUP_ASSOCIATE) return CBlockBase::OnCommand(nID);
    const int nCode = GetSelectedCode();
    CBlockHost* pHost = GetBlockHost();
    if (!nCode || !pHost) return CBlockBase::OnCommand(nID);
    std::vector<SelectedGroupItem> items;
    // Only a choice of exactly one group opens a list.
    if (pHost->SelectGroups(SELGROUP_MODE_ASSOCIATE, nCode, items) && items.size() == 1) {
        auto* pList = new CStockListBlock;
        pList->m_group.m_strClass = items[0].m_strClass;
        pList->m_group.m_strName = items[0].m_strGroup;
        pList->m_group.m_strPath = items[0].m_strPath;
        // Only a group of the system class has its mask looked up by name; other groups get 0.
        pList->m_group.m_nTypeMask =
            items[0].m_strClass == "系统板块类" ? GetCategoryMask(items[0].m_strGroup) : 0;
        pHost->ShowScreen(pList, SCREEN_STOCK_LIST);
    }
    return TRUE;
}

int CRankTableBlock::OnUpdateCommand(CCmdUI* pCmdUI)
{
    if (!pCmdUI || pCmdUI->m_nID != ID_GROUP_ASSOCIATE) return CBlockBase::OnUpdateCommand(pCmdUI);
    CString strUser = GetAppSession().m_strUser;
    // Upper case first, so that any spelling of the guest name disables the command.
    strUser.MakeUpper();
    pCmdUI->Enable(strUser != "GUEST");
    return TRUE;
}

// One file for each group: index 3 gives MG3.dat in the Temp folder. m_nGroupIndex must therefore
// be current before the cache is read or written.
void CRankTableBlock::GetCachePath(CString& strPath)
{
    CString strName;
    strName.Format("MG%d.dat", m_nGroupIndex);
    strPath = GetAppFolder() + "Temp\\" + strName;
}

// Returns FALSE, with the tables untouched, when the file is missing or too short or its head does
// not match. After that, tables are filled one by one, and those read before a damaged spot stay
// filled.
BOOL CRankTableBlock::ReadCache()
{
    CString strPath;
    GetCachePath(strPath);
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes) || bytes.size() < static_cast<size_t>(RANK_CACHE_HEAD_SIZE)) return FALSE;
    int nDate = 0;
    short nTables = 0;
    std::memcpy(&nDate, bytes.data(), 4);
    std::memcpy(&nTables, bytes.data() + 4, 2);
    // Rankings of another trading day are not shown, nor is a file with a different number of
    // tables.
    if (nDate != ReadTradeDate() || nTables != RANK_TABLE_COUNT) return FALSE;
    size_t at = RANK_CACHE_HEAD_SIZE;
    for (CRankTable& t : m_tables) {
        short n = 0;
        if (at + 2 > bytes.size()) break;
        std::memcpy(&n, bytes.data() + at, 2);
        at += 2;
        // A count above ten, or rows the file does not hold, end the read.
        if (n < 0 || n > RANK_TABLE_ROWS || at + static_cast<size_t>(n) * RANK_ROW_SIZE > bytes.size()) break;
        if (n >= 1) {
            // Rows are copied as raw bytes, so RankRow's layout is the file format. Changing the
            // structure makes existing files unreadable or wrong, and RANK_ROW_SIZE has to follow
            // it.
            std::memcpy(t.m_rows, bytes.data() + at, static_cast<size_t>(n) * RANK_ROW_SIZE);
            t.m_nRowCount = n;
        }
        at += static_cast<size_t>(n) * RANK_ROW_SIZE;
    }
    return TRUE;
}

// Writes what ReadCache expects: 4 bytes of date, 2 of table count, then for each table a 2-byte
// row count and that many rows. A table without rows still writes its count, which keeps the
// following tables in step.
BOOL CRankTableBlock::WriteCache()
{
    std::string out;
    const int nDate = ReadTradeDate();
    const short nTables = RANK_TABLE_COUNT;
    out.append(reinterpret_cast<const char*>(&nDate), 4);
    out.append(reinterpret_cast<const char*>(&nTables), 2);
    for (const CRankTable& t : m_tables) {
        const short n = std::clamp<short>(t.m_nRowCount, 0, RANK_TABLE_ROWS);
        out.append(reinterpret_cast<const char*>(&n), 2);
        out.append(reinterpret_cast<const char*>(t.m_rows), static_cast<size_t>(n) * RANK_ROW_SIZE);
    }
    CString strPath;
    GetCachePath(strPath);
    MakeSureDirectoryPathExists(strPath);
    return SaveFileAtomically(strPath, out);
}

// -- CRankTableBlockEx

int CRankTableBlockEx::KeyDown(UINT nChar)
{
    // The base class's answer is dropped: every key counts as handled, even one that the base did
    // not use.
    CRankTableBlock::KeyDown(nChar);
    return TRUE;
}

int CRankTableBlockEx::OnKeyCode(CString)
{
    return TRUE;
}

// Empty, so that neither a click nor a double click moves the mark or opens a stock.
void CRankTableBlockEx::LButtonUp(CPoint) {}
void CRankTableBlockEx::LButtonDblClk(CPoint) {}

// Reports that there is no cache and leaves the tables as they are.
BOOL CRankTableBlockEx::ReadCache()
{
    return FALSE;
}

// Stores nothing, to match ReadCache above.
BOOL CRankTableBlockEx::WriteCache()
{
    return FALSE;
}
