/*
 * Loads a sector's stocks into rows, and turns keys, mouse and sector changes into a new first
 * row, selection, sort or page. Init rebuilds m_rowList from m_group, one row per stock, and has
 * to run again after the group's class, name or system group changes. The handlers that scroll set
 * m_nFirstRow and m_nEndRow from the vertical bar, call AddData to request those rows and then
 * repaint; where columns or the group change, Relayout comes before the repaint. m_nSel counts
 * from the top of the list, so m_nSel - m_nTopRow is the row on screen. Sort state lives in
 * m_group, and m_nSortCol and m_cSortSign are derived from it for the header.
 */
#include "blocks/QuoteListBlock.h"

#include <algorithm>

#include "net/AppSession.h"
#include "blocks/BlockHost.h"
#include "data/DataTables.h"
#include "blocks/NewsListBlock.h"
#include "blocks/ChartFactory.h"
#include "blocks/StockPages.h"
#include "blocks/TabScrollButton.h"
#include "controls/WorkerProgressDlg.h"
#include "data/Goods.h"
#include "data/SectorIndexFile.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"

// Shared by every list in the process. A press outside m_rcNameArea clears it, and while it is set
// LButtonDown does not pass the press on to the tab arrows.
BOOL g_bNewsPopupOpen = FALSE;

namespace {

// The order matters: the constructor copies these names into m_tabNames, which m_nListSource
// indexes, and other methods test m_nListSource against fixed positions such as 6 or 4 to 9.
const char* const kCategories[QUOTE_CATEGORY_COUNT] = {
    "全部股票", "沪市股票", "深市股票", "中小板", "创业板", "交易所指数", "板块指数", "行业板块", "地区板块", "概念板块", "自选股",
};

}  // namespace

// The scroll bars and tab arrows start with empty rectangles, so they have no place on screen
// until a layout gives them one. The rows in m_pageRows are allocated once here and live as long
// as the list.
CQuoteListBlock::CQuoteListBlock()
{
    m_nPageKind = PAGE_KIND_QUOTE_LIST;
    m_bAutoPage = TRUE;
    m_dwDataID = static_cast<DWORD>(GetDataTables().NextRequestSerial());
    for (const char* pszName : kCategories) m_tabNames.emplace_back(pszName);
    m_vScroll2.Create(SKIN_BAR_VERTICAL, 0, 0, 0, 0);
    m_vScroll.Create(SKIN_BAR_VERTICAL, 0, 0, 0, 0);
    m_hScroll.Create(SKIN_BAR_HORIZONTAL, 0, 0, 0, 0);
    m_tabArrows = new CTabScrollButton;
    m_tabArrows->Create(0, 0, 0, 0, CMD_TABS_FORWARD, CMD_TABS_BACK, this);
    for (int i = 0; i < QUOTE_PAGE_ROWS; ++i) m_pageRows[i] = new CQuoteRow(this, i);
    m_abTabShown.assign(QUOTE_CATEGORY_COUNT, 0);
    m_arTabWidths.assign(QUOTE_CATEGORY_COUNT, 0);
}

// The three row containers are freed separately, so a row may belong to just one of them; a
// pointer held in two would be deleted twice.
CQuoteListBlock::~CQuoteListBlock()
{
    for (CQuoteRow* p : m_rowList) delete p;
    for (CQuoteRow* p : m_visibleRows) delete p;
    for (CQuoteRow*& p : m_pageRows) {
        delete p;
        p = nullptr;
    }
    ClearFields();
    delete m_tabArrows;
    DeleteNewsPopup();
    delete m_pNewsList;
}

// -- columns and rows

void CQuoteListBlock::ClearFields()
{
    ClearGridFields(m_fields);
}

void CQuoteListBlock::CopyFields(const CGridFieldArray& fields)
{
    CopyGridFields(m_fields, fields);
}

// Gives NULL for an index outside the list, including a negative m_nSel, so callers test the
// result. The list keeps ownership of the row.
CQuoteRow* CQuoteListBlock::GetRow(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_rowList.size()) ? m_rowList[static_cast<size_t>(nIndex)] : nullptr;
}

