/*
 * Builds and runs the single-stock page, a parent block that owns a chart, quote boards, tab
 * panel, button bars and, for Level-2 Shanghai stocks, ranking and side panels. Init makes the
 * children and ends in SetStockId, which passes the stock to the panes; AddData then asks for
 * their figures and Data hands the replies on. SetRect turns the state gathered by LayoutInput
 * into rectangles and hide flags, and Draw, the tooltips and the floating bars work from those
 * stored rectangles. The chart mode (0 intraday, 1 K-line) and IsLevel2Layout() decide which panes
 * take part, so a change of either calls for a new layout. Replay calls go through ReplayPanes, so
 * panes that stay live are left out.
 */
#include "pages/PicBlock.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/BodyReader.h"
#include "net/QuoteSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"
#include "blocks/QuoteCell.h"
#include "charts/draw/DrawToolBlock.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "level2/L2RankBlock.h"
#include "level2/tick/SBarBlock2.h"
#include "net/AppSession.h"
#include "pages/F10Index.h"
#include "pages/PageHost.h"
#include "pages/PicPanes.h"
#include "pages/PicTabBlock.h"
#include "platform/CmdUI.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

namespace {

// Null until SetPageHost is called, so users of it test the pointer first. It is just stored here;
// the installer keeps ownership.
CPageHost* g_pPageHost = nullptr;

// The new page still has stock -1 and no children until Init runs.
CStockPage* MakeFullPage() { return new CPicBlock; }

}  // namespace

CPageHost* GetPageHost() { return g_pPageHost; }
void SetPageHost(CPageHost* pHost) { g_pPageHost = pHost; }

// The function-local static is made on the first call and handed out by reference, so a flag
// written through one page is seen by the others at their next Draw or Data.
PicPageFlags& GetPicPageFlags()
{
    static PicPageFlags flags;
    return flags;
}

// Read at two moments: the constructor copies the tab, side panel and lower pane, while Init reads
// the ranking tab. A change between the two reaches just the ranking tab of that page.
PicPageSetup& GetPicPageSetup()
{
    static PicPageSetup setup;
    return setup;
}

void InstallStockPage() { SetStockPageMaker(&MakeFullPage); }

CPicBlock::CPicBlock()
{
    // -1 means no stock: SetStockId then starts no F10 lookup and AddData leaves out the page's
    // own request.
    m_nStockId = -1;
    m_bFreeUser = GetAppSession().m_bFree;
    m_bLevel2 = !m_bFreeUser;
    m_paneBar.SetKind(BAR_KIND_SUBCHART);
    m_tracker.m_nOrientation = 0;
    // The panes and tabs the user set up last; a creator may choose others.
    const PicPageSetup& setup = GetPicPageSetup();
    m_nTab = setup.m_nTab;
    m_nSidePanel = setup.m_nSidePanel;
    m_paneBar.LightSubChartLayout(setup.m_nLowerPane);
}

// Deletes the children at once, unlike DeleteChildren, which retires them because a handler may
// still be running. The chart is reset by hand to go before the tab and side panels; the quote
// boards are released with the members afterwards.
CPicBlock::~CPicBlock()
{
    delete m_pRankPanel;
    m_pChart.reset();
    delete m_pTabPanel;
    delete m_pSidePanel;
    delete m_pTabBar;
    delete m_pIndicatorBar;
    delete m_pSideBar;
    delete m_pChartBar;
    delete m_pChartBar2;
}

// The quote boards and the pane bar are not in this list: they outlive a rebuild, and Init reuses
// them.
void CPicBlock::DeleteChildren()
{
    // Init runs from the page's own handlers (a typed code, a button of one
    // of these bars): the children go once the handlers have returned.
    RetireChild(m_pIndicatorBar);
    RetireChild(m_pSideBar);
    RetireChild(m_pChartBar);
    RetireChild(m_pChartBar2);
    RetireChild(m_pTabPanel);
    RetireChild(m_pChart);
    RetireChild(m_pTabBar);
    RetireChild(m_pRankPanel);
    RetireChild(m_pSidePanel);
}

