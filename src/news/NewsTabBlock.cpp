/*
 * Shows a pane with two tabs, market commentary from the today list and the news of one stock from
 * its downloaded index. A size change or a tab press goes through the same reload, which starts
 * the download if needed and refills the rows; painting then chooses between a waiting message and
 * the list. The painting also records where the rows lie, and the mouse handlers find rows by
 * these rectangles, so they act on what was drawn last. The timer asks again after a failed
 * download and repaints when the message has changed.
 */
#include "news/NewsTabBlock.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "news/NewsTextBlock.h"
#include "news/UrlList.h"
#include "news/WebDownload.h"
#include "news/WebIndex.h"
#include "platform/Dc.h"
#include "platform/PlantedFault.h"

CNewsTabBlock::CNewsTabBlock()
{
    m_scroll.Create(1, 0, 0, 0, 0);
}

CNewsTabBlock::~CNewsTabBlock()
{
    // The worker is joined before the lists it writes go.
    m_store.StopDownload();
}

void CNewsTabBlock::Init()
{
    CBlockBase::Init();
}

// n counts bytes. bTail chooses between the part after the cut and the part before it.
CString CNewsTabBlock::CutText(const CString& strText, int n, BOOL bTail)
{
    const int nLength = strText.GetLength();
    if (n >= nLength) return strText;
    bool bFlag = false;
    int nCut = 0;
    for (int j = 0; j < nLength; ++j) {
        const unsigned char c = static_cast<unsigned char>(strText[j]);
        if (c >= 0x81 && c <= 0xFE) bFlag = !bFlag;
        if (j + 1 >= n) {
            // A limit that falls between the two bytes of a character moves back before it: for
            // 'a' 0xD6 0xD0 and n = 2 the cut comes after 'a', so the head is "a" and the tail is
            // the whole character.
            nCut = bFlag ? j - 1 : j;
            break;
        }
    }
    return bTail ? strText.Mid(nCut + 1) : strText.Left(nCut + 1);
}

CString CNewsTabBlock::TimeWithColons(const CString& strTime)
{
    // Five digits mean an hour of one digit: "93015" becomes "9:30:15", and "103000" becomes
    // "10:30:00". Text of another length is returned unchanged.
    if (strTime.GetLength() == 5) return strTime.Left(1) + ":" + strTime.Mid(1, 2) + ":" + strTime.Mid(3);
    if (strTime.GetLength() == 6) return strTime.Left(2) + ":" + strTime.Mid(2, 2) + ":" + strTime.Mid(4);
    return strTime;
}

void CNewsTabBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_rcContent = CRect(left, top, right, bottom);
    m_rcMarketTab = CRect(left + 10, top + 1, left + 87, top + 22);
    m_rcStockTab = CRect(left + 89, top + 1, left + 166, top + 22);
    CBlockHost* pHost = GetBlockHost();
    // Without a host the layout still gets usable measures: a height of 16 gives rows 22 apart.
    const CSize size = pHost ? pHost->GetCharSize(FALSE) : CSize(8, 16);
    m_nRowHeight = size.cy + 1;
    m_nRowStep = size.cy + m_nRowHeight / 5 + 3;
    m_scroll.SetRect(right - 21, top, right, bottom + 1);
    int nCount = 0;
    for (int y = top + 22 + m_nRowStep; y + m_nRowStep <= m_rcContent.bottom; y += m_nRowStep) ++nCount;
    // One row fewer than fits is counted as visible, but at least one. With top 0, bottom 200 and
    // a step of 22, seven rows fit and six count. When none fits, the earlier number stays.
    if (nCount > 0) m_nVisibleRows = nCount - 1 > 0 ? nCount - 1 : 1;
    // Comes last because the scroll range is made from the visible rows just counted.
    Data(TRUE);
}

