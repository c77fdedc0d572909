// Web-page commands: pages of the provider's web site shown in the start
// screen's home web window, by URL-list name or built-in address; the 返回
// command; the online tutorial list.
#include <chrono>
#include <map>
#include <thread>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/StartMenuBlock.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "news/WebViewHost.h"
#include "news/WebViewKeywords.h"
#include "platform/Profile.h"
#include "blocks/BlockBase.h"
#include "net/HttpDownloadWorker.h"
#include "platform/File.h"
#include "platform/HttpClient.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Sync.h"
#include "platform/SystemPath.h"

namespace {

// One web command. pszKey is looked up in the URL list first; bPublicSite and pszPath build the
// address only when the list has none.
struct WebPage
{
    UINT nID;
    const char* pszKey;
    BOOL bPublicSite;
    // Starts with "/" because it is joined straight to the site's address.
    const char* pszPath;
};

// The search takes the first row with the ID, so an ID must stand here once, while names may
// repeat. 33006 and 32932 share a name and so get the same listed address; they differ only in the
// built-in one.
const WebPage kWebPages[] = {
    {33006, "信息早报", TRUE, "/ork/web/xxzb/index.aspx"},
    {32932, "信息早报", FALSE, "/web/xxzb/index.aspx"},
    {32896, "投资顾问", FALSE, "/web/Consultant/Default.aspx"},
    {32967, "投资顾问", FALSE, "/web/Consultant/Default.aspx"},
    {32897, "客服中心", FALSE, "/web/MCC/service_begin.aspx"},
    {32968, "客服中心", FALSE, "/web/MCC/service_begin.aspx"},
    {32898, "Orlesk专区", FALSE, "/web/channel/index.html"},
    {32979, "Orlesk专区", FALSE, "/web/channel/index.html"},
    {32966, "投资日历", FALSE, "/web/Calendar/Default.aspx"},
    {32933, "Tavrin视点", FALSE, "/web/tvsd/index.aspx"},
    {32965, "财经资讯", FALSE, "/web/MyNews/NewsList.aspx"},
    {32978, "财经资讯", FALSE, "/web/MyNews/NewsList.aspx"},
    {32971, "致胜周刊", FALSE, "/web/zszk/index.aspx"},
    {32969, "主力情报", FALSE, "/web/MainInformation/Default.aspx"},
    {32970, "半月报告", FALSE, "/web/bybg/index.aspx"},
    {32981, "特色统计", FALSE, "/web/xh08/"},
    {32962, "Tavrin证券网", TRUE, "/"},
};

// An address from the server's text is opened only when it is a web page.
BOOL IsWebAddress(const CString& strUrl)
{
    CString s = strUrl.Left(8);
    s.MakeLower();
    return s.Left(7) == "http://" || s == "https://";
}

// A name from the server's text that can stand as a file name.
BOOL IsSafeFileName(const CString& strName)
{
    // Refusing a leading dot also refuses "." and "..".
    if (strName.IsEmpty() || strName.GetLength() > 100 || strName[0] == '.') return FALSE;
    for (int i = 0; i < strName.GetLength(); ++i) {
        const char c = strName[i];
        // Slash, backslash and colon are not in the set, so a name cannot carry a path, nor can
        // "&" or "?" slip into the request built from it. Bytes from 0x80 up let Chinese names
        // through; the cast is needed because a signed char would make them negative.
        const BOOL bOk = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
                         c == '_' || c == '-' || static_cast<unsigned char>(c) >= 0x80;
        if (!bOk) return FALSE;
    }
    return TRUE;
}

// A tutorial file bigger than this is not taken.
constexpr size_t kMaxMediaBytes = 256u << 20;

}  // namespace

// The text after the last dot decides, in either case of letters: "a.PDF" passes, while
// "a.pdf.exe" counts as "exe" and is refused.
BOOL IsTutorialMediaName(const CString& strName)
{
    // Documents, pictures, sound and video: types the desktop shows or
    // plays. Anything else (a launcher, a script, a program) could run.
    static const char* const kTypes[] = {"htm", "html", "txt", "pdf", "jpg", "jpeg", "png", "gif", "bmp",
                                         "mp3", "wav", "wma", "ogg", "mp4", "m4v", "avi", "wmv", "asf",
                                         "mpg", "mpeg", "mov", "mkv", "webm", "flv", "rm",  "rmvb"};
    if (!IsSafeFileName(strName)) return FALSE;
    const int nDot = strName.ReverseFind('.');
    if (nDot <= 0) return FALSE;
    const CString strType = strName.Mid(nDot + 1);
    for (const char* pszType : kTypes)
        if (strType.CompareNoCase(pszType) == 0) return TRUE;
    return FALSE;
}

// The URL list goes before the built-in address, so the server can move a page. An ID outside the
// table gives an empty string.
CString CChildView::GetWebPageAddress(UINT nID)
{
    for (const WebPage& page : kWebPages) {
        if (page.nID != nID) continue;
        CString strUrl = theApp.GetWebUrl(page.pszKey);
        if (strUrl.IsEmpty()) strUrl = theApp.GetProviderSite(page.bPublicSite) + page.pszPath;
        return strUrl;
    }
    return CString();
}

