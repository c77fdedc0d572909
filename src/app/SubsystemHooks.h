// What the main view and the main frame open of the subsystems that stand
// beside the shell: screens, dialogs and windows. Every command, keyboard
// code and menu entry of the shell is routed to these by its table; a hook
// whose subsystem is not part of this build makes nothing (NULL or FALSE)
// and its commands are reported disabled through CCmdUI (IsHookBuilt). A
// subsystem plugs in by making its object here.
#pragma once

#include <map>
#include <vector>

#include "platform/CString.h"
#include "platform/DateTime.h"
#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CAnomalyDlg;
class CBlockBase;
class CRadarBar;
class CStockGroup;
class CWnd;

enum class EHook {
    // screens (screen ids of the view in brackets)
    F10Page,           // CTxtBlock (11)
    DdeList,           // CDDEListBlock (1)
    MultiStock,        // CMultiStockBlock (10)
    StockPicker,       // CStockPickBlock (14)
    MarketOverview,    // CMarketOverviewBlock (7)
    TradeDetail,       // CTradeDetailBlock (16)
    PriceTable,        // CPriceTableBlock (17)
    StockComposite,    // CStockPageBlock (5)
    NewsTitles,        // CNewsTitleBlock (2)
    NewsHome,          // CNewsHomeBlock (11)
    BroadcastPage,     // CInfoZoomBlock (13)
    // dialogs
    KeyWizard,         // CKeyWizardDlg
    GroupDefine,       // CGroupDefineDlg
    FormulaPlatform,   // CFormulaPlatformDlg
    FormulaScreening,  // the Pellan screening dialogs, super combination, 海底火山
    StageStat,         // CGroupStageStatDlg
    Review,            // CPellanReviewDlg
    Appearance,        // CAppearanceDlg
    Portfolio,         // CAccountDlg, CPortfolioDlg
    Detectors,         // CHolderDetectDlg, CMainForceDetectDlg
    Calculators,       // CCostCalcDlg, CSellCalcDlg
    About,             // CAboutDlg
    Tutorial,          // CTutorialDlg
    Portal,            // CPortalDlg
    ZoomDlg,           // CInfoZoomDlg
    AnomalyDlg,        // CAnomalyDlg
    NewsTags,          // CSelectNewsDlg
    // windows over the view's block area and floating bars
    NewsWindow,        // CNewsWnd
    RadarWindow,       // CRadarWnd
    ConsultWindow,     // CDoctorOnlineWnd
    WebDeskWindow,     // CWebTJYWnd
    RadarBars,         // CRadarBar x 4
    ChartBars,         // CKLineDataBar, CQuoteInfoBar
};

// Whether the subsystem of the hook is part of this build.
BOOL IsHookBuilt(EHook hook);

// -- screens: a new block with the settings given, NULL when not built
CBlockBase* NewF10Page(long nFullCode);
// The F10 page shows another stock; FALSE when the block is no F10 page.
BOOL SwitchF10Stock(CBlockBase* pBlock, long nFullCode);
CBlockBase* NewDdeListPage();
CBlockBase* NewMultiStockPage(const CStockGroup& group);
CBlockBase* NewStockPickPage(int nOpenMode, const CStockGroup& group);
CBlockBase* NewMarketOverview();
CBlockBase* NewTradeDetail(long nFullCode);
CBlockBase* NewPriceTable(long nFullCode);
CBlockBase* NewStockCompositePage(long nFullCode);
CBlockBase* NewNewsTitles(short nKind, short nCategory, long nFullCode);
// The news home page (page kind 9).
CBlockBase* NewNewsHome();
// Reloads the news home page's list for the column and draws it.
void ReloadNewsHomeColumn(CBlockBase* pNewsHome);
// TRUE when the news-column list names that column.
BOOL FindNewsColumn(const CString& strColumn);
CBlockBase* NewBroadcastPage();
// The news panes other blocks host (PANE_BROADCAST, PANE_NEWS_TITLES,
// PANE_STOCK_NEWS_TAB of BlockHost.h); NULL for another pane.
CBlockBase* NewNewsPane(int nPane);

// -- dialogs: FALSE when not built (or cancelled, where said)
// The keyboard wizard for a typed character; TRUE with the chosen entry's
// code after OK.
BOOL RunKeyWizard(CWnd* pParent, UINT nChar, int nBottomGap, CString& strCode);
BOOL RunGroupDefineDlg(CWnd* pParent);
// The formula platform; on OK the formula file is saved (a failure said at
// once). TRUE when it ended with OK (the formulas changed).
BOOL RunFormulaPlatform(CWnd* pParent);
// The screening dialog of the command (32906, 32802, 32803, 32865, 32836, 202).
BOOL RunScreeningDlg(UINT nCommand, CWnd* pParent);
BOOL RunStageStatDlg(CWnd* pParent, const CTime& start, const CTime& end);
BOOL RunReviewDlg(CWnd* pParent, const CTime& start, const CTime& end);
// The colour-scheme dialog; TRUE with the chosen scheme after OK.
BOOL RunAppearanceDlg(CWnd* pParent, CString& strScheme);
// Shows the modeless detector of the command (32837, 32840).
BOOL ShowDetector(UINT nCommand);
// The same detector with a six-digit stock code selected.
BOOL ShowDetectorFor(UINT nCommand, const CString& strCode);
// Shows the frame's stock picker, made on first use.
BOOL ShowStockPicker();
// Destroys the frame's modeless tool windows (the detectors, the stock
// picker and the unusual-movement list); the frame calls it as it goes.
void DestroyDetectors();
// The calculator of the command (33980, 33981).
BOOL RunCalculator(UINT nCommand, CWnd* pParent);
BOOL RunAboutDlg(CWnd* pParent);
// The tutorial list; TRUE with the chosen key after 打开.
BOOL RunTutorialDlg(CWnd* pParent, const std::map<CString, CString>& items, CString& strSelected);
BOOL ShowPortalDlg(CWnd* pView);
BOOL ShowZoomDlg(const CRect& rcWindow);
BOOL ShowAnomalyDlg(CWnd* pView, const CRect& rc);
BOOL ChooseNewsTags(CWnd* pView);

