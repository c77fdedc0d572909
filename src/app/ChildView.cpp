// The main view: construction and destruction, layout, fonts, painting,
// timers, its own messages, the tag list, and what the sockets and blocks
// reach of it.
#include "app/ChildView.h"

#include <cstdlib>
#include <string>

#include "app/FloatingPlacement.h"
#include "app/ChartFactoryImpl.h"
#include "app/PageHostImpl.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "blocks/BlockBase.h"
#include "charts/draw/DrawToolBlock.h"
#include "blocks/IndexTickerBlock.h"
#include "blocks/TabBarBlock.h"
#include "blocks/LineTipWnd.h"
#include "net/DownloadPackageJob.h"
#include "app/ToolBarBlock.h"
#include "app/StartMenuBlock.h"
#include "app/SubsystemHooks.h"
#include "controls/ColorTable.h"
#include "dialogs/SelectGroupDlg.h"
#include "dialogs/SmallDlgs.h"
#include "level2/tick/AlertBlocks.h"
#include "net/GroupUpdateDlg.h"
#include "net/GroupUpdateManager.h"
#include "net/LoginDlg.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/HotKey.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StoreWatcher.h"
#include "platform/SystemPath.h"
#include "app/NewsList.h"
#include "news/NewsHost.h"
#include "news/NewsTags.h"
#include "news/NewsTabBlock.h"
#include "news/NewsViewDlg.h"
#include "news/WebViewHost.h"
#include "news/WebIndex.h"
#include "pages/IndexTrendPage.h"
#include "pages/PicBlock.h"

// The one view, for code that has no reference to it. The constructor sets it and the destructor
// clears it, so users outside the view's own lifetime have to test it for null, as the chart
// factory's key callback does.
CChildView* m_pWnd = nullptr;

namespace {

constexpr char kTagFile[] = "Group\\DefaultTagF9.txt";

}  // namespace

// ---------------------------------------------------------------------------
// What the sockets ask of the view.

class CChildView::CServices : public CViewServices
{
public:
    explicit CServices(CChildView& view) : m_view(view) {}

    void SetStatusText(const CString& strText) override { m_view.SetStatusText(strText); }
    BOOL IsShowMessages() const override { return m_view.m_bShowMessages; }
    void OnConnectionLost(UINT nElapse) override
    {
        // The watchdog timer armed here leads to OnWatchdog through OnTimer. Setting a timer that
        // is already running restarts it with the new interval, so repeated losses do not pile up
        // timers.
        m_view.m_bOffline = FALSE;
        m_view.SetTimer(TIMER_WATCHDOG, nElapse);
    }
    void SetSendMeter(int nBytes) override { m_view.m_nLastSentBytes = nBytes; }
    void SetReceiveMeter(int nBytes) override { m_view.m_nLastRecvBytes = nBytes; }
    void OnDataArrived() override { m_view.OnDataArrived(); }
    void RequestScreenData() override { m_view.RequestScreenData(); }
    void OnNewTradeDay() override { m_view.OnNewTradeDay(); }
    CQuoteServerSocket* GetDataSocket() override { return &m_view.m_rDataSocket; }
    BOOL HasMainFrame() const override
    {
        // Both windows must exist, not just the objects: the frame pointer may be set before its
        // window is made or after it is destroyed.
        return g_pMainFrame && g_pMainFrame->IsWindow() && m_view.IsWindow();
    }
    BOOL StartGroupUpdate() override { return m_view.StartGroupUpdate(); }
    BOOL HasGroupUpdate() const override { return m_view.m_pGroupUpdate != nullptr; }
    void OnGroupUpdateData(const BYTE* pMessage, int nLength) override
    {
        // A message that comes in when no update is running is dropped.
        if (m_view.m_pGroupUpdate) m_view.m_pGroupUpdate->InRecvGroupUpdateTimeData(pMessage, nLength);
    }
    void SetGroupUpdateBytes(int nBytes) override { m_view.m_nGroupUpdateBytes = nBytes; }
    void OnGroupUpdateDone() override
    {
        m_view.m_bGroupUpdateDone = TRUE;
        // The update dialog tells the view itself when it is up; without it
        // the after-login work follows the update directly.
        if (!m_view.m_pGroupUpdateDlg && m_view.IsWindow()) m_view.PostMessage(WM_VIEW_AFTER_LOGIN);
    }

    // -- the download dialog
    BOOL IsRunningJob(DWORD dwSerial) const override { return m_view.m_downloadDlg.IsRunningJob(dwSerial); }
    void OnJobData(const BYTE* pBody, WORD nLength) override { m_view.m_downloadDlg.OnJobData(pBody, nLength); }
    void QueueFirstJobs(BOOL bExRights) override { m_view.m_downloadDlg.QueueFirstJobs(bExRights); }
    void AddFileTask(int nKind, const CString& strName, const CString& strUrl,
                     const CString& strLocalFile) override
    {
        // Queued first, then started, so the new task is in the list when the dialog looks for
        // work.
        m_view.m_downloadDlg.AddFileTask(nKind, strName, strUrl, strLocalFile, 0);
        m_view.m_downloadDlg.StartFileTasks(FALSE);
    }
    void AddPackageJob(int nKind, const CString& strName) override
    {
        auto* pJob = new CPackageJob;
        pJob->m_nPackageId = nKind;
        pJob->m_strPackageName = strName;
        m_view.m_downloadDlg.AddJob(pJob);
        // A job already running is left alone and the new one waits behind it; the queue is
        // started here only when it stands still.
        if (!m_view.m_downloadDlg.GetCurrentJob()) m_view.m_downloadDlg.StartNextJob(FALSE);
    }

private:
    CChildView& m_view;
};

// ---------------------------------------------------------------------------
// What the screen blocks ask of the view.

class CChildView::CHost : public CBlockHost
{
public:
    explicit CHost(CChildView& view) : m_view(view) {}

