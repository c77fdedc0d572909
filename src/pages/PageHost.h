// What the stock pages ask of the main frame and view beyond the block host:
// the frame's messages that carry a bar's click to the shown page, the view's
// size class and splitter offset, and the page-wide display states that
// survive a switch to another screen. The shell installs a host; without one
// the bars' clicks go nowhere and the layout uses size class 3.
#pragma once

#include "platform/CString.h"
#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CBlockBase;

// Messages the pages' bars send the main frame, which hands them to the
// shown page.
constexpr UINT WM_PAGE_VIEW_TAB = 0x5BE;      // wParam: tab index
constexpr UINT WM_PAGE_SIDE_PANEL = 0x5C4;    // wParam: side-panel number
constexpr UINT WM_PAGE_CHART_BUTTON = 0x5C5;  // wParam: chart-button code
constexpr UINT WM_PAGE_INDEX_BUTTON = 0xD95;  // wParam: chart-button code (index page)

class CPageHost
{
public:
    virtual ~CPageHost() = default;
    // Queues a message to the main frame; it reaches the shown page later.
    virtual void PostFrameMessage(UINT nMessage, WPARAM wParam) = 0;
    // Delivers a message to the shown page before returning.
    virtual void SendFrameMessage(UINT nMessage, WPARAM wParam) = 0;
    // Posts WM_COMMAND nID to the main frame.
    virtual void PostFrameCommand(UINT nID) = 0;
    // The view's screen size class 1-5.
    virtual int GetSizeClass() = 0;
    // The splitter offset of the single-stock page (Settings/defultopt).
    virtual int GetSplitterOffset() = 0;
    virtual void SetSplitterOffset(int nOffset) = 0;
    // The mouse pointer in view coordinates.
    virtual CPoint GetMousePos() = 0;
    // The Ctrl key is held.
    virtual BOOL IsCtrlDown() = 0;
    // Shows the main frame's price-query bar when it is hidden.
    virtual void ShowPriceQueryBar() {}
    // Stops the view's replay when it runs on pPage, the screen shown; TRUE
    // when it did (ResumeReplay starts it again, paused or running as it
    // was, at its moment). A page being made or kept for Back leaves it be.
    virtual BOOL PauseReplay(const CBlockBase* pPage) { (void)pPage; return FALSE; }
    virtual void ResumeReplay() {}
    // Sets the view's flag that the ranking panel's requests stand.
    virtual void SetRankFlag() {}
    // Runs the annual-report download of a stock (key code "11"): the
    // running step cancelled, then WM_COMMAND 32824 posted when the quote
    // connection is down, else the step queued and started.
    virtual void StartAnnualReport(int nFullCode) { (void)nFullCode; }
    // Opens the shareholder (bMainForce FALSE) or main-force detector on a
    // six-digit code.
    virtual void ShowDetector(BOOL bMainForce, const CString& strCode) { (void)bMainForce, (void)strCode; }
    // The composite page's modeless news viewer over a news block's
    // headlines, replacing an open one, centred; FALSE when none was shown.
    virtual BOOL ShowNewsViewer(CBlockBase* pNewsBlock) { (void)pNewsBlock; return FALSE; }
    // The big-order threshold dialog; FALSE when cancelled.
    virtual BOOL AskBigOrderThreshold(int& nValue) { (void)nValue; return FALSE; }
};

CPageHost* GetPageHost();
void SetPageHost(CPageHost* pHost);

// Page-wide display states shared by every single-stock page.
struct PicPageFlags
{
    // 0 while the side panel is expanded over the whole page.
    BOOL m_bNormalLayout = TRUE;
    // 1 while the ranking panel fills the page.
    BOOL m_bRankMaximized = FALSE;
};
PicPageFlags& GetPicPageFlags();

// The panes and tabs the user last chose on a single-stock page. Every page
// made afterwards starts with them, however it opens (a typed code, a list's
// Enter, a radar row), as Page Up and Page Down keep them on the page itself.
struct PicPageSetup
{
    short m_nTab = 0;          // the tab under the quote panel (0-3)
    short m_nPeriod = 1;       // the K-line chart's period (1-9), 日线 at first
    short m_nSidePanel = 0;    // the Level-2 side panel (0-4)
    short m_nLowerPane = -1;   // the intraday chart's layout mode; -1 none chosen
    short m_nRankTab = 4;      // the Level-2 ranking panel's tab (0-6), 委托队列 at first
};
PicPageSetup& GetPicPageSetup();
