#include "NewsWeb.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "SimOptions.h"
#include "Universe.h"
#include "WebWindowPages.h"

namespace {

const char* const kF10Titles[kSimF10Documents] = {"公司概况", "财务分析", "股东研究", "分红扩股", "最新提示"};

std::string Code6(int nFullCode)
{
    char code[16];
    std::snprintf(code, sizeof(code), "%06d", nFullCode % 1000000);
    return code;
}

std::string Number(int n) { return std::to_string(n); }

// One item element from (name, text) pairs; with the "missing" fault the
// second child is left out.
std::string Item(const char* pszItem, const std::vector<std::pair<const char*, std::string>>& fields, bool bMissing)
{
    std::string xml = std::string("<") + pszItem + ">";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (bMissing && i == 1) continue;
        xml += std::string("<") + fields[i].first + ">" + fields[i].second + "</" + fields[i].first + ">";
    }
    return xml + "</" + pszItem + ">\r\n";
}

std::string Document(const std::string& root, const std::string& items)
{
    return "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<" + root + ">\r\n" + items + "</" + root + ">\r\n";
}

// The stock of a six-digit code under a market folder.
const SimStock* StockOf(const CUniverse& universe, const std::string& market, int nCode)
{
    return universe.Find(market == "SZ" ? 1000000 + nCode : nCode);
}

}  // namespace

std::string SimF9ColumnName(const std::string& strClassId)
{
    if (strClassId == "101") return "焦点资讯";
    if (strClassId == "102") return "交易提示";
    return "行业动态";
}

std::string SimF10Document(const CUniverse& universe, int nFullCode, int nDocument)
{
    const SimStock* s = universe.Find(nFullCode);
    const std::string name = s ? s->strName : "";
    std::string text = "【" + name + "】" + kF10Titles[(nDocument - 1) % kSimF10Documents] + "\r\n";
    for (int i = 1; i <= 30; ++i) {
        char line[160];
        std::snprintf(line, sizeof(line), "第%d行：%s(%s)的第%d号资料，本资料由模拟服务器生成，仅供测试使用。\r\n", i,
                      name.c_str(), Code6(nFullCode).c_str(), nDocument);
        text += line;
    }
    return text;
}