    // Null while the view has no window, which callers must expect. A DC that is handed out has to
    // come back through ReleaseDC, which ignores null, so the two can be paired without a test.
    CDC* GetDC() override { return m_view.IsWindow() ? m_view.CWnd::GetDC() : nullptr; }
    void ReleaseDC(CDC* pDC) override
    {
        if (pDC) m_view.CWnd::ReleaseDC(pDC);
    }
    void Invalidate(const CRect* pRect) override
    {
        if (!m_view.IsWindow()) return;
        // A null rectangle means the whole client area. FALSE asks for no background erase, since
        // DrawAll fills or draws over the area itself.
        if (pRect)
            m_view.InvalidateRect(pRect, FALSE);
        else
            m_view.CWnd::Invalidate(FALSE);
    }
    CFont* GetFont(int nIndex) override { return m_view.GetViewFont(nIndex); }
    CSize GetCharSize(BOOL bAltFonts) override { return bAltFonts ? m_view.m_sizeBigChar : m_view.m_sizeChar; }
    BOOL IsViewOverview() const override { return m_view.m_bMiniIndex; }
    CRect DrawTabButton(CDC* pDC, BOOL bSelected, int x, int y, const CString& strText, COLORREF crText,
                        COLORREF crFill, const CRect& rcLimit, COLORREF crLine, int nMarkRoom) override;
    BOOL GetSectorIndexName(int nCode, CString& strName) override
    {
        return g_pMainFrame && g_pMainFrame->GetSectorIndexName(nCode, strName);
    }
    CPoint ClientToScreen(CPoint pt) override
    {
        // Without a window the point comes back unchanged, still in client coordinates.
        if (m_view.IsWindow()) m_view.CWnd::ClientToScreen(&pt);
        return pt;
    }
    CWnd* GetViewWnd() override { return &m_view; }
    BOOL SelectGroups(int nMode, int nFullCode, std::vector<SelectedGroupItem>& items) override
    {
        // Cleared before the dialog runs, so a cancel leaves the caller an empty list and not an
        // old choice.
        items.clear();
        CSelectGroupDlg dlg(&m_view);
        dlg.m_nMode = nMode;
        // A code of 0 or below opens the dialog with no stock set.
        if (nFullCode > 0) dlg.SetStock(nFullCode);
        if (dlg.DoModal() != IDOK) return FALSE;
        // The items are copied by value because the dialog that holds them ends with this
        // function.
        for (const auto& pItem : dlg.m_items) items.push_back(*pItem);
        return TRUE;
    }
    CQuoteSocket* GetDataSocket() override { return &m_view.m_rDataSocket; }
    void ShowScreen(CBlockBase* pBlock, int nScreen) override
    {
        // ShowBlock runs with the new number already in m_nScreen and the earlier one still in
        // m_nLastScreen, which follows after the call. Moving either assignment across the call
        // changes what ShowBlock sees.
        m_view.m_nScreen = nScreen;
        m_view.ShowBlock(pBlock, TRUE);
        m_view.m_nLastScreen = nScreen;
    }
    BOOL IsNewsBadgeOn() const override { return FALSE; }
    int GetNewsCount() const override { return GetNewsList().GetCount(); }
    const NewsTitleRecord* GetNewsAt(int nIndex) const override { return GetNewsList().GetAt(nIndex); }
    std::shared_ptr<const std::vector<NewsTitleRecord>> GetTodayNews() const override
    {
        // Null unless the web lists' idle flag is 1, so callers must take null as "no list yet".
        // The shared pointer keeps the list alive for a reader even if a newer one takes its
        // place.
        if (GetWebLists().m_bWebIdle.load() != 1) return nullptr;
        return GetWebLists().m_todayNews.Get();
    }
    void RunKeyCommand(const CString& strCode) override { m_view.RunKeyCommand(strCode); }
    void OpenStockOfRow(int nFullCode) override
    {
        // A click, a double-click or Enter on the row of the stock shown
        // leaves its page as it is (the chart and the replay too).
        if (m_view.m_pBlock && m_view.m_nScreen == SCREEN_STOCK_PAGE && m_view.m_pBlock->m_nStockId == nFullCode)
            return;
        CBlockHost::OpenStockOfRow(nFullCode);
    }
    void RunFrameCommand(UINT nID) override
    {
        // Without a frame window the view runs the command itself, so the command also works
        // before the frame is up.
        if (g_pMainFrame && g_pMainFrame->IsWindow())
            g_pMainFrame->SendCommand(nID);
        else
            m_view.OnCmdMsg(nID, CN_COMMAND, nullptr);
    }
    int TakeTrafficBytes(BOOL bSent) override
    {
        // Reading empties the meter. The setters store a value and do not add to it: after
        // SetReceiveMeter(150) the first call with bSent FALSE returns 150 and the next returns 0,
        // and two stores between reads leave the later one.
        int& n = bSent ? m_view.m_nLastSentBytes : m_view.m_nLastRecvBytes;
        const int nValue = n;
        n = 0;
        return nValue;
    }
    void HideLineTip() override
    {
        if (m_view.m_pLineTip) m_view.m_pLineTip->Show(FALSE);
    }
    void SetReplaySpeed(int nSpeed) override
    {
        // The step is worked out from the speed, so the speed has to be stored before
        // SetReplayStep is called.
        m_view.m_nReplaySpeed = nSpeed;
        m_view.SetReplayStep();
    }
    CPoint ScreenToClient(CPoint pt) override
    {
        if (m_view.IsWindow()) m_view.CWnd::ScreenToClient(&pt);
        return pt;
    }
    CBlockBase* GetConnStateBlock() override { return &m_view.m_connStateBlock; }
    CSize GetFixedCharSize() override { return m_view.GetFixedCharSize(); }
    void ShowTip(int nTip, const CRect& rcClient, const CString& strText) override
    {
        // 1 names the first tip window and any other number the second; HideTip chooses in the
        // same way.
        CTipWnd& tip = nTip == 1 ? m_view.m_tipWnd1 : m_view.m_tipWnd2;
        if (!tip.IsWindow()) return;
        const CPoint pt = ClientToScreen(rcClient.TopLeft());
        // The tip is a window of its own, so its corner is turned into screen coordinates while
        // the size is taken over as it is. SWP_NOACTIVATE keeps the keyboard focus where it was.
        tip.SetWindowPos(nullptr, pt.x, pt.y, rcClient.Width(), rcClient.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        // The tip is repainted just when its text differs, so calling this again with the same
        // text while the mouse moves costs no redraw.
        if (tip.m_strText != strText) {
            tip.m_strText = strText;
            tip.Invalidate();
        }
    }
    void HideTip(int nTip) override
    {
        CTipWnd& tip = nTip == 1 ? m_view.m_tipWnd1 : m_view.m_tipWnd2;
        // A tip that is hidden already gets no further window call.
        if (tip.IsWindow() && tip.IsWindowVisible()) tip.ShowWindow(SW_HIDE);
    }
    void SetCursorPos(CPoint ptClient) override
    {
        // The position comes in client coordinates, but the system call wants screen coordinates.
        const CPoint pt = ClientToScreen(ptClient);
        ::SetCursorPos(pt.x, pt.y);
    }
    int GetCyIndexCode() override { return g_nCyIndexCode; }
    BOOL IsFrameMaximized() const override { return g_pMainFrame && g_pMainFrame->IsWindow() && g_pMainFrame->IsZoomed(); }
    void PostFrameCommand(UINT nID) override
    {
        if (g_pMainFrame && g_pMainFrame->IsWindow()) g_pMainFrame->PostMessage(WM_COMMAND, nID, 0);
    }
    void SetHisMode(BOOL bHisMode) override { m_view.m_bHisMode = bHisMode; }
    void ViewKeyDown(UINT nChar) override { m_view.KeyDown(nChar); }
    void ViewCharInput(UINT nChar) override { m_view.CharInput(nChar); }
    void SetViewOverview(BOOL bOverview) override { m_view.m_bMiniIndex = bOverview; }
    CBlockBase* CreatePane(int nPane) override
    {
        // The news panes get the first chance at the number. Of the rest just the big-order pane
        // is known, so the caller gets null for any other number.
        if (CBlockBase* pNewsPane = NewNewsPane(nPane)) return pNewsPane;
        if (nPane != PANE_BIG_ORDER_ALERT) return nullptr;
        // The ticker strip's big-order events, in the compact form.
        auto* pPane = new CBigOrderAlertBlock;
        pPane->m_nMode = BIG_ORDER_COMPACT_MODE;
        return pPane;
    }
    BOOL IsReplayBarVisible() override
    {
        return g_pMainFrame && g_pMainFrame->m_wndReplayBar.IsWindow() && g_pMainFrame->m_wndReplayBar.IsWindowVisible();
    }
    void ShowReplayBar(BOOL bShow, const CRect& rcScreen) override
    {
        if (!g_pMainFrame || !g_pMainFrame->m_wndReplayBar.IsWindow()) return;
        CReplaySpeedBar& bar = g_pMainFrame->m_wndReplayBar;
        if (!bShow) {
            // Putting the bar away ends the replay: nothing else could stop
            // it, and the page shows the live day again.
            const BOOL bReplay = m_view.m_bReplay;
            // The flag is copied before the replay ends because it decides afterwards whether a
            // repaint is needed: hiding a bar with no replay running leaves the view as it is.
            m_view.EndReplay();
            if (bReplay) m_view.Invalidate(FALSE);
            return;
        }
        // The view's speed is the leading value; the bar's number and its slider are set from it
        // before the bar appears. The bar is also placed before ShowWindow, so it does not show
        // first at its old position.
        m_view.m_nReplayTime = REPLAY_OPEN;
        bar.m_nSpeed = m_view.m_nReplaySpeed;
        if (bar.m_speedBar.IsWindow()) bar.m_speedBar.SetScrollPos(m_view.m_nReplaySpeed);
        PlaceReplayBar(rcScreen);
        bar.ShowWindow(SW_SHOW);
    }
    CSize GetReplayBarSize() override
    {
        if (!g_pMainFrame) return CSize(0, 0);
        // The caller gets a size even while the bar is hidden; without a frame it is 0 by 0.
        return FloatingBarSize(g_pMainFrame->m_wndReplayBar);
    }
    void PlaceReplayBar(const CRect& rcScreen) override
    {
        if (!g_pMainFrame || !g_pMainFrame->m_wndReplayBar.IsWindow()) return;
        std::vector<const CWnd*> others;
        ShownFloatingBars(others);
        PlaceFloatingBarIn(g_pMainFrame->m_wndReplayBar, others, rcScreen);
    }
    void StopReplay() override { m_view.StopReplay(TRUE); }
    void SetCaptureBlock(CBlockBase* pBlock) override { m_view.m_pCaptureBlock = pBlock; }
    void SetMouseCursor(int nCursor) override
    {
        // The pencil, the four-way and the diagonal arrow of the drawing tools.
        switch (nCursor) {
        case 155: ::SetCursor(LoadStandardCursor(IDC_CROSS)); break;
        case 156: ::SetCursor(LoadStandardCursor(IDC_SIZEALL)); break;
        case 157: ::SetCursor(LoadStandardCursor(IDC_SIZENWSE)); break;
        // The borders between chart panes: up-down and left-right.
        case 154: ::SetCursor(LoadStandardCursor(IDC_SIZENS)); break;
        case 160: ::SetCursor(LoadStandardCursor(IDC_SIZEWE)); break;
        default: ::SetCursor(0); break;
        }
    }
    void RequestBlockMenu() override { m_view.m_bMenuOnRButtonUp = TRUE; }
    void ForgetBlock(CBlockBase* pBlock) override
    {
        // A block about to be deleted must not stay behind as the capture target, or later mouse
        // input would reach freed memory. A capture held by another block is kept.
        if (m_view.m_pCaptureBlock == pBlock) m_view.m_pCaptureBlock = nullptr;
    }
    void OpenNewsViewer(int nContentKind, CNewsListBlock* pSource, const CString& strTime,
                        const std::vector<CString>& item) override
    {
        ::OpenNewsViewer(nContentKind, pSource, strTime, item);
    }
    BOOL OpenNewsViewer(int nKind, CBlockBase* pNewsBlock, std::function<void()> onClosed) override
    {
        // A block that is not a news tab block becomes null in the cast and is passed on as null.
        // The callback is moved, so it belongs to the viewer call from here on.
        return ::OpenNewsViewerOnTabs(nKind, dynamic_cast<CNewsTabBlock*>(pNewsBlock), std::move(onClosed)) != nullptr;
    }
    void ShowStockPicker() override { ::ShowStockPicker(); }
    BOOL IsDrawToolBarVisible() const override
    {
        // The bar counts as visible while it is being opened, before its window is shown.
        // PlaceDrawToolBar relies on this: it returns early for a hidden bar, yet the layout
        // started by ShowDrawToolBar has to be able to place it.
        return m_bDrawToolBarOpening || (g_pMainFrame && g_pMainFrame->m_wndDrawToolBar.IsWindow() &&
                                         g_pMainFrame->m_wndDrawToolBar.IsWindowVisible());
    }
    void ShowDrawToolBar(BOOL bShow) override
    {
        if (!g_pMainFrame || !g_pMainFrame->m_wndDrawToolBar.IsWindow()) return;
        CWnd& bar = g_pMainFrame->m_wndDrawToolBar;
        const BOOL bWasShown = bar.IsWindowVisible();
        // Placing and laying out are done just on the change from hidden to shown. A second call
        // with TRUE leaves the bar where the user may have dragged it.
        if (bShow && !bWasShown) {
            // At the main window's top right, clear of the radar bars open;
            // a chart with drawing tools then leaves the bar a strip beside
            // its scale and places it there: it covers none of the bars the
            // user draws on, no pane and no label of the page.
            std::vector<const CWnd*> others;
            ShownFloatingBars(others);
            CRect rcBar;
            bar.GetWindowRect(&rcBar);
            const CRect rcMain = MainClientOnScreen();
            // The wished corner puts the bar's right edge on the main window's: with a right edge
            // of 1900 and a bar 300 wide, x is 1600.
            PlaceFloatingBar(bar, others, CPoint(rcMain.right - rcBar.Width(), rcMain.top));
            // The flag covers exactly this one layout. Left set, it would make a bar that is
            // hidden later still count as visible.
            m_bDrawToolBarOpening = TRUE;
            LayOutToolChartScreen();
            m_bDrawToolBarOpening = FALSE;
        }
        // Shown without taking the focus from the chart.
        bar.ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
        // The chart takes its strip back.
        if (!bShow && bWasShown) LayOutToolChartScreen();
    }
    CSize GetDrawToolBarSize() override
    {
        if (!g_pMainFrame) return CSize(0, 0);
        return FloatingBarSize(g_pMainFrame->m_wndDrawToolBar);
    }
    void PlaceDrawToolBar(const CRect& rcScreen) override
    {
        if (!g_pMainFrame || !g_pMainFrame->m_wndDrawToolBar.IsWindow() || !IsDrawToolBarVisible()) return;
        std::vector<const CWnd*> others;
        ShownFloatingBars(others);
        PlaceFloatingBarIn(g_pMainFrame->m_wndDrawToolBar, others, rcScreen);
    }
    BOOL InputToolText(CPoint ptScreen, CString& strText) override
    {
        CTextInputDlg dlg(&m_view);
        dlg.m_x = ptScreen.x;
        dlg.m_y = ptScreen.y;
        // A cancel leaves the caller's text untouched.
        if (dlg.DoModal() != IDOK) return FALSE;
        strText = dlg.m_strText;
        return TRUE;
    }

private:
    // The screen shown whose chart has drawing tools (a stock or an index
    // page) laid out again for the drawing-tool bar shown or hidden, and
    // painted anew.
    void LayOutToolChartScreen()
    {
        CBlockBase* pBlock = m_view.m_pBlock;
        // Nothing is laid out unless the view is in block mode and the screen is a stock or index
        // page whose chart derives from CDrawToolBlock. The casts give null for other screens, and
        // a cast of null gives null again, so one test at the end is enough.
        if (!pBlock || !theApp.m_bBlockMode) return;
        CBlockBase* pChart = nullptr;
        if (auto* pPage = dynamic_cast<CPicBlock*>(pBlock)) pChart = pPage->GetChart();
        else if (auto* pIndex = dynamic_cast<CIndexTrendBlock*>(pBlock)) pChart = pIndex->GetMainChart();
        if (!dynamic_cast<CDrawToolBlock*>(pChart)) return;
        const CRect& rc = m_view.m_rcBlock;
        // The rectangle is the one the block already has. It is set again because SetRect makes
        // the block work out its layout anew.
        pBlock->SetRect(rc.left, rc.top, rc.right, rc.bottom);
        m_view.InvalidateRect(&rc, FALSE);
    }

    CChildView& m_view;
    // The bar is being shown: the screen lays out with its strip.
    BOOL m_bDrawToolBarOpening = FALSE;
};

CRect CChildView::CHost::DrawTabButton(CDC* pDC, BOOL bSelected, int x, int y, const CString& strText,
                                       COLORREF crText, COLORREF crFill, const CRect& rcLimit, COLORREF crLine,
                                       int nMarkRoom)
{
    // The button is two pixels lower than its limit rectangle when there is room for that: a limit
    // of 20 gives 18, while a limit of 2 stays 2, so the height does not drop to zero.
    const int nHeight = rcLimit.Height();
    return ::DrawTabButton(pDC, bSelected, x, y, strText, crText, rcLimit, nHeight > 2 ? nHeight - 2 : nHeight, crFill,
                           crLine, nMarkRoom, 0, 0);
}

// ---------------------------------------------------------------------------
// What the news blocks ask of the application and the frame.

class CChildView::CNewsServices : public CNewsHost
{
public:
    explicit CNewsServices(CChildView& view) : m_view(view) {}