// Leaves one blank row behind, so GetRow(0) succeeds even for an empty list; code that needs a
// real stock must check m_nRowCount or the row's code as well. m_nSel is not reset here.
void CQuoteListBlock::ResetRowList()
{
    for (CQuoteRow* p : m_rowList) delete p;
    m_rowList.clear();
    m_rowList.push_back(new CQuoteRow(this, 0));
    DropHeldRows();
    // The range is kept at 1 or more, for the time before a layout has set m_nRowsPerPage.
    m_vScroll.SetRange(std::max<int>(1, m_nRowsPerPage), m_nRowsPerPage);
    m_nFirstRow = 0;
}

void CQuoteListBlock::Init()
{
    ResetRowList();
    m_group.LoadGroup();
    m_selfGroup.m_nTypeMask = 0;
    m_selfGroup.m_strClass = GetUserGroupClass();
    m_selfGroup.m_strName = "自选股";
    m_selfGroup.LoadGroup();
    // Done after LoadGroup and before the rows are built: a sector whose name contains 自选股 drops
    // the sort field it had.
    if (m_group.m_strName.Find("自选股") >= 0) m_group.m_nSortField = 0;

    const int nCount = static_cast<int>(m_group.m_arStocks.size());
    m_nSectorSize = static_cast<short>(nCount);
    for (int i = 0; i < nCount; ++i) {
        // ResetRowList left row 0 in place, so with three stocks the first pass reuses it and the
        // next two append.
        if (i >= static_cast<int>(m_rowList.size())) m_rowList.push_back(new CQuoteRow(this, i));
        CQuoteRow* pRow = m_rowList[static_cast<size_t>(i)];
        CGoods* pGoods = m_group.m_arStocks[static_cast<size_t>(i)];
        pRow->m_pOwner = this;
        // A missing stock still takes its row, with code -1 and an empty name, so row numbers stay
        // equal to positions in m_arStocks. GetCurrentStock and OpenSelectedStock treat -1 as no
        // stock.
        pRow->m_nFullCode = pGoods ? pGoods->GetFullCode() : -1;
        pRow->m_nIndex = static_cast<short>(i);
        pRow->m_nBadges = 0;
        pRow->SetName(pGoods ? pGoods->GetName().GetString() : "");
    }

    StoreColumnEdges();
    m_hScroll.m_bVisible = TRUE;
    m_hScroll.SetRange(static_cast<int>(m_fields.size()), m_nShownCols);
    m_hScroll.SetPos(0);
    if (m_tabArrows) m_tabArrows->Enable(TRUE);

    // Created on the first Init, reused by later ones and freed in the destructor. With no stock
    // chosen yet (-1) it is given 600000.
    if (!m_pNewsList) m_pNewsList = new CNewsListBlock;
    m_pNewsList->SetStockId(m_nStockId == -1 ? 600000 : m_nStockId);
    m_pNewsList->Init();
    m_vScroll.SetPos(0);
}

// Ends in one of three ways: a full reload when the listed sector is concerned, a plain repaint
// when just the user's 自选股 sector changed, or nothing.
void CQuoteListBlock::OnSectorChanged(const SectorChange& change)
{
    // A sector-index list shows a file of the server's, never a user's: a
    // sector update reads it again.
    if (!m_strLoadPath.IsEmpty() && change.strClass == SECTOR_INDEX_CLASS) {
        ShowChangedSector();
        return;
    }
    // Copied before FollowSectorChange, which can rename m_group; the old name is needed to
    // recognise the tab that still carries it.
    const CString strOldName = m_group.m_strName;
    if (m_strLoadPath.IsEmpty() && FollowSectorChange(m_group, change)) {
        // The tab that names the sector names it as it is called now.
        if (m_nListSource >= 0 && m_nListSource < static_cast<int>(m_tabNames.size()) &&
            m_tabNames[static_cast<size_t>(m_nListSource)] == strOldName)
            m_tabNames[static_cast<size_t>(m_nListSource)] = m_group.m_strName;
        FollowSelfSector(change);
        ShowChangedSector();
        return;
    }
    if (!FollowSelfSector(change)) return;
    if (IsBlockShown(this) && GetBlockHost()) Redraw(FALSE);
}

