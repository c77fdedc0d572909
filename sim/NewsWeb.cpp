/*
 * Generates the news and F10 files of the web service on request, from the catalogue and the stock
 * universe. NewsWebFile matches the path against one pattern after another, gathers item elements
 * in a string, wraps them in a root element and finally applies the configured fault. The headline
 * lists come from Items() and so grow with the clock, while the F10 files take their date from
 * AllItems(). A false return means the path is not served, and the reply is then unchanged.
 */
#include "NewsWeb.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "SimOptions.h"
#include "Universe.h"
#include "WebWindowPages.h"

namespace {

std::string Code6(int nFullCode)
{
    // Drops the market digit and restores the leading zeros: 1000001 becomes 000001.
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
        // An element with a single field stays complete, as it has no second child.
        if (bMissing && i == 1) continue;
        xml += std::string("<") + fields[i].first + ">" + fields[i].second + "</" + fields[i].first + ">";
    }
    return xml + "</" + pszItem + ">\r\n";
}

std::string Document(const std::string& root, const std::string& items)
{
    // The declared encoding fits the GBK bytes of the item texts, which are passed on without
    // conversion.
    return "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<" + root + ">\r\n" + items + "</" + root + ">\r\n";
}

// The stock of a six-digit code under a market folder.
const SimStock* StockOf(const CUniverse& universe, const std::string& market, int nCode)
{
    // SZ with code 1 looks up 1000001; under any other folder the code is looked up as it is.
    return universe.Find(market == "SZ" ? 1000000 + nCode : nCode);
}

}  // namespace

