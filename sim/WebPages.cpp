/*
 * Produces the provider's pages and the tutorial files as complete strings, without touching the
 * disk. MakeWebPage looks the path up in a fixed table and builds the body from the entry's
 * introduction and one section per news column, filled from the catalog passed in. The home pages
 * get a navigation bar made from the same table instead of an introduction. MakeMissingWebPage
 * does not consult the table, so it has to be asked after MakeWebPage has declined a path. No
 * state is kept between calls.
 */
#include "WebPages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "NewsCatalog.h"

namespace {

// A page of the provider's site: its title, a short introduction and the
// news columns whose headlines it lists (class ids, none for a plain page).
struct Page
{
    // Compared with the lowered request path as a whole, so a capital letter here would make the
    // page unreachable.
    const char* pszPath;  // lower case
    const char* pszTitle;
    const char* pszIntro;
    std::vector<const char*> columns;
};

// The order counts for the home page: its links follow it, and of two entries with the same title
// the first one supplies the address.
const Page kPages[] = {
    {"/web/default.aspx", "我的首页", "", {"101", "201", "204", "207", "203", "103"}},
    {"/ork/web/default.aspx", "Tavrin证券网", "", {"101", "201", "204", "207", "203", "103"}},
    {"/ork/web/xxzb/index.aspx", "信息早报", "每个交易日开盘前更新：隔夜外围市场、交易提示与新股申购。", {"104", "103", "211"}},
    {"/web/xxzb/index.aspx", "信息早报", "每个交易日开盘前更新：隔夜外围市场、交易提示与新股申购。", {"104", "103", "211"}},
    {"/web/consultant/default.aspx", "投资顾问", "Tavrin投资顾问团队的每日解盘、个股点评与投资心得。", {"207", "208", "206"}},
    {"/web/mcc/service_begin.aspx", "客服中心",
     "客服热线：400-000-8888（交易日 8:30-17:00）。<br>常见问题：登录失败请检查用户名与密码；行情中断时双击右下角的连接灯重新连接。",
     {}},
    {"/web/channel/index.html", "Orlesk专区", "Orlesk决策系统的专题研究与操作指南。", {"209", "102"}},
    {"/web/calendar/default.aspx", "投资日历", "本周的新股申购、停牌复牌与分红派息安排。", {"103", "210", "211"}},
    {"/web/tvsd/index.aspx", "Tavrin视点", "Tavrin研究所对市场热点的观察与解读。", {"207", "102"}},
    {"/web/mynews/newslist.aspx", "财经资讯", "证券要闻、发行上市、基金新闻与政策法规。", {"201", "202", "212", "213"}},
    {"/web/zszk/index.aspx", "致胜周刊", "一周市场回顾与下周策略展望。", {"206", "208", "102"}},
    {"/web/maininformation/default.aspx", "主力情报", "主力资金流向、大宗交易与龙虎榜。", {"205", "203"}},
    {"/web/bybg/index.aspx", "半月报告", "宏观经济与行业的半月度研究报告。", {"209", "102"}},
    {"/web/xh08/", "特色统计", "资金流向与板块轮动的统计。", {"205", "203"}},
    {"/web/jxal/index.aspx", "教学案例",
     "案例一：放量突破。股价放量站上20日均线且MACD金叉，可在回踩均线不破时分批介入，跌破均线止损。<br>"
     "案例二：缩量回调。上升趋势中缩量回调至前期平台，成交量萎缩至均量一半以下时，往往是低吸机会。<br>"
     "案例三：高位放量滞涨。股价连续上涨后放出巨量而涨幅很小，主力可能在派发，宜逢高减仓。",
     {"206"}},
    // Served with its keyword links by WebWindowPages.cpp; listed here for
    // the home page.
    {"/web/mynews/mycolumn.aspx", "我的资讯定制", "", {}},
};

// The parameter is unsigned char because tolower is undefined for negative values, which GBK bytes
// would be where char is signed.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The title appears twice, as window title and as heading. The body is inserted unchanged and must
// already be HTML.
std::string Html(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\r\n<html><head><meta charset=\"gbk\"><title>" + title +
           "</title>\r\n<style>body{background:#10182a;color:#d8dde3;font-family:sans-serif;margin:24px}"
           "a{color:#f0c040;text-decoration:none}a:hover{text-decoration:underline}h1{font-size:20px}"
           "h2{font-size:16px;color:#ff9c00;border-bottom:1px solid #44506a;padding-bottom:4px;margin:18px 0 6px}"
           "ul{list-style:none;padding:0;margin:0}li{line-height:26px}.t{color:#8a94a6;margin-left:12px}"
           ".nav a{margin-right:16px}.col{display:inline-block;vertical-align:top;width:46%;margin-right:3%}"
           "</style></head>\r\n<body><h1>" +
           title + "</h1>\r\n" + body + "</body></html>\r\n";
}

// An id that is no F9 column gives an empty string, never a null pointer, so the caller can build
// a std::string from it.
const char* ColumnName(const std::string& strId)
{
    for (const SimNewsColumn& col : CSimNewsCatalog::F9Columns())
        if (strId == col.pszId) return col.pszName;
    return "";
}

// A headline that opens the client's news viewer: the "#news" keyword link
// with the six values the viewer takes, in its order.
std::string NewsLink(const SimNewsItem& item)
{
    char time[16];
    // The time is a number in HHMMSS form: 93005 gives 9 and 930 % 100 = 30, printed as 09:30. The
    // seconds are dropped.
    std::snprintf(time, sizeof(time), "%02d:%02d", item.nTime / 10000, item.nTime / 100 % 100);
    return "<li><a href=\"" + NewsViewerKeyword(item) + "\">" + item.strTitle + "</a><span class=\"t\">" + time +
           "</span></li>\r\n";
}

// Goes through the whole catalog and keeps the F9 items of this class, in catalog order. A column
// without headlines yields an empty string, so the page shows no bare heading.
std::string ColumnSection(const CSimNewsCatalog& news, const std::string& strId)
{
    std::string list;
    for (const SimNewsItem& item : news.Items())
        if (item.nKind == SIM_NEWS_F9 && item.strClassId == strId) list += NewsLink(item);
    if (list.empty()) return std::string();
    return "<div class=\"col\"><h2>" + std::string(ColumnName(strId)) + "</h2><ul>\r\n" + list + "</ul></div>\r\n";
}

}  // namespace

