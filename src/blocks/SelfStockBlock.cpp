/*
 * Shows a group's stocks as numbered rows between a number column at the left and a vertical
 * scroll bar at the right. Init loads the groups and counts the stocks; SetRect then lays out the
 * parts, sets the scroll ranges and calls FillPool, which copies names and values into a fixed
 * pool of row objects. The mouse handlers turn scroll positions into m_nFirstStock and column
 * slots, and DrawList shifts the rows' contents for one paint and puts them back. KeyDown moves a
 * row number held in globals and ends in LButtonUp, as a click does.
 */
#include "blocks/SelfStockBlock.h"

#include <algorithm>
#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "blocks/ChartFactory.h"
#include "blocks/StockPages.h"
#include "controls/ColorTable.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

short g_nSelfStockRow = 0;
int g_nSelfStockCode = 0;
// Set by KeyDown; while it is nonzero DrawList takes m_nSelRow from g_nSelfStockRow at each paint.
int g_bSelfStockKeyed = 0;

namespace {

// SetRect takes this width off the left and kBarWidth off the right before the base class gets its
// rectangle, so code that paints or invalidates the whole block has to add them back to m_rect.
constexpr int kNumberWidth = 40;
constexpr int kBarWidth = 21;

}  // namespace

// The pool rows are made once, each with its own index, and live until the destructor; the scroll
// bar gets an empty rectangle here because SetRect places it.
CSelfStockBlock::CSelfStockBlock()
{
    m_bFixedPage = TRUE;
    m_nRowShift = 0;
    for (int i = 0; i < SELF_STOCK_POOL_ROWS; ++i) m_rowPool.push_back(new CQuoteRow(this, i));
    m_vScroll2.Create(SKIN_BAR_VERTICAL, 0, 0, 0, 0);
}

CSelfStockBlock::~CSelfStockBlock()
{
    DeleteNumberCells();
    for (CQuoteRow* p : m_rowPool) delete p;
}

// The cells are owned through raw pointers, so the list is cleared together with them; DrawList
// calls this before it builds a new set, which keeps repeated paints from piling cells up.
void CSelfStockBlock::DeleteNumberCells()
{
    for (CNumberCell* p : m_numberCells) delete p;
    m_numberCells.clear();
}

// The rows come from m_group, not from m_selfGroup. The count has to be in place before SetRect,
// which uses it for the vertical range and, through FillPool, for the rows.
void CSelfStockBlock::Init()
{
    CStockListBlock::Init();
    m_group.LoadGroup();
    m_selfGroup.m_nTypeMask = 0;
    m_selfGroup.m_strClass = GetUserGroupClass();
    m_selfGroup.m_strName = "自选股";
    m_selfGroup.LoadGroup();
    for (CQuoteRow* p : m_rowPool) p->m_pOwner = this;
    m_nStockCount = static_cast<int>(m_group.m_arStocks.size());
}

// Depends on m_rect, m_nRowHeight and m_nStockCount, which is why SetRect calls it last. Stocks
// beyond SELF_STOCK_POOL_ROWS get no row.
void CSelfStockBlock::FillPool()
{
    const int h = m_nRowHeight;
    const int nCount = std::min<int>(m_nStockCount, SELF_STOCK_POOL_ROWS);
    for (int i = 0; i < SELF_STOCK_POOL_ROWS; ++i) {
        CQuoteRow* pRow = m_rowPool[i];
        pRow->m_nIndex = static_cast<short>(i);
        // Row 0 starts one row height down, below the titles: with a top of 100 and a height of 27
        // it spans 127 to 154.
        pRow->m_rect.SetRect(m_rect.left, m_rect.top + h * (i + 1), m_rect.right, m_rect.top + h * (i + 2));
        CGoods* pGoods = i < nCount && i < static_cast<int>(m_group.m_arStocks.size()) ? m_group.m_arStocks[i] : nullptr;
        if (!pGoods) {
            // A full code of -1 and a blank name mark a row without a stock; its old values stay
            // in place, so test the code and not the values.
            pRow->m_nFullCode = -1;
            std::memset(pRow->m_szName, 0, sizeof(pRow->m_szName));
            continue;
        }
        pRow->m_nFullCode = pGoods->GetFullCode();
        pRow->SetName(pGoods->m_szName);
        pRow->m_fPreClose = pGoods->m_fValues[FIELD_PRECLOSE];
        // Values are stored by column position, not by field id, and columns past QUOTE_ROW_VALUES
        // are dropped.
        for (size_t j = 0; j < m_fields.size() && j < QUOTE_ROW_VALUES; ++j)
            pRow->ShiftValue(static_cast<int>(j), pGoods->GetFieldValue(m_fields[j]->m_nFieldId));
    }
}

