#include "WebPages.h"

#include <algorithm>
#include <cctype>

namespace {

struct Page
{
    const char* pszPath;  // lower case
    const char* pszTitle;
};

const Page kPages[] = {
    {"/web/default.aspx", "我的首页"},
    {"/ork/web/default.aspx", "Tavrin证券网"},
    {"/ork/web/xxzb/index.aspx", "信息早报"},
    {"/web/xxzb/index.aspx", "信息早报"},
    {"/web/consultant/default.aspx", "投资顾问"},
    {"/web/mcc/service_begin.aspx", "客服中心"},
    {"/web/channel/index.html", "Orlesk专区"},
    {"/web/calendar/default.aspx", "投资日历"},
    {"/web/tvsd/index.aspx", "Tavrin视点"},
    {"/web/mynews/newslist.aspx", "财经资讯"},
    {"/web/zszk/index.aspx", "致胜周刊"},
    {"/web/maininformation/default.aspx", "主力情报"},
    {"/web/bybg/index.aspx", "半月报告"},
    {"/web/xh08/", "特色统计"},
    // Served with its keyword links by WebWindowPages.cpp; listed here for
    // the home page.
    {"/web/mynews/mycolumn.aspx", "我的资讯定制"},
};

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Html(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\r\n<html><head><meta charset=\"gbk\"><title>" + title +
           "</title>\r\n<style>body{background:#10182a;color:#d8dde3;font-family:sans-serif;margin:24px}"
           "a{color:#f0c040}h1{font-size:20px}</style></head>\r\n<body><h1>" +
           title + "</h1>\r\n" + body + "</body></html>\r\n";
}

}  // namespace

bool MakeWebPage(const std::string& path, std::string& html)
{
    const std::string lower = Lower(path);
    const bool bHome = lower == "/web/default.aspx" || lower == "/ork/web/default.aspx";
    for (const Page& page : kPages) {
        if (lower != page.pszPath) continue;
        std::string body;
        if (bHome) {
            // The start screen's keys work under the page: say which.
            body = "<p>模拟服务器的网站。方向键与回车选择首页菜单，Esc返回上级；F1-F10、菜单和工具条打开各个画面。</p>\r\n"
                   "<p>首页菜单：大盘分析、报价分析、即时分析、技术分析、多股同列、特别报导、"
                   "系统工具、公告信息、退出系统。</p>\r\n<ul>\r\n";
            std::string shown;
            for (const Page& other : kPages) {
                const std::string title = other.pszTitle;
                if (std::string(other.pszPath).find("/default.aspx") != std::string::npos &&
                    std::string(other.pszPath).find("consultant") == std::string::npos)
                    continue;
                if (shown.find("|" + title + "|") != std::string::npos) continue;
                shown += "|" + title + "|";
                body += std::string("<li><a href=\"") + other.pszPath + "\">" + title + "</a></li>\r\n";
            }
            body += "</ul>\r\n";
        } else {
            body = "<p>本栏目暂无内容。</p>\r\n<p><a href=\"/web/Default.aspx\">返回首页</a></p>\r\n";
        }
        html = Html(page.pszTitle, body);
        return true;
    }
    return false;
}

bool MakeMediaFile(const std::string& name, std::string& bytes)
{
    if (name == "index.txt") {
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