BOOL CQuoteListBlock::FollowSelfSector(const SectorChange& change)
{
    if (!change.Concerns(m_selfGroup.m_strClass, m_selfGroup.m_strName)) return FALSE;
    // The sector named 自选股 of the user's class, which a rename of the class
    // carries along.
    m_selfGroup.m_strClass = GetUserGroupClass();
    m_selfGroup.LoadGroup();
    return TRUE;
}

// The stocks are reloaded even for a hidden block; the layout, the data request and the repaint
// are left out until it is shown in a host.
void CQuoteListBlock::ShowChangedSector()
{
    Init();
    if (!IsBlockShown(this) || !GetBlockHost()) return;
    Relayout();
    AddData();
    Redraw(TRUE);
}

int CQuoteListBlock::GetCurrentStock() const
{
    // A row that waits for its page shows no stock yet.
    if (m_nRowCount < 1 || !IsRowHeld(m_nSel)) return CURRENT_STOCK_UNSELECTED;
    const CQuoteRow* pRow = GetRow(m_nSel);
    return pRow && pRow->m_nFullCode > 0 ? pRow->m_nFullCode : CURRENT_STOCK_UNSELECTED;
}

// The row argument is ignored because all rows belong to the same sector, m_group.
BOOL CQuoteListBlock::GetStockSector(int, CStockGroup& sector) const
{
    CopySectorContext(sector, m_group);
    return TRUE;
}

// -- keys

int CQuoteListBlock::PageStep() const
{
    // Two columns show twice the rows of one. The result is at least 1 because PageKey divides by
    // it.
    const int p = m_bTwoColumns ? 2 * m_nRowsPerPage : m_nRowsPerPage;
    return p > 0 ? p : 1;
}

// Computes the wanted first row without changing any state; the caller lets the scroll bar limit
// it. With 45 rows and a step of 20 the last page starts at 20 * (44 / 20) = 40; page down from 40
// gives 60, past the end, and wraps to 0, while page up from 0 wraps to 40.
int CQuoteListBlock::PageKey(UINT nChar)
{
    const int p = PageStep();
    // Dividing the count less one keeps a full last page: 40 rows with a step of 20 give 20, not
    // an empty page at 40.
    const int nLast = m_nRowCount > 0 ? p * ((m_nRowCount - 1) / p) : 0;
    int nFirst = m_nFirstRow;
    switch (nChar) {
    case VK_HOME: nFirst = 0; break;
    case VK_END: nFirst = nLast; break;
    case VK_NEXT:
        nFirst += p;
        if (nFirst >= m_nRowCount) nFirst = 0;
        break;
    case VK_PRIOR:
        nFirst -= p;
        if (nFirst < 0) nFirst = nLast;
        break;
    default: break;
    }
    return nFirst;
}

// Up and down wrap within the screen and never scroll: with top row 10 and 20 rows per page, up
// from 10 goes to 29 and down from 29 goes to 10. Returns 1 when the selection moved, else 0.
int CQuoteListBlock::MoveSelection(UINT nChar)
{
    if (m_nRowCount == 0) return 0;
    const int nEnd = m_nTopRow + m_nRowsPerPage;
    int nSel = m_nSel;
    switch (nChar) {
    case VK_UP: nSel = m_nSel == m_nTopRow ? nEnd - 1 : m_nSel - 1; break;
    case VK_DOWN: nSel = m_nSel >= nEnd - 1 ? m_nTopRow : m_nSel + 1; break;
    default:
        if (m_bTwoColumns && nEnd > m_nRowsPerPage)
            nSel = m_nSel >= m_nRowsPerPage ? m_nSel - m_nRowsPerPage : m_nSel + m_nRowsPerPage;
        break;
    }
    nSel = std::clamp(nSel, 0, std::max(0, nEnd - 1));
    if (nSel == m_nSel) return 0;
    const int nOld = m_nSel;
    m_nSel = static_cast<short>(nSel);
    CBlockDC dc;
    if (dc) {
        // Repainting just these two rows, the old one unselected and the new one selected, avoids
        // redrawing the list. Both take screen positions, hence the subtraction.
        RedrawVisible(dc, nOld - m_nTopRow, FALSE, FALSE);
        RedrawVisible(dc, nSel - m_nTopRow, TRUE, TRUE);
    }
    return 1;
}

