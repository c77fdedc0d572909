/*
 * Decides what a starting navigation means for each browser pane, without touching a browser. The
 * Decide functions reduce an error-page address with WorkingWebAddress, then look for keywords
 * only if HasKeywordPart finds text after the "#"; the outcome goes back as a struct or a number
 * for the caller to carry out. The other functions build addresses, encoding user names on the
 * way, and read numbers from id lists. No state is kept between calls.
 */
#include "news/WebViewKeywords.h"

#include "platform/SystemPath.h"

namespace {

// A keyword acts only after the address's first character.
BOOL HasKeyword(const CString& strWorking, const char* pszKeyword)
{
    // Position 0 does not count: "a#wodhq" matches "wodhq", while "wodhq#a" does not.
    return strWorking.Find(pszKeyword) > 0;
}

// "#" present and not the last character.
BOOL HasKeywordPart(const CString& strWorking)
{
    const int nHash = strWorking.Find('#');
    return nHash >= 0 && nHash != strWorking.GetLength() - 1;
}

}  // namespace

CString WorkingWebAddress(const CString& strAddress)
{
    // For "dnserror.htm#page#wodhq" the result is "page#wodhq", with the inner "#" kept for the
    // keyword rules.
    if (strAddress.Find("dnserror") < 0) return strAddress;
    const int nHash = strAddress.Find('#');
    // Without a "#" no failed address can be taken: the address stays.
    return nHash >= 0 ? strAddress.Mid(nHash + 1) : strAddress;
}

NewsLinkValues ParseNewsLink(const CString& strWorking)
{
    const int nHash = strWorking.Find('#');
    CString strRest = strWorking;
    strRest.Replace("%20", " ");
    strRest = strRest.Mid(nHash < 0 ? 0 : nHash);
    CString* values[6];
    NewsLinkValues news;
    values[0] = &news.m_strNewsId;
    values[1] = &news.m_strClassId;
    values[2] = &news.m_strTitle;
    values[3] = &news.m_strAuthor;
    values[4] = &news.m_strDate;
    values[5] = &news.m_strSource;
    int nPos = 0;
    // Values are taken by position; the names before "=" are not compared. "#news&id=5&c=2" gives
    // news id "5" and class id "2" and leaves the other four empty.
    for (int i = 0; i < 6; ++i) {
        const int nEqual = strRest.Find('=', nPos);
        if (nEqual < 0) break;
        nPos = nEqual + 1;
        // The last value runs to the end of the address, so it may contain "&".
        if (i == 5) {
            *values[i] = strRest.Mid(nPos);
            break;
        }
        int nAmp = strRest.Find('&', nPos);
        if (nAmp < 0) nAmp = strRest.GetLength();
        *values[i] = strRest.Mid(nPos, nAmp - nPos);
        nPos = nAmp;
    }
    return news;
}

MainWebDecision DecideMainWebNavigation(const CString& strAddress, const std::vector<CString>& webNotKeys,
                                        BOOL bOnline)
{
    MainWebDecision d;
    CString strWorking = strAddress;
    int n = strWorking.Find("#jsclose");
    if (n >= 0) {
        // The cut takes the "#" along and drops what follows. If both markers occur, the earlier
        // one decides: "a#jlopen#jsclose" becomes "a#jlopen" here and ends with character
        // forwarding on.
        strWorking = strWorking.Left(n);
        d.m_bForwardChars = FALSE;
        d.m_bWebKeepsKeys = TRUE;
    }
    n = strWorking.Find("#jlopen");
    if (n >= 0) {
        strWorking = strWorking.Left(n);
        d.m_bForwardChars = TRUE;
        d.m_bWebKeepsKeys = TRUE;
    }
    if (strAddress.Find("dnserror") >= 0) strWorking = WorkingWebAddress(strAddress);
    d.m_strWorking = strWorking;
    for (const CString& strKey : webNotKeys) {
        // An empty fragment stands in every address.
        if (strKey.IsEmpty() || strWorking.Find(strKey) >= 0) {
            d.m_bWebKeepsKeys = TRUE;
            break;
        }
    }
    if (!HasKeywordPart(strWorking)) {
        if (bOnline && strWorking.Find("main.html") >= 0) d.m_bBusyMessage = TRUE;
        return d;
    }
    d.m_bKeywords = TRUE;
    if (strWorking.Find("Back") >= 0) {
        d.m_bBack = TRUE;
        return d;
    }
    // These two are independent of each other and of the chain below, where the first match wins:
    // an address with both "tvsj" and "news" leaves m_news empty.
    d.m_bMarketOverview = HasKeyword(strWorking, "wodhq");
    d.m_bGoldStockScan = HasKeyword(strWorking, "jgsm");
    if (HasKeyword(strWorking, "tvsj")) {
        d.m_bSpecialPage = TRUE;
    } else if (HasKeyword(strWorking, "news")) {
        d.m_bNews = TRUE;
        d.m_news = ParseNewsLink(strWorking);
    } else if (HasKeyword(strWorking, "zidingyi") || HasKeyword(strWorking, "wodezixunlist")) {
        const BOOL bChoose = HasKeyword(strWorking, "zidingyi");
        d.m_nColumnMode = bChoose ? 0 : 1;
        const int nTag = strWorking.Find("tagid=");
        if (nTag >= 0) {
            const int nFrom = nTag + 6;
            // Mode 0 takes the tag up to the end of the address. Mode 1 needs a "Url=" behind it:
            // "tagid=3,7Url=p" gives "3,7", and without "Url=" the tag stays empty.
            if (bChoose) {
                d.m_strColumnTag = strWorking.Mid(nFrom);
            } else {
                const int nUrl = strWorking.Find("Url=", nFrom);
                if (nUrl >= 0) d.m_strColumnTag = strWorking.Mid(nFrom, nUrl - nFrom);
            }
        }
        const int nUrl = strWorking.Find("Url=");
        if (nUrl >= 0) d.m_strColumnUrl = strWorking.Mid(nUrl + 4);
    }
    return d;
}

