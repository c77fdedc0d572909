/*
 * Shows news titles above the text of the selected one, as a floating panel or inside an owner
 * window. Data and SelectRow can fetch a text in the calling thread through BuildLines, while
 * ReloadAsync leaves a job for RunWorker, which fetches into its own store and posts the result
 * back. Both ways end in TakeFetchResult and in wrapped lines in m_lines, which Draw paints from
 * m_nFirstLine on. m_workLock guards the pending job and the stop and busy flags, and
 * m_nGeneration tells a stale answer from the current one. SetRect lays out from the title height
 * and margin that Init sets, so Init comes first.
 */
#include "news/InfoMineBlock.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "news/NewsViewDlg.h"
#include "news/UrlList.h"
#include "news/WebDownload.h"
#include "platform/Dc.h"
#include "platform/DateTime.h"
#include "platform/GdiObjects.h"
#include "platform/HttpClient.h"
#include "platform/MessageBox.h"
#include "platform/SystemMetrics.h"
#include "platform/Wnd.h"

CString BuildFavoriteUrl(const CString& strListUrl, const CString& strClassId, const CString& strNewsId)
{
    CString strQuery;
    strQuery.Format("classid=%s&newsid=%s", static_cast<const char*>(strClassId), static_cast<const char*>(strNewsId));
    if (strListUrl.IsEmpty()) {
        CString strUrl;
        strUrl.Format("http://%s/web/AjaxData/AddFavorites.ashx?%s", FAVORITE_WEB_HOST, static_cast<const char*>(strQuery));
        return strUrl;
    }
    CString strUrl = strListUrl;
    // The address from the list carries empty slots that are filled here: with class 000000 and
    // news 12, "classid=&newsid=" becomes "classid=000000&newsid=12". An address without exactly
    // that text comes back unchanged.
    strUrl.Replace("classid=&newsid=", strQuery);
    return strUrl;
}

CString InfoTimeText(const CString& strTime)
{
    // Five digits lack the leading zero of the hour: "93015" becomes "9:30:15", while "093015"
    // becomes "09:30:15". Text of another length is returned as it came.
    if (strTime.GetLength() == 5) return strTime.Left(1) + ":" + strTime.Mid(1, 2) + ":" + strTime.Mid(3);
    if (strTime.GetLength() == 6) return strTime.Left(2) + ":" + strTime.Mid(2, 2) + ":" + strTime.Mid(4);
    return strTime;
}

CInfoMineBlock::CInfoMineBlock(int nRowLimit) : m_nRowLimit(nRowLimit)
{
    m_textScroll.Create(1, 0, 0, 0, 0);
    m_store.m_nContentKind = 1;
}

CInfoMineBlock::~CInfoMineBlock()
{
    // The worker is stopped and joined before the lists it reports to go.
    {
        std::lock_guard<std::mutex> lock(m_workLock);
        // Set under the lock, so the worker cannot test its condition, miss the change and then go
        // to sleep past the notification.
        m_bStop = TRUE;
        m_pPending.reset();
    }
    m_nAbort = 1;
    m_workCv.notify_all();
    // Waits for a fetch that is still running. The thread is joinable only if ReloadAsync ever
    // started it.
    if (m_worker.joinable()) m_worker.join();
}

void CInfoMineBlock::Init()
{
    const UINT next[4] = {393, 395, 394, 394}, prev[4] = {396, 398, 397, 397};
    const UINT maximize[4] = {672, 673, 672, 673}, minimize[4] = {675, 676, 675, 676};
    const UINT close[4] = {660, 661, 660, 661}, star[4] = {402, 647, 402, 646};
    m_next.SetImages(next);
    m_prev.SetImages(prev);
    m_maximize.SetImages(maximize);
    m_minimize.SetImages(minimize);
    m_close.SetImages(close);
    m_favorite.SetImages(star);
    CBlockBase::Init();
    m_tabSelected.LoadResource(353);
    m_tabNormal.LoadResource(352);
    m_bNormalSize = 1;
    m_nTitleHeight = 25;
    // Integer division: 25 / 17 leaves a margin of 1 px.
    m_nMargin = m_nTitleHeight / 17;
}

// Counts from the page size alone and ignores m_nFirstRow, so callers still check m_nFirstRow + k
// against the number of titles.
int CInfoMineBlock::VisibleRows() const
{
    return std::min(m_nTitleCount, m_nRowsPerPage);
}

void CInfoMineBlock::SetTextRange()
{
    // The range is never smaller than a page: 3 lines on a page of 7 give a range of 7.
    m_textScroll.SetRange(std::max(m_nLineCount, m_nLinesPerPage), m_nLinesPerPage);
}

