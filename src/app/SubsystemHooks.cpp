// The subsystems' hooks: each makes the screen, dialog or window of its
// subsystem. The news hooks are in SubsystemHooksNews.cpp, the web windows'
// in SubsystemHooksWeb.cpp.
#include "app/SubsystemHooks.h"

#include <memory>

#include "app/ChildView.h"
#include "app/FloatingPlacement.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "formula/FormulaList.h"
#include "blocks/BlockHost.h"
#include "blocks/QuoteListBlock.h"
#include "charts/history/DataWindows.h"
#include "charts/history/HisPic.h"
#include "dialogs/AppearanceDlg.h"
#include "dialogs/DetectDlg.h"
#include "dialogs/GroupDefineDlg.h"
#include "dialogs/GroupStageStatDlg.h"
#include "dialogs/KeyWizardDlg.h"
#include "dialogs/SmallDlgs.h"
#include "dialogs/StockPickDlg.h"
#include "dialogs/TradeCalcDlg.h"
#include "platform/HandlerScope.h"
#include "platform/Database.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StoreWatcher.h"
#include "platform/SystemMetrics.h"
#include "blocks/StockPickBlock.h"
#include "level2/DDEListBlock.h"
#include "level2/PriceTableBlock.h"
#include "level2/TradeDetailBlock.h"
#include "level2/tick/AlertBlocks.h"
#include "level2/tick/RadarBar.h"
#include "level2/tick/RadarWnd.h"
#include "pages/CompositePage.h"
#include "pages/MarketOverviewBlock.h"
#include "pages/MultiStockBlock.h"
#include "formula_ui/FormulaPlatformDlg.h"
#include "screening_ui/KLinePatternDlg.h"
#include "screening_ui/PellanLineSelectDlg.h"
#include "screening_ui/PellanPickDlg.h"
#include "screening_ui/PellanReviewDlg.h"
#include "screening_ui/QuickCondDlg.h"
#include "screening_ui/QuickSelectDlg.h"
#include "screening_ui/XGSuperDlg.h"
#include "screening_ui/XGTechDlg.h"
#include "screening_ui/XgTopDlg.h"

namespace {

// The unusual-movement dialog lives hidden from its first showing on; the
// radar window is made anew by each command.
std::unique_ptr<CAnomalyDlg> g_pAnomalyDlg;
std::unique_ptr<CRadarWnd> g_pRadarWnd;
// The four radar bars, made hidden with the first command that asks one.
std::unique_ptr<CRadarBar> g_radarBars[4];

BOOL MakeRadarBars()
{
    if (g_radarBars[0] && g_radarBars[0]->IsWindow()) return TRUE;
    // Bars whose windows went with an earlier frame are made again.
    for (auto& pBar : g_radarBars) pBar.reset();
    CBlockHost* pHost = GetBlockHost();
    CWnd* pView = pHost ? pHost->GetViewWnd() : nullptr;
    CWnd* pFrame = pView && pView->GetParent() ? pView->GetParent() : pView;
    if (!pFrame) return FALSE;
    for (int n = 1; n <= 4; ++n) {
        const RadarBarSetup* pSetup = GetRadarBarSetup(n);
        auto pBar = std::make_unique<CRadarBar>(pSetup->nCategory);
        if (!pBar->CreateBar(pFrame, *pSetup, TRUE)) return FALSE;
        g_radarBars[n - 1] = std::move(pBar);
    }
    return TRUE;
}

// A stock double-clicked in a screening dialog opens as if its code was typed.
void OpenStockCode(const CString& strCode)
{
    if (CBlockHost* pHost = GetBlockHost()) pHost->RunKeyCommand(strCode);
}

// Runs one screening dialog modally; double-clicked stocks open in the view.
template <class TDialog>
BOOL RunScreening(CWnd* pParent)
{
    TDialog dlg(pParent);
    dlg.m_openStock = OpenStockCode;
    dlg.DoModal();
    return TRUE;
}

// The application's database of the downloads' imports; the program does
// not open it, so the detectors report it closed.
CDatabase g_database;
std::unique_ptr<CHolderDetectDlg> g_pHolderDetect;
std::unique_ptr<CMainForceDetectDlg> g_pMainForceDetect;
// The frame's one stock picker, made on first use without a parent.
std::unique_ptr<CStockPickDlg> g_pStockPickDlg;

// Makes the modeless detector on first use or when its window has gone, and
// shows it.
template <class D>
BOOL ShowDetectorDlg(std::unique_ptr<D>& pDlg)
{
    if (pDlg && !pDlg->IsWindow()) pDlg.reset();
    if (!pDlg) {
        pDlg = std::make_unique<D>();
        pDlg->m_pDatabase = &g_database;
        pDlg->m_runKeyCommand = OpenStockCode;
        if (!pDlg->Create(D::IDD)) {
            pDlg.reset();
            return FALSE;
        }
        // Without a database it closed itself while opening.
        if (!pDlg->IsWindow()) return TRUE;
    }
    pDlg->ShowWindow(SW_SHOW);
    return TRUE;
}

}  // namespace