void CNewsTabBlock::Reload()
{
    const auto today = GetWebLists().m_todayNews.Get();
    if (m_bMarket)
        LoadMarketNews(*today, m_store.m_today);
    else
        LoadTodayNews(*today, m_store.m_nListKind, m_nStockId % 1000000, m_store.m_today);
    m_nRowCount = m_store.m_today.Count();
}

void CNewsTabBlock::StartDownload()
{
    // One download per stock; the worker's end is handed to this thread.
    m_store.DownloadStockNews(
        m_nStockId, [] { return GetUrlList().GetWebServiceUrl(); },
        [this] {
            m_uiCalls.PostCall([this] {
                // The screen repaints the spot: the pane may lie hidden
                // under its panel's other tab or on a screen put away,
                // and must not paint itself over what is shown there.
                if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rect);
            });
        });
}

// The message to show in place of rows; an empty one tells Draw to list the rows. The market tab
// goes by its row count, the stock tab by the state of the download.
CString CNewsTabBlock::EmptyText() const
{
    if (m_bMarket) return m_nRowCount > 0 ? CString() : WebListsWaitText();
    switch (m_store.GetStockNewsState()) {
    case StockNewsState::Loading: return NEWS_TEXT_WAITING;
    case StockNewsState::NoAnswer: return WEB_NO_ANSWER_TEXT;
    case StockNewsState::Missing: return NEWS_NO_STOCK_NEWS;
    case StockNewsState::Loaded: break;
    }
    return CString();
}

void CNewsTabBlock::OnTimer()
{
    // A failed download has set the store's last stock back to 0, which is why StartDownload()
    // gets through to a new attempt here.
    if (m_store.m_stockRetry.TakeDue()) StartDownload();
    // The commentary comes with the web lists, on their own thread.
    if (m_bMarket && m_nRowCount == 0) {
        Reload();
        if (m_nRowCount > 0) m_scroll.SetRange(std::max(m_nRowCount, m_nVisibleRows), m_nVisibleRows);
    }
    const BOOL bRowsCame = m_bMarket && m_nRowCount > 0 && !m_strShownEmpty.IsEmpty();
    // Compares the message due now with the one Draw put on the screen, so that the pane is not
    // repainted at each tick.
    if (bRowsCame || EmptyText() != m_strShownEmpty)
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rect);
}

// Sets the state of the tab chosen by m_bMarket and does not paint; a caller that needs the change
// on screen at once redraws after it.
void CNewsTabBlock::Data(BOOL bDraw)
{
    StartDownload();
    Reload();
    if (m_bMarket) {
        m_bMarketTab = 1;
        m_bStockTab = 0;
        // The range is never smaller than one page: three rows with six visible give a range of
        // six.
        m_scroll.SetRange(std::max(m_nRowCount, m_nVisibleRows), m_nVisibleRows);
    } else {
        m_bStockTab = 1;
        m_bMarketTab = 0;
        m_nFirstRow = 0;
    }
}

void CNewsTabBlock::AddData()
{
    CBlockBase::AddData();
    const auto set = m_store.StockSet();
    m_scroll.SetRange(std::max(set->Count(), m_nVisibleRows), m_nVisibleRows);
    m_scroll.SetPos(0);
    m_nFirstRow = 0;
    m_nSelected = 0;
    // The market tab is shown, with its own rows.
    m_bMarket = 1;
    m_bStockNews = 0;
    // Called after m_bMarket is set, since Data() picks the list, the lit tab and the scroll range
    // by it.
    Data(TRUE);
}

void CNewsTabBlock::Redraw()
{
    CBlockDC dc;
    if (dc) Draw(dc, FALSE);
}

// nRow counts the rows drawn, not the items: with the list scrolled to item 3, RowRect(0) is the
// rectangle of item 3. RowAt() works the other way and returns the item's index.
CRect CNewsTabBlock::RowRect(int nRow) const
{
    for (const CRect& rc : m_rcRows)
        if (!rc.IsRectEmpty() && nRow-- == 0) return rc;
    return CRect();
}

