/*
 * Shows a sector's stocks as a square grid of minute charts, one page at a time. Init loads the
 * sector and builds the cells for the layout; m_nFirst is the position of the page's first stock,
 * and SetStockId deals the stocks out from there. Paging keeps the charts and gives them other
 * stocks, while a layout change deletes and rebuilds them. Cells past the last stock hold no
 * stock, and selection, hit tests and Enter pass them by. Mouse and menu actions end in the same
 * key and layout routines as the keyboard.
 */
#include "pages/MultiStockBlock.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/MenuEx.h"
#include "blocks/QuoteCell.h"
#include "blocks/StockPages.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/Goods.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

namespace {

// One grid layout: nSide is both the row and the column count, and bVolumeCell adds the volume to
// the quote fields of each cell.
struct LayoutDef
{
    short nSide;
    short nPaneMode;
    bool bVolumeCell;
};
// Indexed by m_nLayout: 0 gives 4 cells, 1 gives 9 and 2 gives 16.
constexpr LayoutDef kLayouts[3] = {{2, 7, true}, {3, 9, false}, {4, 9, false}};

}  // namespace

CMultiStockBlock::CMultiStockBlock()
{
    // The view's automatic paging sends this screen Page Down.
    m_bAutoPage = TRUE;
}

CMultiStockBlock::~CMultiStockBlock() { DeleteCharts(); }

void CMultiStockBlock::DeleteCharts() { m_charts.clear(); }

void CMultiStockBlock::Init()
{
    // Going back to the screen builds it again: its cells are made anew (not
    // added to the old ones, whose charts would lie below the screen) and the
    // framed cell stays; a new screen or layout frames the first.
    const bool bAgain = !m_charts.empty();
    DeleteCharts();
    m_group.LoadGroup();
    if (!bAgain) m_nSelected = 0;
    if (CBlockHost* pHost = GetBlockHost()) pHost->SetHisMode(FALSE);
    // The clamp keeps the table lookup in range whatever m_nLayout holds.
    const LayoutDef& def = kLayouts[std::clamp<int>(m_nLayout, 0, 2)];
    m_nRows = m_nColumns = def.nSide;
    for (int i = 0; i < CellCount(); ++i) {
        auto p = std::make_unique<CMinuteChartBlock>();
        // The four large charts of layout 0 carry no news icons either.
        if (m_nLayout == 0) p->SetShowNewsIcons(FALSE);
        p->m_bFrame = 0;
        p->m_bRightAxis = 0;
        p->m_bTimeAxis = 0;
        p->m_nLayoutMode = def.nPaneMode;
        std::vector<short> fields = {FIELD_NAME, FIELD_LAST, FIELD_CHANGE};
        if (def.bVolumeCell) fields.push_back(FIELD_VOLUME);
        for (short f : fields) {
            auto cell = std::make_unique<CQuoteCell>();
            cell->m_nFieldId = f;
            p->m_quoteCells.push_back(std::move(cell));
        }
        p->Init();
        AdoptBlocks(this, {p.get()});
        m_charts.push_back(std::move(p));
    }
    SetStockId(0);
    // The sector may have shrunk since the last visit, leaving the kept cell without a stock; the
    // frame then returns to the first.
    if (CellStock(m_nSelected) <= 0) m_nSelected = 0;
}

// Returns -1 for a cell outside the grid, the same value SetStockId gives an empty cell, so
// callers need only test for a value above 0.
int CMultiStockBlock::CellStock(int nCell) const
{
    if (nCell < 0 || nCell >= static_cast<int>(m_charts.size()) || !m_charts[nCell]) return -1;
    return m_charts[nCell]->m_nStockId;
}

int CMultiStockBlock::GetCurrentStock() const
{
    const int nCode = CellStock(m_nSelected);
    return nCode > 0 ? nCode : CURRENT_STOCK_UNSELECTED;
}

BOOL CMultiStockBlock::GetStockSector(int, CStockGroup& sector) const
{
    CopySectorContext(sector, m_group);
    return TRUE;
}

// The argument is ignored; the stocks come from m_group and m_nFirst. With 12 stocks, 9 cells and
// m_nFirst 9, cells 0 to 2 take stocks 9 to 11 and cells 3 to 8 take -1.
void CMultiStockBlock::SetStockId(long)
{
    const int nStocks = static_cast<int>(m_group.m_arStocks.size());
    for (int j = 0; j < static_cast<int>(m_charts.size()); ++j) {
        const int i = m_nFirst + j;
        CGoods* pStock = i < nStocks ? m_group.m_arStocks[static_cast<size_t>(i)] : nullptr;
        m_charts[j]->SetStockId(pStock ? pStock->GetFullCode() : -1);
    }
}