BOOL IsHookBuilt(EHook hook)
{
    switch (hook) {
    case EHook::StockPicker:
    case EHook::Portfolio:
    case EHook::FormulaPlatform:
    case EHook::KeyWizard:
    case EHook::GroupDefine:
    case EHook::StageStat:
    case EHook::Appearance:
    case EHook::Detectors:
    case EHook::Calculators:
    case EHook::About:
    case EHook::FormulaScreening:
    case EHook::AnomalyDlg:
    case EHook::RadarWindow:
    case EHook::RadarBars:
    case EHook::MarketOverview:
    case EHook::TradeDetail:
    case EHook::PriceTable:
    case EHook::DdeList:
    case EHook::Review:
    case EHook::F10Page:
    case EHook::NewsTitles:
    case EHook::NewsHome:
    case EHook::NewsTags:
    case EHook::NewsWindow:
    case EHook::BroadcastPage:
    case EHook::ZoomDlg:
    case EHook::MultiStock:
    case EHook::StockComposite:
    case EHook::Tutorial:
    case EHook::Portal:
    case EHook::ConsultWindow:
    case EHook::WebDeskWindow:
    case EHook::ChartBars:
        return TRUE;
    default:
        return FALSE;
    }
}

CBlockBase* NewDdeListPage()
{
    auto* pPage = new CDDEListBlock();
    pPage->m_nSystemGroup = DDE_SYSTEM_GROUP;
    pPage->m_group.SetSystemGroup(DDE_SYSTEM_GROUP);
    return pPage;
}
CBlockBase* NewMultiStockPage(const CStockGroup& group)
{
    auto* pPage = new CMultiStockBlock;
    pPage->m_group = group;
    return pPage;
}
CBlockBase* NewStockPickPage(int nOpenMode, const CStockGroup& group)
{
    auto* pPage = new CStockPickBlock;
    pPage->m_nOpenMode = static_cast<short>(nOpenMode);
    pPage->m_group = group;
    return pPage;
}
CBlockBase* NewMarketOverview() { return new CMarketOverviewBlock(); }
CBlockBase* NewTradeDetail(long nFullCode)
{
    auto* pPage = new CTradeDetailBlock;
    pPage->SetStockId(nFullCode);
    return pPage;
}
CBlockBase* NewPriceTable(long nFullCode)
{
    auto* pPage = new CPriceTableBlock;
    pPage->SetStockId(nFullCode);
    return pPage;
}
CBlockBase* NewStockCompositePage(long nFullCode)
{
    auto* pPage = new CStockPageBlock;
    pPage->SetStockId(nFullCode);
    return pPage;
}

BOOL RunKeyWizard(CWnd* pParent, UINT nChar, int nBottomGap, CString& strCode)
{
    CKeyWizardDlg wizard(pParent);
    wizard.StartWithTypedKey(static_cast<int>(nChar));
    wizard.m_nBottomGap = nBottomGap;
    CChildView* pView = g_pMainFrame ? g_pMainFrame->GetChildView() : nullptr;
    wizard.m_bQuoteListShown = pView && dynamic_cast<CQuoteListBlock*>(pView->m_pBlock) != nullptr;
    if (wizard.DoModal() != IDOK || !wizard.m_pSelEntry) return FALSE;
    strCode = wizard.m_pSelEntry->m_strCode;
    return TRUE;
}
BOOL RunGroupDefineDlg(CWnd* pParent)
{
    CGroupDefineDlg dlg(pParent);
    dlg.DoModal();
    return TRUE;
}
BOOL RunFormulaPlatform(CWnd* pParent)
{
    CFormulaPlatformDlg dlg(pParent);
    // 修改 changes the list at once, 取消 or not: the charts and the names
    // kept in files follow each rename as it is made.
    dlg.m_rename = &CHisPic::RenameIndicator;
    const int nResult = dlg.DoModal();
    // Every chart that evaluates a formula, wherever it is shown, computes
    // from the list as it now stands; a cancelled dialog keeps what 修改 made.
    AnnounceStoreChange(STORED_FORMULAS);
    if (nResult != IDOK) return FALSE;
    // Shown a second time, the same object closes at once.
    dlg.DoModal();
    // Said at once, not only at exit: a crash before it would lose the
    // indicators. The list keeps them, and the exit tries the file again.
    if (!theApp.GetFormulas().SaveFormulas())
        AfxMessageBox("保存公式文件出错，修改未保存！", MB_OK | MB_ICONERROR);
    return TRUE;
}

