/*
 * Keeps and paints a scrolling list of headlines picked by the home page's filter, and opens one
 * in a viewer window. LoadItems fills m_rows from the shared list; SetRect works out the page size
 * and then loads again, as the bar's range depends on it. DrawList stores in each row it paints
 * the rectangle that LButtonUp, MouseMove and RowRect test later, so hit tests answer for the last
 * painting. m_nHoverRow is the highlight that OpenSelected opens.
 */
#include "news/StockNewsBlock.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "news/NewsHome.h"
#include "news/NewsTextBlock.h"
#include "news/NewsViewDlg.h"
#include "news/WebDownload.h"
#include "news/WebIndex.h"
#include "platform/PlantedFault.h"
#include "platform/Dc.h"

CStockNewsBlock::CStockNewsBlock()
{
    m_scroll.Create(1, 0, 0, 0, 0);
    // No layout yet: m_nRowsPerPage is still 0, so the range set here holds only until SetRect
    // knows the page size.
    LoadItems();
}

// Defaulted here, where NewsViewDlg.h is included: the header only declares CNewsViewDlg, and
// unique_ptr needs the whole type to delete it.
CStockNewsBlock::~CStockNewsBlock() = default;

void CStockNewsBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_rcList = CRect(left, top, right, bottom);
    m_rcScroll = CRect(right - 21, top, right, bottom);
    m_scroll.SetRect(m_rcScroll.left, m_rcScroll.top, m_rcScroll.right, m_rcScroll.bottom);
    m_nCharHeight = 12;
    if (CBlockHost* pHost = GetBlockHost()) {
        if (CDC* pDC = pHost->GetDC()) {
            const int cy = pDC->GetTextExtent("天道", 4).cy;
            if (cy > 0) m_nCharHeight = cy;
            pHost->ReleaseDC(pDC);
        }
    }
    m_nItemCount = 0;
    // The header takes m_nCharHeight + 15 and a row m_nCharHeight + 10. With a height of 400 and a
    // character height of 12 that is 373 / 22 = 16, less 1 makes 15; the loop in DrawList paints
    // one row more than this, so 16 rows fill the list.
    m_nRowsPerPage = (bottom - top - m_nCharHeight - 15) / (m_nCharHeight + 10) - 1;
    LoadItems();
}

void CStockNewsBlock::LoadItems()
{
    const NewsHomeFilter& filter = GetHomeFilter();
    // A snapshot: the web-content thread replaces the list whole, never in place.
    const auto items = GetWebLists().m_f9News.Get();
    m_rows = BuildHomeNews(*items, filter.m_strNewsColumn, filter.m_strNewsKeyword);
    // Must equal m_rows.size(): the loops in DrawList and MouseMove index m_rows up to this count.
    m_nItemCount = static_cast<int>(m_rows.size());
    // The page is never larger than the count: 8 rows with room for 15 give a page of 8.
    m_scroll.SetRange(m_nItemCount, m_nItemCount < m_nRowsPerPage ? m_nItemCount : m_nRowsPerPage);
    m_scroll.SetPos(0);
    m_nFirstRow = 0;
}

CString CStockNewsBlock::EmptyListText()
{
    if (GetWebLists().m_f9News.Get()->empty()) {
        const CString strWait = WebListsWaitText();
        if (!strWait.IsEmpty()) return strWait;
    }
    // The page opens with no topic: the list names what it looked through,
    // the keyword or the column.
    const NewsHomeFilter& filter = GetHomeFilter();
    CString strTopic = filter.m_strNewsTopic;
    if (strTopic.IsEmpty()) strTopic = filter.m_strNewsKeyword.IsEmpty() ? filter.m_strNewsColumn : filter.m_strNewsKeyword;
    CString strText;
    strText.Format("暂时没有关于:【%s】的资讯！", static_cast<const char*>(strTopic));
    return strText;
}

void CStockNewsBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    DrawOffScreen(pDC, m_rect, [&](CDC* dc) {
        CBlockBase::Draw(dc, bErase);
        DrawList(dc);
    });
}