void CInfoMineBlock::SetRect(int l, int t, int r, int b)
{
    CBlockBase::SetRect(l, t, r, b);
    const int H = m_nTitleHeight, m = m_nMargin, W = r - l;
    m_rcFrame = CRect(l, t, r, b);
    m_rcTitleBar = CRect(l, t, r, t + H);
    // The three title buttons are 21 px wide and share their edges: with r at 500, close spans 477
    // to 498, maximize 456 to 477 and minimize 435 to 456. Draw keeps the caption clear of them.
    m_close.SetRect(r - 23, t + 3, r - 2, t + 24);
    m_maximize.SetRect(r - 44, t + 3, r - 23, t + 24);
    m_minimize.SetRect(r - 65, t + 3, r - 44, t + 24);
    const int nArrowTop = static_cast<int>(t + 1.1 * H);
    // The "next" arrow lies to the left of the "previous" one. With r at 500 and H at 25, the
    // previous arrow spans 442 to 457 and the next one 425 to 440.
    const int nPrevRight = static_cast<int>(r - 1.1 * H - 15);
    m_rcPrevArrow = CRect(nPrevRight - 15, nArrowTop, nPrevRight, nArrowTop + 24);
    m_rcNextArrow = CRect(m_rcPrevArrow.left - 2 - 15, nArrowTop, m_rcPrevArrow.left - 2, nArrowTop + 24);
    m_prev.SetRect(m_rcPrevArrow.left, m_rcPrevArrow.top, m_rcPrevArrow.right, m_rcPrevArrow.bottom);
    m_next.SetRect(m_rcNextArrow.left, m_rcNextArrow.top, m_rcNextArrow.right, m_rcNextArrow.bottom);
    const int nTabTop = static_cast<int>(t + 1.1 * H + 4);
    m_rcTodayTab = CRect(l + 31, nTabTop, l + 108, nTabTop + 21);
    m_rcHistoryTab = CRect(l + 110, nTabTop, l + 187, nTabTop + 21);
    // These widths stand in when there is no host or no device context to measure with.
    int cw = 12, dw = 35, nTextCharWidth = 12;
    CString strToday;
    {
        SYSTEMTIME st;
        GetLocalTime(&st);
        strToday.Format("%02d:%02d", st.wMonth, st.wDay);
    }
    if (CBlockHost* pHost = GetBlockHost()) {
        if (CDC* pDC = pHost->GetDC()) {
            cw = std::max(1, static_cast<int>(pDC->GetTextExtent("按", 2).cx));
            CFont* pOld = pDC->SelectObject(pHost->GetFont(VIEW_FONT_BOLD_VALUE));
            // dw and nTextCharWidth are divisors below, so neither may fall to zero.
            dw = std::max(1, static_cast<int>(pDC->GetTextExtent(strToday, strToday.GetLength()).cx));
            // The article's lines are drawn in the name font.
            pDC->SelectObject(pHost->GetFont(VIEW_FONT_NAME));
            nTextCharWidth = std::max(1, static_cast<int>(pDC->GetTextExtent("按", 2).cx));
            if (pOld) pDC->SelectObject(pOld);
            pHost->ReleaseDC(pDC);
        }
    }
    m_rcCaptionArea = CRect(l + 10 * m, t + m, l + 80 * cw, t + H - m);
    m_nRowsPerPage = ROWS_PER_PAGE;
    const int R = static_cast<int>(r - H / 1.5);
    // Beside a list the text begins at b / 3, the same y where Draw ends the list; without one it
    // begins just under the top edge.
    m_rcText = CRect(l + m + 30, m_bNoList ? t + 1 : b / 3, R, b + H - m);
    // The byte width from the date's digits, but never more bytes than a
    // line of double-byte characters fits between the text's margins (less
    // two characters for the wider digits and letters of a mixed line): a
    // longer line would lose its end under the scroll bar.
    const int nLineWidth = m_rcText.Width() - 2 * m;
    // The result counts bytes, not pixels. A block 500 px wide with m 1, dw 35 and 12 px
    // characters gives 446 * 5 / 35 + 17 = 80 by the digits and 450 * 2 / 12 - 4 = 71 by the
    // characters, so lines wrap at 71.
    m_nWrapWidth = std::min((W - 50 - 4 * m) * 5 / dw + 17, nLineWidth * 2 / nTextCharWidth - 4);
    m_rcTextBar = CRect(r - 21, m_bNoList ? t + H : b / 3, r, b - m);
    m_textScroll.SetRect(m_rcTextBar.left, m_rcTextBar.top, m_rcTextBar.right, m_rcTextBar.bottom);
    m_rcHeadlineBar = CRect(r - H, t + H, r, b / 3);
    // Takes its height from the text's scroll bar and its place across from the previous arrow, so
    // both must be set by now.
    const int nFavTop = static_cast<int>(m_rcTextBar.top + 0.1 * H);
    m_rcFavorite = CRect(m_rcPrevArrow.right + 2, nFavTop, m_rcPrevArrow.right + 17, nFavTop + 24);
    m_favorite.SetRect(m_rcFavorite.left, m_rcFavorite.top, m_rcFavorite.right, m_rcFavorite.bottom);
    // A block 600 px high with H 25 gives (200 - 5) / 25 = 7 lines; a very low one still gets 1.
    m_nLinesPerPage = std::max(1, ((b - t) / 3 - 5) / H);
    // Only the scroll range follows the new size here. Lines already wrapped keep their old width
    // until BuildLines next runs.
    SetTextRange();
}