// The whole path must match an entry, apart from case. When none does, html is left as it was.
bool MakeWebPage(const std::string& path, const CSimNewsCatalog& news, std::string& html)
{
    const std::string lower = Lower(path);
    const bool bHome = lower == "/web/default.aspx" || lower == "/ork/web/default.aspx";
    for (const Page& page : kPages) {
        if (lower != page.pszPath) continue;
        std::string body;
        if (bHome) {
            // The channels of the site, and the client's market overview.
            body = "<p class=\"nav\"><a href=\"#wodhq\">大盘行情</a>";
            std::string shown;
            for (const Page& other : kPages) {
                const std::string title = other.pszTitle;
                // Keeps the home pages from linking to themselves. The test goes by the file name
                // in the path, with the consultant page excepted, so a new entry ending in
                // /default.aspx gets no link unless it is excepted too.
                if (std::string(other.pszPath).find("/default.aspx") != std::string::npos &&
                    std::string(other.pszPath).find("consultant") == std::string::npos)
                    continue;
                // The bars around each title make this a match of whole titles; without them a
                // title contained in a longer one would count as shown. It leaves one link for a
                // page listed under both /ork/web/ and /web/.
                if (shown.find("|" + title + "|") != std::string::npos) continue;
                shown += "|" + title + "|";
                body += std::string("<a href=\"") + other.pszPath + "\">" + title + "</a>";
            }
            body += "</p>\r\n";
            // The start screen's menus lie under the page: name them.
            body += "<p class=\"t\">首页菜单（方向键选择，回车进入，Esc返回）：大盘分析、报价分析、即时分析、技术分析、"
                    "多股同列、特别报导、系统工具、公告信息、退出系统。</p>\r\n";
        } else {
            body = std::string("<p>") + page.pszIntro + "</p>\r\n";
        }
        for (const char* pszColumn : page.columns) body += ColumnSection(news, pszColumn);
        // The capital in the address does no harm, since the path is lowered before the lookup.
        if (!bHome) body += "<p><a href=\"/web/Default.aspx\">返回首页</a></p>\r\n";
        html = Html(page.pszTitle, body);
        return true;
    }
    return false;
}

// Accepts each path under the two prefixes, even one that has a page. A path shorter than the
// prefix simply compares unequal.
bool MakeMissingWebPage(const std::string& path, std::string& html)
{
    const std::string lower = Lower(path);
    if (lower.compare(0, 5, "/web/") != 0 && lower.compare(0, 9, "/ork/web/") != 0) return false;
    html = Html("您访问的页面不存在", "<p>该页面可能已经删除、更名或暂时不可用。</p>\r\n"
                                      "<p><a href=\"/web/Default.aspx\">返回首页</a></p>\r\n");
    return true;
}

// Names are matched exactly, case included, unlike the page paths.
bool MakeMediaFile(const std::string& name, std::string& bytes)
{
    if (name == "index.txt") {
        // Each line is a title followed by its target in angle brackets, either a file name or URL
        // and an address. The file names must be ones that the tests below answer.
        bytes = "入门教程<intro.html>\r\n"
                "键盘操作<keys.html>\r\n"
                "网上课堂<URL http://www.tavrinorlesk.com/web/channel/index.html>\r\n";
        return true;
    }
    if (name == "intro.html") {
        bytes = Html("入门教程", "<p>登录后从首页的菜单进入各个画面：数字键选择，回车进入，Esc返回。</p>\r\n");
        return true;
    }
    if (name == "keys.html") {
        bytes = Html("键盘操作", "<p>61 回车：上证A股涨幅排名；键入股票代码：该股的画面；F10：个股资料。</p>\r\n");
        return true;
    }
    return false;
}