void CPicBlock::OnRetire()
{
    for (CBlockBase* p : {m_pChart.get(), m_pTabPanel})
        if (p) p->OnRetire();
}

// Can run again on a living page. The order matters: the old children are retired before new ones
// take over their pointers, the new ones are adopted once all exist, and the stock is set last so
// that it reaches each of them.
void CPicBlock::Init()
{
    CBlockBase::Init();
    m_groupSH.LoadGroup();
    // Made on the first Init and kept; later ones just initialise it again, so it can be holding
    // the previous stock until SetStockId at the end.
    if (!m_quote10) m_quote10.reset(CreatePicPane(PIC_PANE_QUOTE10, m_nStockId));
    m_quote10->Init();
    m_groupSZ.LoadGroup();
    if (!m_quote5) m_quote5.reset(CreatePicPane(PIC_PANE_QUOTE5, m_nStockId));
    m_quote5->Init();
    DeleteChildren();
    BuildMainChart();
    BuildTabPanel();
    CreateTabBar();
    // Read again because the session's state may have changed since the constructor looked at it.
    m_bLevel2 = !GetAppSession().m_bFree;
    // For other stocks or a free session neither panel is made here, which is why the rest of the
    // page tests both pointers before use.
    if (IsShanghai() && m_bLevel2) {
        m_pRankPanel = new CL2RankBlock;
        m_pRankPanel->SetStockId(m_nStockId);
        m_pRankPanel->Init();
        // The ranking tab the user chose last.
        m_pRankPanel->ShowTab(GetPicPageSetup().m_nRankTab);
        // The side panel the creator chose (tick detail unless told).
        CreateSidePanel();
        if (m_pSidePanel) m_pSidePanel->Init();
    }
    m_pSideBar = new CButtonBarBlock(BAR_KIND_SIDE_PANEL);
    m_pSideBar->SetKind(BAR_KIND_SIDE_PANEL);
    m_pSideBar->LightButton(m_nSidePanel);
    m_pIndicatorBar = new CButtonBarBlock(BAR_KIND_INDICATOR);
    m_pIndicatorBar->SetKind(BAR_KIND_INDICATOR);
    m_pChartBar = new CButtonBarBlock(BAR_KIND_CHART_FUNC);
    m_pChartBar->SetKind(BAR_KIND_CHART_FUNC);
    m_pChartBar2 = new CButtonBarBlock(BAR_KIND_CHART_PERIOD);
    m_pChartBar2->SetKind(BAR_KIND_CHART_PERIOD);
    // The list is built from the pointers' present values, so a child made after this call would
    // not be adopted by it. Entries may be null, such as the ranking panel of a stock outside
    // Shanghai.
    AdoptParts();
    SetStockId(m_nStockId);
}

void CPicBlock::AdoptParts()
{
    AdoptBlocks(this, {m_quote5.get(), m_quote10.get(), m_pChart.get(), m_pTabPanel, m_pTabBar, m_pRankPanel,
                       m_pSidePanel, m_pSideBar, m_pIndicatorBar, m_pChartBar, m_pChartBar2, &m_paneBar});
}

// Switches the whole page to a stock. The replay is paused before the first pane changes and
// resumed after the last, so it does not run while some panes hold the old stock and others the
// new.
void CPicBlock::SetStockId(long nFullCode)
{
    if (nFullCode >= 0) {
        CGoods* pStock = GetDataTables().FindStock(static_cast<int>(nFullCode));
        // A code missing from the stock table is passed as not being an index.
        GetF10Index().Start(static_cast<int>(nFullCode), pStock && pStock->IsIndex());
    }
    // A replay follows the new stock from the start.
    CPageHost* pPages = GetPageHost();
    const BOOL bReplay = pPages && pPages->PauseReplay(this);
    m_nStockId = static_cast<int>(nFullCode);
    if (m_pRankPanel) m_pRankPanel->SetStockId(nFullCode);
    if (m_quote10) m_quote10->SetStockId(nFullCode);
    if (m_quote5) m_quote5->SetStockId(nFullCode);
    if (m_pChart) m_pChart->SetStockId(nFullCode);
    if (m_pSidePanel) m_pSidePanel->SetStockId(nFullCode);
    SetTabPanelStock(nFullCode);
    // bReplay can be TRUE only when pPages was found, so the pointer needs no second test.
    if (bReplay) pPages->ResumeReplay();
}