    BOOL FindNews(int nDate, int nNewsId) override { return GetNewsList().FindNews(nDate, nNewsId) != nullptr; }
    void InsertNews(const NewsTitleRecord& record) override
    {
        // The caller keeps its record; the list becomes the owner of a copy.
        GetNewsList().InsertNews(std::make_unique<NewsTitleRecord>(record));
    }
    // Workers post too; the frame takes the message on the UI thread.
    void PostFrameMessage(UINT nMessage) override
    {
        // The global is read once into a local, so the test and the call use the same pointer even
        // when a worker runs this.
        if (CMainFrame* pFrame = g_pMainFrame) pFrame->PostMessage(nMessage);
    }
    int ParseStockCode(const CString& strCode) override { return m_view.ParseStockCode(strCode); }
    BOOL MarkNewsRemoved(int nDate, int nNewsId) override { return GetNewsList().MarkNewsRemoved(nDate, nNewsId); }
    std::vector<CString>* GetNewsColumns() override { return &m_view.m_newsColumns; }
    void StoreNewsColumns(const void* pFrom) override { m_view.StoreNewsColumns(pFrom); }
    void LayoutTicker(int nMode) override
    {
        // Modes 3 and 4 delete the enlarged page whose click asks for them.
        if (nMode == 3 || nMode == 4) m_view.PostMessage(WM_VIEW_LAYOUT_TICKER, static_cast<WPARAM>(nMode));
        else m_view.LayoutTickerBlock(nMode);
    }
    void ShowBroadcastPage() override { m_view.ShowBroadcastPage(); }
    void ChooseNewsTags(BOOL bFromTicker) override { m_view.ChooseNewsTags(bFromTicker); }
    BOOL IsBroadcastPageShown() override { return m_view.m_bBroadcastPage; }
    void EndBroadcastPage() override { m_view.m_bBroadcastPage = FALSE; }
    void RepeatRadarCommand() override
    {
        // Repeats the frame's scan command just while a radar window exists, so it does not open
        // one by itself.
        if (HasRadarWindow() && g_pMainFrame) g_pMainFrame->OnGoldStockScan();
    }
    NewsHomeFilter* GetNewsHomeFilter() override { return &m_view.m_newsHome; }
    // The page's 返回 button: the page goes (its requests withdrawn, the block
    // deleted) before the history shows, as with Escape. Posted, since the
    // call comes from inside the page's own mouse handling.
    void GoBack() override
    {
        if (m_view.IsWindow()) m_view.PostMessage(WM_VIEW_CLOSE_SCREEN);
    }
    // An empty rectangle means no caret. DrawAll clears the flag at the start of each painting, so
    // a caret has to be announced again by whoever still shows one.
    void SetCaret(const CRect& rc) override { m_view.m_bCaretShown = !rc.IsRectEmpty(); }

private:
    CChildView& m_view;
};

// ---------------------------------------------------------------------------
// Construction and destruction

CChildView::CChildView()
    : m_pServices(std::make_unique<CServices>(*this)),
      m_pHost(std::make_unique<CHost>(*this)),
      m_pChartFactory(std::make_unique<CAppChartFactory>()),
      m_pPageHost(std::make_unique<CAppPageHost>(this)),
      m_pNewsServices(std::make_unique<CNewsServices>(*this)),
      m_pWebServices(MakeWebViewServices(*this))
{
    // The hosts are installed before the tool bar, start menu and ticker blocks are made and
    // initialised below, so that code run by those blocks can already reach the view. The service
    // objects come from the initialiser list and therefore exist by now.
    SetNewsHost(m_pNewsServices.get());
    SetWebViewHost(m_pWebServices.get());
    LoadTagList();
    m_downloadDlg.m_pView = this;
    m_pWnd = this;
    SetViewServices(m_pServices.get());
    SetBlockHost(m_pHost.get());
    // With no entry in the file the speed is 1. SetReplayStep follows directly, since the step
    // depends on it.
    m_nReplaySpeed = static_cast<int>(GetPrivateProfileInt("Review", "Pos", 1, "TVORK.ini"));
    SetReplayStep();
    m_toolBarBlock = std::make_unique<CToolBarBlock>();
    m_startMenuBlock = std::make_unique<CStartMenuBlock>();
    m_connStateBlock.Init();
    m_startMenuBlock->Init();
    m_tickerBlock = std::make_unique<CIndexTickerBlock>();
    if (m_toolBarBlock) m_toolBarBlock->Init();
    if (m_tickerBlock) m_tickerBlock->Init();
}

CChildView::~CChildView()
{
    // Saved before FreeTagList empties the list; the other way round an empty file would replace
    // the user's columns. A failure is noted with the application instead of being shown from a
    // destructor.
    if (!SaveTagList()) theApp.NoteUnsaved(CString("F9栏目") + kTagFile);
    FreeTagList();
    // It may point at one of the blocks deleted below.
    m_pCaptureBlock = nullptr;
    delete m_pGroupUpdateDlg;
    m_pGroupUpdateDlg = nullptr;
    delete m_pGroupUpdate;
    m_pGroupUpdate = nullptr;
    // The current screen and the ones in the history are deleted while the hosts are still
    // installed, because a block's destructor may call back, for instance through ForgetBlock. The
    // hosts are taken away further down for that reason.
    delete m_pBlock;
    m_pBlock = nullptr;
    delete m_pLoginDlg;
    m_pLoginDlg = nullptr;
    // Usually null by now, since OnDestroy deletes the tip and clears the pointer; deleting null
    // does nothing. It matters for a view whose window was never destroyed through OnDestroy.
    delete m_pLineTip;
    m_pLineTip = nullptr;
    for (CBlockBase* p : m_arrHistBlocks) delete p;
    // The four history lists run in parallel, one entry per screen, so they are emptied together.
    m_arrHistBlocks.clear();
    m_arrHistScreens.clear();
    m_arrHistStocks.clear();
    m_arrHistDays.clear();
    if (m_pWnd == this) m_pWnd = nullptr;
    // Each registration is withdrawn just when it is still this view's own, so a view made later
    // keeps its services. The service objects themselves are members and go after this body ends.
    if (GetViewServices() == m_pServices.get()) SetViewServices(nullptr);
    if (GetBlockHost() == m_pHost.get()) SetBlockHost(nullptr);
    if (GetNewsHost() == m_pNewsServices.get()) SetNewsHost(nullptr);
    if (GetWebViewHost() == m_pWebServices.get()) SetWebViewHost(nullptr);
    m_rDataSocket.DeleteAllSockData();
}

int CChildView::OnCreate()
{
    // A result of -1 tells the caller that the window could not be made; no timer or child window
    // exists at that point.
    if (CWnd::OnCreate() == -1) return -1;
    // An existing tip object is used again, so creating the window a second time does not leak
    // one.
    if (!m_pLineTip) m_pLineTip = new CLineTipWnd;
    m_pLineTip->Create(this);
    m_tipWnd1.Create(this);
    m_tipWnd2.Create(this);
    // The download dialog (hidden, with its file list) is made once the first
    // paint has shown (StartHeavyParts), or by the first work queued before.
    SetTimer(TIMER_CLOCK, 1000);
    SetTimer(TIMER_BLOCK, 1000);
    SetTimer(TIMER_BARS, 200);
    SetFocus();
    SetTimer(TIMER_RING, 100);
    // Posted, so connecting starts from the message loop after this function has returned. The
    // first parameter of 0 makes OnMessage call OnConnectStart with false.
    PostMessage(WM_VIEW_CONNECT, 0, 0);
    RegisterHotKey(this, 1, MOD_ALT, 'Z');
    // The home view is held back until StartHeavyParts releases it, so it does not delay the first
    // paint.
    if (auto* pStart = dynamic_cast<CStartMenuBlock*>(m_startMenuBlock.get())) pStart->HoldHomeView();
    // The fallback for a view that is not painted soon, such as one started hidden:
    // StartHeavyParts then runs from this timer instead of after the first paint.
    SetTimer(TIMER_HEAVY_PARTS, HEAVY_PARTS_LATEST_MS);
    return 0;
}

void CChildView::OnDestroy()
{
    // The sockets are closed first, while the windows that their data updates still exist.
    m_authSocket.Disconnect();
    m_rDataSocket.Disconnect();
    KillTimer(TIMER_CLOCK);
    KillTimer(TIMER_WATCHDOG);
    m_tipWnd1.DestroyWindow();
    m_tipWnd2.DestroyWindow();
    if (m_pLineTip) {
        m_pLineTip->DestroyWindow();
        delete m_pLineTip;
        // Cleared so that the destructor does not delete the tip again and HideLineTip finds
        // nothing to hide.
        m_pLineTip = nullptr;
    }
    DestroyLevel2Windows();
    CloseNewsWindow();
    DestroyNewsPopups();
    UnregisterHotKey(this, 1);
    CWnd::OnDestroy();
}

// ---------------------------------------------------------------------------
// Layout and fonts

void CChildView::SizeClassOf(int nHeight, int& nS, int& nB, int& nL, int& nClass)
{
    // The limits are inclusive: a height of 628 gives class 2 and 629 gives class 3. The height is
    // that of the area below the tool bar. nB is 14 in both class 3 and class 4, but nS differs in
    // each class, which lets OnSize detect a change of class by nS alone.
    if (nHeight <= 508) {
        nS = 9, nB = 10, nL = 15, nClass = 1;
    } else if (nHeight <= 628) {
        nS = 10, nB = 12, nL = 21, nClass = 2;
    } else if (nHeight <= 796) {
        nS = 15, nB = 14, nL = 25, nClass = 3;
    } else if (nHeight <= 988) {
        nS = 17, nB = 14, nL = 27, nClass = 4;
    } else {
        nS = 24, nB = 17, nL = 32, nClass = 5;
    }
}

void CChildView::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // The tool bar takes the strip from 0 to TOOLBAR_HEIGHT, and the rest of the layout starts
    // below it.
    m_rcClient = CRect(0, TOOLBAR_HEIGHT, cx, cy);
    if (m_toolBarBlock) m_toolBarBlock->SetRect(0, 0, cx, TOOLBAR_HEIGHT);
    m_rcBlock = m_rcClient;
    m_rcBlock.left = m_nLeftMargin;
    int nS, nB, nL;
    SizeClassOf(m_rcClient.Height(), nS, nB, nL, m_nSizeClass);
    // Fonts are made again just when the size class changes, so dragging the window border within
    // one class costs no font work. The cells are measured afterwards because they are taken from
    // the new fonts.
    if (nS != m_nFontSize) {
        m_nFontSize = static_cast<short>(nS);
        RebuildFonts(nS, nB, nL);
        MeasureCells();
        m_tipWnd1.m_pFont = &m_fonts[VIEW_FONT_NAME];
        m_tipWnd2.m_pFont = &m_fonts[VIEW_FONT_NAME];
    }
    // This must come before the ticker height is taken off the block area, as it uses the full
    // bottom edge. With a bottom of 800 and a ticker height of 30 the strip runs from 771 to 800
    // and the block area then ends at 770. The left edge works out as -1 and the right as cx + 1,
    // which puts the strip's side borders outside the window.
    if (m_tickerBlock)
        m_tickerBlock->SetRect(m_rcBlock.left - m_nLeftMargin - 1, m_rcBlock.bottom - m_nTickerHeight + 1,
                               m_rcBlock.right + 1, m_rcBlock.bottom);
    m_rcBlock.bottom -= m_nTickerHeight;
    PlaceConnStateBlock();
    // The start menu gets the area just when no block exists. If one does, the menu receives its
    // rectangle later, in LayoutTickerBlock.
    if (m_pBlock) {
        m_pBlock->SetRect(m_rcBlock.left, m_rcBlock.top, m_rcBlock.right, m_rcBlock.bottom);
        // The floating bars hidden for the size change (the frame's own
        // maximise and restore) show again, placed for the new layout.
        if (nType != SIZE_MINIMIZED) m_pBlock->ShowControlBars();
    } else if (m_startMenuBlock) {
        m_startMenuBlock->SetRect(m_rcBlock.left, m_rcBlock.top, m_rcBlock.right, m_rcBlock.bottom);
    }
}

