/*
 * Runs the news viewer popups from opening to release. An opener stores an item or a source block
 * in a new dialog, OnInitDialog copies the rows into the information block and starts its load,
 * and window messages are then passed on to that block. Two static lists track the dialogs: one
 * owns the viewers opened through the functions at the end, the other names every living viewer,
 * whoever holds it. Closing only marks and hides a modeless viewer, so its object is still valid
 * when the handler that closed it goes on.
 */
#include "news/NewsViewDlg.h"

#include <algorithm>
#include <cstdlib>

#include "blocks/BlockHost.h"
#include "blocks/NewsListBlock.h"
#include "news/NewsTabBlock.h"
#include "platform/Dc.h"
#include "platform/Message.h"

namespace {

// Owns the kept viewers. One that the user has closed stays here, hidden, until the next viewer
// opens or CloseNewsViewers clears the list.
std::vector<std::unique_ptr<CNewsViewDlg>>& Viewers()
{
    static std::vector<std::unique_ptr<CNewsViewDlg>> s_viewers;
    return s_viewers;
}

// Every viewer alive, whoever keeps it (UI thread only).
std::vector<CNewsViewDlg*>& LiveViewers()
{
    static std::vector<CNewsViewDlg*> s_live;
    return s_live;
}

// The time column may be shorter than the titles; a row without a time counts as 0 and so sorts to
// the front.
int TimeOf(const NewsRowSet& set, size_t i)
{
    return i < set.times.size() ? std::atoi(set.times[i]) : 0;
}

}  // namespace

CNewsViewDlg::CNewsViewDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    LiveViewers().push_back(this);
}

// Leaves the live list first, so RetryNewsViewerTexts cannot reach a viewer that is being taken
// down. The window goes here, while the members its handlers use still exist.
CNewsViewDlg::~CNewsViewDlg()
{
    std::vector<CNewsViewDlg*>& live = LiveViewers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (IsWindow()) DestroyWindow();
}

BOOL CNewsViewDlg::CreateControls()
{
    SetDialogStyle(WS_POPUP | WS_THICKFRAME);
    SetDialogSize(420, 330);
    return TRUE;
}