CBlockBase* CPicBlock::QuotePanel() const
{
    // The board the page shows: the ten levels in the Level-2 layout, beside
    // the K-line chart as well.
    return IsLevel2Layout() ? m_quote10.get() : m_quote5.get();
}

// Gathers what the layout depends on. With no page host the size class is 3 and the splitter
// offset 15; with no block host the character size keeps the defaults of PicLayoutInput.
PicLayoutInput CPicBlock::LayoutInput() const
{
    PicLayoutInput in;
    in.page = m_rect;
    CPageHost* pPages = GetPageHost();
    in.nClass = pPages ? pPages->GetSizeClass() : 3;
    in.O = pPages ? pPages->GetSplitterOffset() : 15;
    if (CBlockHost* pHost = GetBlockHost()) {
        const CSize cell = pHost->GetCharSize(FALSE);
        in.CW = cell.cx;
        in.LH = cell.cy;
    }
    in.bLevel2 = IsLevel2Layout();
    // Any mode other than 0 and 1 is folded into 2, so a chart mode of 5 is laid out as 2.
    in.nMode = m_nChartMode == 0 || m_nChartMode == 1 ? m_nChartMode : 2;
    in.bMaximized = m_bMaximized;
    // Without a ranking panel the open state comes from the shared setting instead of the panel's
    // own flag.
    in.bRankOpen = m_pRankPanel ? m_pRankPanel->m_bOpen : GetRankPanelOpen();
    in.bSidePanel = m_pSidePanel != nullptr;
    return in;
}