BOOL RunScreeningDlg(UINT nCommand, CWnd* pParent)
{
    switch (nCommand) {
    case 32905: return RunScreening<CQuickSelectDlg>(pParent);
    case 32865: return RunScreening<CXGSuperDlg>(pParent);
    case 32906: return RunScreening<CPellanLineSelectDlg>(pParent);
    case 32802: return RunScreening<CPellanSoarPickDlg>(pParent);
    case 32803: return RunScreening<CPellanSetPickDlg>(pParent);
    case 202: return RunScreening<CXgTopDlg>(pParent);
    case 32868: CXGTechDlg::OpenModal(pParent); return TRUE;
    case 32866: {
        CKLinePatternDlg dlg(pParent);
        dlg.DoModal();
        return TRUE;
    }
    case 32836: {
        CSuperComboShellDlg dlg(pParent);
        dlg.DoModal();
        return TRUE;
    }
    default: return FALSE;
    }
}
BOOL RunStageStatDlg(CWnd* pParent, const CTime& start, const CTime& end)
{
    CGroupStageStatDlg dlg(pParent);
    dlg.m_startTime = start;
    dlg.m_endTime = end;
    dlg.DoModal();
    return TRUE;
}
BOOL RunReviewDlg(CWnd* pParent, const CTime& start, const CTime& end)
{
    CPellanReviewDlg dlg(pParent);
    dlg.m_timeStart = start;
    dlg.m_timeEnd = end;
    dlg.DoModal();
    return TRUE;
}
BOOL RunAppearanceDlg(CWnd* pParent, CString& strScheme)
{
    CAppearanceDlg dlg(pParent);
    dlg.m_strScheme = strScheme;
    if (dlg.DoModal() != IDOK) return FALSE;
    strScheme = dlg.m_strScheme;
    return TRUE;
}
BOOL ShowDetector(UINT nCommand)
{
    if (nCommand == 32837) return ShowDetectorDlg(g_pHolderDetect);
    if (nCommand == 32840) return ShowDetectorDlg(g_pMainForceDetect);
    return FALSE;
}

BOOL ShowDetectorFor(UINT nCommand, const CString& strCode)
{
    if (!ShowDetector(nCommand)) return FALSE;
    CDetectDlgBase* pDlg = nCommand == 32837 ? static_cast<CDetectDlgBase*>(g_pHolderDetect.get())
                                             : static_cast<CDetectDlgBase*>(g_pMainForceDetect.get());
    if (pDlg && pDlg->IsWindow()) pDlg->SelectStock(strCode);
    return TRUE;
}

BOOL ShowStockPicker()
{
    if (g_pStockPickDlg && !g_pStockPickDlg->IsWindow()) g_pStockPickDlg.reset();
    if (!g_pStockPickDlg) {
        g_pStockPickDlg = std::make_unique<CStockPickDlg>();
        if (!g_pStockPickDlg->Create(CStockPickDlg::IDD)) {
            g_pStockPickDlg.reset();
            return FALSE;
        }
    }
    g_pStockPickDlg->ShowWindow(SW_SHOW);
    return TRUE;
}

void DestroyDetectors()
{
    g_pHolderDetect.reset();
    g_pMainForceDetect.reset();
    g_pStockPickDlg.reset();
    // The unusual-movement list is a modeless window of the frame too: it
    // goes with the frame, not after the application object.
    g_pAnomalyDlg.reset();
}

