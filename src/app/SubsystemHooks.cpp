// The subsystems' hooks. Those that are not part of this build yet make
// nothing, and the commands that need them are disabled.
#include "app/SubsystemHooks.h"

#include "blocks/StockPickBlock.h"

BOOL IsHookBuilt(EHook hook)
{
    switch (hook) {
    case EHook::StockPicker:
    case EHook::Portfolio:
        return TRUE;
    default:
        return FALSE;
    }
}

CBlockBase* NewF10Page(long) { return nullptr; }
void LowerF10ListPos(CBlockBase*) {}
BOOL SwitchF10Stock(CBlockBase*, long) { return FALSE; }
CBlockBase* NewDdeListPage() { return nullptr; }
CBlockBase* NewMultiStockPage(const CStockGroup&) { return nullptr; }
CBlockBase* NewStockPickPage(int nOpenMode, const CStockGroup& group)
{
    auto* pPage = new CStockPickBlock;
    pPage->m_nOpenMode = static_cast<short>(nOpenMode);
    pPage->m_group = group;
    return pPage;
}
CBlockBase* NewMarketOverview() { return nullptr; }
CBlockBase* NewTradeDetail(long) { return nullptr; }
CBlockBase* NewPriceTable(long) { return nullptr; }
CBlockBase* NewStockCompositePage(long) { return nullptr; }
CBlockBase* NewNewsTitles(short, short, long) { return nullptr; }
CBlockBase* NewNewsHome() { return nullptr; }
void ReloadNewsHomeColumn(CBlockBase*) {}
CBlockBase* NewBroadcastPage() { return nullptr; }

BOOL RunKeyWizard(CWnd*, UINT, int, CString&) { return FALSE; }
BOOL RunGroupDefineDlg(CWnd*) { return FALSE; }
BOOL RunFormulaPlatform(CWnd*) { return FALSE; }
BOOL RunScreeningDlg(UINT, CWnd*) { return FALSE; }
BOOL RunStageStatDlg(CWnd*, const CTime&, const CTime&) { return FALSE; }
BOOL RunReviewDlg(CWnd*, const CTime&, const CTime&) { return FALSE; }
BOOL RunAppearanceDlg(CWnd*, CString&) { return FALSE; }
BOOL ShowDetector(UINT) { return FALSE; }
void DestroyDetectors() {}
BOOL RunCalculator(UINT, CWnd*) { return FALSE; }
BOOL RunAboutDlg(CWnd*) { return FALSE; }
BOOL RunTutorialDlg(CWnd*, const std::map<CString, CString>&, CString&) { return FALSE; }
BOOL ShowPortalDlg(CWnd*) { return FALSE; }
BOOL ShowZoomDlg(const CRect&) { return FALSE; }
BOOL ShowAnomalyDlg(CWnd*, const CRect&) { return FALSE; }
BOOL ChooseNewsTags(CWnd*) { return FALSE; }

BOOL OpenNewsWindow(CWnd*, const CRect&) { return FALSE; }
BOOL HasNewsWindow() { return FALSE; }
void CloseNewsWindow() {}
BOOL OpenRadarWindow(CWnd*, const CRect&) { return FALSE; }
BOOL HasRadarWindow() { return FALSE; }
void CloseRadarWindow() {}
BOOL ToggleRadarBar(int) { return FALSE; }

BOOL HasChartBarWindow(CRect&) { return FALSE; }
void HideChartBarWindows() {}
BOOL IsConsultWindowShown() { return FALSE; }
BOOL IsOnlineWindowShown() { return FALSE; }
void CloseConsultAndOnlineWindows() {}
BOOL HideConsultOrOnlineWindow(BOOL) { return FALSE; }
