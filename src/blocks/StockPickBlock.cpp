/*
 * Shows the stocks of m_group as pages of grid cells and opens the one picked by key or click.
 * Init loads the group, and SetRect must follow with the block's size, since rows and columns are
 * derived there from the character metrics. Drawing, cursor frame and hit test share GetCellRect,
 * so what is seen and what is clicked stay in step. The current stock is the entry at m_nPageStart
 * + m_nCursor. Clicks and menu commands end in KeyDown, which holds the paging, moving and opening
 * rules.
 */
#include "blocks/StockPickBlock.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/MenuEx.h"
#include "blocks/QuoteCell.h"
#include "blocks/ChartFactory.h"
#include "blocks/StockPages.h"
#include "controls/ColorTable.h"
#include "data/Goods.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

namespace {

// Gives the character width, the line height and the large line height, with fixed sizes when
// there is no host. The first two are kept at 1 or more because callers divide by them; lh2 is
// only multiplied and added.
void Metrics(int& cw, int& lh, int& lh2)
{
    CBlockHost* pHost = GetBlockHost();
    const CSize cell = pHost ? pHost->GetCharSize(FALSE) : CSize(8, 16);
    const CSize big = pHost ? pHost->GetCharSize(TRUE) : CSize(12, 24);
    cw = std::max<int>(cell.cx, 1);
    lh = std::max<int>(cell.cy, 1);
    lh2 = big.cy;
}

}  // namespace

CStockPickBlock::~CStockPickBlock() = default;

void CStockPickBlock::Init()
{
    m_group.LoadGroup();
}

void CStockPickBlock::OnSectorChanged(const SectorChange& change)
{
    if (!FollowSectorChange(m_group, change)) return;
    m_group.LoadGroup();
    const int nCount = StockCount();
    // A reload can shorten the list, so a page start past the end goes back to the first page. The
    // cursor is then checked against what is left from that start: with 100 stocks and a start of
    // 64, cells 0 to 35 are filled and a cursor of 40 returns to 0.
    if (m_nPageStart >= nCount) m_nPageStart = 0;
    if (m_nCursor >= nCount - m_nPageStart) m_nCursor = 0;
    if (IsBlockShown(this)) RedrawAll();
}

void CStockPickBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    int cw, lh, lh2;
    Metrics(cw, lh, lh2);
    // Two large lines at the top and two at the bottom are kept for the title and the key help;
    // each row takes two lines and each column 12 characters. A block of 800 x 600 with 8 x 16
    // characters and a large line of 24 gives 504 / 16 / 2 = 15 rows and 100 / 12 = 8 columns. The
    // minimum of 1 also keeps divisions by m_nCols valid.
    m_nRows = static_cast<short>(std::max((bottom - top - 4 * lh2) / lh / 2, 1));
    m_nCols = static_cast<short>(std::max((right - left) / cw / 12, 1));
}

// Cells are numbered row by row from the page's top left. The rectangle covers 8 of a column's 12
// characters and one of a row's two lines, which leaves the gaps the cursor frame is drawn in.
// With 8 columns, cell 10 is column 2 of row 1.
CRect CStockPickBlock::GetCellRect(int n) const
{
    int cw, lh, lh2;
    Metrics(cw, lh, lh2);
    const int c = n % m_nCols, r = n / m_nCols;
    const int left = m_rect.left + 2 * cw + c * 12 * cw;
    const int top = m_rect.top + 2 * lh2 + lh / 2 + r * 2 * lh;
    return CRect(left, top, left + 8 * cw, top + lh);
}

int CStockPickBlock::HitTest(CPoint pt) const
{
    int cw, lh, lh2;
    Metrics(cw, lh, lh2);
    const int c = (pt.x - m_rect.left - 2 * cw) / (12 * cw);
    const int r = (pt.y - m_rect.top - 2 * lh2 - lh / 2) / (2 * lh);
    // A column past the last must be refused here, or r * m_nCols + c would name a cell of the
    // next row.
    if (c >= m_nCols || r >= m_nRows) return -1;
    const int n = r * m_nCols + c;
    // Integer division rounds toward zero, so a point just left of or above the grid also comes
    // out as column or row 0. Testing the real rectangle drops such points and those in the gaps.
    if (!GetCellRect(n).PtInRect(pt)) return -1;
    const int i = m_nPageStart + n;
    if (i < 0 || i >= StockCount()) return -1;
    return n;
}

void CStockPickBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    int cw, lh, lh2;
    Metrics(cw, lh, lh2);
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    const UINT kCentre = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    CFont* pOld = pDC->SelectObject(GetViewFont(VIEW_FONT_ALT_NAME));
    pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_HINT]);
    DrawBlockText(pDC, StockCount() == 0 ? "无可选择的股票" : "选择股票", CRect(L, T, R, T + 2 * lh2), kCentre);
    pDC->SelectObject(GetViewFont(VIEW_FONT_NAME));
    DrawBlockText(pDC, "按←↑↓→PAGEUP及PAGEDOWN移动，ENTER键选择, ESC键放弃", CRect(L, B - 2 * lh2, R, B), kCentre);
    if (StockCount() > 0) {
        for (int r = 0; r < m_nRows; ++r) {
            for (int c = 0; c < m_nCols; ++c) {
                const int n = r * m_nCols + c;
                const int i = m_nPageStart + n;
                // This ends only the current row; each later row stops at its own first cell.
                if (i >= StockCount()) break;
                CGoods* pGoods = m_group.m_arStocks[i];
                // An empty entry keeps its place as a blank cell, so cell numbers still match list
                // positions.
                if (!pGoods) continue;
                pDC->SetTextColor(g_colorTable[(r + c) % 2 ? COLORIDX_STOCK_NAME : COLORIDX_FRAME]);
                DrawBlockText(pDC, pGoods->GetName(), GetCellRect(n), kCentre);
            }
        }
    }
    if (pOld) pDC->SelectObject(pOld);
    DrawCursor(pDC, TRUE);
}

// Hiding is done by painting the same frame in the background colour. The frame lies 4 pixels
// outside the cell, so the name need not be drawn again.
void CStockPickBlock::DrawCursor(CDC* pDC, BOOL bShow)
{
    if (!pDC) return;
    CRect rc = GetCellRect(m_nCursor);
    rc.InflateRect(4, 4);
    CBrush brush(g_colorTable[bShow ? COLORIDX_LIST_FRAME : COLORIDX_BACKGROUND]);
    pDC->FrameRect(&rc, &brush);
}

void CStockPickBlock::MoveCursor(int nCell)
{
    CBlockDC dc;
    // DrawCursor takes its place from m_nCursor, so the old frame has to be wiped before the
    // number changes. Without a device context the cursor still moves, only unseen.
    if (dc) DrawCursor(dc, FALSE);
    m_nCursor = static_cast<short>(nCell);
    if (dc) DrawCursor(dc, TRUE);
}