int CNewsTabBlock::RowAt(CPoint pt, int nFrom, int nCount) const
{
    // The limit of 30 matches the one in Draw, which records no rectangle beyond it.
    for (int i = nFrom; i < nCount && i < 30; ++i)
        if (m_rcRows[i].PtInRect(pt)) return i;
    return -1;
}

void CNewsTabBlock::LButtonDown(CPoint pt)
{
    // The scroll bar is asked first, so a press that it takes does not also select a row.
    if (m_scroll.LButtonDown(pt)) {
        m_nFirstRow = m_scroll.GetPos();
        Redraw();
        return;
    }
    if (m_rcStockTab.PtInRect(pt) || m_rcMarketTab.PtInRect(pt)) {
        m_nFirstRow = 0;
        m_nSelected = 0;
        // The two flags are kept opposite, and both are set before Data() reads the choice.
        m_bMarket = m_rcMarketTab.PtInRect(pt) ? 1 : 0;
        m_bStockNews = !m_bMarket;
        m_scroll.SetPos(0);
        Data(TRUE);
        Redraw();
        return;
    }
    // The row under the press, of the list the shown tab draws.
    const int nRow = m_bMarket ? RowAt(pt, m_nFirstRow, m_store.m_today.Count())
                               : RowAt(pt, 0, m_store.StockSet()->Count());
    // A press beside the rows gives -1 and keeps the selection; the row already selected needs no
    // repaint.
    if (nRow >= 0 && nRow != m_nSelected) {
        m_nSelected = nRow;
        Redraw();
    }
}

void CNewsTabBlock::LButtonUp(CPoint pt)
{
    if (m_scroll.LButtonUp(pt)) Redraw();
}

void CNewsTabBlock::MouseMove(CPoint pt)
{
    const int nBefore = m_scroll.GetPos();
    if (m_scroll.MouseMove(pt) && m_scroll.GetPos() != nBefore) {
        m_nFirstRow = m_scroll.GetPos();
        Redraw();
        return;
    }
    const int nRow = m_bMarket ? RowAt(pt, m_nFirstRow, m_store.m_today.Count())
                               : RowAt(pt, 0, m_store.StockSet()->Count());
    // The selection follows the pointer without a press.
    if (nRow >= 0 && nRow != m_nSelected) {
        m_nSelected = nRow;
        Redraw();
    }
}

int CNewsTabBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    CBlockBase::MouseWheel(nFlags, zDelta, pt);
    // A delta below 1 moves one row down the list, a larger one moves one row up. A step above the
    // first row is ignored.
    const int nPos = m_scroll.GetPos() + (zDelta < 1 ? 1 : -1);
    if (nPos < 0) return 0;
    m_scroll.SetPos(nPos);
    // Read back from the bar rather than taken from nPos, so that the list and the bar agree on
    // the position.
    m_nFirstRow = m_scroll.GetPos();
    Redraw();
    return 0;
}

void CNewsTabBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, FALSE);  // names the pane to the record of drawn texts
    DrawOffScreen(pDC, m_rect, [&](CDC* dc) {
        dc->SetBkMode(TRANSPARENT);
        CBlockHost* pHost = GetBlockHost();
        CFont* pOld = pHost ? dc->SelectObject(pHost->GetFont(VIEW_FONT_NAME)) : nullptr;
        dc->FillSolidRect(&m_rcContent, 0x1E1E1E);
        // The rows end clear of the scroll bar, which is drawn over them.
        const int nRight = std::min(m_rcContent.right - static_cast<int>(m_nRowHeight / 1.5),
                                    static_cast<int>(m_scroll.GetRect().left) - 2);
        const int yLine = m_rcContent.top + 22 + m_nRowStep / 2;
        dc->FillSolidRect(m_rcContent.left, yLine, nRight - m_rcContent.left, 1, 0x3E3E3E);
        // Where the next row goes: drawRow moves it on by one step, and the loops below stop by
        // it.
        int y = yLine + 1;
        // The row texts start with a blank that is not shown: CutText with n = 0 and bTail cuts
        // after the first byte and returns the rest, here from the time on.
        auto drawRow = [&](int i, const CString& strText) {
            CRect rc(m_rcMarketTab.left, y, nRight, y + m_nRowStep);
            // Whole characters that fit the row in the face drawn (the
            // character cell's count of them ran past the row's end).
            const CString strShown =
                planted_fault::TitleAsDrawn(FitBlockText(dc, CutText(strText, 0, TRUE), rc.Width()));
            dc->SetTextColor(i == m_nSelected ? 0x50FFFF : 0xFFFFFF);
            DrawBlockText(dc, strShown, rc, DT_VCENTER | DT_SINGLELINE);
            // Stored under the item's index, not its place on the screen, which lets RowAt()
            // return an item directly.
            if (i >= 0 && i < 30) m_rcRows[i] = rc;
            dc->FillSolidRect(rc.left, rc.bottom, std::max(0, rc.Width() - 30), 1, 0x3E3E3E);
            y += m_nRowStep;
        };
        auto shownTitle = [](const CString& s) { return s == NEWS_EMPTY_ANSWER ? CString(NEWS_NO_STOCK_NEWS) : s; };
        // Emptied before each painting, so that rows no longer shown cannot be hit by the mouse.
        for (CRect& rc : m_rcRows) rc = CRect();
        // Rows of another stock, or of a download that failed, are not shown.
        m_strShownEmpty = EmptyText();
        if (!m_strShownEmpty.IsEmpty()) {
            CRect rc(m_rcMarketTab.left, y, nRight, y + m_nRowStep);
            dc->SetTextColor(0xFFFFFF);
            DrawBlockText(dc, m_strShownEmpty, rc, DT_VCENTER | DT_SINGLELINE);
        } else if (!m_bMarket) {
            const auto set = m_store.StockSet();
            for (int i = m_scroll.GetPos(); i < set->Count(); ++i) {
                drawRow(i, " " + set->times[i] + "  " + shownTitle(set->titles[i]));
                // Tested after drawing, so the last row may run past the bottom edge. The market
                // list below stops one step earlier.
                if (y > m_rcContent.bottom) break;
            }
        }
        if (m_bMarketTab) {
            const NewsRowSet& today = m_store.m_today;
            const int nEnd = std::min(m_nFirstRow + m_nVisibleRows, m_nRowCount);
            // Checked against the set itself as well as nEnd, because m_nRowCount is a copy taken
            // at the last reload.
            for (int i = m_nFirstRow; i < nEnd && i < today.Count(); ++i) {
                drawRow(i, " " + TimeWithColons(today.times[i]) + "  " + shownTitle(today.titles[i]));
                if (y > m_rcContent.bottom - m_nRowStep) break;
            }
        }
        m_scroll.Draw(dc);
        CBrush frame(0x3E3E3E);
        // Drawn after the rows; 0 is the market tab, 1 the stock tab.
        for (int t = 0; t < 2; ++t) {
            const CRect& rc = t ? m_rcStockTab : m_rcMarketTab;
            const BOOL bActive = t ? m_bStockTab : m_bMarketTab;
            dc->FillSolidRect(&rc, bActive ? 0x3E3E3E : 0x1E1E1E);
            dc->FrameRect(&rc, &frame);
            dc->SetTextColor(bActive ? g_colorTable[COLORIDX_SYSTEM_TEXT] : 0xFFFFFF);
            CRect rcText = rc;
            DrawBlockText(dc, t ? m_strStockCaption : m_strMarketCaption, rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        // The earlier font goes back in before the drawing context is given up.
        if (pOld) dc->SelectObject(pOld);
    });
}