void CChildView::OpenWebPage(const CString& strUrl)
{
    if (!theApp.m_bOnline) {
        AfxMessageBox("请先登陆!");
        return;
    }
    // This empties the back history as well, so no earlier chart is left to return to. It comes
    // after the login check: a refused command leaves the screen as it was.
    ClearScreens();
    if (g_pMainFrame) g_pMainFrame->ClosePopupWindows();
    theApp.SetHomeMode();
    m_nScreen = m_nLastScreen = SCREEN_HOME;
    ShowHomePage(strUrl);
    Invalidate(FALSE);
}

// Goes back by one of three ways: outside home mode it acts as the Escape key, on another web page
// it loads the home page, and on the home page itself it turns to the ticker strip.
void CChildView::OnBack()
{
    if (!theApp.m_bHomeMode) {
        KeyDown(VK_ESCAPE);
        return;
    }
    auto* pStart = dynamic_cast<CStartMenuBlock*>(m_startMenuBlock.get());
    const CString strShown = pStart ? pStart->GetShownUrl() : CString();
    // Without a start block the address is empty, the search gives -1 and the home page is asked
    // for.
    if (strShown.Find("web/Default.aspx") < 0) {
        CString strUrl = theApp.GetWebUrl("我的首页");
        if (strUrl.IsEmpty()) strUrl = theApp.GetProviderSite(FALSE) + "/web/Default.aspx";
        // Encoded, a "&" or "#" in the user name cannot cut the query value short.
        ShowHomePage(strUrl + "?UserName=" + PercentEncodeUrlValue(theApp.m_strUser));
        return;
    }
    // The home page is shown already: the broadcast pane's enlarge button,
    // while the ticker strip is tall.
    if (m_tickerBlock && m_nTickerHeight == TICKER_TALL) {
        const CRect rc = m_tickerBlock->m_rect;
        m_tickerBlock->LButtonUp(CPoint(rc.left + 2, rc.top + 2));
    }
}