CStockNewsBlock::Columns CStockNewsBlock::PlaceColumns(CDC* dc) const
{
    // In a list 900 wide from 0 the title takes 30 to 480, the source 555 to 675, and the dates
    // start at 750.
    const int l = m_rcList.left, W = m_rcList.Width();
    Columns c;
    c.nTitleLeft = l + W / 30;
    c.nTitleRight = c.nTitleLeft + W / 2;
    c.nSourceLeft = c.nTitleRight + W / 12;
    c.nSourceRight = c.nSourceLeft + 120;
    // The rows' dates are drawn in the text font: 80 pixels, or as wide as
    // the widest of them is there.
    CBlockHost* pHost = GetBlockHost();
    CFont* pOld = pHost ? dc->SelectObject(pHost->GetFont(VIEW_FONT_NAME)) : nullptr;
    int nWidth = 80;
    for (const HomeNewsItem& row : m_rows)
        nWidth = std::max(nWidth, static_cast<int>(dc->GetTextExtent(row.strDate, row.strDate.GetLength()).cx) + 2);
    if (pOld) dc->SelectObject(pOld);
    c.nDateLeft = c.nSourceRight + W / 12;
    // A narrow list takes the room from the gap before the dates rather than
    // run them under the scroll bar; without that room they are left out.
    const int nRoomRight = m_rcScroll.left - 2;
    // With dates 80 wide in a list 600 wide they would run from 540 to 620, past the limit of 577,
    // so they move left to 497. At 500 wide the limit is 477 and they may not start before 431;
    // 431 + 80 is past it, so both edges become 431.
    if (c.nDateLeft + nWidth > nRoomRight) c.nDateLeft = std::max(c.nSourceRight + 4, nRoomRight - nWidth);
    c.nDateRight = c.nDateLeft + nWidth;
    if (c.nDateRight > nRoomRight) c.nDateRight = c.nDateLeft;
    return c;
}

void CStockNewsBlock::DrawList(CDC* dc)
{
    CBlockHost* pHost = GetBlockHost();
    dc->SetBkMode(TRANSPARENT);
    dc->FillSolidRect(&m_rcList, RGB(18, 18, 18));
    const int t = m_rcList.top, W = m_rcList.Width();
    const Columns cols = PlaceColumns(dc);
    const BOOL bDates = cols.nDateRight > cols.nDateLeft;
    CFont* pOld = pHost ? dc->SelectObject(pHost->GetFont(VIEW_FONT_BOLD_VALUE)) : nullptr;
    dc->SetTextColor(RGB(255, 255, 255));
    const UINT nLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    const CRect rcTitle(cols.nTitleLeft, t, cols.nTitleRight, t + m_nCharHeight + 15);
    const CRect rcSource(cols.nSourceLeft, t, cols.nSourceRight, rcTitle.bottom);
    const CRect rcTime(cols.nDateLeft + 15, t, cols.nDateLeft + 15 + 120, rcTitle.bottom);
    DrawBlockText(dc, "标题", rcTitle, nLine | DT_LEFT);
    DrawBlockText(dc, "来源", rcSource, nLine | DT_LEFT);
    if (bDates) DrawBlockText(dc, "时间", rcTime, nLine | DT_LEFT);
    dc->FillSolidRect(rcTitle.left, rcTitle.bottom,
                      std::min(rcTitle.Width() + W / 6 + 198, static_cast<int>(m_rcScroll.left - rcTitle.left)), 1,
                      RGB(69, 69, 69));
    // Cleared first, so that rows scrolled out of view keep no rectangle from an earlier painting
    // and cannot be hit.
    for (HomeNewsItem& row : m_rows) row.rcRow = CRect();
    m_strShownEmpty = m_rows.empty() ? EmptyListText() : CString();
    if (m_rows.empty()) {
        dc->SetTextColor(RGB(192, 192, 192));
        DrawBlockText(dc, m_strShownEmpty, m_rcList, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    } else {
        int top = rcTitle.bottom;
        int nDrawn = 0;
        for (int i = std::max(0, m_nFirstRow); i < m_nItemCount && nDrawn <= m_nRowsPerPage; ++i, ++nDrawn) {
            HomeNewsItem& row = m_rows[i];
            const int bottom = top + m_nCharHeight + 10;
            // Only the title column is kept for hit tests; the source and the date of a row do not
            // react to the pointer.
            row.rcRow = CRect(rcTitle.left, top, rcTitle.right, bottom);
            if (pHost) dc->SelectObject(pHost->GetFont(VIEW_FONT_BOLD_VALUE));
            dc->SetTextColor(i == m_nHoverRow ? RGB(241, 250, 135) : RGB(192, 192, 192));
            DrawBlockText(dc, planted_fault::TitleAsDrawn(row.strTitle), row.rcRow, nLine | DT_LEFT);
            if (pHost) dc->SelectObject(pHost->GetFont(VIEW_FONT_NAME));
            dc->SetTextColor(RGB(192, 192, 192));
            DrawBlockText(dc, row.strSource, CRect(cols.nSourceLeft, top, cols.nSourceRight, bottom), nLine | DT_LEFT);
            const CRect rcDate(cols.nDateLeft, top, bDates ? cols.nDateRight : cols.nSourceRight, bottom);
            if (bDates) DrawBlockText(dc, row.strDate, rcDate, nLine | DT_RIGHT);
            dc->FillSolidRect(rcTitle.left, bottom - 1, rcDate.right - rcTitle.left, 1, RGB(69, 69, 69));
            top = bottom;
        }
    }
    if (pOld) dc->SelectObject(pOld);
    m_scroll.Draw(dc);
    dc->FillSolidRect(m_rcList.left, m_rcList.top, m_rcList.Width(), 1, RGB(72, 72, 72));
}

// Also called by MouseMove while m_bScrolling is set, to take over the position of a bar being
// dragged; a point off the bar is ignored.
void CStockNewsBlock::LButtonDown(CPoint pt)
{
    if (!m_rcScroll.PtInRect(pt)) return;
    if (m_scroll.LButtonDown(pt)) {
        m_bScrolling = TRUE;
        m_nFirstRow = m_scroll.GetPos();
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rect);
    }
}