void CSelfStockBlock::SetRect(int l, int t, int r, int b)
{
    m_rcNumbers.SetRect(l, t, l + kNumberWidth, b);
    m_rcVScroll.SetRect(r - kBarWidth, t, r, b);
    CStockListBlock::SetRect(l + kNumberWidth, t, r - kBarWidth, b);
    CBlockHost* pHost = GetBlockHost();
    // Without a host the character height counts as 16, which gives rows of 27 pixels.
    const int h = (pHost ? pHost->GetCharSize(FALSE).cy : 16) + 11;
    m_nRowHeight = static_cast<short>(h);
    const int L = m_rect.left, T = m_rect.top, B = m_rect.bottom;
    (void)L;
    m_hScroll.SetRect(l, b - h + 6, r - kBarWidth, b);
    m_vScroll2.SetRect(m_rcVScroll.left, m_rcVScroll.top, m_rcVScroll.right, m_rcVScroll.bottom);
    // Two row heights come off first, one for the titles and one for the horizontal bar at the
    // bottom: a height of 600 with rows of 27 gives (600 - 54) / 27 = 20 rows.
    m_nPageRows = static_cast<short>(h ? (B - T - 2 * h) / h : 0);
    m_vScroll2.m_bVisible = TRUE;
    // The total is raised to at least one page because the bar's SetRange turns a page larger than
    // the total into an empty range, which is not painted. Five stocks on a page of 20 give 20 of
    // 20, a thumb that fills the track.
    m_vScroll2.SetRange(std::max<int>(m_nStockCount, m_nPageRows), m_nPageRows);
    m_vScroll2.SetPos(0);
    // The column edges are remembered as fixed slots, since ScrollColumns later lends the same
    // places to other fields.
    m_arColLeft.clear();
    m_arColRight.clear();
    m_nShownCols = 0;
    for (const CGridField* f : m_fields) {
        m_arColLeft.push_back(f->m_nLeft);
        m_arColRight.push_back(f->m_nRight);
        if (f->m_bShown == 1) ++m_nShownCols;
    }
    m_hScroll.m_bVisible = TRUE;
    m_hScroll.SetRange(static_cast<int>(m_fields.size()), m_nShownCols);
    m_hScroll.SetPos(0);
    FillPool();
}

// Column 0 stays put while the others pass through the remembered slots. With 5 shown columns and
// a scroll position of 2, fields 3 to 6 take slots 1 to 4, and the rest are hidden.
void CSelfStockBlock::ScrollColumns()
{
    const int p = m_hScroll.GetPos();
    for (size_t i = 1; i < m_fields.size(); ++i) m_fields[i]->m_bShown = 0;
    for (int k = 1; k < m_nShownCols && p + k < static_cast<int>(m_fields.size()); ++k) {
        if (k >= static_cast<int>(m_arColLeft.size())) break;
        CGridField* f = m_fields[p + k];
        f->m_bShown = 1;
        f->m_nLeft = m_arColLeft[k];
        f->m_nRight = m_arColRight[k];
    }
}

CRect CSelfStockBlock::GetRowRect(short nRow) const
{
    const int i = nRow + m_nRowShift;
    if (i < 0 || i >= static_cast<int>(m_rowPool.size())) return CRect();
    return m_rowPool[i]->m_rect;
}

CRect CSelfStockBlock::RowRect(int nRow) const
{
    if (nRow < 0 || nRow >= m_nStockCount || nRow >= SELF_STOCK_POOL_ROWS) return CRect();
    return GetRowRect(static_cast<short>(nRow));
}

// Works back from the point to a row number, then confirms it against that row's own rectangle.
// With a top of 100 and rows of 27, y = 190 gives (190 - 127) / 27 = 2.
short CSelfStockBlock::HitTestSelfRow(int x, int y) const
{
    if (m_nRowHeight <= 0) return -1;
    int r = (y - m_rect.top - m_nRowHeight) / m_nRowHeight;
    // Integer division rounds toward zero, so a point in the title row would otherwise come out as
    // row 0.
    if (y - m_rect.top - m_nRowHeight < 0) return -1;
    if (m_bTwoColumns && x > (m_rect.left + m_rect.right) / 2) r += m_nPageRows;
    if (r >= m_nStockCount) return -1;
    CRect rc = GetRowRect(static_cast<short>(r));
    // One pixel of slack on each side lets a point on the right or bottom edge count, which
    // PtInRect alone excludes.
    rc.InflateRect(1, 1);
    return rc.PtInRect(CPoint(x, y)) ? static_cast<short>(r) : -1;
}