// Takes a position on screen, not a list index. Outside the visible rows, a newly selected row is
// tried one page earlier when the screen is full (25 of 20 becomes 5), and other cases fall back
// to row 0.
void CQuoteListBlock::RedrawVisible(CDC* pDC, int nVisible, BOOL bSelected, BOOL bNew)
{
    const int nSize = static_cast<int>(m_visibleRows.size());
    if (nVisible < 0 || nVisible >= nSize) nVisible = (bNew && nSize == m_nRowsPerPage) ? nVisible - m_nRowsPerPage : 0;
    // Still needed after the fallback: with no visible rows even position 0 is out of range.
    if (nVisible < 0 || nVisible >= nSize) return;
    m_visibleRows[static_cast<size_t>(nVisible)]->Redraw(pDC, bSelected);
}

// Moves m_nFirstCol by one column and returns FALSE at either end. The right end is known from the
// last field's m_bShown, so callers run Relayout after a successful step.
BOOL CQuoteListBlock::ScrollColumns(int nStep)
{
    if (nStep < 0) {
        if (m_nFirstCol <= 0) return FALSE;
        --m_nFirstCol;
        return TRUE;
    }
    if (m_fields.empty() || m_fields.back()->m_bShown) return FALSE;
    ++m_nFirstCol;
    return TRUE;
}

void CQuoteListBlock::SwitchToSystemGroup(short nSystemGroup)
{
    m_nFirstRow = 0;
    m_nSel = 0;
    m_nSystemGroup = nSystemGroup;
    m_group.SetSystemGroup(m_nSystemGroup);
    // Group 12 is the user's own sector, found by class and name, so both must be set before Init
    // loads m_group.
    if (m_nSystemGroup == 12) {
        m_group.m_nTypeMask = 0;
        m_group.m_strClass = GetUserGroupClass();
        m_group.m_strName = "自选股";
    }
    Init();
    Relayout();
    AddData();
}

int CQuoteListBlock::KeyDown(UINT nChar)
{
    switch (nChar) {
    case VK_TAB: {
        // Runs through groups 1 to 12 and wraps: 12 gives 13, which becomes 1, as does a current
        // group outside that range.
        short nNext = static_cast<short>(m_nSystemGroup + 1);
        if (nNext < 1 || nNext > 12) nNext = 1;
        SwitchToSystemGroup(nNext);
        Redraw(TRUE);
        return 1;
    }
    case VK_RETURN:
        if (m_nSel >= 0 && m_nSel < m_nTopRow + m_nRowsPerPage) OpenSelectedStock();
        return 1;
    case VK_HOME:
    case VK_END:
    case VK_NEXT:
    case VK_PRIOR: {
        // The bar decides the rows on screen (the last page is a full
        // screen ending at the list's end), and the request asks for exactly
        // those rows.
        m_vScroll.SetPos(PageKey(nChar));
        const int nFirst = m_vScroll.GetPos();
        // The bar may hold its position although a page key was pressed, as when the whole list
        // fits; then there is nothing to request or repaint.
        if (nFirst == m_nFirstRow) return 0;
        m_nFirstRow = static_cast<short>(nFirst);
        m_nEndRow = static_cast<short>(nFirst + m_nRowsPerPage);
        AddData();
        // Brings the selection onto the new screen. With 20 rows per page and row 25 selected,
        // moving to rows 0-19 selects 19, and moving to rows 40-59 selects 40.
        if (m_nSel < 0) m_nSel = 0;
        else if (m_nSel > m_nEndRow - 1) m_nSel = static_cast<short>(m_nEndRow - 1);
        else m_nSel = m_nFirstRow;
        Redraw(TRUE);
        return 1;
    }
    case VK_UP:
    case VK_DOWN:
        return MoveSelection(nChar);
    case VK_LEFT:
    case VK_RIGHT:
        // With fitted columns there is nothing to scroll sideways, so left and right move the
        // selection instead.
        if (m_bFitColumns) return MoveSelection(nChar);
        if (!ScrollColumns(nChar == VK_LEFT ? -1 : 1)) return 0;
        Relayout();
        m_nFirstRow = static_cast<short>(m_nTopRow);
        AddData();
        Redraw(TRUE);
        return 1;
    default:
        return 0;
    }
}