void CStockNewsBlock::OpenRow(const HomeNewsItem& row)
{
    auto pViewer = std::make_unique<CNewsViewDlg>(nullptr);
    pViewer->m_nContentKind = 5;
    pViewer->m_strClassId.Format("%d", static_cast<int>(row.nColumnId));
    pViewer->m_strNewsId = row.strNewsId;
    pViewer->m_strTitle = row.strTitle;
    pViewer->m_strAuthor = row.strAuthor;
    pViewer->m_strDate = row.strDate;
    pViewer->m_strSource = row.strSource;
    // The dialog goes to m_pViewer only once its window exists. If Create fails, the local pointer
    // deletes it and m_pViewer stays empty, as both callers reset it before.
    if (!pViewer->Create(CNewsViewDlg::IDD, nullptr)) return;
    pViewer->CenterWindow();
    pViewer->ShowWindow(SW_SHOW);
    m_pViewer = std::move(pViewer);
}

BOOL CStockNewsBlock::OpenSelected()
{
    // m_nHoverRow outlives a reload, which may leave fewer rows or none, so it is checked against
    // the present m_rows.
    if (m_nHoverRow < 0 || m_nHoverRow >= static_cast<int>(m_rows.size())) return FALSE;
    m_pViewer.reset();
    OpenRow(m_rows[static_cast<size_t>(m_nHoverRow)]);
    return TRUE;
}

void CStockNewsBlock::LButtonUp(CPoint pt)
{
    m_bScrolling = FALSE;
    // A release anywhere closes the viewer opened before, but the second
    // release of a double-click, which leaves the first click's viewer.
    const BOOL bDoubleClick = m_bDoubleClick;
    m_bDoubleClick = FALSE;
    if (!bDoubleClick) {
        m_pViewer.reset();
        for (const HomeNewsItem& row : m_rows) {
            if (!row.rcRow.IsRectEmpty() && row.rcRow.PtInRect(pt)) {
                OpenRow(row);
                break;
            }
        }
    }
    const int nOldFirst = m_nFirstRow;
    if (m_scroll.LButtonUp(pt) || m_rcScroll.PtInRect(pt)) {
        const int p = m_scroll.GetPos();
        // After a move down to position 10 of 30 items the list starts at 12, and at 28 at most;
        // after a move up to 5 it starts at 3. An unmoved position counts as up. With one item the
        // upper bound is -1, hence the check below.
        m_nFirstRow = nOldFirst < p ? std::min(p + 2, m_nItemCount - 2) : std::max(p - 2, 0);
        if (m_nFirstRow < 0) m_nFirstRow = 0;
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rcList);
    } else if (!m_rcList.PtInRect(pt)) {
        // A release outside the list picks up a filter or a news list changed meanwhile, and
        // returns to the first row.
        LoadItems();
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rcList);
    }
}

void CStockNewsBlock::MouseMove(CPoint pt)
{
    if (m_scroll.MouseMove(pt) && m_bScrolling) LButtonDown(pt);
    // Starts from the present highlight, so a pointer off the titles leaves it where it is and
    // Enter still has a row.
    int nHover = m_nHoverRow;
    for (int i = 0; i < m_nItemCount; ++i)
        if (!m_rows[i].rcRow.IsRectEmpty() && m_rows[i].rcRow.PtInRect(pt)) {
            nHover = i;
            break;
        }
    if (nHover == m_nHoverRow) return;
    m_nHoverRow = nHover;
    CBlockDC dc;
    if (dc) Draw(dc, FALSE);
}

int CStockNewsBlock::MouseWheel(UINT, short zDelta, CPoint)
{
    m_nFirstRow = m_scroll.GetPos();
    m_bScrolling = TRUE;
    if (zDelta > 0) {
        if (m_nFirstRow - 3 < 0) {
            m_nFirstRow = 0;
            return FALSE;
        }
        m_nFirstRow -= 3;
    } else {
        m_nFirstRow += 3;
    }
    m_scroll.SetPos(m_nFirstRow);
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rcList);
    return TRUE;
}

CRect CStockNewsBlock::RowRect(int nRow) const
{
    // The rows drawn last carry their rectangles; the others none.
    for (const HomeNewsItem& row : m_rows) {
        if (row.rcRow.IsRectEmpty()) continue;
        // Counts painted rows, not items: with m_nFirstRow at 12, nRow 2 gives the rectangle of
        // item 14. Past the last painted row, or below 0, the result is an empty rectangle.
        if (nRow-- == 0) return row.rcRow;
    }
    return CRect();
}