// Never below 1, because HitCell divides by the cell size; a window not yet laid out would
// otherwise divide by zero.
int CMultiStockBlock::CellWidth() const { return std::max(1, m_rect.Width() / std::max<int>(1, m_nColumns)); }
int CMultiStockBlock::CellHeight() const { return std::max(1, m_rect.Height() / std::max<int>(1, m_nRows)); }

// Cells run row by row: in a 3 by 3 grid cell 5 is column 2, row 1. A width of 1000 gives columns
// of 333, and the pixel left over belongs to no cell.
CRect CMultiStockBlock::CellRect(int nCell) const
{
    const int w = CellWidth(), h = CellHeight();
    const int c = nCell % m_nColumns, r = nCell / m_nColumns;
    return CRect(m_rect.left + c * w, m_rect.top + r * h, m_rect.left + (c + 1) * w, m_rect.top + (r + 1) * h);
}

CRect CMultiStockBlock::RowRect(int nRow) const
{
    if (nRow < 0 || nRow >= CellCount() || CellStock(nRow) <= 0) return CRect();
    return CellRect(nRow);
}

void CMultiStockBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const int w = (right - left) / m_nColumns, h = (bottom - top) / m_nRows;
    for (int n = 0; n < static_cast<int>(m_charts.size()); ++n) {
        const int i = n / m_nColumns, j = n % m_nColumns;
        const int l = left + j * w, t = top + i * h;
        // The chart is set in by one pixel on each side. The selection frame lives in that margin,
        // so DrawSelection can remove or move it without redrawing the charts.
        m_charts[n]->SetRect(l + 1, t + 1, l + w - 1, t + h - 1);
    }
}

void CMultiStockBlock::AddData()
{
    for (auto& p : m_charts) p->AddData();
}

void CMultiStockBlock::RemoveData()
{
    for (auto& p : m_charts) p->RemoveData();
}

void CMultiStockBlock::Data(BOOL bDraw)
{
    for (auto& p : m_charts) p->Data(bDraw);
}

void CMultiStockBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    for (auto& p : m_charts) p->Draw(pDC, FALSE);
    DrawSelection(pDC, TRUE);
}

// With bShow FALSE the frame is painted over in colour entry 0, which takes it away.
void CMultiStockBlock::DrawSelection(CDC* pDC, BOOL bShow)
{
    if (!pDC || CellStock(m_nSelected) <= 0) return;
    const CRect rc = CellRect(m_nSelected);
    CBrush brush(g_colorTable[bShow ? COLORIDX_FRAME : 0]);
    pDC->FrameRect(&rc, &brush);
}

int CMultiStockBlock::HitCell(CPoint pt) const
{
    // Checked before dividing: integer division rounds toward zero, so a point just left of or
    // above the grid would otherwise land in column or row 0.
    if (pt.x < m_rect.left || pt.y < m_rect.top) return -1;
    const int c = (pt.x - m_rect.left) / CellWidth(), r = (pt.y - m_rect.top) / CellHeight();
    // Without this test a point in the leftover strip at the right would count as the first cell
    // of the next row.
    if (c >= m_nColumns) return -1;
    const int n = c + m_nColumns * r;
    if (n >= static_cast<int>(m_charts.size()) || CellStock(n) <= 0) return -1;
    return n;
}

// The old frame is removed before m_nSelected changes, since DrawSelection works on the current
// cell. The selection moves even when there is no device context to draw with.
void CMultiStockBlock::SelectCell(int nCell)
{
    CBlockDC dc;
    if (dc) DrawSelection(dc, FALSE);
    m_nSelected = static_cast<short>(nCell);
    if (dc) DrawSelection(dc, TRUE);
}

void CMultiStockBlock::MouseMove(CPoint pt)
{
    const int n = HitCell(pt);
    if (n >= 0 && n != m_nSelected) SelectCell(n);
}

void CMultiStockBlock::LButtonUp(CPoint pt)
{
    const int n = HitCell(pt);
    if (n < 0) return;
    m_nSelected = static_cast<short>(n);
    KeyDown(VK_RETURN);
}

