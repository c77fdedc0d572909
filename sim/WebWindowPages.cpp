/*
 * Answers the requests of the client's web windows: the per-user column settings, the keyword link
 * page, the expert and service pages and a mini page. WebWindowReply splits the target into path
 * and query, picks a branch by the lowered path and fills the reply. The settings live in a map in
 * memory, guarded by one mutex: /web/page.aspx changes them and the UserConfigs address returns
 * them as XML, so a change shows up in the next fetch. They are lost when the process ends.
 */
#include "WebWindowPages.h"

#include <cctype>
#include <map>
#include <mutex>

#include "NewsCatalog.h"

namespace {

// The member values are what a new user starts with. The tag numbers 1 and 3 are those offered by
// the two column links of KeywordPage.
struct UserConfig
{
    std::string newsList = "201,203";
    std::map<int, std::string> tags = {{1, "202"}, {3, "204"}};
};

// Guards g_configs and has to be held as long as a reference into the map is in use, not just for
// the lookup.
std::mutex g_configLock;
std::map<std::string, UserConfig> g_configs;

SimHttpReply Reply(const std::string& body, const char* pszType)
{
    SimHttpReply r;
    r.body = body;
    r.type = pszType;
    return r;
}

// Links are styled as blocks, so each stands on a line of its own without extra markup.
std::string Page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\r\n<html><head><meta charset=\"gbk\"><title>" + title +
           "</title>\r\n<style>body{background:#10182a;color:#d8dde3;font-family:sans-serif;margin:16px}"
           "a{color:#f0c040;display:block;margin:6px 0}h1{font-size:18px}</style></head>\r\n<body><h1>" +
           title + "</h1>\r\n" + body + "</body></html>\r\n";
}

// The value of a query parameter, %XX decoded; false when absent.
bool QueryValue(const std::string& query, const std::string& name, std::string& value)
{
    // Walks the pairs between ampersands; the first match wins. Names are compared exactly, case
    // included, and a pair without an equals sign is passed over, while "a=" counts as present
    // with an empty value. In "Tags=3&UserName=ab" the first pair ends at 6, the search goes on at
    // 7 and UserName yields ab. When nothing matches, value keeps its content.
    size_t pos = 0;
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(pos, end - pos);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == name) {
            // Decoding comes after the split, so an encoded ampersand stays part of the value.
            value = PercentDecode(pair.substr(eq + 1));
            return true;
        }
        pos = end + 1;
    }
    return false;
}

// Digits only, so a sign or a space fails, and so does an empty string. The length limit also
// bounds the value: two digits mean at most 99.
bool IsNumber(const std::string& s, size_t maxLen)
{
    if (s.empty() || s.size() > maxLen) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string ConfigXml(const UserConfig& config)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<UserConfig>\r\n<NewsList><ClassIDList>" +
                      config.newsList + "</ClassIDList></NewsList>\r\n<NewsConfig>\r\n";
    // The map is ordered, so the elements come out by ascending column. Column 3 becomes Tags03.
    for (const auto& [column, ids] : config.tags) {
        char name[16];
        std::snprintf(name, sizeof(name), "Tags%02d", column);
        xml += std::string("<") + name + ">" + ids + "</" + name + ">\r\n";
    }
    return xml + "</NewsConfig>\r\n</UserConfig>\r\n";
}