// Recomputes every position from the current state, so calling it again with the same rectangle is
// the way to apply a changed mode, panel or replay bar; OnCommand does this.
void CPicBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    // Must follow the base call, since LayoutInput reads the page rectangle from m_rect.
    const PicLayout lay = ComputePicLayout(LayoutInput());
    auto place = [](CBlockBase* p, const CRect& rc) {
        if (p) p->SetRect(rc.left, rc.top, rc.right, rc.bottom);
    };
    auto show = [](CBlockBase* p, BOOL bShown) {
        if (p) p->m_bHide = !bShown;
    };
    m_rcChart = lay.rcChart;
    if (m_pChart) m_pChart->m_bHide = FALSE;
    // The intraday chart leaves the replay bar its strip itself; the K-line
    // chart, which stays live through a replay, is given a narrower place.
    CRect rcChart = lay.chart;
    // Emptied on each layout because a non-empty strip is the page's sign that the replay bar
    // stands beside the K-line chart; OnCommand, OnUpdateCommand and Draw all test it.
    m_rcReplayStrip.SetRectEmpty();
    if (CBlockHost* pHost = GetBlockHost(); m_nChartMode == 1 && pHost && pHost->IsReplayBarVisible()) {
        m_rcReplayStrip = FloatingBarStripIn(rcChart, pHost->GetReplayBarSize());
        // The strip is cut from the right side: a chart spanning 100 to 900 with a strip starting
        // at 700 is left with 100 to 700.
        if (!m_rcReplayStrip.IsRectEmpty()) rcChart.right = m_rcReplayStrip.left;
    }
    // Comes after the replay strip is cut, so the drawing tools' strip is worked out from the
    // chart place already narrowed, and the two do not claim the same space.
    m_rcToolStrip = TakeDrawToolStrip(m_pChart.get(), rcChart);
    place(m_pChart.get(), rcChart);
    const BOOL bL2 = IsLevel2Layout();
    if (bL2 && m_nChartMode == 0) {
        m_rcTitle = lay.title;
        place(&m_paneBar, lay.paneBar);
        m_rcRank = lay.rank;
        place(m_pRankPanel, lay.rankGiven);
    } else if (bL2 && m_nChartMode == 1 && !m_bMaximized) {
        // Beside the K-line chart the rectangle is just remembered; the panel itself is not moved.
        m_rcRank = lay.rank;
    }
    if (lay.bKLineBars) {
        m_rcIndicatorBar = lay.indicatorBar;
        place(m_pIndicatorBar, lay.indicatorBar);
        m_rcChartBar = lay.chartBar;
        if (m_pChartBar) m_pChartBar->m_rcLimit = lay.chartBarAux;
        place(m_pChartBar, lay.chartBar);
        m_rcChartBar2 = lay.chartBar2;
        place(m_pChartBar2, lay.chartBar2);
        show(m_pIndicatorBar, TRUE), show(m_pChartBar, TRUE), show(m_pChartBar2, TRUE);
    }
    show(m_pRankPanel, lay.bRankShown);
    // An expanded side panel stays visible even where the layout would hide it, as Draw then
    // paints nothing else.
    show(m_pSidePanel, lay.bSideShown || m_bSideExpanded);
    show(m_pSideBar, lay.bSideShown);
    show(m_quote10.get(), lay.bQuote10Shown);
    show(m_quote5.get(), lay.bQuote5Shown);
    show(m_pTabPanel, lay.bTabShown);
    show(m_pTabBar, lay.bTabShown);
    if (m_pSidePanel && (lay.bSideShown || !lay.sidePanel.IsRectEmpty())) {
        if (!lay.sidePanel.IsRectEmpty()) {
            m_rcSidePanel = lay.sidePanel;
            m_rcSideBar = lay.sideBar;
            // m_rcSidePanel keeps the normal place while the expanded panel itself gets the whole
            // page, so the next layout after collapsing can put it back.
            if (!m_bSideExpanded) place(m_pSidePanel, lay.sidePanel);
            else m_pSidePanel->SetRect(left, top, right, bottom);
            place(m_pSideBar, lay.sideBar);
            place(m_quote10.get(), lay.quote10);
        }
    }
    if (lay.bQuote5Shown) place(m_quote5.get(), lay.quote5);
    if (lay.bTabShown) {
        m_rcTabPanel = lay.tabPanel;
        place(m_pTabPanel, lay.tabPanel);
    }
    // Done before the early return below, so the tool bar is placed in layouts without a tab bar
    // too.
    PlaceDrawToolBar();
    // The tab bar and the splitter tracker then keep their earlier positions.
    if (!lay.bTabBarPlaced) return;
    m_rcTabBar = lay.tabBar;
    place(m_pTabBar, lay.tabBar);
    m_tracker.m_rcLimit = m_rect;
    m_tracker.m_nState = -1;
    m_tracker.m_nPos = m_rcTabPanel.left;
}

// Asks for the figures of the panes in use. The Level-2 intraday page wants the ten-level board
// alone; the K-line page wants both boards; a page without Level-2 in mode 0 wants the five-level
// one.
void CPicBlock::AddData()
{
    if (IsLevel2Layout() && m_nChartMode == 0) {
        if (m_quote10) m_quote10->AddData();
    } else {
        if (m_nChartMode == 1 && m_quote10) m_quote10->AddData();
        if (m_quote5) m_quote5->AddData();
    }
    if (m_pTabPanel) m_pTabPanel->AddData();
    if (m_pChart) m_pChart->AddData();
    if (m_pRankPanel && m_nChartMode == 0) m_pRankPanel->AddData();
    if (m_pSidePanel) m_pSidePanel->AddData();
    // The page's own request: the stock's capital and financial figures.
    if (m_nStockId < 0) return;
    // The request is kept under m_dwBasicsID, the id by which Data later picks up its reply.
    CSockData* pData = GetOrAddRequest(m_dwBasicsID, m_wBasicsType);
    if (!pData) return;
    DWORD dwCode = static_cast<DWORD>(m_nStockId);
    // The body is the stock's full code as a four-byte field. m_nBodyLen takes the length
    // PutNetField returns, while the header states 4, the size of the code itself.
    pData->m_nBodyLen = static_cast<short>(PutNetField(pData->m_pBody, &dwCode, 4));
    pData->m_header.dwBodyLen = 4;
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(m_dwBasicsID);
}