BOOL RunCalculator(UINT nCommand, CWnd* pParent)
{
    if (nCommand == 33980) {
        CCostCalcDlg dlg(pParent);
        dlg.m_runKeyCommand = OpenStockCode;
        dlg.DoModal();
        return TRUE;
    }
    if (nCommand == 33981) {
        CSellCalcDlg dlg(pParent);
        dlg.m_runKeyCommand = OpenStockCode;
        dlg.DoModal();
        return TRUE;
    }
    return FALSE;
}
BOOL RunAboutDlg(CWnd* pParent)
{
    CAboutDlg dlg(pParent);
    dlg.DoModal();
    return TRUE;
}
BOOL ShowAnomalyDlg(CWnd* pView, const CRect& rcClient)
{
    // The view's area on the screen: a restored main window does not stand
    // at the screen's corner.
    CRect rc = rcClient;
    if (pView && pView->IsWindow()) pView->ClientToScreen(&rc);
    if (!g_pAnomalyDlg) {
        g_pAnomalyDlg = std::make_unique<CAnomalyDlg>(nullptr);
        if (!g_pAnomalyDlg->Create(409, nullptr)) {
            g_pAnomalyDlg.reset();
            return FALSE;
        }
    }
    CRect rcDlg;
    g_pAnomalyDlg->GetWindowRect(&rcDlg);
    g_pAnomalyDlg->MoveWindow(rc.right - rcDlg.Width(), rc.bottom - rcDlg.Height(), rcDlg.Width(), rcDlg.Height());
    g_pAnomalyDlg->ShowWindow(SW_SHOW);
    g_pAnomalyDlg->m_block.AddData();
    g_pAnomalyDlg->m_block.m_bShown = 1;
    g_pAnomalyDlg->Invalidate();
    return TRUE;
}
BOOL OpenRadarWindow(CWnd* pView, const CRect& rcBlock)
{
    CloseRadarWindow();
    g_pRadarWnd = std::make_unique<CRadarWnd>();
    if (!g_pRadarWnd->CreateEx(WS_EX_CLIENTEDGE, nullptr, WS_CHILD | WS_VISIBLE, rcBlock, pView, 0)) {
        g_pRadarWnd.reset();
        return FALSE;
    }
    g_pRadarWnd->ShowWindow(SW_SHOW);
    return TRUE;
}
BOOL HasRadarWindow() { return g_pRadarWnd != nullptr; }
void MoveRadarWindow(const CRect& rcBlock)
{
    if (!g_pRadarWnd || !g_pRadarWnd->IsWindow()) return;
    g_pRadarWnd->MoveWindow(rcBlock.left, rcBlock.top, rcBlock.Width(), rcBlock.Height());
}
CRadarBar* GetRadarBar(int n) { return n >= 1 && n <= 4 ? g_radarBars[n - 1].get() : nullptr; }
CAnomalyDlg* GetAnomalyDlg() { return g_pAnomalyDlg.get(); }
void CloseRadarWindow()
{
    if (!g_pRadarWnd) return;
    g_pRadarWnd->CancelData();
    if (g_pRadarWnd->IsWindow()) g_pRadarWnd->DestroyWindow();
    // A click in the window that opened a stock page closes it.
    DeleteAfterHandlers(g_pRadarWnd);
}
void ProcessLevel2WindowData()
{
    if (g_pAnomalyDlg) g_pAnomalyDlg->m_block.ProcessData();
    if (g_pRadarWnd) g_pRadarWnd->ProcessData();
    for (auto& pBar : g_radarBars)
        if (pBar) pBar->ProcessData();
}
void RequestLevel2WindowData()
{
    if (g_pRadarWnd) g_pRadarWnd->RequestData();
    // The floating windows' requests stand while the user keeps them: a
    // shown radar bar, and the alert list from its first showing on.
    for (auto& pBar : g_radarBars)
        if (pBar && pBar->IsShown()) pBar->RequestData();
    if (g_pAnomalyDlg && g_pAnomalyDlg->IsWindow()) g_pAnomalyDlg->m_block.AddData();
}
void DestroyLevel2Windows()
{
    CloseRadarWindow();
    for (auto& pBar : g_radarBars) {
        if (pBar && pBar->IsWindow()) pBar->DestroyWindow();
        pBar.reset();
    }
    if (g_pAnomalyDlg && g_pAnomalyDlg->IsWindow()) g_pAnomalyDlg->DestroyWindow();
    g_pAnomalyDlg.reset();
}
void CancelLevel2WindowData()
{
    if (g_pRadarWnd) g_pRadarWnd->CancelData();
}
void RestartLevel2Windows()
{
    // No bar shows the day before's rows as today's.
    for (auto& pBar : g_radarBars)
        if (pBar) pBar->Restart();
    if (!g_pAnomalyDlg || !g_pAnomalyDlg->IsWindow()) return;
    CAnomalyBlock& block = g_pAnomalyDlg->m_block;
    block.Init();
    block.SetRect(block.m_rect.left, block.m_rect.top, block.m_rect.right, block.m_rect.bottom);
    block.AddData();
    block.Redraw();
}
BOOL ToggleRadarBar(int n)
{
    if (n == 0) {
        for (auto& pBar : g_radarBars)
            if (pBar && pBar->IsWindowVisible()) pBar->ShowBar(FALSE);
        return TRUE;
    }
    if (n < 1 || n > 4 || !MakeRadarBars()) return FALSE;
    CRadarBar* pBar = g_radarBars[n - 1].get();
    // Shown again, where the user left it (over another bar, the menu bar or
    // the ticker too), while the main window still holds that place.
    const CRect rcLeft = pBar->GetPlaceLeft();
    CRect rcMain, rcIn;
    if (g_pMainFrame && g_pMainFrame->IsWindow()) g_pMainFrame->GetWindowRect(&rcMain);
    const BOOL bBackToPlace = !rcLeft.IsRectEmpty() && rcIn.IntersectRect(rcLeft, rcMain) && rcIn == rcLeft;
    if (!pBar->IsWindowVisible() && bBackToPlace) {
        pBar->SetWindowPos(nullptr, rcLeft.left, rcLeft.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (!pBar->IsWindowVisible()) {
        // Beside the bars already open, inside the main window: the bars
        // share one remembered corner, and a restored window may not reach it.
        std::vector<const CWnd*> others;
        ShownFloatingBars(others);
        PlaceFloatingBar(*pBar, others, MainClientOnScreen().TopLeft());
    }
    pBar->ShowBar(!pBar->IsWindowVisible());
    return TRUE;
}
void KeepFloatingWindowsInside()
{
    const CRect rcInside = MainClientOnScreen();
    if (rcInside.IsRectEmpty()) return;
    std::vector<CWnd*> windows;
    for (auto& pBar : g_radarBars)
        if (pBar) windows.push_back(pBar.get());
    if (g_pAnomalyDlg) windows.push_back(g_pAnomalyDlg.get());
    std::vector<const CWnd*> shown;
    ShownFloatingBars(shown);
    for (CWnd* pWnd : windows) {
        if (!pWnd->IsWindow() || !pWnd->IsWindowVisible()) continue;
        CRect rc, rcIn;
        pWnd->GetWindowRect(&rc);
        if (rcIn.IntersectRect(rc, rcInside) && rcIn == rc) continue;
        PlaceFloatingBar(*pWnd, shown, rc.TopLeft());
    }
}

void ShownFloatingBars(std::vector<const CWnd*>& out)
{
    for (auto& pBar : g_radarBars)
        if (pBar && pBar->IsWindow() && pBar->IsWindowVisible()) out.push_back(pBar.get());
    if (g_pMainFrame && g_pMainFrame->m_wndDrawToolBar.IsWindow() && g_pMainFrame->m_wndDrawToolBar.IsWindowVisible())
        out.push_back(&g_pMainFrame->m_wndDrawToolBar);
}

void CreateChartBarWindows()
{
    // The price-query bar floats where the last session left it; the bar
    // sits inside its floating frame, below the small caption.
    const int nRight = GetSystemMetrics(SM_CXSCREEN);
    const int nBottom = GetSystemMetrics(SM_CYSCREEN);
    int nLeft = static_cast<int>(GetPrivateProfileInt("Receive", "ValueLeft", nRight - 200, "TVORK.ini"));
    if (nLeft < 0 || nLeft >= nRight - 200) nLeft = nRight - 200;
    int nTop = static_cast<int>(GetPrivateProfileInt("Receive", "ValueTop", 100, "TVORK.ini"));
    if (nTop < 0 || nTop >= nBottom - 100) nTop = 300;
    GetQuoteInfoBar().PlaceAt(nLeft + CHART_BAR_BORDER, nTop + GetSystemMetrics(SM_CYSMCAPTION) + CHART_BAR_BORDER);
}
BOOL HasChartBarWindow(CRect& rcBar)
{
    CQuoteInfoBar& bar = GetQuoteInfoBar();
    if (!bar.IsWindow()) return FALSE;
    bar.GetWindowRect(&rcBar);
    return TRUE;
}
void HideChartBarWindows()
{
    if (GetKLineDataBar().IsShown()) GetKLineDataBar().Show(FALSE);
    if (GetQuoteInfoBar().IsShown()) GetQuoteInfoBar().Show(FALSE);
}
