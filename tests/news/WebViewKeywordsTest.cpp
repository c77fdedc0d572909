// The browser panes' address rules without a browser: the main web pane's
// keyboard flags and keyword table, news and column links, the expert
// window's menu links, the local pages' keywords; and the custom news
// column's configuration, marking by whole ids and request addresses, with
// every user value percent-encoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "news/MyColumnConfig.h"
#include "news/WebViewKeywords.h"

namespace {

const std::vector<CString> kNoKeys;

MainWebDecision Decide(const char* pszUrl, const std::vector<CString>& notKeys = kNoKeys, BOOL bOnline = FALSE)
{
    return DecideMainWebNavigation(pszUrl, notKeys, bOnline);
}

// Which actions of the keyword table ran, as letters: B back, O overview,
// G gold scan, S special page, N news, 0/1 column popup of that mode.
std::string Actions(const MainWebDecision& d)
{
    std::string s;
    if (d.m_bBack) s += 'B';
    if (d.m_bMarketOverview) s += 'O';
    if (d.m_bGoldStockScan) s += 'G';
    if (d.m_bSpecialPage) s += 'S';
    if (d.m_bNews) s += 'N';
    if (d.m_nColumnMode >= 0) s += static_cast<char>('0' + d.m_nColumnMode);
    return s;
}

TEST(MainWebKeywords, KeywordTableActions)
{
    struct Case
    {
        const char* pszUrl;
        const char* pszActions;
    };
    const Case cases[] = {
        {"http://h/p.aspx#wodhq", "O"},
        {"http://h/p.aspx#jgsm", "G"},
        {"http://h/p.aspx#tvsj", "S"},
        {"http://h/p.aspx#news?id=1", "N"},
        {"http://h/p.aspx#zidingyi&tagid=3", "0"},
        {"http://h/p.aspx#wodezixunlist&tagid=1Url=x", "1"},
        // "Back" alone acts, wherever it stands.
        {"Back#wodhq", "B"},
        {"http://h/p.aspx#Back&wodhq&jgsm", "B"},
        // Both independent keywords, then the first of the chain only.
        {"http://h/p.aspx#wodhq&jgsm&news&tvsj&zidingyi", "OGS"},
        {"http://h/p.aspx#news&zidingyi", "N"},
        // A keyword at the first character does not count.
        {"wodhq#x", ""},
        {"news#wodhq", "O"},
        // A "#" at the end: no keyword table.
        {"http://h/wodhq.aspx#", ""},
        {"http://h/wodhq.aspx", ""},
    };
    for (const Case& c : cases) {
        const MainWebDecision d = Decide(c.pszUrl);
        EXPECT_EQ(c.pszActions, Actions(d)) << c.pszUrl;
    }
    EXPECT_FALSE(Decide("http://h/wodhq.aspx#").m_bKeywords);
    EXPECT_TRUE(Decide("http://h/p.aspx#x").m_bKeywords);
}

TEST(MainWebKeywords, KeyboardFlags)
{
    // "#jsclose" first also cuts "#jlopen" away: characters stay with the page.
    MainWebDecision d = Decide("http://h/p.aspx#jsclose#jlopen");
    EXPECT_FALSE(d.m_bForwardChars);
    EXPECT_TRUE(d.m_bWebKeepsKeys);
    EXPECT_EQ(CString("http://h/p.aspx"), d.m_strWorking);
    d = Decide("http://h/p.aspx#jlopen#jsclose");
    EXPECT_TRUE(d.m_bForwardChars);
    EXPECT_TRUE(d.m_bWebKeepsKeys);
    d = Decide("http://h/p.aspx");
    EXPECT_TRUE(d.m_bForwardChars);
    EXPECT_FALSE(d.m_bWebKeepsKeys);
    // Pages named in the settings keep the keyboard; an empty entry names all.
    EXPECT_TRUE(Decide("http://h/login.aspx", {"login"}).m_bWebKeepsKeys);
    EXPECT_FALSE(Decide("http://h/p.aspx", {"login"}).m_bWebKeepsKeys);
    EXPECT_TRUE(Decide("http://h/p.aspx", {CString()}).m_bWebKeepsKeys);
}

TEST(MainWebKeywords, BusyMessageOnlyOnlineForTheMainPageWithoutKeyword)
{
    EXPECT_TRUE(Decide("file:///app/MainWeb/main.html", kNoKeys, TRUE).m_bBusyMessage);
    EXPECT_FALSE(Decide("file:///app/MainWeb/main.html", kNoKeys, FALSE).m_bBusyMessage);
    EXPECT_FALSE(Decide("file:///app/MainWeb/main.html#wodhq", kNoKeys, TRUE).m_bBusyMessage);
}

TEST(MainWebKeywords, ErrorPageCarriesTheFailedAddress)
{
    const CString strError = CString("res://ieframe.dll/dnserror.htm") + "#http://down/p.aspx#wodhq";
    EXPECT_EQ(CString("http://down/p.aspx#wodhq"), WorkingWebAddress(strError));
    EXPECT_EQ("O", Actions(DecideMainWebNavigation(strError, kNoKeys, FALSE)));
    // Without a "#" the address stays as it came.
    EXPECT_EQ(CString("res://dnserror.htm"), WorkingWebAddress("res://dnserror.htm"));
    EXPECT_EQ("", Actions(Decide("res://dnserror.htm")));
}

TEST(MainWebKeywords, NewsLinkValues)
{
    const MainWebDecision d =
        Decide("http://h/n.aspx#news?NewsID=77&ClassID=101&Title=A%20B&Author=me&Date=20260105&Source=x=y");
    ASSERT_TRUE(d.m_bNews);
    EXPECT_EQ(CString("77"), d.m_news.m_strNewsId);
    EXPECT_EQ(CString("101"), d.m_news.m_strClassId);
    EXPECT_EQ(CString("A B"), d.m_news.m_strTitle);
    EXPECT_EQ(CString("me"), d.m_news.m_strAuthor);
    EXPECT_EQ(CString("20260105"), d.m_news.m_strDate);
    // The last value is the rest, "=" and all.
    EXPECT_EQ(CString("x=y"), d.m_news.m_strSource);
    // Fewer values: the missing ones stay empty.
    const NewsLinkValues few = ParseNewsLink("http://h/n.aspx#news?a=1&b=2");
    EXPECT_EQ(CString("1"), few.m_strNewsId);
    EXPECT_EQ(CString("2"), few.m_strClassId);
    EXPECT_TRUE(few.m_strTitle.IsEmpty());
    EXPECT_TRUE(few.m_strSource.IsEmpty());
}

TEST(MainWebKeywords, ColumnLinkValues)
{
    MainWebDecision d = Decide("http://h/c.aspx#zidingyi&tagid=12");
    EXPECT_EQ(0, d.m_nColumnMode);
    EXPECT_EQ(CString("12"), d.m_strColumnTag);
    d = Decide("http://h/c.aspx#wodezixunlist&tagid=5,6Url=http://h/list.aspx");
    EXPECT_EQ(1, d.m_nColumnMode);
    EXPECT_EQ(CString("5,6"), d.m_strColumnTag);
    EXPECT_EQ(CString("http://h/list.aspx"), d.m_strColumnUrl);
    // No "Url=" after the tag: an empty tag string; no "tagid=": empty too.
    EXPECT_TRUE(Decide("http://h/c.aspx#wodezixunlist&tagid=5").m_strColumnTag.IsEmpty());
    EXPECT_TRUE(Decide("http://h/c.aspx#zidingyi").m_strColumnTag.IsEmpty());
}

TEST(DoctorKeywords, MenuLinksBackAndOtherAddresses)
{
    DoctorDecision d = DecideDoctorNavigation("http://e/newleff.asp#abcIndex.aspx", TRUE, "张三 a&b");
    EXPECT_EQ(DoctorAction::OpenRight, d.m_action);
    EXPECT_EQ(CString("http://e/Index.aspx?username=%D5%C5%C8%FD%20a%26b&usertype=ORK"), d.m_strRightUrl);
    d = DecideDoctorNavigation("http://e/newleff.asp#abcIndex.aspx", FALSE, "guest");
    EXPECT_EQ(CString("http://e/Index.aspx"), d.m_strRightUrl);
    EXPECT_EQ(DoctorAction::Hide, DecideDoctorNavigation("http://e/Index.aspx#Back", TRUE, "u").m_action);
    EXPECT_EQ(DoctorAction::None, DecideDoctorNavigation("http://e/Index.aspx#abc", TRUE, "u").m_action);
    EXPECT_EQ(DoctorAction::None, DecideDoctorNavigation("http://e/newleff.asp", TRUE, "u").m_action);
    EXPECT_EQ(DoctorAction::None, DecideDoctorNavigation("http://e/newleff.asp#", TRUE, "u").m_action);
    // The error page of a menu link still opens it.
    d = DecideDoctorNavigation("res://x/dnserror.htm#http://e/newleff.asp#abcIndex.aspx", FALSE, "u");
    EXPECT_EQ(CString("http://e/Index.aspx"), d.m_strRightUrl);
    EXPECT_EQ(CString("http://e/Index.aspx?username=a%2Fb&usertype=ORK"), DoctorIndexAddress("http://e", TRUE, "a/b"));
    EXPECT_EQ(CString("http://e/Index.aspx?username=&usertype=ORK"), DoctorIndexAddress("http://e", FALSE, "a"));
}

TEST(WebDeskKeywords, FirstKeywordActs)
{
    struct Case
    {
        const char* pszUrl;
        int nAction;
    };
    const Case cases[] = {
        {"file:///a/MainWeb/Main.html#wodhq&wodzx", WEBDESK_MARKET_OVERVIEW},
        {"file:///a/MainWeb/Main.html#wodzx", LOCAL_PAGE_MY_NEWS},
        {"file:///a/MainWeb/Main.html#touzrl", LOCAL_PAGE_INFORMATION},
        {"file:///a/MainWeb/Main.html#wodcpjl", LOCAL_PAGE_ONLINE_SUPPORT},
        {"file:///a/MainWeb/Main.html#kefzx", LOCAL_PAGE_SERVICE},
        {"file:///a/MainWeb/Main.html#other", -1},
        {"file:///a/MainWeb/Main.html", -1},
        {"wodzx#x", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.nAction, DecideWebDeskNavigation(c.pszUrl)) << c.pszUrl;
    EXPECT_EQ(CString("file:///app/MainWeb/service.html"), LocalPageAddress("/app/", LOCAL_PAGE_SERVICE));
}

TEST(UrlValues, PercentEncodingAndIdLists)
{
    EXPECT_EQ(CString("abc-._~09"), PercentEncodeUrlValue("abc-._~09"));
    EXPECT_EQ(CString("a%2Fb%3Fc%26d%3De%23f%20g%25"), PercentEncodeUrlValue("a/b?c&d=e#f g%"));
    EXPECT_EQ(CString("%D6%D0"), PercentEncodeUrlValue("中"));
    EXPECT_EQ((std::vector<int>{12, 13, 7}), SplitIdList("12,13;x7"));
    EXPECT_TRUE(SplitIdList("").empty());
    // A run too long for an id is dropped, not wrapped into a small one.
    EXPECT_EQ((std::vector<int>{5}), SplitIdList("99999999999999999999,5"));
}

// ---------------------------------------------------------------------------
// The custom news column's configuration and requests

const char kConfig[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?><UserConfig>"
    "<NewsList><ClassIDList>12,13</ClassIDList></NewsList>"
    "<NewsConfig><Tags00>1</Tags00><Tags03>21</Tags03><Tags12>22</Tags12></NewsConfig></UserConfig>";

TEST(MyColumnConfig, IdListOfTheMode)
{
    struct Case
    {
        int nMode;
        const char* pszTag;
        const char* pszIds;
    };
    const Case cases[] = {
        {1, "", "12,13"}, {0, "3", "21"}, {0, "12", "22"}, {0, "", "1"}, {0, "3abc", "21"}, {0, "7", "kept"},
    };
    for (const Case& c : cases) {
        CString strIds = "kept";
        EXPECT_TRUE(ReadMyColumnIds(kConfig, c.nMode, c.pszTag, strIds));
        EXPECT_EQ(CString(c.pszIds), strIds) << c.nMode << " " << c.pszTag;
    }
    CString strIds = "kept";
    EXPECT_FALSE(ReadMyColumnIds("<UserConfig><NewsList>", 1, "", strIds));
    EXPECT_FALSE(ReadMyColumnIds(std::string("<a>\0</a>", 8), 1, "", strIds));
    EXPECT_EQ(CString("kept"), strIds);
}

TEST(MyColumnConfig, MarksWholeIdsOnly)
{
    std::vector<F9TagItem> tags(6);
    const int ids[] = {1, 2, 3, 12, 13, 123};
    for (size_t i = 0; i < tags.size(); ++i) tags[i].m_nId = ids[i];
    tags[5].m_nChosen = 1;
    MarkTagsByIdList(tags, "12,13");
    std::vector<int> chosen;
    for (const F9TagItem& tag : tags) chosen.push_back(tag.m_nChosen);
    // 12 marks neither 1 nor 2; a flag already set stays.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 1, 1}), chosen);
}

TEST(MyColumnConfig, AddressesEncodeUserValues)
{
    EXPECT_EQ(CString("http://w/ork/orkweb/UserConfigs/a%2F..%2Fb.xml"), MyColumnConfigAddress("http://w", "a/../b"));
    EXPECT_EQ(CString("http://w/web/page.aspx?Tags=3&UserName=a%26ClassID%3D9&ClassID=21"),
              MyColumnChoiceAddress("", "http://w", "3", "a&ClassID=9", 21));
    EXPECT_EQ(CString("http://x/web/set.aspx?Tags=1%202&UserName=u&ClassID=5&k=1"),
              MyColumnChoiceAddress("http://x/web/set.aspx?Tags=&UserName=&ClassID=&k=1", "http://w", "1 2", "u", 5));
    CString strHost, strPath;
    SplitChoiceAddress("http://127.0.0.1:81/web/page.aspx?Tags=1", strHost, strPath);
    EXPECT_EQ(CString("127.0.0.1:81"), strHost);
    EXPECT_EQ(CString("/web/page.aspx?Tags=1"), strPath);
    SplitChoiceAddress("http://h/page.aspx", strHost, strPath);
    EXPECT_TRUE(strHost.IsEmpty());
    EXPECT_EQ(CString("http://h/page.aspx"), strPath);
    EXPECT_TRUE(IsChoiceAccepted("ok"));
    EXPECT_FALSE(IsChoiceAccepted("OK"));
    EXPECT_FALSE(IsChoiceAccepted("ok\r\n"));
}

}  // namespace