// -- mouse

void CQuoteListBlock::LButtonDown(CPoint pt)
{
    // The bars are tested before m_bClicksOff, so they keep working when clicks on rows are
    // switched off.
    if (m_hScroll.m_bVisible && m_hScroll.GetRect().PtInRect(pt)) {
        m_hScroll.LButtonDown(pt);
        ApplyColumnScroll();
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rect);
        return;
    }
    if (m_vScroll.GetRect().PtInRect(pt)) {
        m_vScroll.LButtonDown(pt);
        m_bDragRows = TRUE;
        RefreshRowsFromStocks();
        Redraw(FALSE);
        return;
    }
    if (m_bClicksOff) return;
    // Read again from the bar before the hit test, since the screen row found is turned into a
    // list index by adding it.
    m_nTopRow = m_vScroll.GetPos();
    const short nHit = HitTestRow(pt.x, pt.y);
    if (nHit >= 0) {
        m_nSel = static_cast<short>(m_nTopRow + nHit);
        if (CQuoteRow* pRow = GetRow(m_nSel)) m_nStockId = pRow->m_nFullCode;
    }
    if (!m_rcNameArea.PtInRect(pt)) {
        g_bNewsPopupOpen = FALSE;
        Redraw(FALSE);
    }
    if (!g_bNewsPopupOpen && m_tabArrows && m_tabArrows->HitTest(pt)) m_tabArrows->OnButtonDown(pt);
}

void CQuoteListBlock::MouseMove(CPoint pt)
{
    const BOOL bHDrag = m_hScroll.IsDragging();
    if (bHDrag && m_hScroll.MouseMove(pt)) {
        ApplyColumnScroll();
        Redraw(TRUE);
    }
    const BOOL bVDrag = m_vScroll.IsDragging();
    if (bVDrag) m_vScroll.MouseMove(pt);
    // While a bar is dragged the selection follows the first row, new rows are requested on each
    // move and hovering is not handled.
    if (bHDrag || bVDrag) {
        m_bDragRows = FALSE;
        m_nFirstRow = m_nSel = static_cast<short>(m_vScroll.GetPos());
        m_nEndRow = static_cast<short>(m_nFirstRow + m_nRowsPerPage);
        AddData();
        Redraw(FALSE);
        return;
    }
    OnHoverRow(pt);
}

void CQuoteListBlock::OnRowClick(short nHit)
{
    int nIndex = nHit;
    if (nIndex == m_nRowsShown) nIndex = std::max(0, nIndex - 1);
    nIndex += m_bFixedPage ? 2 * m_nRowShift : m_nRowShift;
    // LButtonDown has usually selected this row already, so the release then has nothing to
    // repaint. A fixed page keeps its selection here.
    if (nIndex + m_nTopRow == m_nSel || m_bFixedPage) return;
    const int nOld = m_nSel;
    m_nSel = static_cast<short>(nIndex + m_nTopRow);
    CBlockDC dc;
    if (dc) {
        RedrawVisible(dc, nOld - m_nTopRow, FALSE, FALSE);
        RedrawVisible(dc, m_nSel - m_nTopRow, TRUE, TRUE);
    }
}

void CQuoteListBlock::LButtonUp(CPoint pt)
{
    // The drag is tested as well as the rectangle, so letting go of the button away from the bar
    // still ends the drag and loads the final rows.
    if (m_vScroll.IsDragging() || m_rcVScroll.PtInRect(pt)) {
        m_vScroll.LButtonUp(pt);
        m_bDragRows = FALSE;
        m_nFirstRow = static_cast<short>(m_vScroll.GetPos());
        m_nEndRow = static_cast<short>(m_nFirstRow + m_nRowsPerPage);
        AddData();
        Redraw(FALSE);
        return;
    }
    Redraw(FALSE);
    // A click the popup takes must not reach the rows or tabs beneath it.
    if (OnPopupClick(pt)) return;

    if (m_rcColLeft.PtInRect(pt) || m_rcColRight.PtInRect(pt)) {
        if (ScrollColumns(m_rcColLeft.PtInRect(pt) ? -1 : 1)) {
            Relayout();
            Redraw(TRUE);
        }
    } else if (pt.y < m_rcTabs.top || pt.y >= m_rcTabs.bottom) {
        const short nHit = HitTestRow(pt.x, pt.y);
        if (nHit >= 0) OnRowClick(nHit);
        else OnHeaderClick(pt);
    } else {
        OnTabClick(pt);
    }

    if (m_hScroll.IsDragging() || (m_hScroll.m_bVisible && m_hScroll.GetRect().PtInRect(pt))) {
        m_hScroll.LButtonUp(pt);
        ApplyColumnScroll();
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rect);
    }
    if (m_tabArrows && m_tabArrows->OnButtonUp(pt)) ScrollTabs(static_cast<UINT>(m_tabArrows->m_nHitId));
}