// -- windows of the main frame over the block area
BOOL OpenNewsWindow(CWnd* pView, const CRect& rcBlock);
BOOL HasNewsWindow();
void CloseNewsWindow();
// The news window's answers to the frame's messages: a news text file was
// rewritten (0x5BC), headlines were stored from row 0 on (0x5BF).
void OnNewsTextWritten();
void OnNewsTitlesStored();
// Moves the news window over the block area and refreshes its panes.
void MoveNewsWindow(const CRect& rcBlock);
// The radar window (金股扫描) over the block area follows it (a new size of
// the main window).
void MoveRadarWindow(const CRect& rcBlock);
// Destroys the broadcast popup while the view still exists.
void DestroyNewsPopups();
BOOL OpenRadarWindow(CWnd* pView, const CRect& rcBlock);
BOOL HasRadarWindow();
void CloseRadarWindow();
// The data of the unusual-movement dialog, the radar bars and the radar
// window: their replies after every arrival; their requests again after
// every login, whatever the screen (the radar window's also with its
// screen's), and the radar window's withdrawal with the screen's.
void ProcessLevel2WindowData();
void RequestLevel2WindowData();
void CancelLevel2WindowData();
// A new trading day: the unusual-movement list and the radar bars empty and
// ask again.
void RestartLevel2Windows();
// Radar bar n (1-4) and the unusual-movement dialog, NULL until made.
CRadarBar* GetRadarBar(int n);
CAnomalyDlg* GetAnomalyDlg();
// Destroys both windows while the view still exists.
void DestroyLevel2Windows();
// Toggles radar bar n (1-4), or hides all four (0).
BOOL ToggleRadarBar(int n);
// The radar bars and the drawing bar that are shown.
void ShownFloatingBars(std::vector<const CWnd*>& out);
// After a new size of the main window: a shown radar bar or 异动精灵 that no
// longer lies wholly in the window's view area (a maximised window
// restored) moves to the nearest place inside it; the others stay.
void KeepFloatingWindowsInside();

// Makes the price-query bar's window, hidden, at the place kept in section
// "Receive" (keys "ValueLeft", "ValueTop") of the settings file.
void CreateChartBarWindows();
// The distance from a floating bar's frame to the bar's own window, beside
// the small caption above it.
constexpr int CHART_BAR_BORDER = 2;
// The price-query bar's window rectangle in screen coordinates; FALSE when
// there is no such bar.
BOOL HasChartBarWindow(CRect& rcBar);
// Hides the K-line data window and the price-query bar when they are shown.
void HideChartBarWindows();
// The consultation, online page and web-desk windows of the frame.
BOOL IsConsultWindowShown();
void CloseConsultAndOnlineWindows();
// Hides the shown consultation (or online page) window; FALSE when it was
// not shown.
BOOL HideConsultOrOnlineWindow(BOOL bOnline);

// -- the web windows (SubsystemHooksWeb.cpp)
// The expert consultation window over the block area (command 32901): a
// shown one stays, else the web-desk window and an old consultation window
// go and a new one of mode 1 is made; FALSE when it could not be made.
BOOL OpenConsultWindow(CWnd* pView, const CRect& rcBlock);
// A new consultation window of the mode in place of any old one.
BOOL MakeConsultWindow(CWnd* pView, const CRect& rcBlock, int nMode);
// The mode of the shown consultation window, 0 when none is shown.
int GetShownConsultMode();
// The online page window of the mode for the user and the stock (a full
// code; the user and a stock below 0 are left out), in place of any old one.
BOOL MakeOnlineWindow(CWnd* pView, const CRect& rcBlock, int nMode, const CString& strUser, long nStock);
BOOL IsOnlineWindowShown();
void CloseOnlineWindow();
// The address the consultation window's right pane opens next (0x5C1),
// kept by the frame.
void SetConsultRightUrl(const CString& strUrl);
// Opens that address in the right pane while the window is shown.
void OpenConsultRightUrl();
// The local service-page window of a page (LOCAL_PAGE_*) over the rectangle.
BOOL OpenWebDeskWindow(CWnd* pView, const CRect& rc, int nPage);
BOOL HasWebDeskWindow();
void CloseWebDeskWindow();
// The web windows laid over the block area (consultation, online page, the
// local service page of 在线支持) follow it.
void MoveWebWindows(const CRect& rcBlock);
// The news viewer for a news link of a web page.
BOOL OpenNewsViewer(const struct NewsLinkValues& news);