// Sorts by exchanging rows in place, so rows with equal times may change their order. With times
// 101500, 93000, 94500 and key 100000 the rows become 93000, 94500, 101500 and the result is 2. A
// key of 93000 still sorts, but returns 0.
int CNewsViewDlg::SortByTime(NewsRowSet& set, int nKey)
{
    const size_t n = set.titles.size();
    // Moves a row in all seven columns together, so an id stays with its title. A column too short
    // to hold both rows is left as it is.
    auto swapRows = [&](size_t a, size_t b) {
        for (std::vector<CString>* v : {&set.titles, &set.ids, &set.dates, &set.times, &set.authors, &set.sources, &set.contents})
            if (a < v->size() && b < v->size()) std::swap((*v)[a], (*v)[b]);
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (TimeOf(set, j) < TimeOf(set, i)) swapRows(i, j);
    if (nKey == 93000) return 0;
    int nBelow = 0;
    for (size_t i = 0; i < n; ++i)
        if (TimeOf(set, i) < nKey) ++nBelow;
    return nBelow;
}

BOOL CNewsViewDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pTip = std::make_unique<CLineTipWnd>();
    m_pTip->Create(this);
    m_pInfoBlock = std::make_unique<CInfoMineBlock>();
    CInfoMineBlock& block = *m_pInfoBlock;
    block.m_pOwnerDlg = this;
    block.m_pOwnerWnd = this;
    block.m_store.m_nContentKind = m_nContentKind;
    block.m_store.m_strClassId = m_strClassId;
    // Starts at 1, becomes 0 when there is a source block, and goes back to 1 below if that source
    // gives fewer than two rows.
    block.m_bNoList = 1;
    if (m_pSourceList || m_pSourceTabs) {
        block.m_nStockId = m_pSourceList ? m_pSourceList->m_nStockId : m_pSourceTabs->m_nStockId;
        block.m_bNoList = 0;
    }
    block.Init();
    NewsRowSet& today = block.m_store.m_today;
    // The columns are copied, so the viewer does not need the source block once it is open.
    if (m_pSourceList) {
        today.titles = m_pSourceList->m_arTitles;
        today.ids = m_pSourceList->m_arIds;
        today.dates = m_pSourceList->m_arDates;
        today.times = m_pSourceList->m_arTimes;
        today.authors = m_pSourceList->m_arAuthors;
        today.sources = m_pSourceList->m_arSources;
        block.m_nSelected = m_pSourceList->m_nSelected;
        // The sort is on the copy only, and the count of earlier rows moves the selection. If the
        // source has row 0 selected and two rows are earlier than m_strTime, row 2 is chosen, the
        // first at or after that time.
        if (!m_strTime.IsEmpty()) block.m_nSelected += SortByTime(today, std::atoi(m_strTime));
        if (today.Count() < 2) block.m_bNoList = 1;
    } else if (!m_pSourceTabs) {
        // A single item becomes a list of one row. The empty time keeps that column as long as the
        // others.
        today.Clear();
        today.ids.push_back(m_strNewsId);
        today.titles.push_back(m_strTitle);
        today.dates.push_back(m_strDate);
        today.sources.push_back(m_strSource);
        today.authors.push_back(m_strAuthor);
        today.times.push_back(CString());
        block.m_nSelected = 0;
        block.m_bStandAlone = 1;
        block.m_bNoList = 1;
    }
    if (m_pSourceTabs) {
        // The list the user pointed into: the market commentary, or the
        // stock's own news that the 个股 tab shows (their texts come through
        // the per-stock operation).
        if (m_pSourceTabs->m_bMarket) {
            today = m_pSourceTabs->m_store.m_today;
        } else {
            today = *m_pSourceTabs->m_store.StockSet();
            block.m_bStockNews = 1;
        }
        // The selection may lie outside the list: 7 with three rows becomes 2. The inner max keeps
        // the upper bound at 0 for an empty list, as std::clamp needs a bound that is not below
        // the lower one.
        block.m_nSelected = std::clamp(m_pSourceTabs->m_nSelected, 0, std::max(0, today.Count() - 1));
        if (today.Count() < 2) block.m_bNoList = 1;
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    block.SetRect(rcClient.left, rcClient.top, rcClient.right, rcClient.bottom);
    GetWindowRect(&block.m_rcNormalWindow);
    block.ReloadAsync();
    // The block's tick: an article that failed comes by itself while the
    // viewer is open.
    SetTimer(VIEWER_TICK_TIMER, 1000);
    return TRUE;
}

// KillTimer does not remove a tick already in the queue, so the closed flag is tested here too.
void CNewsViewDlg::OnTimer(UINT nIDEvent)
{
    if (nIDEvent == VIEWER_TICK_TIMER && m_pInfoBlock && !m_bClosed) m_pInfoBlock->OnTimer();
    CDialog::OnTimer(nIDEvent);
}

// Draws at once through a window DC instead of waiting for a paint message.
void CNewsViewDlg::Repaint()
{
    if (!m_pInfoBlock) return;
    if (CDC* pDC = GetDC()) {
        m_pInfoBlock->Draw(pDC, TRUE);
        ReleaseDC(pDC);
    }
}

// A size message can arrive while the window is being created, before OnInitDialog has made the
// block.
void CNewsViewDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (!m_pInfoBlock) return;
    m_pInfoBlock->SetRect(0, 0, cx, cy);
    m_pInfoBlock->ReloadAsync();
    Invalidate(FALSE);
}

void CNewsViewDlg::OnPaint(CDC* pDC)
{
    if (m_pInfoBlock) m_pInfoBlock->Draw(pDC, TRUE);
}

// The corner must be tested first, or it would be taken for the right edge. In a client area of
// 420 by 330 the point (417, 327) gives 2, (417, 100) gives 3 and (100, 327) gives 4.
int CNewsViewDlg::HitEdge(CPoint pt) const
{
    CRect rc;
    GetClientRect(&rc);
    if (pt.x >= rc.right - 4 && pt.y >= rc.bottom - 4) return 2;
    if (pt.x >= rc.right - 4) return 3;
    if (pt.y >= rc.bottom - 4) return 4;
    return 0;
}