// Packs the shown columns without gaps and keeps each one's present width. It changes the fields
// themselves, so the titles painted after it use the new edges.
void CSelfStockBlock::PlaceColumns(CDC* pDC)
{
    CBlockHost* pHost = GetBlockHost();
    const int cw = pHost ? pHost->GetCharSize(m_bAltFonts).cx : 8;
    (void)pDC;
    // Shown columns side by side from the first column's left edge.
    int x = m_fields.empty() ? m_rect.left : m_fields[0]->m_nLeft;
    if (x < m_rect.left) x = m_rect.left;
    for (CGridField* f : m_fields) {
        if (!f->m_bShown) {
            // A hidden column collapses to zero width at the current x, so it takes no room.
            f->m_nLeft = f->m_nRight = static_cast<int16_t>(x);
            continue;
        }
        // A column without a width of its own gets one from its character count: 8 characters of 8
        // pixels plus 10 make 74.
        const int w = f->m_nRight > f->m_nLeft ? f->m_nRight - f->m_nLeft
                                                : (f->m_nWidth ? f->m_nWidth : GetFieldWidth(f->m_nFieldId)) * cw + 10;
        f->m_nLeft = static_cast<int16_t>(x);
        x += w;
        f->m_nRight = static_cast<int16_t>(x);
    }
}

// The news popup is painted after the list so that it lies on top of it.
void CSelfStockBlock::Draw(CDC* pDC, BOOL bErase)
{
    DrawList(pDC, bErase);
    if (m_bPopupArmed && m_pNewsList && pDC) {
        pDC->FillSolidRect(&m_rcNewsPopup, g_colorTable[COLORIDX_FRAME]);
        reinterpret_cast<CBlockBase*>(m_pNewsList)->Draw(pDC, TRUE);
    }
}