void CChildView::PlaceConnStateBlock()
{
    // The connection status has a place of its own just when there is no ticker; DrawAll and the
    // bar timer follow the same rule.
    if (m_tickerBlock) return;
    CRect rcClient;
    GetClientRect(&rcClient);
    // Centred in the bottom strip: a strip 30 high with a block 20 high leaves 5 pixels above it.
    // Integer division puts an odd pixel below.
    const int nTop = m_rcBlock.bottom + (m_nTickerHeight - CONN_STATE_HEIGHT) / 2;
    m_connStateBlock.SetRect(rcClient.right - CONN_STATE_WIDTH - 4, nTop, rcClient.right - 4,
                             nTop + CONN_STATE_HEIGHT);
}

void CChildView::RebuildFonts(int nS, int nB, int nL)
{
    struct FontRow
    {
        int nIndex;
        const char* pszFace;
        int nHeight;
        int nWeight;
        int nCharSet;  // -1: the system font's (GB2312 here)
    };
    // CreateFont takes a negative height as the character height and a positive one as the cell
    // height. In class 1 (nS 9, nB 10) these two come out as 9 and -10; in class 2 (nB 12) as -12
    // and -10; in class 3 (nB 14) as -14 and -12.
    const int nHeight26 = nB < 12 ? nS : -nB;
    const int nHeight29 = nB < 12 ? -nB : -(nB - 2);
    // The row's first number is the index that GetViewFont callers use; 11 is missing on purpose
    // of that function's rule. Rows with a plain number as height, such as 4 to 6 and 12 to 15,
    // keep their size in every class, while those using nS, nB or nL grow with the window.
    const FontRow rows[] = {
        {0, "ARIAL", -(nB + 2), 700, 134},
        {1, "ARIAL", -(nB + 2), 400, 134},
        {2, "宋体", -nB, 400, 134},
        {3, "宋体", -(nB - 2), 400, 134},
        {4, "宋体", -13, 400, 134},
        {5, "宋体", -13, 400, 134},
        {6, "宋体", -13, 700, 134},
        {7, "Arial", -(nB + 2), 400, 0},
        {8, "Arial", -16, 700, 0},
        {9, "Arial", -12, 400, 0},
        {10, "Arial", -14, 400, 0},
        {12, "Arial", -18, 400, 0},
        {13, "Arial", -24, 400, 0},
        {14, "宋体", -16, 700, 134},
        {15, "宋体", -14, 700, 134},
        {16, "ARIAL", -(nB + 2), 400, 0},
        {17, "ARIAL", -(nB + 1), 400, 0},
        {18, "楷体_GB2312", -nL, 500, -1},
        {19, "Times New Roman", -nL, 500, 0},
        {20, "Times New Roman", -(nL - 2), 500, 0},
        {21, "新宋体", -nB, 200, 0},
        {22, "新宋体", -nB, 200, -1},
        {23, "新宋体", -(nB + 2), 200, -1},
        {24, "方正姚体", -nL, 700, -1},
        {25, "方正姚体", -nB, 700, -1},
        {26, "新宋体", nHeight26, nB < 12 ? 500 : 700, 134},
        {27, "Times New Roman", -nS, 700, -1},
        {28, "Times New Roman", -18, 500, -1},
        {29, "ARIAL", nHeight29, 200, 0},
        {30, "ARIAL", nHeight29, 700, 0},
        {31, "ARIAL", -nS, 700, 134},
    };
    // The old fonts are released before new ones are made in the same objects. The objects stay
    // where they are, so pointers to them, such as the tip windows' m_pFont, remain valid over a
    // rebuild.
    for (CFont& font : m_fonts) font.DeleteObject();
    for (const FontRow& row : rows) {
        const int i = row.nIndex;
        // Three groups share their output settings: 0 to 10, 12 to 17, 21 and 29 to 31 take the
        // stroke settings, and 18 to 25 without 21 take proof quality. Of the other three, 26
        // changes just the pitch, and 27 and 28 keep the defaults.
        const BOOL bStroke = i <= 10 || (i >= 12 && i <= 17) || i == 21 || i >= 29;
        const BOOL bProof = i >= 18 && i <= 25 && i != 21;
        BYTE nOut = OUT_DEFAULT_PRECIS, nClip = CLIP_DEFAULT_PRECIS, nQuality = DEFAULT_QUALITY, nPitch = 0;
        if (bStroke) {
            nOut = OUT_STROKE_PRECIS;
            nClip = CLIP_STROKE_PRECIS;
            nQuality = DRAFT_QUALITY;
            nPitch = VARIABLE_PITCH;
        } else if (bProof) {
            nQuality = PROOF_QUALITY;
            nPitch = 0x32;
        } else if (i == 26) {
            nPitch = VARIABLE_PITCH;
        }
        const BYTE nCharSet = row.nCharSet < 0 ? GB2312_CHARSET : static_cast<BYTE>(row.nCharSet);
        m_fonts[i].CreateFont(row.nHeight, 0, 0, 0, row.nWeight, 0, 0, 0, nCharSet, nOut, nClip, nQuality, nPitch,
                              row.pszFace);
    }
}