void CChildView::ShowPageBusyMessage()
{
    MessageBox("\n页面正在下载，网络忙，请等待!", "", MB_OK);
    // The caller gets control back only 1.5 seconds after the box is closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

// Fetches the index, lets the user pick a title, then opens its web address or downloads its file.
// If the index cannot be fetched, the dialog still opens, with an empty list.
void CChildView::OnTutorial()
{
    // Title to target; when a title comes twice, the later line wins.
    std::map<CString, CString> items;
    const CString strUrl = MakeHttpUrl(theApp.m_strServer + "/isapidll/download.dll?GetMediaIndex&" +
                                       theApp.m_strUser + "&" + theApp.m_strPassword + "&index.txt");
    CHttpSession session("My Session");
    CHttpRequest request;
    if (request.Open(session, strUrl) && request.GetStatusCode() == 200) {
        std::string body;
        char buffer[4096];
        int n;
        // The index is a short text: at most 1 MB is read.
        while ((n = request.Read(buffer, sizeof(buffer))) > 0 && body.size() < (1u << 20)) body.append(buffer, n);
        size_t nStart = 0;
        while (nStart < body.size()) {
            size_t nEnd = body.find('\n', nStart);
            // A last line without a line feed runs to the end of the text; nStart then passes the
            // size and the loop ends.
            if (nEnd == std::string::npos) nEnd = body.size();
            CString strLine(body.substr(nStart, nEnd - nStart));
            nStart = nEnd + 1;
            strLine.Trim();
            // "Basics<a.pdf>" has its brackets at 6 and 12, which gives the title "Basics" and the
            // five characters "a.pdf". A line with no title before "<" is skipped.
            const int nOpen = strLine.Find('<'), nClose = strLine.Find('>');
            if (strLine.IsEmpty() || nOpen <= 0 || nClose <= 0 || nClose < nOpen) continue;
            items[strLine.Left(nOpen)] = strLine.Mid(nOpen + 1, nClose - nOpen - 1);
        }
    }
    request.Close();
    CString strKey;
    if (!RunTutorialDlg(this, items, strKey) || strKey.IsEmpty()) return;
    auto it = items.find(strKey);
    if (it == items.end()) return;
    CString strValue = it->second;
    strValue.Trim();
    if (strValue.IsEmpty()) return;
    // The target starts at index 4: the three letters and one separator, whatever it is, are
    // dropped. A bare "URL" leaves an empty target, which IsWebAddress refuses.
    if (strValue.Left(3) == "URL") {
        // Only web addresses from the server's text are opened.
        const CString strTarget = strValue.Mid(4);
        if (IsWebAddress(strTarget)) ShellExecute(this, "open", strTarget, nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    // The media address carries the password: the program fetches the file
    // itself and opens the local copy, so no browser or log sees it.
    if (!IsTutorialMediaName(strValue)) {
        AfxMessageBox("不能打开此类型的教程文件：" + strValue);
        return;
    }
    const CString strLocal = "Temp\\" + strValue;
    const CString strMedia = MakeHttpUrl(theApp.m_strServer + "/isapidll/download.dll?GetMediaIndex&" +
                                         theApp.m_strUser + "&" + theApp.m_strPassword + "&" + strValue);
    CHttpRequest media;
    if (!media.Open(session, strMedia) || media.GetStatusCode() != 200) return;
    std::string bytes;
    char buffer[16384];
    int n;
    while ((n = media.Read(buffer, sizeof(buffer))) > 0) {
        // Checked before appending, so bytes never grows past the limit; a bigger file is dropped
        // whole and nothing is saved.
        if (bytes.size() + static_cast<size_t>(n) > kMaxMediaBytes) return;
        bytes.append(buffer, n);
    }
    // Read ends the loop at the end of the file and on an error alike. IsFailed tells them apart,
    // so a file cut short is neither saved nor opened.
    if (media.IsFailed() || !SaveFileAtomically(strLocal, bytes)) return;
    ShellExecute(this, "open", strLocal, nullptr, nullptr, SW_SHOWNORMAL);
}

// ---------------------------------------------------------------------------
// What the browser panes ask of the view and the frame

namespace {

// A server of section System, without a trailing "/".
CString ReadServerSite(const char* pszKey, const char* pszDefault)
{
    char buffer[260] = {0};
    GetPrivateProfileString("System", pszKey, pszDefault, buffer, sizeof(buffer), theApp.GetIniFile());
    CString strServer = buffer;
    // Strips every trailing slash, so that a path starting with "/" can be appended; the empty
    // test keeps the index from becoming -1.
    while (!strServer.IsEmpty() && strServer[strServer.GetLength() - 1] == '/')
        strServer = strServer.Left(strServer.GetLength() - 1);
    return strServer;
}

// Passes the browser panes' requests on to the view, the frame and the application, so the panes
// need to know only CWebViewHost.
class CWebServices : public CWebViewHost
{
public:
    explicit CWebServices(CChildView& view) : m_view(view) {}

    void OnBack() override { m_view.OnBack(); }
    void ShowMarketOverview() override { m_view.ShowMarketOverview(); }
    void OnGoldStockScan() override
    {
        if (g_pMainFrame) g_pMainFrame->OnGoldStockScan();
    }
    void OnSpecialStockPage() override { m_view.OnSpecialStockPage(); }
    void ShowPageBusyMessage() override { m_view.ShowPageBusyMessage(); }
    void OpenNewsLink(const NewsLinkValues& news) override { OpenNewsViewer(news); }

    BOOL HasCurrentBlock() override { return m_view.m_pBlock != nullptr; }
    // The view shows no block over its current one.
    BOOL HasPopupBlock() override { return FALSE; }
    void CharInput(UINT nChar) override { m_view.CharInput(nChar); }
    void KeyDownFromWeb(UINT nChar) override { m_view.KeyDown(nChar); }

    std::vector<CString> GetWebNotKeys() override { return theApp.m_webNotKeys; }
    CString GetWebServer() override { return theApp.GetProviderSite(FALSE); }
    CString GetExpertServer() override { return ReadServerSite("ExpertServer", "http://doctor.tavrinorlesk.com"); }
    CString GetAppDir() override { return theApp.m_strAppDir; }
    BOOL IsOnline() override { return theApp.m_bOnline; }
    BOOL IsQuoteConnected() override { return m_view.m_rDataSocket.m_bConnected; }
    CString GetUserName() override { return theApp.m_strUser; }

    void HideDoctorWindow() override
    {
        // The last parameter picks the window: 0 here, 1 in HideOnlineWindow.
        if (g_pMainFrame) g_pMainFrame->SendMessage(WM_FRAME_HIDE_CONTENT, 0, 0);
    }
    void OpenDoctorRightUrl(const CString& strUrl) override
    {
        // Stored before the message is sent, because the message itself carries no address.
        SetConsultRightUrl(strUrl);
        if (g_pMainFrame) g_pMainFrame->SendMessage(WM_FRAME_CONSULT_URL, 0, 0);
    }
    void HideOnlineWindow() override
    {
        if (g_pMainFrame) g_pMainFrame->SendMessage(WM_FRAME_HIDE_CONTENT, 0, 1);
    }

private:
    // Not owned: the view must outlive this object.
    CChildView& m_view;
};

}  // namespace

// The caller owns the host and must let go of it before the view is destroyed.
std::unique_ptr<CWebViewHost> MakeWebViewServices(CChildView& view)
{
    return std::make_unique<CWebServices>(view);
}

// Read from the ini file at each call, with the built-in address when the key is missing.
CString GetStockServerSite()
{
    return ReadServerSite("StockServer", "http://stock.tavrinorlesk.com");
}