// Paints the frame and titles, then the numbers and rows, and the scroll bars last. Each font or
// pen selected is swapped back afterwards, which matters for the local pens because they are
// destroyed on leaving their scope.
void CSelfStockBlock::DrawList(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom, h = m_nRowHeight;
    const int mid = (L + R) / 2;
    CBlockBase::Draw(pDC, bErase);
    CPen pen(PS_SOLID, 1, g_colorTable[COLORIDX_LIST_FRAME]);
    CPen* pOldPen = pDC->SelectObject(&pen);
    // The line starts left of m_rect so that it also underlines the caption of the number column.
    pDC->MoveTo(L - kNumberWidth, T + h - 1);
    pDC->LineTo(R, T + h - 1);
    if (m_bTwoColumns) {
        pDC->MoveTo(mid, T);
        pDC->LineTo(mid, B);
    }
    pDC->SelectObject(pOldPen);
    CFont* pOld = pDC->SelectObject(GetViewFont(m_bAltFonts ? VIEW_FONT_ALT_NAME : VIEW_FONT_NAME));
    PlaceColumns(pDC);
    if (pOld) pDC->SelectObject(pOld);
    CQuoteCell title;
    title.m_bAltFonts = m_bAltFonts;
    SyncSortColumn();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const CGridField* f = m_fields[i];
        if (!f->m_bShown) continue;
        title.m_nFieldId = f->m_nFieldId;
        const CString strTitle = f->GetHeaderTitle();
        const char cSort = static_cast<int>(i) == m_nSortCol ? static_cast<char>(m_cSortSign) : 0;
        title.SetRect(f->m_nLeft, T, f->m_nRight, T + h - 1);
        title.DrawCaption(pDC, strTitle, FALSE, cSort);
        if (m_bTwoColumns) {
            title.SetRect(f->m_nLeft + mid + 1, T, f->m_nRight + mid + 1, T + h - 1);
            title.DrawCaption(pDC, strTitle, FALSE, cSort);
        }
    }
    pOld = pDC->SelectObject(GetViewFont(VIEW_FONT_CAPTION));
    pDC->SetTextColor(RGB(0xC0, 0xC0, 0xC0));
    DrawBlockText(pDC, "  序号", CRect(m_rcNumbers.left, m_rcNumbers.top, m_rcNumbers.right, m_rcNumbers.top + h - 1),
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (pOld) pDC->SelectObject(pOld);
    if (m_nStockCount == 0) {
        pOld = pDC->SelectObject(GetViewFont(VIEW_FONT_ALT_NAME));
        pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
        DrawBlockText(pDC, "无自选之股票", m_rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (pOld) pDC->SelectObject(pOld);
    } else if (!m_rowPool.empty()) {
        DeleteNumberCells();
        // Cell 0 belongs to the first visible stock, so after scrolling by 3 it carries the number
        // 103. Cells are made up to the last stock, but the paint loop below stops at m_nPageRows.
        for (int i = m_nFirstStock; i < m_nStockCount; ++i) {
            const int k = i - m_nFirstStock;
            auto* pCell = new CNumberCell;
            pCell->nNumber = SELF_STOCK_FIRST_NUMBER + i;
            pCell->rect.SetRect(m_rcNumbers.left, T + h * (k + 1), m_rcNumbers.right, T + h * (k + 2));
            m_numberCells.push_back(pCell);
        }
        // For this drawing row k shows stock m_nFirstStock + k; the rows get
        // their own contents back afterwards.
        std::vector<CQuoteRow> saved;
        for (CQuoteRow* p : m_rowPool) saved.push_back(*p);
        const int nPool = static_cast<int>(m_rowPool.size());
        // Contents move but rectangles stay. With m_nFirstStock at 3, row 0 takes the contents of
        // row 3 and row 96 those of row 99; rows 97 to 99 have no source and keep their own.
        for (int k = 0; k + m_nFirstStock < nPool && k < nPool; ++k) {
            const CQuoteRow& src = saved[k + m_nFirstStock];
            CQuoteRow& dst = *m_rowPool[k];
            dst.m_nFullCode = src.m_nFullCode;
            dst.m_nIndex = src.m_nIndex;
            std::memcpy(dst.m_szName, src.m_szName, sizeof(dst.m_szName));
            std::memcpy(dst.m_fValues, src.m_fValues, sizeof(dst.m_fValues));
            std::memcpy(dst.m_fPrevValues, src.m_fPrevValues, sizeof(dst.m_fPrevValues));
            dst.m_fPreClose = src.m_fPreClose;
        }
        // This lowers the member itself, not a local copy; it stays lowered until SetRect works
        // out the page again.
        if (m_nPageRows > m_nStockCount) m_nPageRows = static_cast<short>(m_nStockCount);
        if (g_bSelfStockKeyed) m_nSelRow = g_nSelfStockRow;
        pOld = pDC->SelectObject(GetViewFont(VIEW_FONT_BOLD_VALUE));
        for (size_t k = 0; k < m_numberCells.size() && static_cast<int>(k) < m_nPageRows; ++k) {
            const CNumberCell& cell = *m_numberCells[k];
            pDC->SetTextColor(RGB(0xC0, 0xC0, 0xC0));
            pDC->FillSolidRect(&cell.rect, RGB(0, 0, 0));
            CString strNumber;
            strNumber.Format("%d", cell.nNumber);
            DrawBlockText(pDC, strNumber, cell.rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
            if (k < m_rowPool.size()) {
                CQuoteRow* pRow = m_rowPool[k];
                const CRect rc = pRow->m_rect;
                // m_nIndex was shifted along with the contents, so the highlight follows the
                // selected stock and not the screen position.
                pRow->Draw(pDC, pRow->m_nIndex == m_nSelRow, rc.left, rc.top, rc.right, rc.bottom);
            }
        }
        if (pOld) pDC->SelectObject(pOld);
        // Puts the saved contents back so that a pool index means the same stock again for
        // LButtonDblClk and FillPool; the rectangle is kept as it stands after the paint.
        for (size_t k = 0; k < m_rowPool.size(); ++k) {
            const CRect rc = m_rowPool[k]->m_rect;
            *m_rowPool[k] = saved[k];
            m_rowPool[k]->m_rect = rc;
        }
    }
    pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
    // The division is done in integers before the cast: a width of 800 gives 798 / 12 = 66, not
    // 66.5.
    m_fTabUnit = static_cast<float>((m_rcTabs.Width() - 2) / 12);
    if (pDC->IsPrinting()) {
        CPen border(PS_SOLID, 1, g_colorTable[COLORIDX_BACKGROUND]);
        CPen* pOldBorder = pDC->SelectObject(&border);
        pDC->MoveTo(0, 0);
        pDC->LineTo(m_rcTabs.right - 2, 0);
        pDC->LineTo(m_rcTabs.right - 2, m_rcTabs.bottom);
        pDC->LineTo(0, m_rcTabs.bottom);
        pDC->LineTo(0, 0);
        pDC->SelectObject(pOldBorder);
    }
    m_hScroll.m_bVisible = TRUE;
    m_vScroll2.m_bVisible = TRUE;
    m_hScroll.Draw(pDC);
    m_vScroll2.Draw(pDC);
}

void CSelfStockBlock::InvalidateArea()
{
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return;
    const CRect rc(m_rect.left - kNumberWidth, m_rect.top, m_rect.right + kBarWidth, m_rect.bottom);
    pHost->Invalidate(&rc);
}

void CSelfStockBlock::LButtonDown(CPoint pt)
{
    m_hScroll.LButtonDown(pt);
    m_nRowShift = m_hScroll.GetPos();
    // Tests the rectangle and not the bar's answer, because grabbing the thumb reports FALSE
    // although the bar was hit.
    if (m_hScroll.m_bVisible && m_hScroll.GetRect().PtInRect(pt)) {
        InvalidateArea();
        ScrollColumns();
    }
    m_vScroll2.LButtonDown(pt);
    m_nFirstStock = m_vScroll2.GetPos();
    if (m_vScroll2.m_bVisible && m_vScroll2.GetRect().PtInRect(pt)) InvalidateArea();
    m_bClicksOff = TRUE;
    CStockListBlock::LButtonDown(pt);
}

// A release that moved the vertical bar ends here, so it neither changes the shared row nor
// reaches the base class. A point on no row sets the shared row to 0.
void CSelfStockBlock::LButtonUp(CPoint pt)
{
    const BOOL bMoved = m_vScroll2.LButtonUp(pt);
    m_nFirstStock = m_vScroll2.GetPos();
    if (bMoved) {
        InvalidateArea();
        return;
    }
    // The pool rows hold the list's stocks, so they are what the point hits.
    const short nRow = HitTestSelfRow(pt.x, pt.y);
    g_nSelfStockRow = nRow < 0 ? 0 : nRow;
    CStockListBlock::LButtonUp(pt);
}

void CSelfStockBlock::MouseMove(CPoint pt)
{
    SetCursor(LoadStandardCursor(IDC_ARROW));
    const int nV = m_vScroll2.MouseMove(pt);
    m_nFirstStock = m_vScroll2.GetPos();
    if (nV) InvalidateArea();
    int nH = 0;
    // The horizontal bar is asked only when the vertical one did not move, so one mouse move
    // scrolls in one direction.
    if (!nV) nH = m_hScroll.MouseMove(pt);
    if (nV || nH) {
        InvalidateArea();
        ScrollColumns();
    }
    CStockListBlock::MouseMove(pt);
}

void CSelfStockBlock::LButtonDblClk(CPoint)
{
    // The selected row indexes the pool directly, which relies on DrawList having put the rows'
    // own contents back.
    if (m_nSelRow < 0 || m_nSelRow >= static_cast<int>(m_rowPool.size())) return;
    ShowCompositePage(m_rowPool[m_nSelRow]->m_nFullCode);
}

// Returns 0 for keys it leaves alone and 1 for Up and Down. The row wraps at both ends: with 5
// stocks, Down from row 4 gives 0 and Up from row 0 gives 4.
int CSelfStockBlock::KeyDown(UINT nChar)
{
    if (nChar != VK_UP && nChar != VK_DOWN) return 0;
    const int n = m_nStockCount;
    int nRow = g_nSelfStockRow;
    if (n <= 0) nRow = 0;
    else if (nChar == VK_UP) nRow = nRow <= 0 ? n - 1 : nRow - 1;
    else nRow = nRow + 1 >= n ? 0 : nRow + 1;
    // The row is shared between instances and may come from a longer list: Up from row 9 in a list
    // of 5 gives 8, which falls back to 0.
    if (nRow >= n) nRow = 0;
    g_nSelfStockRow = static_cast<short>(nRow);
    // The row that shows the selected stock after the vertical scrolling.
    const int nShown = g_nSelfStockRow - m_nFirstStock;
    if (nShown < 0 || nShown >= static_cast<int>(m_rowPool.size())) return 1;
    const CRect rc = m_rowPool[nShown]->m_rect;
    const CPoint c((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    // The view takes client coordinates and turns them into the screen's.
    if (CBlockHost* pHost = GetBlockHost()) pHost->SetCursorPos(c);
    g_bSelfStockKeyed = 1;
    LButtonUp(c);
    // Read after LButtonUp, because that call sets g_nSelfStockRow anew from the point.
    if (g_nSelfStockRow >= 0 && g_nSelfStockRow < static_cast<int>(m_rowPool.size()))
        g_nSelfStockCode = m_rowPool[g_nSelfStockRow]->m_nFullCode;
    return 1;
}