namespace {

CSize ExtentIn(CDC& dc, CFont& font, const char* pszText)
{
    // The earlier font is selected back before returning, because a font must not be deleted or
    // rebuilt while a DC still has it selected.
    CFont* pOld = dc.SelectObject(&font);
    const CSize size = dc.GetTextExtent(pszText, static_cast<int>(std::char_traits<char>::length(pszText)));
    dc.SelectObject(pOld);
    return size;
}

}  // namespace

void CChildView::MeasureCells()
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // A cell is one half-width column. The two ideographs take four columns, so their width is
    // divided by 4 and rounded up: 28 gives 7, and 30 gives 8. The wider and the higher of this
    // and the digit "0" win, so that neither font is cut off.
    auto cell = [&](int nWide, int nDigit) {
        CSize wide = ExtentIn(dc, m_fonts[nWide], "天亿");
        wide.cx = (wide.cx + 3) / 4;
        const CSize digit = ExtentIn(dc, m_fonts[nDigit], "0");
        return CSize(std::max(wide.cx, digit.cx), std::max(wide.cy, digit.cy));
    };
    m_sizeChar = cell(2, 16);
    m_sizeBigChar = cell(18, 19);
    // The fixed size comes from font 22, which has been rebuilt as well, so the stored value is
    // out of date. GetFixedCharSize measures it again at the next request.
    m_bFixedCharMeasured = FALSE;
}