// Chooses the quote boards by the same tests as AddData, so it has to run before the chart mode or
// the Level-2 layout changes; otherwise it would withdraw a different board's request from the one
// made.
void CPicBlock::RemoveData()
{
    if (IsLevel2Layout() && m_nChartMode == 0) {
        if (m_quote10) m_quote10->RemoveData();
    } else {
        if (m_nChartMode == 1 && m_quote10) m_quote10->RemoveData();
        if (m_quote5) m_quote5->RemoveData();
    }
    if (m_pChart) m_pChart->RemoveData();
    if (m_pTabPanel) m_pTabPanel->RemoveData();
    if (m_pRankPanel) m_pRankPanel->RemoveData();
    if (m_pSidePanel) m_pSidePanel->RemoveData();
}

void CPicBlock::Data(BOOL bDraw)
{
    // The maximized ranking panel covers the page: the others take their
    // replies without painting over it.
    const BOOL bDrawCovered = bDraw && GetPicPageFlags().m_bRankMaximized != 1;
    if (IsLevel2Layout()) {
        if (m_quote10) m_quote10->Data(bDrawCovered);
        if (m_pSidePanel) m_pSidePanel->Data(bDrawCovered);
        // Gets bDraw itself, not bDrawCovered: when maximized it is the pane that does the
        // covering.
        if (m_nChartMode == 0 && m_pRankPanel) m_pRankPanel->Data(bDraw);
    } else if (m_quote5) {
        m_quote5->Data(bDrawCovered);
    }
    if (m_pChart) m_pChart->Data(bDrawCovered);
    if (m_pTabPanel) m_pTabPanel->Data(bDrawCovered);
    CSockData* pData = TakeReply(m_dwBasicsID);
    if (!pData) return;
    StockBasicsReply reply;
    // A reply for another stock (the page moved on) changes nothing.
    if (DecodeStockBasicsReply(pData->m_pReply, GetReplyLength(pData), reply) && reply.nFullCode == m_nStockId)
        StoreStockBasics(reply);
}

void CPicBlock::OnTimer()
{
    if (m_pChart) m_pChart->OnTimer();
    if (m_pSidePanel) m_pSidePanel->OnTimer();
    if (m_pRankPanel) m_pRankPanel->OnTimer();
    if (m_pTabPanel) m_pTabPanel->OnTimer();
}