void CQuoteListBlock::LButtonDblClk(CPoint pt)
{
    DeleteNewsPopup();
    // The second press of two quick clicks arrives as a double click; it is replayed as a press
    // and a release so that the bar and the arrows still count it.
    if ((m_hScroll.m_bVisible && m_hScroll.GetRect().PtInRect(pt)) || (m_tabArrows && m_tabArrows->HitTest(pt))) {
        LButtonDown(pt);
        LButtonUp(pt);
        return;
    }
    const short nHit = HitTestRow(pt.x, pt.y);
    if (nHit < 0) return;
    m_nSel = static_cast<short>(nHit + m_nTopRow);
    KeyDown(VK_RETURN);
}

// SetPos on the bar's own position applies its limits, so m_nFirstRow and m_nEndRow match what the
// bar can show.
void CQuoteListBlock::RowsFromScrollBar()
{
    // The bar's position, kept within its range, is the first row asked for.
    m_vScroll.SetPos(m_vScroll.GetPos());
    m_nFirstRow = static_cast<short>(m_vScroll.GetPos());
    m_nEndRow = static_cast<short>(m_nFirstRow + m_nRowsPerPage);
}

int CQuoteListBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    CBlockBase::MouseWheel(nFlags, zDelta, pt);
    CBlockDC dc;
    if (!dc) return 1;
    RowsFromScrollBar();
    AddData();
    Draw(dc, FALSE);
    dc.Release();
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
    return 1;
}

// -- sorting by a header click

void CQuoteListBlock::ReloadForSort()
{
    // The sectors of files: 4-8 and the concept sectors (9).
    if (m_nListSource >= 4 && m_nListSource <= 9) {
        // These lists are reread from their own path, which must survive the sort; the others
        // clear the path and load by group.
        m_group.LoadFromPath(m_group.m_strPath);
    } else {
        m_group.m_strPath.Empty();
        m_group.LoadGroup();
    }
}

void CQuoteListBlock::OnHeaderClick(CPoint pt)
{
    // Accepts just the header line: with top 100 and a row height of 20, y from 100 to 118.
    if (!m_bHeaderSort || pt.y < m_rect.top || pt.y >= m_rect.top + m_nRowHeight - 1) return;
    const int nHalf = (m_rect.left + m_rect.right) / 2 + 1;
    int nColumn = -1;
    for (size_t j = 0; j < m_fields.size() && nColumn < 0; ++j) {
        const CGridField* pField = m_fields[j];
        if (!pField->m_bShown) continue;
        const BOOL bInside = pt.x >= pField->m_nLeft && pt.x < pField->m_nRight;
        const BOOL bInCopy = m_bTwoColumns && pt.x >= pField->m_nLeft + nHalf && pt.x < pField->m_nRight + nHalf;
        if (bInside || bInCopy) nColumn = static_cast<int>(j);
    }
    if (nColumn >= 0) ApplyColumnSort(nColumn);
}