CSize CChildView::GetFixedCharSize()
{
    // Measured at the first request and then kept. While font 22 does not exist yet the stored
    // size is returned and the flag stays off, so a later call tries again.
    if (!m_bFixedCharMeasured && m_fonts[22].GetSafeHandle()) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        m_sizeFixedChar = ExtentIn(dc, m_fonts[22], "0");
        m_bFixedCharMeasured = TRUE;
    }
    return m_sizeFixedChar;
}

CFont* CChildView::GetViewFont(int nIndex)
{
    // Index 11 has no font of its own.
    if (nIndex < 0 || nIndex >= VIEW_FONT_COUNT || nIndex == 11) nIndex = VIEW_FONT_NAME;
    // A font can be asked for before the first OnSize has built the set. It is then built for the
    // present client height, using local values: m_nFontSize and m_nSizeClass are left for OnSize
    // to set.
    if (!m_fonts[nIndex].GetSafeHandle()) {
        int nS, nB, nL, nClass;
        SizeClassOf(m_rcClient.Height(), nS, nB, nL, nClass);
        RebuildFonts(nS, nB, nL);
        MeasureCells();
    }
    return &m_fonts[nIndex];
}

void CChildView::LayoutTickerBlock(int nMode)
{
    // Mode 0 gives the tall ticker and any other mode the short one.
    const BOOL bTall = nMode == 0;
    // Modes 3 and 4 come from the enlarged page. It is closed before anything is measured, so the
    // layout below deals with the screen that remains. CloseScreen deletes the page, which is why
    // LayoutTicker posts these modes instead of calling directly.
    if (nMode == 3 || nMode == 4) {
        CloseScreen(FALSE);
        m_bBroadcastPage = FALSE;
    }
    m_nTickerHeight = bTall ? TICKER_TALL : TICKER_SHORT;
    if (auto* pTicker = dynamic_cast<CIndexTickerBlock*>(m_tickerBlock.get())) pTicker->SetShortStrip(!bTall);
    CRect rcClient;
    GetClientRect(&rcClient);
    // Worked out afresh from the client area and not adjusted from the old value, so calling this
    // repeatedly with the same mode gives the same result.
    m_rcBlock.bottom = rcClient.bottom - m_nTickerHeight;
    PlaceConnStateBlock();
    // Without a window the rectangles are still set and just the drawing is left out, which is why
    // each Draw below tests the DC.
    CDC* pDC = IsWindow() ? CWnd::GetDC() : nullptr;
    if (pDC) pDC->SetBkMode(TRANSPARENT);
    if (m_tickerBlock) {
        m_tickerBlock->SetRect(rcClient.left, rcClient.bottom - m_nTickerHeight + 1, rcClient.right, rcClient.bottom);
        if (pDC) m_tickerBlock->Draw(pDC, TRUE);
    }
    if (theApp.m_bWindowMode) {
        if (g_pMainFrame) g_pMainFrame->MoveFrameWindows(m_rcBlock);
    } else if (theApp.m_bHomeMode) {
        if (m_startMenuBlock) {
            m_startMenuBlock->SetRect(m_rcBlock.left, m_rcBlock.top, m_rcBlock.right, m_rcBlock.bottom);
            if (pDC) m_startMenuBlock->Draw(pDC, TRUE);
        }
    } else if (theApp.m_bBlockMode && m_pBlock) {
        HideFloatingBars();
        // The block needs its new rectangle before AddData and Draw, since both work with the
        // changed area.
        m_pBlock->SetRect(m_rcBlock.left, m_rcBlock.top, m_rcBlock.right, m_rcBlock.bottom);
        m_pBlock->AddData();
        if (pDC) m_pBlock->Draw(pDC, TRUE);
    }
    if (pDC) CWnd::ReleaseDC(pDC);
}