// Paints by state: an expanded side panel alone, a maximized ranking panel without the panes it
// covers, or the normal set. Later calls paint over earlier ones, so moving a call can change what
// stays on top.
void CPicBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    const PicPageFlags& flags = GetPicPageFlags();
    if (m_bSideExpanded && m_pSidePanel) {
        // The expanded side panel covers the whole page.
        m_pSidePanel->Draw(pDC, bErase);
        return;
    }
    const BOOL bNormal = flags.m_bNormalLayout && flags.m_bRankMaximized != 1;
    const BOOL bL2 = IsLevel2Layout();
    if (bNormal) {
        if (CBlockBase* pQuote = bL2 ? m_quote10.get() : m_quote5.get()) pQuote->Draw(pDC, bErase);
    }
    if (m_nChartMode == 0) {
        if (bL2) m_paneBar.Draw(pDC, bErase);
    } else if (bErase && !m_rcReplayStrip.IsRectEmpty()) {
        // The chart was narrowed to leave this strip free, so the page blackens it itself; without
        // that, old pixels would stay around the floating bar.
        pDC->FillSolidRect(&m_rcReplayStrip, RGB(0, 0, 0));
    }
    if (bErase && !m_rcToolStrip.IsRectEmpty()) pDC->FillSolidRect(&m_rcToolStrip, RGB(0, 0, 0));
    if (m_nChartMode == 1 && m_pIndicatorBar) {
        m_pIndicatorBar->Draw(pDC, bErase);
        if (m_pChartBar) m_pChartBar->Draw(pDC, bErase);
        if (m_pChartBar2) m_pChartBar2->Draw(pDC, bErase);
    }
    if (bNormal) {
        if (m_pChart) m_pChart->Draw(pDC, bErase);
        if (m_pTabPanel) m_pTabPanel->Draw(pDC, bErase);
        if (m_pTabBar) {
            // Set at each draw because the chart mode may have changed since the last one; outside
            // mode 0 the bar has five tabs.
            m_pTabBar->SetFiveTabs(m_nChartMode != 0);
            m_pTabBar->Draw(pDC, bErase);
        }
    }
    if (flags.m_bNormalLayout && m_nChartMode == 0 && IsShanghai() && m_pRankPanel) m_pRankPanel->Draw(pDC, bErase);
    if (flags.m_bRankMaximized != 1) {
        if (IsShanghai() && m_pSidePanel && !m_bChipShown) m_pSidePanel->Draw(pDC, bErase);
        if (m_nChartMode == 0 && IsShanghai() && m_pSideBar) m_pSideBar->Draw(pDC, bErase);
        // With the chips shown on tab 4 the side bar is not drawn, and the side panel takes its
        // room as well: a panel ending at 500 above a bar ending at 530 is stretched to 530.
        if (m_nChartMode == 1 && m_nTab == 4 && m_bChipShown) {
            RefreshChips(FALSE);
            if (m_pSidePanel) {
                CRect rc = m_rcSidePanel;
                rc.bottom = m_rcSideBar.bottom;
                m_pSidePanel->SetRect(rc.left, rc.top, rc.right, rc.bottom);
                m_pSidePanel->Draw(pDC, bErase);
            }
            if (m_pTabPanel) m_pTabPanel->Draw(pDC, bErase);
        }
        if (m_nChartMode == 1 && IsShanghai() && !m_bChipShown && m_pSideBar) {
            CGoods* pStock = GetDataTables().FindStock(m_nStockId);
            // Beside the K-line chart a fund has no side bar. A stock not found in the table
            // counts as no fund and gets one.
            if (!(pStock && pStock->IsFund())) m_pSideBar->Draw(pDC, bErase);
        }
    }
    // The title and the panel's red edge stay off the maximized panel.
    if (flags.m_bRankMaximized == 1) return;
    if (m_nChartMode == 0 && bL2) {
        CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->MoveTo(m_rcRank.left, m_rcRank.bottom);
        pDC->LineTo(m_rcRank.right, m_rcRank.bottom);
        // The pen has to be out of the DC before it is destroyed at the end of this block, since
        // GDI does not delete a selected object.
        pDC->SelectObject(pOld);
    }
    if (m_nChartMode == 0 && bL2) DrawTitle(pDC);
}