void CInfoMineBlock::BuildLines(BOOL bFetch)
{
    m_lines.clear();
    if (m_nWrapWidth > 0) {
        const NewsRowSet& set = m_store.m_today;
        // A selection outside the list gives an empty id instead of an index past the end.
        const CString strId = m_nSelected >= 0 && m_nSelected < static_cast<int>(set.ids.size()) ? set.ids[m_nSelected] : CString();
        // The fetch runs first, as an argument, and blocks the calling thread. TakeFetchResult may
        // then empty the store's paragraphs, so the wrapping has to come after it. Without bFetch
        // the paragraphs already held are just wrapped again.
        if (bFetch) TakeFetchResult(strId, m_bStockNews ? m_store.GetStockNewsContent(strId) : m_store.GetNewsContent(strId));
        for (const CString& strParagraph : m_store.Paragraphs()) WrapText(m_lines, strParagraph, m_nWrapWidth);
    }
    m_nLineCount = static_cast<int>(m_lines.size());
}

void CInfoMineBlock::Data(BOOL bFetch)
{
    // Remembered for SelectRow, so a later click on a row fetches, or does not, the way this call
    // did.
    m_bFetchOnSelect = bFetch ? 1 : 0;
    m_lines.clear();
    m_nTitleCount = m_store.m_today.Count();
    // With titles present but none validly selected, nothing further is loaded. An empty list goes
    // on, with an empty id.
    if (m_nTitleCount > 0 && (m_nSelected < 0 || m_nSelected >= m_nTitleCount)) return;
    if (m_nTitleCount > 0) m_strCaption = m_store.m_today.titles[m_nSelected];
    BuildLines(bFetch);
    SetTextRange();
    m_textScroll.SetPos(0);
    m_nFirstLine = 0;
    InvalidateAll();
}

void CInfoMineBlock::ReloadAsync()
{
    m_store.m_nListKind = 4;
    m_nTitleCount = m_store.m_today.Count();
    if (m_nTitleCount > 0 && (m_nSelected < 0 || m_nSelected >= m_nTitleCount)) return;
    if (m_nTitleCount > 0) m_strCaption = m_store.m_today.titles[m_nSelected];
    // The lines are empty while the text is fetched: the waiting text shows.
    m_lines.clear();
    m_nLineCount = 0;
    m_nFirstLine = 0;
    m_textScroll.SetPos(0);
    // The job copies everything the fetch needs, so the worker never reads m_store while the
    // user-interface thread changes it.
    auto pPending = std::make_unique<Pending>();
    pPending->nKind = m_store.m_nContentKind;
    const NewsRowSet& set = m_store.m_today;
    pPending->strId = m_nSelected >= 0 && m_nSelected < static_cast<int>(set.ids.size()) ? set.ids[m_nSelected] : CString();
    pPending->strClassId = m_store.m_strClassId;
    pPending->bStock = m_bStockNews != 0;
    // A new number makes the answer to any earlier request stale, even one whose fetch is already
    // running.
    pPending->nGeneration = ++m_nGeneration;
    SetTextFailed(FALSE);
    m_bNoAnswerShown = FALSE;
    {
        std::lock_guard<std::mutex> lock(m_workLock);
        // There is one slot, not a queue: a job the worker has not taken yet is replaced. Paging
        // quickly through five rows fetches the one in progress and the last, not all those
        // between.
        m_pPending = std::move(pPending);
    }
    // The thread starts with the first request. The job is already in place, so the worker finds
    // it even if the notification comes before it waits.
    if (!m_worker.joinable()) m_worker = std::thread([this] { RunWorker(); });
    m_workCv.notify_all();
    InvalidateAll();
}