// ---------------------------------------------------------------------------
// Painting

void CChildView::OnPaint(CDC* pDC)
{
    // The view never erases; in its place the frame returns to its geometry.
    if (g_pMainFrame && g_pMainFrame->IsWindow()) g_pMainFrame->KeepWindowSize();
    pDC->SetBkMode(TRANSPARENT);
    DrawAll(pDC);
    ++m_nPaints;
    // The first three paints are reported so that a launcher can see the start progress. After
    // that the status file is written again when the status text changes.
    if (m_nPaints <= 3) ReportState();
    // Once this paint is on the screen.
    if (m_nPaints == 1) PostMessage(WM_VIEW_START_HEAVY_PARTS);
}

void CChildView::StartHeavyParts()
{
    // Two ways lead here, the message posted after the first paint and the fallback timer.
    // Whichever comes first does the work; the flag turns the other away, and the timer is stopped
    // so that it does not keep firing.
    KillTimer(TIMER_HEAVY_PARTS);
    if (m_bHeavyPartsStarted) return;
    m_bHeavyPartsStarted = TRUE;
    m_downloadDlg.EnsureCreated();
    // An optional hook, called after the download dialog exists and before the home view is
    // released.
    if (m_onHeavyParts) m_onHeavyParts();
    if (auto* pStart = dynamic_cast<CStartMenuBlock*>(m_startMenuBlock.get())) pStart->ReleaseHomeView();
    // A box waits for the user in a loop of its own: shown from here it
    // would keep the home page from being made until it is closed.
    PostMessage(WM_VIEW_REPORT_LOAD_PROBLEMS);
}

