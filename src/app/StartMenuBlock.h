// The home screen's block: the home web window laid over the view's block
// area (the provider's home page when logged in, the local start page
// otherwise), and underneath it a numbered menu system navigated with Enter,
// Escape, the arrow keys and the mouse and executed by number and position.
// The web-page commands show their pages in the same window. Without a
// browser the block draws the menu itself, so the home screen is never
// empty.
#pragma once

#include <memory>
#include <vector>

#include "blocks/BlockBase.h"

class CMainWebView;
class CWebBrowser;

constexpr UINT START_VIEW_ID = 0xE900;
constexpr char START_PAGE_PATH[] = "MainWeb\\Main.html";
constexpr UINT START_PAGE_WAIT_MS = 5000;
// While the local page stands in for the home page, the home page is asked
// for again this often until it has loaded.
constexpr UINT START_PAGE_RETRY_MS = 20000;

class CStartMenuBlock : public CBlockBase
{
public:
    CStartMenuBlock();
    ~CStartMenuBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    int OnKeyCode(CString) override { return FALSE; }
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void AppendContextMenu(CMenuEx*, CPoint) override {}
    int OnContextCommand(UINT nID) override;

    // The title and entries of a menu id.
    static void BuildMenu(int nMenu, CString& strTitle, std::vector<CString>& items);
    // The entry under the point, -1 when none.
    int HitTest(CPoint pt) const;
    // The top-left corner of an entry.
    CPoint EntryPos(int nIndex) const;
    // Runs the selected entry; FALSE when it leads into a submenu instead.
    BOOL ExecuteEntry();
    // The address the home window starts with.
    static CString GetStartAddress();

    // The local start page of the application folder ("file:///...").
    static CString GetLocalStartAddress();

    // -- the home web window
    // Makes the window, hidden, and sends it to the start address; nothing
    // while the window is held.
    void CreateHomeView();
    void ShowHomeWindow(BOOL bShow);
    void NavigateHome(const CString& strUrl);
    CString GetShownUrl() const;
    // The browser is heavy (its engine, threads and helper processes): the
    // view holds it back until its first paint has shown, and the block
    // draws its menus meanwhile. A navigation asked for while held is kept
    // and made when the window is released.
    void HoldHomeView() { m_bHomeViewHeld = TRUE; }
    void ReleaseHomeView();
    BOOL IsHomeViewHeld() const { return m_bHomeViewHeld; }
    // The view's timer TIMER_START_PAGE: a home page that has not loaded in
    // START_PAGE_WAIT_MS gives way to the local start page, so the start
    // screen is never left white; so does any page of the provider's sites
    // (the home page, a page of the web-page commands) that is refused,
    // unreachable or answered with an error status. The local page then
    // says why it shows and the page is asked for again every
    // START_PAGE_RETRY_MS until it has loaded (the local page stays on show
    // meanwhile); another page sent for ends the retries.
    void OnStartPageTimer();
    // The page the local page stands in for, empty when none.
    const CString& GetRetriedUrl() const { return m_strRetryUrl; }

    int m_nMenu = 0;
    short m_nSel = 0;
    CString m_strTitle;
    std::vector<CString> m_items;
    short m_nMaxLen = 0;
    short m_nRowsPerCol = 10;
    short m_nRowHeight = 1;
    short m_nColWidth = 1;
    short m_nTopMargin = 0;
    short m_nLeftMargin = 0;
    CWebBrowser* m_pShownView = nullptr;
    CWebBrowser* m_pHomeView = nullptr;
    // The home window's keyword hook and keyboard routing.
    std::unique_ptr<CMainWebView> m_pMainWebView;
    // The page of the provider's sites the window was last sent to, while
    // its first answer is awaited.
    CString m_strAwaitedUrl;

private:
    void DrawMarker(CDC* pDC, BOOL bShow);
    // Sends the window to the address and, for a page of the provider's
    // sites, awaits it (a home page for START_PAGE_WAIT_MS at most).
    void OpenHomeUrl(const CString& strUrl);
    static BOOL IsHomeAddress(const CString& strUrl);
    // A page of the application folder ("file:///...").
    static BOOL IsLocalAddress(const CString& strUrl);
    // The local page in place of a page, saying why (for the home page
    // "wait": it is still on its way, "fail": it could not be had; for any
    // other page "neterror": the network failed), and the page asked for
    // again later.
    void StandInForPage(const char* pszWhy, CString strPage);
    // The stand-in for a page that was refused or could not be reached;
    // nothing without the local page.
    void StandInForFailedPage(CString strPage);
    void RetryPage();
    // The window's navigation has ended (loaded or failed).
    void OnHomeNavigationDone();
    void EnterSubmenu(BOOL bChanged);
    // Shows a new block as a screen of the view.
    void ShowScreen(CBlockBase* pBlock, int nScreen);
    BOOL SelectSector(class CStockGroup& group);
    CSize BigChar() const;

    BOOL m_bHomeViewHeld = FALSE;
    CString m_strHeldUrl;
    // The page the local page stands in for, and whether the window is on
    // its way to it again.
    CString m_strRetryUrl;
    BOOL m_bRetryLoading = FALSE;
    // The home window has finished a navigation: it has a page to show.
    BOOL m_bHomePageReady = FALSE;
};