DoctorDecision DecideDoctorNavigation(const CString& strAddress, BOOL bConnected, const CString& strUser)
{
    DoctorDecision d;
    const CString strWorking = WorkingWebAddress(strAddress);
    if (!HasKeywordPart(strWorking)) return d;
    if (strWorking.Find("Back") >= 0) {
        d.m_action = DoctorAction::Hide;
        return d;
    }
    if (strWorking.Find("left.asp") < 0 && strWorking.Find("leff.asp") < 0) return d;
    // The menu page's folder (its name "newleff.asp" is eleven characters)
    // and the page named after "#" and three characters.
    const int nHash = strWorking.Find('#');
    // For "web/newleff.asp#abcright.asp" nHash is 15: Left(4) gives "web/" and Mid(19) gives
    // "right.asp".
    d.m_strRightUrl = strWorking.Left(nHash >= 11 ? nHash - 11 : 0) + strWorking.Mid(nHash + 4);
    if (bConnected) d.m_strRightUrl += "?username=" + PercentEncodeUrlValue(strUser) + "&usertype=ORK";
    d.m_action = DoctorAction::OpenRight;
    return d;
}

CString DoctorIndexAddress(const CString& strServer, BOOL bConnected, const CString& strUser)
{
    // While not connected the username parameter stays, with an empty value.
    return strServer + "/Index.aspx?username=" + (bConnected ? PercentEncodeUrlValue(strUser) : CString()) +
           "&usertype=ORK";
}

const char* LocalPagePath(int nPage)
{
    // Indexed by LOCAL_PAGE_*, so both orders must agree; an index out of range gives an empty
    // path.
    static const char* const kPaths[LOCAL_PAGE_COUNT] = {
        "MainWeb\\Main.html", "MainWeb\\mynews.html", "MainWeb\\service.html", "MainWeb\\information.html",
        "MainWeb\\online_support.html",
    };
    return nPage >= 0 && nPage < LOCAL_PAGE_COUNT ? kPaths[nPage] : "";
}

CString LocalPageAddress(const CString& strAppDir, int nPage)
{
    // The file as it exists, whatever letter case the path is written in.
    CString strPath = ToRealPath(strAppDir + LocalPagePath(nPage)).c_str();
    // Leading slashes are stripped below because the prefix already ends with one.
    strPath.Replace('\\', '/');
    while (!strPath.IsEmpty() && strPath[0] == '/') strPath = strPath.Mid(1);
    return "file:///" + strPath;
}

int DecideWebDeskNavigation(const CString& strAddress)
{
    const CString strWorking = WorkingWebAddress(strAddress);
    if (!HasKeywordPart(strWorking)) return -1;
    // The first match wins, so the order of these tests settles an address with two keywords.
    if (HasKeyword(strWorking, "wodhq")) return WEBDESK_MARKET_OVERVIEW;
    if (HasKeyword(strWorking, "wodzx")) return LOCAL_PAGE_MY_NEWS;
    if (HasKeyword(strWorking, "touzrl")) return LOCAL_PAGE_INFORMATION;
    if (HasKeyword(strWorking, "wodcpjl")) return LOCAL_PAGE_ONLINE_SUPPORT;
    if (HasKeyword(strWorking, "kefzx")) return LOCAL_PAGE_SERVICE;
    return -1;
}

CString PercentEncodeUrlValue(const CString& strValue)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: where char is signed, 0xB0 would be negative and index outside
    // kHex. Here it becomes "%B0", from the digits 11 and 0.
    for (unsigned char c : strValue.str()) {
        const bool bPlain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
        if (bPlain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return CString(out);
}

std::vector<int> SplitIdList(const CString& strIds)
{
    std::vector<int> ids;
    const std::string& s = strIds.str();
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] < '0' || s[i] > '9') {
            ++i;
            continue;
        }
        long long n = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // A run too long for an id is no id of a column.
            if (n <= 1000000000LL) n = n * 10 + (s[i] - '0');
            // Digits are consumed even after n stops growing, so an overlong run is dropped whole
            // and its tail is not read as another id.
            ++i;
        }
        if (n <= 0x7FFFFFFF) ids.push_back(static_cast<int>(n));
    }
    return ids;
}