// The flag is set before anything else, so a nested call, for instance from the callback, returns
// at once. A modeless viewer is only hidden, because the call may come from inside the block's own
// mouse handler. The message to the view is posted, so it is handled after the current one.
void CNewsViewDlg::CloseFromBlock()
{
    if (m_bClosed) return;
    m_bClosed = TRUE;
    KillTimer(VIEWER_TICK_TIMER);
    m_pTip.reset();
    if (auto onClosed = std::move(m_onClosed)) onClosed();
    if (IsModal()) EndDialog(0);
    else if (IsWindow()) ShowWindow(SW_HIDE);
    if (CBlockHost* pHost = GetBlockHost())
        if (CWnd* pView = pHost->GetViewWnd()) pView->PostMessage(WM_NEWS_VIEWER_CLOSED, 0, 0);
}

void CNewsViewDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_pInfoBlock) return;
    const int nEdge = HitEdge(point);
    m_nDrag = nEdge ? nEdge : (point.y < 35 ? 1 : 0);
    if (m_nDrag) {
        m_ptDragStart = point;
        // Kept in screen coordinates, since client coordinates shift with the window as it moves.
        ClientToScreen(&m_ptDragStart);
        GetWindowRect(&m_rcDragStart);
        SetCapture();
    }
    // The block gets the press even when a drag has begun, and may close the viewer in answer; the
    // capture is then given back and nothing is repainted.
    m_pInfoBlock->LButtonDown(point);
    if (m_bClosed) {
        m_nDrag = 0;
        ReleaseCapture();
        return;
    }
    Repaint();
    CDialog::OnLButtonDown(nFlags, point);
}

void CNewsViewDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_nDrag) {
        m_nDrag = 0;
        ReleaseCapture();
    }
    if (m_pInfoBlock && !m_bClosed) {
        m_pInfoBlock->LButtonUp(point);
        Repaint();
    }
    CDialog::OnLButtonUp(nFlags, point);
}

void CNewsViewDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_pInfoBlock || m_bClosed) return;
    // The button state is tested as well, so a release that was missed does not leave the window
    // following the mouse.
    if (m_nDrag && (nFlags & MK_LBUTTON)) {
        CPoint ptScreen = point;
        ClientToScreen(&ptScreen);
        const int dx = ptScreen.x - m_ptDragStart.x, dy = ptScreen.y - m_ptDragStart.y;
        // Each step starts from the rectangle at the press, so moves do not add up. Sizes stop at
        // 200 by 150: a width of 420 dragged 300 to the left gives 200, not 120.
        CRect rc = m_rcDragStart;
        if (m_nDrag == 1) rc.OffsetRect(dx, dy);
        if (m_nDrag == 2 || m_nDrag == 3) rc.right = std::max(rc.left + 200, rc.right + dx);
        if (m_nDrag == 2 || m_nDrag == 4) rc.bottom = std::max(rc.top + 150, rc.bottom + dy);
        MoveWindow(&rc);
        return;
    }
    const int nEdge = HitEdge(point);
    if (nEdge) SetCursor(LoadStandardCursor(nEdge == 2 ? IDC_SIZENWSE : nEdge == 3 ? IDC_SIZEWE : IDC_SIZENS));
    m_pInfoBlock->MouseMove(point);
    if (m_pTip) {
        if (m_pInfoBlock->m_rcFavorite.PtInRect(point)) {
            m_pTip->m_lines.clear();
            m_pTip->Show(m_pInfoBlock->GetTipLines(point.x, point.y, &m_pTip->m_lines) != 0);
        } else {
            m_pTip->Show(FALSE);
        }
    }
    Repaint();
}

BOOL CNewsViewDlg::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (m_pInfoBlock && !m_bClosed) {
        m_pInfoBlock->MouseWheel(nFlags, zDelta, pt);
        Repaint();
    }
    return TRUE;
}

void CNewsViewDlg::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_pInfoBlock && !m_bClosed) m_pInfoBlock->LButtonDblClk(point);
    CDialog::OnLButtonDblClk(nFlags, point);
}