void CInfoMineBlock::RunWorker()
{
    for (;;) {
        std::unique_ptr<Pending> pJob;
        {
            std::unique_lock<std::mutex> lock(m_workLock);
            // The condition is tested before sleeping and after each wake-up, so an early
            // notification is not lost and a spurious one does no harm.
            m_workCv.wait(lock, [this] { return m_bStop || m_pPending; });
            if (m_bStop) return;
            pJob = std::move(m_pPending);
            // Set in the same locked section that takes the job; otherwise WaitForReload could see
            // neither a pending job nor a busy worker and return too early.
            m_bWorkerBusy = TRUE;
        }
        // The fetch works on a store of its own: the block's lists stay the
        // user-interface thread's.
        CNewsStore store;
        store.m_nContentKind = pJob->nKind;
        store.m_strClassId = pJob->strClassId;
        const BOOL bFilled = pJob->bStock ? store.GetStockNewsContent(pJob->strId) : store.GetNewsContent(pJob->strId);
        std::vector<CString> paragraphs = store.Paragraphs();
        const int nGeneration = pJob->nGeneration;
        m_uiCalls.PostCall([this, bFilled, nGeneration, strId = pJob->strId, paragraphs = std::move(paragraphs)]() mutable {
            // Tested inside the posted call because a newer ReloadAsync may come between the end
            // of the fetch and this moment. If request 4 was made while 3 was loading, the answer
            // to 3 is dropped and the waiting text stays.
            if (nGeneration != m_nGeneration) return;
            if (bFilled) m_store.SetParagraphs(std::move(paragraphs));
            TakeFetchResult(strId, bFilled);
            // FALSE wraps the paragraphs just stored, without a second fetch in this thread.
            BuildLines(FALSE);
            SetTextRange();
            m_textScroll.SetPos(0);
            m_nFirstLine = 0;
            InvalidateAll();
        });
        {
            std::lock_guard<std::mutex> lock(m_workLock);
            // Cleared only after the result is posted, so an idle worker means that its answer is
            // already on its way.
            m_bWorkerBusy = FALSE;
        }
        m_workCv.notify_all();
    }
}

void CInfoMineBlock::WaitForReload()
{
    std::unique_lock<std::mutex> lock(m_workLock);
    // Returns once no job is pending or running, or when the block is stopping. It waits for the
    // result to be posted, not for the posted call to have put the text in place.
    m_workCv.wait(lock, [this] { return m_bStop || (!m_pPending && !m_bWorkerBusy); });
}

void CInfoMineBlock::RetryFailedText()
{
    if (!m_bTextFailed) return;
    ReloadAsync();
    // The same text asked again: what the last try said stands meanwhile.
    m_bNoAnswerShown = TRUE;
}

// Records the outcome of a fetch for both the blocking and the worker path. m_strTextId names the
// row whose text the store holds: if row A's text is there and A fails again, it stays; if row B
// fails, the store is emptied.
void CInfoMineBlock::TakeFetchResult(const CString& strId, BOOL bFilled)
{
    SetTextFailed(!bFilled);
    if (bFilled) {
        m_strTextId = strId;
    } else if (strId != m_strTextId) {
        // A failed fetch keeps the text of its own row (a resize asks again),
        // never another row's under this row's title.
        m_store.SetParagraphs({});
        m_strTextId.Empty();
    }
}

// Keeps the failure flag, the message shown for it and the retry timing in step. A failure arms
// m_textRetry, which OnTimer polls, and a success or a new request clears it.
void CInfoMineBlock::SetTextFailed(BOOL bFailed)
{
    m_bTextFailed = bFailed;
    m_bNoAnswerShown = bFailed;
    if (bFailed) m_textRetry.Failed();
    else m_textRetry.Clear();
}

void CInfoMineBlock::OnTimer()
{
    if (m_textRetry.TakeDue()) RetryFailedText();
}

void CInfoMineBlock::InvalidateAll()
{
    // An owner decides the target even when its window does not exist at the moment: then nothing
    // is invalidated, and the host is not asked instead.
    if (m_pOwnerWnd) {
        if (m_pOwnerWnd->IsWindow()) m_pOwnerWnd->InvalidateRect(&m_rect, FALSE);
    } else if (CBlockHost* pHost = GetBlockHost()) {
        pHost->Invalidate(&m_rect);
    }
}

void CInfoMineBlock::UpdateCaption()
{
    const CString strTitle =
        m_nSelected >= 0 && m_nSelected < m_store.m_today.Count() ? m_store.m_today.titles[m_nSelected] : CString();
    if (m_bNoList && m_bStandAlone == 1)
        m_strCaption = CString("[Tavrin金融研究所]") + "   " + strTitle;
    else
        m_strCaption = strTitle + "   " + " [历史信息雷]";
}

void CInfoMineBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    (void)bErase;
    CBlockHost* pHost = GetBlockHost();
    DrawOffScreen(pDC, m_rect, [&](CDC* dc) {
        dc->SetBkMode(TRANSPARENT);
        const int l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom;
        const int H = m_nTitleHeight, m = m_nMargin;
        const int R = static_cast<int>(r - H / 1.5);
        dc->FillSolidRect(&m_rect, RGB(0, 0, 0));
        CBrush white(RGB(255, 255, 255));
        dc->FrameRect(&m_rect, &white);
        dc->FillSolidRect(l, t + H, r - l, 1, RGB(255, 255, 255));
        dc->FillSolidRect(l, t + 1, r - l, H - 2, RGB(122, 122, 122));
        CFont* pOld = pHost ? dc->SelectObject(pHost->GetFont(VIEW_FONT_BOLD_VALUE)) : nullptr;
        // A sample of five characters gives the text height and the unit in which the date, source
        // and author boxes are measured.
        const CSize sizeDate = dc->GetTextExtent("12:13", 5);
        const int th = sizeDate.cy, dw = std::max(1, static_cast<int>(sizeDate.cx));
        dc->SetTextColor(RGB(255, 255, 255));
        // The caption ends at least 70 px before the right edge, since the buttons begin 65 px
        // from it.
        CRect rc(l + 5, t + 1, m_rcCaptionArea.right > r - 70 ? r - 70 : m_rcCaptionArea.right, t + H - 1);
        dc->DrawText(m_strCaption, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
        const NewsRowSet& set = m_store.m_today;
        // One title holding the empty-answer text stands for an empty list: its row shows another
        // wording, and the article's lines are left undrawn.
        m_bEmptyList = set.Count() == 1 && set.titles[0] == NEWS_EMPTY_ANSWER;
        if (pHost) dc->SelectObject(pHost->GetFont(VIEW_FONT_NAME));
        if (!m_bNoList) {
            dc->FillSolidRect(l + 1, t + H, r - 1 - (l + 1), b / 3 - (t + H), RGB(29, 29, 29));
            const int y0 = t + H + 27;
            dc->FillSolidRect(l + 1, y0, R + 21 - (l + 1), 1, RGB(73, 73, 73));
            for (int k = 0; k < VisibleRows(); ++k) {
                const int i = m_nFirstRow + k;
                // m_nFirstRow + k can run past the end when the list is scrolled, because
                // VisibleRows does not take the first row into account.
                if (i < 0 || i >= set.Count()) break;
                // With H at 25, row 0 spans y0 + 1 to y0 + 25 and row 1 spans y0 + 27 to y0 + 50.
                // LButtonDown repeats this arithmetic for its hit test, so the two must change
                // together.
                const int top = y0 + 1 + k * (H + 1), bottom = y0 + H + k * H;
                // A row that would reach the line between list and text is not drawn, nor are
                // those after it.
                if (bottom >= b / 3) break;
                if (i == m_nSelected) dc->FillSolidRect(l + 31, top + 2, R - 20 - (l + 31), bottom - top - 4, RGB(62, 62, 62));
                dc->SetTextColor(RGB(192, 192, 192));
                CRect rcTitle(l + 31, top, R, bottom);
                dc->DrawText(set.titles[i] == NEWS_EMPTY_ANSWER ? CString(NEWS_NO_STOCK_NEWS) : set.titles[i], &rcTitle,
                             DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
                if (i < static_cast<int>(set.times.size())) {
                    CRect rcTime(m_rcPrevArrow.right - 120, top, m_rcPrevArrow.right, bottom);
                    dc->DrawText(InfoTimeText(set.times[i]), &rcTime, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
                }
                dc->FillSolidRect(l + 21, bottom, R - 10 - (l + 21), 1, RGB(73, 73, 73));
            }
            dc->FillSolidRect(l + m, b / 3 - 1, r - m - (l + m), 1, RGB(69, 69, 69));
        }
        if (m_nSelected >= 0) {
            const int y = m_bNoList ? t + H / 2 : b / 3;
            // The height of one text line: a face 12 px high with H at 25 gives 12 + 5 = 17.
            const int nStep = th + H / 5;
            const int nTitleTop = y + nStep + (m_bNoList ? nStep : 0);
            CRect rcTitle(m_rcText.left + m, nTitleTop, m_rcText.right - m, nTitleTop + nStep);
            if (pHost) dc->SelectObject(pHost->GetFont(VIEW_FONT_CAPTION));
            dc->SetTextColor(RGB(244, 250, 171));
            const CString strTitle = m_nSelected < set.Count() ? set.titles[m_nSelected] : CString();
            dc->DrawText(strTitle, &rcTitle, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
            dc->FillSolidRect(rcTitle.left, rcTitle.bottom + 5, std::max(0, m_rcFavorite.left - rcTitle.left), 1,
                              RGB(190, 190, 190));
            if (m_nSelected < static_cast<int>(set.ids.size())) {
                const int nInfoTop = rcTitle.top + th + 16 / 5 + 10;
                if (pHost) dc->SelectObject(pHost->GetFont(VIEW_FONT_BOLD_VALUE));
                dc->SetTextColor(RGB(192, 192, 192));
                // The columns may be shorter than the list of ids; a missing entry reads as an
                // empty string.
                auto at = [&](const std::vector<CString>& v) { return m_nSelected < static_cast<int>(v.size()) ? v[m_nSelected] : CString(); };
                CRect rcDate(rcTitle.left, nInfoTop, rcTitle.left + 8 * dw, nInfoTop + th + H);
                dc->DrawText("时间：" + at(set.dates), &rcDate, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
                CRect rcSource(m_rcFavorite.left - 4 * dw, nInfoTop, m_rcFavorite.left, nInfoTop + th + H);
                dc->DrawText("来源：" + at(set.sources), &rcSource, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_END_ELLIPSIS);
                const int nMiddle = (rcTitle.left + rcTitle.right) / 2 - 2 * dw;
                // The author ends a clear gap before the source's box (with a
                // large face the two boxes overlapped and their texts ran together).
                CRect rcAuthor(nMiddle, nInfoTop, std::min<int>(nMiddle + 8 * dw, rcSource.left - 4), nInfoTop + th + H);
                // An article without an author shows its source in the author's place.
                const CString strAuthor = at(set.authors).IsEmpty() ? at(set.sources) : at(set.authors);
                dc->DrawText("作者：" + strAuthor, &rcAuthor, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
                if (pHost) dc->SelectObject(pHost->GetFont(VIEW_FONT_NAME));
                // No lines means either that the fetch is still running or that it failed;
                // m_bNoAnswerShown decides between the two texts.
                if (m_lines.empty()) {
                    DrawBlockText(dc, m_bNoAnswerShown ? WEB_NO_ANSWER_TEXT : INFO_MINE_WAITING, m_rcText,
                                  DT_SINGLELINE | DT_VCENTER | DT_CENTER);
                } else {
                    // Below the whole 时间/作者/来源 row, so its text keeps apart from the article's.
                    int top = rcDate.bottom;
                    for (int i = std::max(0, m_nFirstLine); i < static_cast<int>(m_lines.size()); ++i) {
                        // Stops at the first line that would cross into the bottom H pixels, so no
                        // line is drawn half cut.
                        if (top + nStep > b - H) break;
                        CRect rcLine(m_rcText.left + m, top, m_rcText.right - m, top + nStep);
                        if (!m_bEmptyList) dc->DrawText(m_lines[i], &rcLine, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
                        top += nStep + 4;
                    }
                }
            }
        }
        if (!m_bNoList) {
            (m_bTodayTab ? m_tabSelected : m_tabNormal).Draw(dc, m_rcTodayTab.left, m_rcTodayTab.top);
            dc->SetTextColor(RGB(255, 255, 255));
            CRect rcTab = m_rcTodayTab;
            dc->DrawText("当日信息", &rcTab, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
        if (pOld) dc->SelectObject(pOld);
        m_textScroll.Draw(dc);
        if (!m_bNoList) {
            m_prev.Draw(dc);
            m_next.Draw(dc);
        }
        // A floating panel has no window to close, size or move: only the
        // close button is offered there, and it closes the panel.
        m_close.Draw(dc);
        if (m_pOwnerWnd) {
            m_maximize.Draw(dc);
            m_minimize.Draw(dc);
        }
        m_favorite.Draw(dc);
    });
}

void CInfoMineBlock::SelectRow(int nRow)
{
    m_nSelected = nRow;
    // Uses the mode that Data last stored; when that is to fetch, the click waits for the answer.
    // The scroll position is left to the caller, which resets it.
    BuildLines(m_bFetchOnSelect);
    SetTextRange();
}

void CInfoMineBlock::PreviousItem()
{
    if (m_nTitleCount <= 0) return;
    if (m_nSelected == m_nFirstRow) --m_nFirstRow;
    if (m_nFirstRow < 0) {
        // Wraps from the first title to the last. The selection is set one past the end because
        // the decrement below brings it back: with 12 titles and 5 per page, row 0 leads to first
        // row 7 and selection 11.
        m_nSelected = m_nTitleCount;
        m_nFirstRow = std::max(0, m_nSelected - m_nRowsPerPage);
    }
    if (m_nSelected > 0) --m_nSelected;
}

void CInfoMineBlock::NextItem()
{
    if (m_nTitleCount <= 0) return;
    // The page moves along only when the selection stands on its last row and another title
    // follows. With 5 per page, going from row 4 to 5 moves the first row from 0 to 1; after the
    // last title both return to 0.
    if (m_nFirstRow + m_nRowsPerPage == m_nSelected + 1 && m_nSelected + 1 < m_nTitleCount) ++m_nFirstRow;
    ++m_nSelected;
    if (m_nSelected >= m_nTitleCount) {
        m_nSelected = 0;
        m_nFirstRow = 0;
    }
}

void CInfoMineBlock::LButtonDown(CPoint pt)
{
    m_close.m_nState = m_close.m_rect.PtInRect(pt) ? 3 : 0;
    m_maximize.m_nState = m_maximize.m_rect.PtInRect(pt) ? 3 : 0;
    m_minimize.m_nState = m_minimize.m_rect.PtInRect(pt) ? 3 : 0;
    m_favorite.m_nState = m_rcFavorite.PtInRect(pt) ? 1 : 0;
    if (!m_bNoList) {
        m_prev.m_nState = m_rcPrevArrow.PtInRect(pt) ? 1 : 0;
        m_next.m_nState = m_rcNextArrow.PtInRect(pt) ? 1 : 0;
    }
    const int nOldFirst = m_nFirstLine;
    // The scroll bar is asked first, and a click it takes goes no further to rows, tabs or
    // buttons.
    if (m_textScroll.LButtonDown(pt)) {
        const int p = m_textScroll.GetPos();
        m_nFirstLine = nOldFirst < p ? p + 2 : std::max(0, p - 2);
        m_bTextScrolling = 1;
        InvalidateAll();
        return;
    }
    const int nBefore = m_nSelected;
    if (!m_bNoList) {
        const int y0 = m_rect.top + m_nTitleHeight + 27;
        const int H = m_nTitleHeight;
        const int R = static_cast<int>(m_rect.right - H / 1.5);
        for (int k = 0; k < VisibleRows(); ++k) {
            const int i = m_nFirstRow + k;
            const CRect rcRow(m_rect.left + 31, y0 + 1 + k * (H + 1), R, y0 + H + k * H);
            // The arrows can lie over a row, so a click on one must not also select the title
            // beneath it.
            if (i < m_nTitleCount && rcRow.PtInRect(pt) && !m_rcPrevArrow.PtInRect(pt) && !m_rcNextArrow.PtInRect(pt)) {
                SelectRow(i);
                break;
            }
        }
    }
    // Covers a click on a row only. The arrows further down go through ReloadAsync, which sets the
    // caption and resets the scrolling itself.
    if (m_nSelected != nBefore) {
        UpdateCaption();
        m_textScroll.SetPos(0);
        m_nFirstLine = 0;
    }
    if (m_rcTodayTab.PtInRect(pt) || m_rcHistoryTab.PtInRect(pt)) {
        m_bTodayTab = m_rcTodayTab.PtInRect(pt);
        m_bHistoryTab = !m_bTodayTab;
    }
    if (!m_bNoList && m_rcPrevArrow.PtInRect(pt)) {
        PreviousItem();
        ReloadAsync();
    } else if (!m_bNoList && m_rcNextArrow.PtInRect(pt)) {
        NextItem();
        ReloadAsync();
    }
    InvalidateAll();
    if (m_close.m_rect.PtInRect(pt)) {
        m_bCloseRequested = 1;
        // The function returns straight after the owner is told to close, so no member is used
        // once the dialog has acted.
        if (m_pOwnerDlg) m_pOwnerDlg->CloseFromBlock();
        return;
    }
    // The remaining buttons change the owner's window, and a floating panel has none.
    if (!m_pOwnerWnd) return;
    if (m_maximize.m_rect.PtInRect(pt)) {
        ToggleMaximize();
    } else if (m_minimize.m_rect.PtInRect(pt)) {
        CRect rcArea(0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
        if (CBlockHost* pHost = GetBlockHost())
            if (CWnd* pView = pHost->GetViewWnd()) pView->GetWindowRect(&rcArea);
        // Shrinks the window to a strip at the lower left: an area with right 1500 and bottom 1000
        // gives x from 5 to 500 and y from 854 to 1025.
        const int nBottom = rcArea.bottom + 25;
        m_pOwnerWnd->MoveWindow(CRect(5, nBottom * 5 / 6, rcArea.right / 3, nBottom));
    }
}

void CInfoMineBlock::LButtonUp(CPoint pt)
{
    m_bTextScrolling = 0;
    m_textScroll.LButtonUp(pt);
    m_close.m_nState = m_close.m_rect.PtInRect(pt) ? 3 : 0;
    m_maximize.m_nState = m_maximize.m_rect.PtInRect(pt) ? 3 : 0;
    m_minimize.m_nState = m_minimize.m_rect.PtInRect(pt) ? 3 : 0;
    if (!m_rcFavorite.PtInRect(pt)) return;
    // The request runs in this handler and blocks until it is answered. An empty result means it
    // could not be sent or read, and then no message appears.
    const CString strResult = SendFavorite(FavoriteUrl());
    if (!strResult.IsEmpty()) AfxMessageBox(strResult);
}

void CInfoMineBlock::MouseMove(CPoint pt)
{
    m_close.m_nState = m_close.m_rect.PtInRect(pt) ? 3 : 0;
    m_maximize.m_nState = m_maximize.m_rect.PtInRect(pt) ? 3 : 0;
    m_minimize.m_nState = m_minimize.m_rect.PtInRect(pt) ? 3 : 0;
    m_favorite.m_nState = m_rcFavorite.PtInRect(pt) ? 3 : 0;
    if (!m_bNoList) {
        m_prev.m_nState = m_rcPrevArrow.PtInRect(pt) ? 3 : 0;
        m_next.m_nState = m_rcNextArrow.PtInRect(pt) ? 3 : 0;
    }
    // The text follows the bar only during a drag that LButtonDown began and LButtonUp has not
    // ended.
    if (m_textScroll.MouseMove(pt) && m_bTextScrolling) {
        m_nFirstLine = m_textScroll.GetPos();
        InvalidateAll();
    }
}

int CInfoMineBlock::MouseWheel(UINT, short zDelta, CPoint)
{
    // Starts from the bar's position, which may differ from m_nFirstLine after a click on the bar.
    // One wheel event moves one line, whatever the size of zDelta.
    m_nFirstLine = m_textScroll.GetPos();
    if (zDelta > 0) {
        if (m_nFirstLine == 0) return FALSE;
        --m_nFirstLine;
    } else {
        ++m_nFirstLine;
    }
    m_textScroll.SetPos(m_nFirstLine);
    InvalidateAll();
    return FALSE;
}

// Page Up and Page Down change the article, while Up and Down scroll its lines. The result is
// FALSE only when Up finds the text already at its first line.
int CInfoMineBlock::KeyDown(UINT nChar)
{
    switch (nChar) {
    case VK_ESCAPE:
        // Escape only raises the flag; unlike the close button, it does not call the owner dialog
        // from here.
        m_bCloseRequested = 1;
        break;
    case VK_PRIOR:
        PreviousItem();
        ReloadAsync();
        InvalidateAll();
        break;
    case VK_NEXT:
        NextItem();
        ReloadAsync();
        InvalidateAll();
        break;
    case VK_UP:
        if (m_nFirstLine <= 0) return FALSE;
        --m_nFirstLine;
        m_textScroll.SetPos(m_nFirstLine);
        InvalidateAll();
        break;
    case VK_DOWN:
        // No upper bound: the text may scroll out until the area is blank.
        ++m_nFirstLine;
        m_textScroll.SetPos(m_nFirstLine);
        InvalidateAll();
        break;
    default:
        break;
    }
    return TRUE;
}

void CInfoMineBlock::LButtonDblClk(CPoint pt)
{
    // Tested before the text because the two areas overlap when there is no list: the text then
    // begins 1 px below the block's top, within the title bar.
    if (m_rcTitleBar.PtInRect(pt)) {
        if (m_pOwnerWnd) ToggleMaximize();
    } else if (m_rcText.PtInRect(pt)) {
        m_bCloseRequested = 1;
        if (m_pOwnerDlg) m_pOwnerDlg->CloseFromBlock();
    }
}

int CInfoMineBlock::GetTipLines(int, int, std::vector<CString>* pLines)
{
    static const CString s_strTip(INFO_MINE_FAVORITE_TIP);
    if (pLines) pLines->push_back(s_strTip);
    return TRUE;
}

void CInfoMineBlock::ToggleMaximize()
{
    if (!m_pOwnerWnd) return;
    const int cxScreen = GetSystemMetrics(SM_CXFULLSCREEN);
    const int cyScreen = GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION);
    // m_bNormalSize holds the state before the click, so the first branch enlarges the window and
    // swaps all four button images to match; the second undoes both.
    if (m_bNormalSize) {
        m_maximize.SetImage(669, 0);
        m_maximize.SetImage(670, 1);
        m_maximize.SetImage(669, 2);
        m_maximize.SetImage(670, 3);
        CRect rcArea(0, 0, cxScreen, cyScreen);
        if (CBlockHost* pHost = GetBlockHost())
            if (CWnd* pView = pHost->GetViewWnd()) pView->GetWindowRect(&rcArea);
        m_pOwnerWnd->MoveWindow(&rcArea);
        m_pOwnerWnd->CenterWindow();
    } else {
        m_maximize.SetImage(672, 0);
        m_maximize.SetImage(673, 1);
        m_maximize.SetImage(672, 2);
        m_maximize.SetImage(673, 3);
        const int w = m_rcNormalWindow.Width(), h = m_rcNormalWindow.Height();
        // Only the size is taken from m_rcNormalWindow, so the window comes back centred: 800 by
        // 600 on a 1920 by 1040 area lands at 560, 220.
        m_pOwnerWnd->MoveWindow((cxScreen - w) / 2, (cyScreen - h) / 2, w, h);
    }
    m_bNormalSize = !m_bNormalSize;
}

CString CInfoMineBlock::FavoriteUrl()
{
    const CString strNewsId = m_nSelected >= 0 && m_nSelected < static_cast<int>(m_store.m_today.ids.size())
                                  ? m_store.m_today.ids[m_nSelected]
                                  : CString();
    // The default is written into the store itself, so later fetches carry this class id as well.
    if (m_store.m_strClassId.IsEmpty()) m_store.m_strClassId = "000000";
    return BuildFavoriteUrl(GetUrlList().GetWebUrl("添加收藏"), m_store.m_strClassId, strNewsId);
}

CString CInfoMineBlock::SendFavorite(const CString& strUrl)
{
    CHttpSession session;
    // The click handler waits for this request, so a failed connection is not tried again.
    session.SetConnectRetries(0);
    CHttpRequest request;
    if (!request.Open(session, strUrl)) return CString();
    std::string reply;
    char buffer[1024];
    for (;;) {
        const int n = request.Read(buffer, sizeof(buffer) - 1);
        // A read error gives the same empty result as a failed open, which LButtonUp passes over
        // in silence.
        if (n < 0) return CString();
        if (n == 0) break;
        // Each read goes to the start of the buffer: the last one counts.
        reply.assign(buffer, n);
    }
    // The comparison is exact: "ok" followed by a line break already counts as a refusal.
    return reply == "ok" ? CString("收藏成功") : CString("收藏失败");
}
