// What the browser panes do with the address of a navigation that starts:
// the provider's pages steer the client through keywords after a "#" in
// their link addresses. Each pane's rules are a decision from the address
// (and the few values they read), so they are kept apart from the browser.
#pragma once

#include <vector>

#include "platform/CString.h"

// The six values of a news link, in the order of the link.
struct NewsLinkValues
{
    CString m_strNewsId;
    CString m_strClassId;
    CString m_strTitle;
    CString m_strAuthor;
    CString m_strDate;
    CString m_strSource;
};

// The main web pane's reaction to one navigation.
struct MainWebDecision
{
    // The keyboard: whether the page keeps it, and whether typed characters
    // still go to the quote screens.
    BOOL m_bWebKeepsKeys = FALSE;
    BOOL m_bForwardChars = TRUE;
    // The address the rules looked at.
    CString m_strWorking;
    // The keyword table ran (the address has a "#" before its end).
    BOOL m_bKeywords = FALSE;
    BOOL m_bBack = FALSE;            // 返回, and nothing else
    BOOL m_bMarketOverview = FALSE;  // "wodhq"
    BOOL m_bGoldStockScan = FALSE;   // "jgsm"
    BOOL m_bSpecialPage = FALSE;     // "tvsj"
    BOOL m_bNews = FALSE;            // "news": the news viewer with m_news
    NewsLinkValues m_news;
    // "zidingyi" (0) or "wodezixunlist" (1): the custom news-column popup
    // with the tag string and the URL text; -1 for none.
    int m_nColumnMode = -1;
    CString m_strColumnTag;
    CString m_strColumnUrl;
    // A page of the start screen is still loading while logged in.
    BOOL m_bBusyMessage = FALSE;
};

// The rules of the main web pane for an address, with the address
// fragments of pages that keep the keyboard and the login state.
MainWebDecision DecideMainWebNavigation(const CString& strAddress, const std::vector<CString>& webNotKeys,
                                        BOOL bOnline);

// The six values of a news link's address (see DecideMainWebNavigation).
NewsLinkValues ParseNewsLink(const CString& strWorking);

// The address the rules of every pane look at: for the browser's error page
// the failed address after its first "#"; otherwise the address itself.
CString WorkingWebAddress(const CString& strAddress);

// The expert consultation window's panes.
enum class DoctorAction
{
    None,       // the navigation goes on, nothing more
    Hide,       // "Back": the window hides and the view returns
    OpenRight,  // a menu link: the right pane opens m_strRightUrl
};
struct DoctorDecision
{
    DoctorAction m_action = DoctorAction::None;
    CString m_strRightUrl;
};
DoctorDecision DecideDoctorNavigation(const CString& strAddress, BOOL bConnected, const CString& strUser);
// The right pane's first page on the expert server (mode 1).
CString DoctorIndexAddress(const CString& strServer, BOOL bConnected, const CString& strUser);

// The local service pages, in the order the window opens requested ones.
enum : int {
    LOCAL_PAGE_MAIN = 0,
    LOCAL_PAGE_MY_NEWS,
    LOCAL_PAGE_SERVICE,
    LOCAL_PAGE_INFORMATION,
    LOCAL_PAGE_ONLINE_SUPPORT,
    LOCAL_PAGE_COUNT,
};
// The relative path of a local page ("MainWeb\\Main.html").
const char* LocalPagePath(int nPage);
// The file address of a local page under the application folder (which
// ends with a separator).
CString LocalPageAddress(const CString& strAppDir, int nPage);
// The local service-page window: -1 nothing, WEBDESK_MARKET_OVERVIEW, or
// the local page to open in the same pane.
constexpr int WEBDESK_MARKET_OVERVIEW = 100;
int DecideWebDeskNavigation(const CString& strAddress);

// A value put into a URL path or query: every byte but letters, digits and
// "-._~" as %XX, so a name or tag cannot change the address it goes into.
CString PercentEncodeUrlValue(const CString& strValue);
// The whole decimal numbers of an id list, whatever separates them.
std::vector<int> SplitIdList(const CString& strIds);