// Up and down are used up here, while left and right go to the dialog without reaching the block.
// Other keys go to both, except an Escape for which the block asked to close: it ends here, so the
// dialog does not handle it a second time.
BOOL CNewsViewDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && m_pInfoBlock && !m_bClosed) {
        const UINT nKey = static_cast<UINT>(pMsg->wParam);
        if (nKey == VK_UP || nKey == VK_DOWN) {
            m_pInfoBlock->KeyDown(nKey);
            Repaint();
            return TRUE;
        }
        if (nKey != VK_LEFT && nKey != VK_RIGHT) {
            m_pInfoBlock->KeyDown(nKey);
            if (m_pInfoBlock->m_bCloseRequested && nKey == VK_ESCAPE) {
                CloseFromBlock();
                return TRUE;
            }
            Repaint();
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

namespace {

// Makes, sets up, centres and shows one kept viewer. The source pointers are
// only read while the dialog is made (its lists are copied), so they are
// dropped afterwards.
CNewsViewDlg* OpenKeptViewer(const std::function<void(CNewsViewDlg&)>& setUp)
{
    auto& viewers = Viewers();
    // Viewers the user closed are let go when the next one opens.
    viewers.erase(std::remove_if(viewers.begin(), viewers.end(), [](const auto& p) { return p->IsClosed(); }),
                  viewers.end());
    auto pViewer = std::make_unique<CNewsViewDlg>(nullptr);
    // Must come before Create, because OnInitDialog reads these fields while the window is made.
    // If Create fails, the viewer is destroyed on return and never enters the list.
    setUp(*pViewer);
    if (!pViewer->Create(CNewsViewDlg::IDD, nullptr)) return nullptr;
    pViewer->CenterWindow();
    pViewer->ShowWindow(SW_SHOW);
    pViewer->m_pSourceList = nullptr;
    pViewer->m_pSourceTabs = nullptr;
    viewers.push_back(std::move(pViewer));
    return viewers.back().get();
}

// The order is title, id, author, source, date. A shorter item leaves all the fields empty.
void SetItem(CNewsViewDlg& viewer, const std::vector<CString>& item)
{
    if (item.size() < 5) return;
    viewer.m_strTitle = item[0];
    viewer.m_strNewsId = item[1];
    viewer.m_strAuthor = item[2];
    viewer.m_strSource = item[3];
    viewer.m_strDate = item[4];
}

}  // namespace

// The time matters only with a source list, and the item only without one.
CNewsViewDlg* OpenNewsViewer(int nContentKind, CNewsListBlock* pSource, const CString& strTime,
                             const std::vector<CString>& item)
{
    return OpenKeptViewer([&](CNewsViewDlg& viewer) {
        viewer.m_nContentKind = nContentKind;
        viewer.m_pSourceList = pSource;
        viewer.m_strTime = strTime;
        if (!pSource) SetItem(viewer, item);
    });
}

// Without a tab block nothing opens and onClosed is never run.
CNewsViewDlg* OpenNewsViewerOnTabs(int nContentKind, CNewsTabBlock* pTabs, std::function<void()> onClosed)
{
    if (!pTabs) return nullptr;
    return OpenKeptViewer([&](CNewsViewDlg& viewer) {
        viewer.m_nContentKind = nContentKind;
        viewer.m_pSourceTabs = pTabs;
        viewer.m_onClosed = std::move(onClosed);
    });
}

CNewsViewDlg* OpenNewsColumnViewer(const CString& strClassId, const std::vector<CString>& item)
{
    return OpenKeptViewer([&](CNewsViewDlg& viewer) {
        viewer.m_nContentKind = 5;
        viewer.m_strClassId = strClassId;
        SetItem(viewer, item);
    });
}

// Only compares the pointer with the kept ones, so one whose viewer is already gone is never
// followed.
void CloseKeptNewsViewer(CNewsViewDlg* pViewer)
{
    for (const auto& p : Viewers())
        if (p.get() == pViewer && !p->IsClosed()) p->CloseFromBlock();
}

void RetryNewsViewerTexts()
{
    for (CNewsViewDlg* p : LiveViewers())
        if (!p->IsClosed() && p->m_pInfoBlock && p->IsWindow()) p->m_pInfoBlock->RetryFailedText();
}

// Destroys the viewers without CloseFromBlock, so neither the onClosed callbacks nor the message
// to the view are run.
void CloseNewsViewers()
{
    Viewers().clear();
}