// The page with the client's keyword links; "click=<id>" in the query makes
// it follow that link once loaded, as a user's click would.
std::string KeywordPage(const std::string& strSelf, const std::string& query, const CSimNewsCatalog& news)
{
    const std::string page = strSelf + "/web/MyNews/MyColumn.aspx";
    std::string click;
    // The id is pasted into script text, so only 1 to 15 lower case letters and digits are
    // accepted; anything else drops the script. The empty test is needed because find_first_not_of
    // finds nothing in an empty string either. An accepted value is column1, for example.
    if (QueryValue(query, "click", click) && !click.empty() && click.size() < 16 &&
        click.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos)
        click = "<script>window.addEventListener('load',function(){document.getElementById('" + click +
                "').click();});</script>\r\n";
    else
        click.clear();
    // Today's first focus headline, with the six values the news viewer takes.
    std::string headline = "<a id=\"news\" href=\"" + page + "#news?NewsID=0&ClassID=101&Title=&Author=&Date=&Source=\">今日焦点</a>\r\n";
    // Takes the first F9 item of class 101 in catalog order. Without one, the link prepared above
    // with NewsID=0 remains, so the news id exists on the page in both cases.
    for (const SimNewsItem& item : news.Items()) {
        if (item.nKind != SIM_NEWS_F9 || item.strClassId != "101") continue;
        headline = "<a id=\"news\" href=\"" + page + NewsViewerKeyword(item) + "\">今日焦点：" + item.strTitle + "</a>\r\n";
        break;
    }
    return Page("我的资讯定制", click +
                "<p>选择您关注的资讯栏目，定制后在“我的资讯”中集中查看。</p>\r\n"
                "<a id=\"column1\" href=\"" + page + "#zidingyi&tagid=1\">定制栏目一</a>\r\n"
                "<a id=\"column3\" href=\"" + page + "#zidingyi&tagid=3\">定制栏目三</a>\r\n"
                "<a id=\"mylist\" href=\"" + page + "#wodezixunlist&tagid=0Url=" + page + "\">我的资讯列表</a>\r\n" +
                headline +
                "<a id=\"overview\" href=\"#wodhq\">大盘行情</a>\r\n"
                "<a id=\"back\" href=\"" + page + "#Back\">返回</a>\r\n");
}

}  // namespace