void CPicBlock::DrawTitle(CDC* pDC)
{
    CRect rc = m_rcTitle;
    // The title stops where the side panel begins, even if the layout gave it more width.
    if (m_pSidePanel) rc.right = m_rcSidePanel.left;
    if (rc.IsRectEmpty()) return;
    // Filled before rc.left moves to 55, so the area left of the text is cleared too.
    pDC->FillSolidRect(&rc, RGB(0, 0, 0));
    CFont* pFont = GetViewFont(VIEW_FONT_NAME);
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    // The width of a sample title fixes where the yellow legend starts, whatever the stock's name:
    // if the sample measures 180, the legend begins at 55 + 180 = 235.
    const int nSample = pDC->GetTextExtent(CString("浦发银行    分时分时")).cx;
    rc.left = 55;
    CString strName;
    if (CGoods* pStock = GetDataTables().FindStock(m_nStockId)) strName = pStock->GetName();
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(255, 255, 255));
    DrawBlockText(pDC, "  " + strName + "    分时", rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    rc.left += nSample;
    pDC->SetTextColor(RGB(255, 255, 0));
    DrawBlockText(pDC, "均线  成交量", rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (pOld) pDC->SelectObject(pOld);
}

void CPicBlock::RedrawAll()
{
    CBlockDC dc;
    if (!dc) return;
    dc.Get()->SetBkMode(TRANSPARENT);
    Draw(dc, TRUE);
}

// Draws the given children directly, past the tests in Draw for chart mode, expansion and the
// maximized panel, so the caller must name panes that are visible now. Null entries are skipped.
void CPicBlock::DrawChildrenOnFreshDC(std::initializer_list<CBlockBase*> blocks)
{
    CBlockDC dc;
    if (!dc) return;
    dc.Get()->SetBkMode(TRANSPARENT);
    for (CBlockBase* p : blocks)
        if (p) p->Draw(dc, TRUE);
}

// -- forwarding

CString CPicBlock::GetHintText() { return m_pChart ? m_pChart->GetHintText() : CBlockBase::GetHintText(); }

// The first pane under the point answers, so the order decides where rectangles overlap. The
// chart-mode tests are needed because SetRect leaves a bar that is out of use with its old
// rectangle, which would otherwise still catch the mouse.
int CPicBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    const CPoint pt(x, y);
    if (m_pChart && m_pChart->m_rect.PtInRect(pt)) return m_pChart->GetTipLines(x, y, pLines);
    if (m_pTabPanel && m_pTabPanel->m_rect.PtInRect(pt)) return m_pTabPanel->GetTipLines(x, y, pLines);
    if (!m_bMaximized && m_pTabBar && m_pTabBar->m_rect.PtInRect(pt)) return m_pTabBar->GetTipLines(x, y, pLines);
    if (m_nChartMode == 0 && m_pRankPanel && m_pRankPanel->m_rect.PtInRect(pt))
        return m_pRankPanel->GetTipLines(x, y, pLines);
    if (m_nChartMode == 1 && m_pIndicatorBar && m_pIndicatorBar->m_rect.PtInRect(pt))
        return m_pIndicatorBar->GetTipLines(x, y, pLines);
    if (m_nChartMode == 1 && m_pChartBar && m_pChartBar->m_rect.PtInRect(pt))
        return m_pChartBar->GetTipLines(x, y, pLines);
    if (m_nChartMode == 0 && m_paneBar.m_rect.PtInRect(pt)) {
        m_paneBar.GetTipLines(x, y, pLines);
        // The point counts as handled here whatever the bar returned; the side bar below does the
        // same.
        return TRUE;
    }
    if (m_pSideBar && m_pSideBar->m_rect.PtInRect(pt)) {
        m_pSideBar->GetTipLines(x, y, pLines);
        return TRUE;
    }
    return CBlockBase::GetTipLines(x, y, pLines);
}

void CPicBlock::Char(UINT nChar)
{
    if (m_pChart) m_pChart->Char(nChar);
}

// Commands go to the chart, except 32824, which the base class handles even when there is a chart.
int CPicBlock::OnCommand(UINT nID)
{
    if (nID == 32824 || !m_pChart) return CBlockBase::OnCommand(nID);
    if (nID == 32815 && !m_rcReplayStrip.IsRectEmpty()) {
        // Pellan重现 again beside the K-line: the bar goes and the replay
        // ends with it, as beside the intraday chart.
        if (CBlockHost* pHost = GetBlockHost()) pHost->ShowReplayBar(FALSE, CRect());
        // The bar must be hidden first: this layout then finds no visible replay bar, leaves the
        // strip empty and gives the chart its full width back.
        SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
        RedrawAll();
        return TRUE;
    }
    return m_pChart->OnCommand(nID);
}