void CStockPickBlock::RedrawAll()
{
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

int CStockPickBlock::GetCurrentStock() const
{
    const int i = m_nPageStart + m_nCursor;
    // An index outside the list or an empty entry yields CURRENT_STOCK_UNSELECTED.
    const CGoods* pGoods = i >= 0 && i < StockCount() ? m_group.m_arStocks[static_cast<size_t>(i)] : nullptr;
    return pGoods ? pGoods->GetFullCode() : CURRENT_STOCK_UNSELECTED;
}

BOOL CStockPickBlock::GetStockSector(int, CStockGroup& sector) const
{
    CopySectorContext(sector, m_group);
    return TRUE;
}

// A handled key answers TRUE; a case left by break goes on to the base class.
int CStockPickBlock::KeyDown(UINT nChar)
{
    const int k = StockCount();
    const int p = PageSize();
    switch (nChar) {
    case VK_RETURN: {
        const int i = m_nPageStart + m_nCursor;
        if (i < 0 || i >= k || !m_group.m_arStocks[i]) break;
        CGoods* pGoods = m_group.m_arStocks[i];
        CBlockHost* pHost = GetBlockHost();
        if (!pHost) return TRUE;
        // Entries of this one group are indices, so they open an index page instead of a stock
        // page. A negative list type opens nothing, yet the key counts as handled.
        if (m_group.m_strClass == "系统板块类" && m_group.m_strName == "指数") {
            pHost->SetHisMode(m_nOpenMode != 0);
            // The index pages by old-style code belong to the view's code table.
            const int nType = pHost->GetIndexListType(pGoods->GetLegacyIndexCode());
            if (nType >= 0) {
                ShowIndexPage(nType, pGoods->GetFullCode());
            }
            return TRUE;
        }
        auto* pPage = NewStockPage();
        pPage->m_nChartMode = m_nOpenMode;
        pPage->m_nStockId = pGoods->GetFullCode();
        // The new page gets its sector through this block, so this must come before the page is
        // shown.
        SetPageSector(*pPage, this);
        pHost->ShowScreen(pPage, SCREEN_STOCK_PAGE);
        return TRUE;
    }
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: {
        if (k <= 0 || p <= 0) break;
        int nStart = m_nPageStart;
        // Paging wraps at both ends. With 100 stocks and 64 cells the last page starts at 99 / 64
        // * 64 = 64; PAGEUP from 0 goes there and PAGEDOWN from there returns to 0. Using k - 1
        // avoids an empty last page when the count is an exact multiple of the page size.
        if (nChar == VK_PRIOR) nStart = m_nPageStart - p < 0 ? (k - 1) / p * p : m_nPageStart - p;
        else if (nChar == VK_NEXT) nStart = m_nPageStart + p >= k ? 0 : m_nPageStart + p;
        else if (nChar == VK_HOME) nStart = 0;
        else nStart = (k - 1) / p * p;
        if (nStart == m_nPageStart) break;
        m_nPageStart = static_cast<short>(nStart);
        m_nCursor = 0;
        RedrawAll();
        return TRUE;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        int r = m_nCursor / m_nCols, c = m_nCursor % m_nCols;
        // Each arrow stops at the grid's edge without wrapping. A move that changes nothing or
        // lands on an unfilled cell is passed to the base class below.
        if (nChar == VK_LEFT && c > 0) --c;
        else if (nChar == VK_RIGHT && c < m_nCols - 1) ++c;
        else if (nChar == VK_UP && r > 0) --r;
        else if (nChar == VK_DOWN && r < m_nRows - 1) ++r;
        const int n = r * m_nCols + c;
        const int i = m_nPageStart + n;
        if (i < 0 || i >= k || n == m_nCursor) break;
        MoveCursor(n);
        return TRUE;
    }
    default: break;
    }
    return CBlockBase::KeyDown(nChar);
}

void CStockPickBlock::LButtonUp(CPoint pt)
{
    const int n = HitTest(pt);
    if (n < 0) return;
    // VK_RETURN opens the stock under the cursor, so the cursor must be on the clicked cell first.
    m_nCursor = static_cast<short>(n);
    KeyDown(VK_RETURN);
}

void CStockPickBlock::MouseMove(CPoint pt)
{
    CBlockBase::MouseMove(pt);
    const int n = HitTest(pt);
    // The frame follows the mouse, and is redrawn only when the cell changes.
    if (n >= 0 && n != m_nCursor) MoveCursor(n);
}

void CStockPickBlock::AppendContextMenu(CMenuEx* pMenu, CPoint)
{
    if (!pMenu) return;
    pMenu->AppendOwnerDrawItem(MF_SEPARATOR, static_cast<UINT>(0), CString());
    pMenu->AppendOwnerDrawItem(MF_STRING, ID_PICK_FIRST_PAGE, "第一页");
    pMenu->AppendOwnerDrawItem(MF_STRING, ID_PICK_LAST_PAGE, "最后一页");
    pMenu->AppendOwnerDrawItem(MF_STRING, ID_PICK_PREV_PAGE, "上一页");
    pMenu->AppendOwnerDrawItem(MF_STRING, ID_PICK_NEXT_PAGE, "下一页");
}

// Menu commands are turned into the matching paging keys, so both follow the same wrap rules.
int CStockPickBlock::OnContextCommand(UINT nID)
{
    switch (nID) {
    case ID_PICK_FIRST_PAGE: return KeyDown(VK_HOME);
    case ID_PICK_LAST_PAGE: return KeyDown(VK_END);
    case ID_PICK_PREV_PAGE: return KeyDown(VK_PRIOR);
    case ID_PICK_NEXT_PAGE: return KeyDown(VK_NEXT);
    default: return 0;
    }
}