bool WebWindowReply(const std::string& target, const std::string& strSelf, const CSimNewsCatalog& news,
                    SimHttpReply& reply)
{
    // Without a question mark q is npos, and substr then takes the whole target. The split comes
    // before decoding, so an encoded question mark stays in the path.
    const size_t q = target.find('?');
    const std::string path = PercentDecode(target.substr(0, q));
    // The provider's web server ignores the case of its paths.
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string query = q == std::string::npos ? std::string() : target.substr(q + 1);
    // Only the length of this string is used; the comparison below is with its lower case form,
    // which must stay equally long. The size test makes sure at least one character is left for
    // the user name.
    const std::string configPrefix = "/ork/orkweb/UserConfigs/";
    if (lower.compare(0, configPrefix.size(), "/ork/orkweb/userconfigs/") == 0 && path.size() > configPrefix.size() + 4 &&
        lower.compare(lower.size() - 4, 4, ".xml") == 0) {
        // Cut from path rather than lower, so user names keep their case:
        // /ork/orkweb/UserConfigs/Bob.xml has 31 characters, less 24 and 4 leaves 3, which is Bob.
        const std::string user = path.substr(configPrefix.size(), path.size() - configPrefix.size() - 4);
        if (user.find('/') != std::string::npos) return false;
        std::lock_guard<std::mutex> lock(g_configLock);
        // Indexing the map creates an entry for a name seen for the first time, so a new user
        // receives the default settings. The XML is built while the lock is held.
        reply = Reply(ConfigXml(g_configs[user]), "text/xml");
        return true;
    }
    if (lower == "/web/page.aspx") {
        std::string tag, user, classId;
        // The checks run left to right, so each value is filled in before it is tested. UserName
        // must be spelled as in the settings address, because the map key is case sensitive.
        const bool bOk = QueryValue(query, "Tags", tag) && QueryValue(query, "UserName", user) &&
                         QueryValue(query, "ClassID", classId) && IsNumber(tag, 2) && !user.empty() &&
                         IsNumber(classId, 9);
        if (bOk) {
            std::lock_guard<std::mutex> lock(g_configLock);
            // Adds the column or replaces its class. Tags=3 with ClassID=205 makes the user's next
            // XML contain 205 under Tags03.
            g_configs[user].tags[std::atoi(tag.c_str())] = classId;
        }
        // A bad request is still answered here, with the text error, so the return value only says
        // that the path was recognised.
        reply = Reply(bOk ? "ok" : "error", "text/plain");
        return true;
    }
    if (lower == "/web/mynews/mycolumn.aspx") {
        reply = Reply(KeywordPage(strSelf, query, news), "text/html; charset=gbk");
        return true;
    }
    if (lower == "/newleff.asp") {
        reply = Reply(Page("专家在线",
                           "<a id=\"ask\" href=\"" + strSelf + "/newleff.asp#abcIndex.aspx\">专家首页</a>\r\n"
                           "<a id=\"answers\" href=\"" + strSelf + "/newleff.asp#abcAnswers.aspx\">问答精选</a>\r\n"
                           "<a id=\"back\" href=\"" + strSelf + "/newleff.asp#Back\">返回</a>\r\n"),
                      "text/html; charset=gbk");
        return true;
    }
    if (lower == "/index.aspx" || lower == "/answers.aspx") {
        std::string user;
        // The result is not needed: an absent name leaves user empty, and the page then greets a
        // guest.
        QueryValue(query, "username", user);
        const std::string who = user.empty() ? "游客" : user;
        const bool bIndex = lower == "/index.aspx";
        std::string body = "<p>欢迎您，" + who + "。" +
                           (bIndex ? std::string("交易日9:00-11:30、13:00-15:30，专家在线为您解答投资问题。</p>\r\n"
                                                 "<p>今日值班专家：王磊（策略分析师）、陈静（行业研究员）。</p>\r\n")
                                   : std::string("以下是近期投资者关注的问题与专家的回答。</p>\r\n"));
        static const char* const kAnswers[][2] = {
            {"大盘连续放量上涨，后市还能追吗？", "量能放大说明增量资金入场，但短线涨幅较大后不宜追高，可等回调至均线附近再分批介入。"},
            {"手中的银行股一直不涨，要不要换股？", "银行股估值低、股息率高，适合作为底仓长期持有；若追求弹性，可适当配置景气度改善的制造业龙头。"},
            {"新股中签后应该什么时候卖出？", "新股上市初期波动较大，建议结合公司基本面与估值决定，不宜盲目持有。"},
        };
        if (!bIndex)
            for (const auto& qa : kAnswers)
                body += std::string("<p><b>问：</b>") + qa[0] + "<br><b>答：</b>" + qa[1] + "</p>\r\n";
        reply = Reply(Page(bIndex ? "专家首页" : "问答精选", body), "text/html; charset=gbk");
        return true;
    }
    if (lower == "/online/default.aspx") {
        std::string mode, user, stock;
        QueryValue(query, "mode", mode);
        QueryValue(query, "username", user);
        QueryValue(query, "stockcode", stock);
        // Unusable values are replaced rather than refused, so the page always names a section and
        // a stock. A stock code of fewer than six digits passes as it is.
        if (!IsNumber(mode, 1) && !IsNumber(mode, 2)) mode = "1";
        if (!IsNumber(stock, 6)) stock = "600000";
        const std::string who = user.empty() ? "游客" : user;
        reply = Reply(Page("在线服务",
                           "<p>欢迎您，" + who + "。在线服务第" + mode + "栏目，当前股票：" + stock + "。</p>\r\n"
                           "<p>交易日9:00-11:30、13:00-15:30，客服人员在线为您解答软件使用与行情问题。</p>\r\n"
                           "<a id=\"back\" href=\"" + strSelf + "/online/Default.aspx#Back\">返回</a>\r\n"),
                      "text/html; charset=gbk");
        return true;
    }
    if (lower == "/mini.html") {
        reply = Reply(Page("Tavrin迷你页", "<p>行情、资讯与服务。</p>\r\n"), "text/html; charset=gbk");
        return true;
    }
    // The path belongs to none of these windows; reply has not been touched, so the caller can go
    // on to another source.
    return false;
}