bool NewsWebFile(const std::string& path, const CSimNewsCatalog& news, const CUniverse& universe, const SimOptions& options,
                 const std::string& strSelf, SimHttpReply& reply)
{
    // This fault acts while the items are built and does not consult newsFaultMatch; the other
    // faults change the finished reply at the end.
    const bool bMissing = options.newsFault == "missing";
    std::string items;
    std::string root = "NewDataSet";
    bool bXml = true;
    char market[3] = {};
    int nCode = 0, nCode2 = 0, nDoc = 0;
    // Receives the last letter of the file extension. Its conversion succeeds only if all the text
    // before it matched, so the sscanf count proves more than the number alone would.
    char tail[8] = {};
    if (path == "/web/ini/OrkUrlList.xml") {
        root = "UrlList";
        items += Item("taginfo", {{"name", "webservice"}, {"url", strSelf}}, bMissing);
        items += Item("taginfo", {{"name", "我的首页"}, {"url", strSelf + "/web/Default.aspx"}}, bMissing);
        items += Item("taginfo", {{"name", "投资顾问"}, {"url", strSelf + "/web/Consultant/Default.aspx"}}, bMissing);
        // The lesson pages, the favourites call and the custom column's
        // choice, all on this server.
        items += Item("taginfo", {{"name", "教学案例"}, {"url", strSelf + "/web/jxal/index.aspx"}}, bMissing);
        items += Item("taginfo", {{"name", "添加收藏"}, {"url", strSelf + "/web/AjaxData/AddFavorites.ashx?classid=&newsid="}},
                      bMissing);
        items += Item("taginfo", {{"name", "定制栏目"}, {"url", strSelf + "/web/page.aspx?Tags=&UserName=&ClassID="}},
                      bMissing);
    } else if (path == "/MorvaneServices/xml/Marquee.xml") {
        for (const SimNewsItem& item : news.Items())
            if (item.nKind == SIM_NEWS_MARQUEE)
                items += Item("taginfo", {{"Title", item.strTitle}, {"ID", item.strId}, {"Date", Number(item.nDate)},
                                          {"Time", Number(item.nTime)}, {"Souce", item.strSource}, {"author", item.strAuthor}},
                              bMissing);
    } else if (path == "/MorvaneServices/xml/news.xml" || path == "/MorvaneServices/xml/NewsDapan.xml" ||
               path == "/MorvaneServices/xml/NewsYanjiu.xml") {
        // The three lists share one format and differ only in the kind, which the file name
        // decides; news.xml is what remains.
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
        // The first sub-column is chosen by default.
        bool bDefault = true;
        for (const SimNewsColumn& col : CSimNewsCatalog::F9Columns()) {
            // Top-level columns never become the default. The flag survives the first of them,
            // marks the sub-column after it with 1 and is then cleared for good.
            const bool bTop = std::string(col.pszParentId) == "0";
            items += Item("taginfo", {{"name", col.pszName}, {"id", col.pszId}, {"level", bTop ? "0" : "1"},
                                      {"parentid", col.pszParentId}, {"free", "1"}, {"defalut", !bTop && bDefault ? "1" : "0"},
                                      {"Script", col.pszName}, {"file", std::string("col") + col.pszId}},
                          bMissing);
            bDefault = bDefault && bTop;
        }
    } else if (path.compare(0, 24, "/MorvaneServices/xml/F9/") == 0) {
        // The column is checked apart from its items, so that a known column with nothing
        // published yet gives an empty list instead of an unknown path.
        bool bKnown = false;
        for (const SimNewsColumn& col : CSimNewsCatalog::F9Columns())
            bKnown = bKnown || path == std::string("/MorvaneServices/xml/F9/Today_col") + col.pszId + ".xml";
        if (!bKnown) return false;
        for (const SimNewsItem& item : news.Items())
            if (item.nKind == SIM_NEWS_F9 && path == "/MorvaneServices/xml/F9/Today_col" + item.strClassId + ".xml")
                items += Item("taginfo", {{"NewsID", item.strId}, {"NewsTitles", item.strTitle}, {"Author", item.strAuthor},
                                          {"Souce", item.strSource}, {"date", Number(item.nDate)}, {"time", Number(item.nTime)}},
                              bMissing);
    } else if (std::sscanf(path.c_str(), "/MorvaneServices/xml/GGXX/%7d.xm%1s", &nCode, tail) == 2) {
        // The file name carries the full code with its market digit, up to seven digits, so no
        // market folder is needed.
        const SimStock* s = universe.Find(nCode);
        if (!s) return false;
        root = "GGXX";
        for (const SimNewsItem& item : news.Items())
            if (item.nKind == SIM_NEWS_STOCK && item.nFullCode == nCode)
                items += Item("taginfo", {{"NewsID", item.strId}, {"NewsTitles", item.strTitle}, {"Author", item.strAuthor},
                                          {"Source", item.strSource}, {"date", Number(item.nDate)},
                                          {"time", Number(item.nTime)}},
                              bMissing);
        // Before the stock's first item is published, or for a stock without news, the list holds
        // one entry with id 0 and a notice. The missing fault is switched off for it, so the
        // notice stays.
        if (items.empty())
            items = Item("taginfo", {{"NewsID", "0"}, {"NewsTitles", "您所查找的数据为空！"}}, false);
    } else if (std::sscanf(path.c_str(), "/MorvaneServices/txt/F10/%2[A-Z]/%6d/%6d_%d.tx%1s", market, &nCode, &nCode2, &nDoc,
                           tail) == 5) {
        const SimStock* s = StockOf(universe, market, nCode);
        // The path names the code twice and both must agree: SZ/000001/000001_2.txt gives 1, 1 and
        // document 2. The list file below has no underscore, so it fails this pattern and reaches
        // the next one.
        if (!s || nCode != nCode2 || nDoc < 1 || nDoc > kSimF10Documents) return false;
        // All items share the catalogue's date, so the first one will do, and AllItems() has it
        // even before anything is published.
        reply.body = SimF10Document(universe, s->nFullCode, nDoc, news.AllItems().empty() ? 0 : news.AllItems()[0].nDate);
        reply.type = "text/plain";
        bXml = false;
    } else if (std::sscanf(path.c_str(), "/MorvaneServices/txt/F10/%2[A-Z]/%6d/%6d.xm%1s", market, &nCode, &nCode2, tail) == 4) {
        const SimStock* s = StockOf(universe, market, nCode);
        if (!s || nCode != nCode2) return false;
        // The file names built here are the ones the document pattern above accepts, so each
        // listed document can be fetched.
        for (int d = 1; d <= kSimF10Documents; ++d)
            items += Item("Table", {{"Title", SimF10Title(d)}, {"File", Code6(s->nFullCode) + "_" + Number(d) + ".txt"},
                                    {"Date", Number(news.AllItems().empty() ? 0 : news.AllItems()[0].nDate)}},
                          bMissing);
    } else {
        return false;
    }
    if (bXml) {
        reply.body = Document(root, items);
        reply.type = "text/xml";
    }
    reply.status = 200;

    // From here on the reply is complete and is altered only if a fault is set and its match text
    // occurs in the path.
    if (options.newsFault.empty() || path.find(options.newsFaultMatch) == std::string::npos) return true;
    const std::string page = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\">\r\n<html><body>Server Error</body></html>\r\n";
    if (options.newsFault == "error") {
        reply.status = 500;
        reply.body = page;
        reply.type = "text/html";
    } else if (options.newsFault == "page") {
        // Unlike the error case, the status stays 200, so the client can notice the wrong content
        // only by its type or body.
        reply.body = page;
        reply.type = "text/html";
    } else if (options.newsFault == "badxml") {
        // A body of 100 bytes becomes its first 50 plus two opening brackets, which no XML parser
        // accepts.
        reply.body = reply.body.substr(0, reply.body.size() / 2) + "<<";
    } else if (options.newsFault == "slow") {
        // Holds up the calling thread for two seconds and then delivers the reply unchanged.
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    }
    return true;
}