int CPicBlock::OnUpdateCommand(CCmdUI* pCmdUI)
{
    // While the strip is in use the page answers for this command itself, enabled and checked, to
    // match OnCommand, which then takes it as switching the bar off.
    if (pCmdUI && pCmdUI->m_nID == 32815 && !m_rcReplayStrip.IsRectEmpty()) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(TRUE);
        return TRUE;
    }
    return m_pChart ? m_pChart->OnUpdateCommand(pCmdUI) : CBlockBase::OnUpdateCommand(pCmdUI);
}

// Moves the page to a moment of the replay. The panes are collected afresh on each call, so after
// a change of chart mode the quote board and ranking panel now shown are the ones that follow.
void CPicBlock::ReplayTo(long nTime)
{
    m_nReplayTime = static_cast<int>(nTime);
    for (CBlockBase* p : ReplayPanes()) {
        // A pane that came after the replay began is at the moment too.
        if (!p->m_bReplay && JoinsReplay(p)) p->BeginReplay();
        p->ReplayTo(nTime);
    }
}

void CPicBlock::BeginReplay()
{
    m_bReplay = TRUE;
    m_nReplayTime = 0;
    // Only the panes of the replayed moment: a pane that stays live (the
    // K-line chart, the 日线 and 财务 tabs, the chips) would give up its
    // figures (a stock typed in during a replay on a K-line page kept an
    // empty chart).
    for (CBlockBase* p : ReplayPanes())
        if (JoinsReplay(p)) p->BeginReplay();
}

// Goes by each child's own m_bReplay flag and not by ReplayPanes, whose list depends on the
// present chart mode and would miss a pane that joined under the earlier one.
void CPicBlock::EndReplay()
{
    m_bReplay = FALSE;
    // Every child that joined, the quote board of the other chart mode too.
    for (CBlockBase* p : {m_quote10.get(), m_quote5.get(), m_pTabPanel, m_pChart.get(), m_pSidePanel,
                          static_cast<CBlockBase*>(m_pRankPanel)})
        if (p && p->m_bReplay) p->EndReplay();
    // The ranking panel asks for nothing beside the K-line chart.
    if (m_pRankPanel && m_nChartMode != 0) m_pRankPanel->RemoveData();
}

// Nulls are dropped here, so the callers use the entries without testing them. Being listed does
// not mean joining: JoinsReplay decides that for each pane.
std::vector<CBlockBase*> CPicBlock::ReplayPanes() const
{
    std::vector<CBlockBase*> panes;
    // The ranking panel shows only beside the intraday chart: it joins at
    // its moment when that comes back.
    CBlockBase* pRank = m_nChartMode == 0 ? m_pRankPanel : nullptr;
    for (CBlockBase* p : {QuotePanel(), m_pTabPanel, m_pChart.get(), m_pSidePanel, pRank})
        if (p) panes.push_back(p);
    return panes;
}

// The panes go first; the page then places the bars that stand in its own strips.
void CPicBlock::ShowControlBars()
{
    if (CBlockBase* p = QuotePanel()) p->ShowControlBars();
    if (m_pTabPanel) m_pTabPanel->ShowControlBars();
    if (m_pChart) m_pChart->ShowControlBars();
    PlaceReplayBar();
    PlaceDrawToolBar();
}

// Works from the rectangles stored by the last SetRect, so a changed layout must be applied before
// this is called.
void CPicBlock::PlaceReplayBar()
{
    // Below the chart's buttons over its top row.
    PlaceReplayBarInStrip(m_rcReplayStrip, {m_rcChartBar, m_rcChartBar2});
}

// SetRect calls this once the strip and the K-line bars' rectangles are up to date, and
// ShowControlBars calls it again when the page's bars are to reappear.
void CPicBlock::PlaceDrawToolBar()
{
    // The K-line chart's buttons reach over its top row; the intraday chart
    // has none there.
    if (m_nChartMode == 1) PlaceDrawToolBarInStrip(m_rcToolStrip, {m_rcChartBar, m_rcChartBar2});
    else PlaceDrawToolBarInStrip(m_rcToolStrip, {});
}