void CMultiStockBlock::RedrawAll()
{
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

// Returns FALSE without any work when the page is already shown, as when a sector fits on one page
// and paging wraps back to it.
BOOL CMultiStockBlock::ShowPage(int nFirst)
{
    if (nFirst == m_nFirst) return FALSE;
    m_nFirst = static_cast<short>(nFirst);
    m_nSelected = 0;
    SetStockId(0);
    AddData();
    RedrawAll();
    return TRUE;
}

void CMultiStockBlock::OnSectorChanged(const SectorChange& change)
{
    // FollowSectorChange runs first, so a hidden screen still updates its group; its cells wait
    // for the next Init, which loads the group again.
    if (!FollowSectorChange(m_group, change) || !IsBlockShown(this)) return;
    // The requests are withdrawn while the cells still hold their old stocks.
    RemoveData();
    m_group.LoadGroup();
    if (m_nFirst >= static_cast<int>(m_group.m_arStocks.size())) m_nFirst = 0;
    SetStockId(0);
    if (CellStock(m_nSelected) <= 0) m_nSelected = 0;
    AddData();
    RedrawAll();
}

// The charts are deleted before Init, which makes Init treat the grid as new and frame the first
// cell. The new charts have no rectangles, so SetRect comes before the request and the draw.
// m_nFirst is kept, so the same stock stays in the first cell.
void CMultiStockBlock::ChangeLayout(short nLayout)
{
    RemoveData();
    DeleteCharts();
    m_nLayout = nLayout;
    Init();
    SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    AddData();
    RedrawAll();
}

int CMultiStockBlock::KeyDown(UINT nChar)
{
    const int n = CellCount();
    const int s = static_cast<int>(m_group.m_arStocks.size());
    switch (nChar) {
    case VK_PRIOR: {
        int nFirst = m_nFirst - n;
        // Before the first page comes the last one: 20 stocks in 9 cells give 9 * (19 / 9) = 18, a
        // page of two. Using s - 1 matters when the pages are full: 18 stocks give 9, not an empty
        // page at 18.
        if (nFirst < 0) nFirst = s > 0 ? n * ((s - 1) / n) : 0;
        return ShowPage(nFirst);
    }
    case VK_NEXT: {
        int nFirst = m_nFirst + n;
        if (nFirst >= s) nFirst = 0;
        return ShowPage(nFirst);
    }
    case VK_HOME:
        ChangeLayout(m_nLayout == 0 ? 2 : static_cast<short>(m_nLayout - 1));
        return TRUE;
    case VK_END:
        ChangeLayout(m_nLayout == 2 ? 0 : static_cast<short>(m_nLayout + 1));
        return TRUE;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        // The arrows stop at the grid's edges instead of wrapping, and a move onto an empty cell
        // is refused.
        int r = m_nSelected / m_nColumns, c = m_nSelected % m_nColumns;
        if (nChar == VK_LEFT && c > 0) --c;
        else if (nChar == VK_RIGHT && c < m_nColumns - 1) ++c;
        else if (nChar == VK_UP && r > 0) --r;
        else if (nChar == VK_DOWN && r < m_nRows - 1) ++r;
        const int nNew = r * m_nColumns + c;
        if (nNew == m_nSelected || CellStock(nNew) <= 0) return FALSE;
        SelectCell(nNew);
        return TRUE;
    }
    case VK_RETURN: {
        const int nCode = CellStock(m_nSelected);
        CBlockHost* pHost = GetBlockHost();
        if (nCode <= 0 || !pHost) return FALSE;
        // The mode, the stock and the sector are all set before the page is shown, and no member
        // is touched after that.
        CStockPage* pPage = NewStockPage();
        pPage->m_nChartMode = m_nPageChartMode;
        pPage->SetStockId(nCode);
        SetPageSector(*pPage, this);
        pHost->ShowScreen(pPage, SCREEN_STOCK_PAGE);
        return FALSE;
    }
    default:
        return FALSE;
    }
}

void CMultiStockBlock::AppendContextMenu(CMenuEx* pMenu, CPoint)
{
    if (!pMenu) return;
    pMenu->AppendOwnerDrawItem(MF_STRING, CMD_MULTI_PAGE_UP, "上一页");
    pMenu->AppendOwnerDrawItem(MF_STRING, CMD_MULTI_PAGE_DOWN, "下一页");
    pMenu->AppendOwnerDrawItem(MF_STRING, CMD_MULTI_LAYOUT_4, "4股同列");
    pMenu->AppendOwnerDrawItem(MF_STRING, CMD_MULTI_LAYOUT_9, "9股同列");
    pMenu->AppendOwnerDrawItem(MF_STRING, CMD_MULTI_LAYOUT_16, "16股同列");
}

int CMultiStockBlock::OnContextCommand(UINT nID)
{
    if (nID == CMD_MULTI_PAGE_UP) return KeyDown(VK_PRIOR);
    if (nID == CMD_MULTI_PAGE_DOWN) return KeyDown(VK_NEXT);
    if (nID < CMD_MULTI_LAYOUT_4 || nID > CMD_MULTI_LAYOUT_16) return FALSE;
    // The offset from the first id is the layout number, so the layout ids must stay consecutive
    // and in the order of kLayouts.
    const short nLayout = static_cast<short>(nID - CMD_MULTI_LAYOUT_4);
    if (nLayout != m_nLayout) ChangeLayout(nLayout);
    return TRUE;
}