void CChildView::DrawAll(CDC* pDC)
{
    if (!pDC) return;
    pDC->SetBkMode(TRANSPARENT);
    // Reset before the blocks draw, so the flag afterwards tells whether a caret was announced
    // during this painting.
    m_bCaretShown = FALSE;
    // The mode flags are tested in the order home, block, window, and the first one set decides
    // what fills the middle of the view.
    if (theApp.m_bHomeMode) {
        if (m_startMenuBlock)
            m_startMenuBlock->Draw(pDC, TRUE);
        else
            pDC->FillSolidRect(&m_rcBlock, g_colorTable[COLORIDX_BACKGROUND]);
    } else if (theApp.m_bBlockMode) {
        // A web window the frame laid over the current screen stays until
        // another screen is shown; a repaint of the view does not close it.
        if (g_pMainFrame && !g_pMainFrame->IsContentWindowOver()) g_pMainFrame->ClosePopupWindows();
        HideStartWindows();
        if (m_pBlock)
            m_pBlock->Draw(pDC, TRUE);
        else
            pDC->FillSolidRect(&m_rcBlock, g_colorTable[COLORIDX_BACKGROUND]);
    } else if (theApp.m_bWindowMode) {
        if (g_pMainFrame) g_pMainFrame->ShowFrameWindow();
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    // The tool bar and the bottom strip are drawn in each mode and after the middle part, so they
    // end up on top of anything that reaches into their strips.
    if (m_toolBarBlock)
        m_toolBarBlock->Draw(pDC, TRUE);
    else
        pDC->FillSolidRect(0, 0, rcClient.Width(), TOOLBAR_HEIGHT, g_colorTable[COLORIDX_BACKGROUND]);
    if (m_tickerBlock) {
        m_tickerBlock->Draw(pDC, TRUE);
    } else {
        pDC->FillSolidRect(0, m_rcBlock.bottom, rcClient.Width(), rcClient.bottom - m_rcBlock.bottom,
                           g_colorTable[COLORIDX_BACKGROUND]);
        m_connStateBlock.Draw(pDC, TRUE);
    }
}

void CChildView::DrawDashLine(CDC* pDC, int nDash, int nGap, int x1, int y1, int x2, int y2)
{
    // A dash of at least 1 and a gap of at least 0 make each step move forward; a step of 0 would
    // keep the loops below from ending.
    if (!pDC || nDash <= 0 || nGap < 0) return;
    if (y1 == y2) {
        const int nStep = x2 >= x1 ? 1 : -1;
        // Works in both directions by stepping with +1 or -1, and cuts the last dash at the end
        // point. From 0 to 12 with a dash of 3 and a gap of 2 it draws 0-3, 5-8 and 10-12. Lines
        // that are neither level nor upright draw nothing.
        for (int x = x1; nStep > 0 ? x < x2 : x > x2; x += nStep * (nDash + nGap)) {
            int xEnd = x + nStep * nDash;
            if (nStep > 0 ? xEnd > x2 : xEnd < x2) xEnd = x2;
            pDC->MoveTo(x, y1);
            pDC->LineTo(xEnd, y1);
        }
    } else if (x1 == x2) {
        const int nStep = y2 >= y1 ? 1 : -1;
        for (int y = y1; nStep > 0 ? y < y2 : y > y2; y += nStep * (nDash + nGap)) {
            int yEnd = y + nStep * nDash;
            if (nStep > 0 ? yEnd > y2 : yEnd < y2) yEnd = y2;
            pDC->MoveTo(x1, y);
            pDC->LineTo(x1, yEnd);
        }
    }
}

void CChildView::SetTrafficSample()
{
    // Stores fixed readings in both meters; TakeTrafficBytes hands them out once and sets them
    // back to 0.
    m_nLastSentBytes = 50;
    m_nLastRecvBytes = 150;
}

// ---------------------------------------------------------------------------
// Timers and messages

void CChildView::OnTimer(UINT nIDEvent)
{
    switch (nIDEvent) {
    case TIMER_BARS:
        if (m_toolBarBlock) m_toolBarBlock->OnTimer();
        // The "else" belongs to the ticker test: the status block is drawn here just when no
        // ticker exists. It is drawn directly and not by invalidating, so five ticks a second do
        // not repaint the whole view.
        if (m_tickerBlock) m_tickerBlock->OnTimer();
        else if (IsWindowVisible()) {
            // The meter shows the traffic of the last moments.
            CDC* pDC = CWnd::GetDC();
            if (pDC) {
                m_connStateBlock.Draw(pDC, TRUE);
                CWnd::ReleaseDC(pDC);
            }
        }
        break;
    case TIMER_BLOCK:
        if (m_pBlock) m_pBlock->OnTimer();
        if (m_bReplayAwaitsRecords) ShowAwaitedReplayRecords();
        break;
    case TIMER_CLOCK:
        OnClockTick();
        break;
    case TIMER_RING:
        // Packets wait in the ring while buffering is on, and each tick makes one OnPacket call if
        // something is there. With a tick of 100 ms, that is how long buffered data may wait to be
        // noticed.
        if (theApp.m_bDrawBuffer && m_rDataSocket.m_ring.GetCount() > 0) m_rDataSocket.OnPacket();
        break;
    case TIMER_REPLAY:
        // A timer message may still be in the queue when the replay has ended, and the flag makes
        // it harmless. The clock is moved on first and the screen is then brought up to the new
        // time.
        if (m_bReplay) {
            StepReplayClock(m_nReplayStep);
            ReplayToClock();
        }
        break;
    case TIMER_WATCHDOG:
        OnWatchdog();
        break;
    case TIMER_START_PAGE:
        if (auto* pStart = dynamic_cast<CStartMenuBlock*>(m_startMenuBlock.get())) pStart->OnStartPageTimer();
        break;
    case TIMER_HEAVY_PARTS:
        StartHeavyParts();
        break;
    default:
        break;
    }
    CWnd::OnTimer(nIDEvent);
}

void CChildView::OnClockTick()
{
    theApp.m_nLocalDate = GetLocalDateInt();
    theApp.m_nLocalTime = GetLocalTimeInt();
    // At 09:10:00 the ticker's index quotes start the day afresh.
    if (theApp.m_nLocalTime == 91000)
        if (auto* pTicker = dynamic_cast<CIndexTickerBlock*>(m_tickerBlock.get())) pTicker->ClearIndexValues();
}

LRESULT CChildView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VIEW_CONNECT:
        // A first parameter of 1 is passed on as TRUE. OnCreate posts 0, so the connection made at
        // start gets FALSE.
        OnConnectStart(wParam == 1);
        return 0;
    case WM_VIEW_AFTER_LOGIN:
        OnAfterLogin();
        return 0;
    case WM_VIEW_PORTAL:
        OnShowPortal();
        return 0;
    case WM_VIEW_CHAR:
        CharInput(static_cast<UINT>(wParam));
        return 0;
    case WM_VIEW_FIRST_RUN:
        OnFirstRunPrompt();
        return 0;
    case WM_VIEW_TAKE_FOCUS:
        SetFocus();
        return 0;
    case WM_VIEW_LAYOUT_TICKER:
        // The first parameter carries the ticker mode that LayoutTicker posted, by which time the
        // page that was clicked has left its mouse handler and can be deleted.
        LayoutTickerBlock(static_cast<int>(wParam));
        return 0;
    case WM_VIEW_CLOSE_SCREEN:
        CloseScreen(FALSE);
        return 0;
    case WM_VIEW_START_HEAVY_PARTS:
        StartHeavyParts();
        return 0;
    case WM_VIEW_REPORT_LOAD_PROBLEMS:
        theApp.ReportLoadProblems();
        return 0;
    default:
        return CWnd::OnMessage(message, wParam, lParam);
    }
}

BOOL CChildView::OnCommand(UINT nID, UINT)
{
    // The menus the view owns (the tray menu, context menus) send here.
    return OnCmdMsg(nID, CN_COMMAND, nullptr);
}

// ---------------------------------------------------------------------------
// The tag list

void CChildView::LoadTagList()
{
    FreeTagList();
    m_newsColumns = LoadChosenColumns(kTagFile);
}

BOOL CChildView::SaveTagList() const
{
    std::string bytes;
    // Lines as the text-mode write of "%s\r\n" gives them; the loader takes
    // these and the column block's CR LF lines alike.
    for (const CString& strTag : m_newsColumns) bytes += strTag.str() + "\r\r\n";
    // The path includes the file name, but this call creates directories just up to the last
    // backslash, so the name itself does not become a folder.
    MakeSureDirectoryPathExists(kTagFile);
    return SaveFileAtomically(kTagFile, bytes);
}

void CChildView::StoreNewsColumns(const void* pFrom)
{
    // The user is told when the save fails, and the change is announced either way, because the
    // list in memory has changed and other windows must show it.
    if (!SaveTagList()) ReportSaveFailure("设置");
    AnnounceStoreChange(STORED_NEWS_COLUMNS, pFrom);
}

void CChildView::RemoveTextEntry(const CString& strText)
{
    for (auto it = m_newsColumns.begin(); it != m_newsColumns.end(); ++it) {
        if (*it == strText) {
            // Takes out the first match and returns at once, since erase makes the iterator
            // invalid; a second equal entry would stay. The file is not written here:
            // StoreNewsColumns or the destructor saves the shortened list.
            m_newsColumns.erase(it);
            return;
        }
    }
}

void CChildView::FreeTagList()
{
    m_newsColumns.clear();
}

// ---------------------------------------------------------------------------
// Connection state as the status block and a launcher see it

void CChildView::SetStatusText(const CString& strText)
{
    // Compared before the member is overwritten. The status block gets the text on each call, but
    // the status file is written again just for a new one.
    const BOOL bChanged = strText != m_strStatusText;
    m_strStatusText = strText;
    m_connStateBlock.SetStatusText(strText);
    if (bChanged) ReportState();
}

void CChildView::ReportState() const
{
    WriteStatusFile(m_nPaints, m_nScreen, m_rDataSocket.m_bConnected, m_strStatusText);
}

void CChildView::WriteStatusFile(int nPaints, int nScreen, BOOL bConnected, const CString& strStatus)
{
    // A launcher (a test, a monitoring script) names the file; the program
    // itself never reads it.
    const char* pszFile = std::getenv("TVORK_STATUS_FILE");
    // Both an unset and an empty variable switch the status file off.
    if (!pszFile || !*pszFile) return;
    CString strText;
    // Four "name=value" lines. The connection flag is brought to 1 or 0 because a BOOL may hold
    // any non-zero number for true.
    strText.Format("paints=%d\nscreen=%d\nconnected=%d\nstatus=%s\n", nPaints, nScreen, bConnected ? 1 : 0,
                   strStatus.GetString());
    // Whole or not at all for the reader, and nothing forced to the disk:
    // this runs at the first paint.
    ReplaceFileUnflushed(FromRealPath(pszFile), strText.str());
}