// Rebuilds the header's arrow from m_group, since loading another group can change the sort
// without a header click. No match leaves column -1 and sign 0.
void CQuoteListBlock::SyncSortColumn()
{
    m_nSortCol = -1;
    m_cSortSign = 0;
    const short nField = m_group.m_nSortField;
    // The name (the code order) and no direction show no arrow; the derived
    // fields (bid, ask, turnover, ...) are sorted columns like the others.
    if (m_group.m_nSortDir == 0 || nField == FIELD_NAME) return;
    for (size_t j = 0; j < m_fields.size(); ++j) {
        const CGridField* pField = m_fields[j];
        if (pField->m_nFieldId != nField) continue;
        // Indicator columns share one field id, so the caption tells which of them is sorted.
        if (nField == GRID_FIELD_INDICATOR && pField->GetCaption() != m_group.m_strIndicator) continue;
        m_nSortCol = static_cast<int>(j);
        // The direction -1 becomes 255 in a BYTE, which is why the code compares with 255 for
        // descending.
        m_cSortSign = static_cast<BYTE>(m_group.m_nSortDir);
        return;
    }
}

void CQuoteListBlock::ApplyColumnSort(int nColumn)
{
    SyncSortColumn();
    short nField = m_group.m_nSortField;
    BYTE cSign = m_cSortSign;
    const CGridField* pField = m_fields[static_cast<size_t>(nColumn)];
    if (pField->m_nFieldId == FIELD_NAME) {
        nField = FIELD_NAME;
        cSign = 0;
    } else if (pField->m_nFieldId == nField) {
        // Another click on the sorted field flips the direction: 255 becomes 1 and 1 becomes 255.
        cSign = cSign == 255 ? 1 : 255;
    } else {
        nField = pField->m_nFieldId;
        // A different column keeps the current direction; when nothing was sorted it starts at
        // 255, that is -1 in m_nSortDir.
        if (cSign == 0) cSign = 255;
    }
    if ((nColumn == m_nSortCol && cSign == m_cSortSign) || cSign == 0) return;

    // Everything except a repeated click on the same indicator column sorts afresh.
    if (nColumn != m_nSortCol || nField != GRID_FIELD_INDICATOR) {
        m_nSortCol = nColumn;
        m_cSortSign = cSign;
        m_group.m_nSortField = nField;
        m_group.m_nSortDir = static_cast<signed char>(cSign);
        if (nField == GRID_FIELD_INDICATOR) {
            // Set before the dialog starts, because the worker is handed m_group and sorts by what
            // is stored there.
            m_group.m_strIndicator = pField->GetCaption();
            // The sort runs on the dialog's worker while the mutex keeps the
            // replies out of the rows.
            CSingleLock lock(&m_mutex, TRUE);
            CWorkerProgressDlg dlg;
            dlg.m_pfnWorker = SortGroupByIndicatorProc;
            dlg.m_pOwner = &m_group;
            // Returns when the dialog closes, still under the lock; the AddData below then
            // requests rows in the new order.
            dlg.DoModal();
        } else {
            ReloadForSort();
        }
    } else {
        m_cSortSign = cSign;
        m_group.m_nSortDir = static_cast<signed char>(cSign);
        // The stocks are already in order of this indicator, so reversing them gives the other
        // direction without computing it again.
        m_group.ReverseStocks();
    }
    AddData();
    Redraw(TRUE);
}

// -- opening a stock

void CQuoteListBlock::OpenSelectedStock()
{
    CBlockHost* pHost = GetBlockHost();
    CQuoteRow* pRow = GetRow(m_nSel);
    // A row still empty (its page on its way) opens nothing it does not show.
    if (pRow && !IsRowHeld(m_nSel)) return;
    // The selected row is the stock, however it was selected.
    if (pRow && pRow->m_nFullCode >= 0) m_nStockId = pRow->m_nFullCode;
    // Index lists open the index page by m_nStockId, which is why it is updated from the selected
    // row first.
    if (m_group.m_strName == "指数" || m_nListSource == 6) {
        ShowIndexPage(-1, m_nStockId);
        return;
    }
    if (!pRow || pRow->m_nFullCode < 0) return;
    auto* pPage = NewStockPage();
    pPage->SetStockId(pRow->m_nFullCode);
    SetPageSector(*pPage, this);
    // The page gets its stock and sector before it is shown. The host takes it over; without a
    // host it is deleted here.
    if (pHost) pHost->ShowScreen(pPage, SCREEN_STOCK_PAGE);
    else delete pPage;
}

// -- commands

void CQuoteListBlock::AppendContextMenu(CMenuEx*, CPoint) {}