bool NewsWebFile(const std::string& path, const CSimNewsCatalog& news, const CUniverse& universe, const SimOptions& options,
                 const std::string& strSelf, SimHttpReply& reply)
{
    const bool bMissing = options.newsFault == "missing";
    std::string items;
    std::string root = "NewDataSet";
    bool bXml = true;
    char market[3] = {};
    int nCode = 0, nCode2 = 0, nDoc = 0;
    char tail[8] = {};
    if (path == "/web/ini/OrkUrlList.xml") {
        root = "UrlList";
        items += Item("taginfo", {{"name", "webservice"}, {"url", strSelf}}, bMissing);
        items += Item("taginfo", {{"name", "我的首页"}, {"url", strSelf + "/web/Default.aspx"}}, bMissing);
        items += Item("taginfo", {{"name", "投资顾问"}, {"url", strSelf + "/web/Consultant/Default.aspx"}}, bMissing);
    } else if (path == "/MorvaneServices/xml/Marquee.xml") {
        for (const SimNewsItem& item : news.Items())
            if (item.nKind == SIM_NEWS_MARQUEE)
                items += Item("taginfo", {{"Title", item.strTitle}, {"ID", item.strId}, {"Date", Number(item.nDate)},
                                          {"Time", Number(item.nTime)}, {"Souce", item.strSource}, {"author", item.strAuthor}},
                              bMissing);
    } else if (path == "/MorvaneServices/xml/news.xml" || path == "/MorvaneServices/xml/NewsDapan.xml" ||
               path == "/MorvaneServices/xml/NewsYanjiu.xml") {
        const int nKind = path.find("Dapan") != std::string::npos    ? SIM_NEWS_MARKET
                          : path.find("Yanjiu") != std::string::npos ? SIM_NEWS_RESEARCH
                                                                     : SIM_NEWS_MAIN;
        for (const SimNewsItem& item : news.Items())
            if (item.nKind == nKind)
                items += Item("Table", {{"code", item.nFullCode ? Code6(item.nFullCode) : std::string()}, {"f001", item.strTitle},
                                        {"seq", item.strId}, {"date", Number(item.nDate)}, {"time", Number(item.nTime)},
                                        {"source", item.strSource}, {"author", item.strAuthor}},
                              bMissing);
    } else if (path == "/MorvaneServices/xml/F9List.xml") {
        int nId = 0;
        for (const std::string& cls : CSimNewsCatalog::F9Classes()) {
            ++nId;
            items += Item("taginfo", {{"name", SimF9ColumnName(cls)}, {"id", cls}, {"level", "0"}, {"parentid", "0"},
                                      {"free", "1"}, {"defalut", nId == 1 ? "1" : "0"}, {"Script", "模拟栏目"},
                                      {"file", "col" + cls}},
                          bMissing);
        }
        for (const SimSubColumn& sub : SimSubColumns())
            items += Item("taginfo", {{"name", sub.pszName}, {"id", sub.pszId}, {"level", "1"}, {"parentid", sub.pszParentId},
                                      {"free", "1"}, {"defalut", "0"}, {"Script", "模拟子栏目"}},
                          bMissing);
    } else if (path.compare(0, 24, "/MorvaneServices/xml/F9/") == 0) {
        bool bKnown = false;
        for (const std::string& c : CSimNewsCatalog::F9Classes())
            bKnown = bKnown || path == "/MorvaneServices/xml/F9/Today_col" + c + ".xml";
        if (!bKnown) return false;
        for (const SimNewsItem& item : news.Items())
            if (item.nKind == SIM_NEWS_F9 && path == "/MorvaneServices/xml/F9/Today_col" + item.strClassId + ".xml")
                items += Item("taginfo", {{"NewsID", item.strId}, {"NewsTitles", item.strTitle}, {"Author", item.strAuthor},
                                          {"Souce", item.strSource}, {"date", Number(item.nDate)}, {"time", Number(item.nTime)}},
                              bMissing);
    } else if (std::sscanf(path.c_str(), "/MorvaneServices/xml/GGXX/%7d.xm%1s", &nCode, tail) == 2) {
        const SimStock* s = universe.Find(nCode);
        if (!s) return false;
        root = "GGXX";
        for (const SimNewsItem& item : news.Items())
            if (item.nKind == SIM_NEWS_STOCK && item.nFullCode == nCode)
                items += Item("taginfo", {{"NewsID", item.strId}, {"NewsTitles", item.strTitle}, {"Author", item.strAuthor},
                                          {"Source", item.strSource}, {"date", Number(item.nDate)},
                                          {"time", Number(item.nTime)}},
                              bMissing);
        if (items.empty())
            items = Item("taginfo", {{"NewsID", "0"}, {"NewsTitles", "您所查找的数据为空！"}}, false);
    } else if (std::sscanf(path.c_str(), "/MorvaneServices/txt/F10/%2[A-Z]/%6d/%6d_%d.tx%1s", market, &nCode, &nCode2, &nDoc,
                           tail) == 5) {
        const SimStock* s = StockOf(universe, market, nCode);
        if (!s || nCode != nCode2 || nDoc < 1 || nDoc > kSimF10Documents) return false;
        reply.body = SimF10Document(universe, s->nFullCode, nDoc);
        reply.type = "text/plain";
        bXml = false;
    } else if (std::sscanf(path.c_str(), "/MorvaneServices/txt/F10/%2[A-Z]/%6d/%6d.xm%1s", market, &nCode, &nCode2, tail) == 4) {
        const SimStock* s = StockOf(universe, market, nCode);
        if (!s || nCode != nCode2) return false;
        for (int d = 1; d <= kSimF10Documents; ++d)
            items += Item("Table", {{"Title", kF10Titles[d - 1]}, {"File", Code6(s->nFullCode) + "_" + Number(d) + ".txt"},
                                    {"Date", Number(news.Items().empty() ? 0 : news.Items()[0].nDate)}},
                          bMissing);
    } else {
        return false;
    }
    if (bXml) {
        reply.body = Document(root, items);
        reply.type = "text/xml";
    }
    reply.status = 200;

    if (options.newsFault.empty() || path.find(options.newsFaultMatch) == std::string::npos) return true;
    const std::string page = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\">\r\n<html><body>Server Error</body></html>\r\n";
    if (options.newsFault == "error") {
        reply.status = 500;
        reply.body = page;
        reply.type = "text/html";
    } else if (options.newsFault == "page") {
        reply.body = page;
        reply.type = "text/html";
    } else if (options.newsFault == "badxml") {
        reply.body = reply.body.substr(0, reply.body.size() / 2) + "<<";
    } else if (options.newsFault == "slow") {
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    }
    return true;
}
