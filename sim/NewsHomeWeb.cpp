/*
 * Answers two fixed paths of the news home page with generated content, and returns false with the
 * reply untouched for any other path.
 */
#include "NewsHomeWeb.h"

namespace {

// Each is part of some news-column headline of the catalogue.
const char* const kHotKeys[] = {"成交", "机构调研", "景气度", "资金面", "板块轮动", "市场情绪"};

}  // namespace

bool NewsHomeWebFile(const std::string& path, SimHttpReply& reply)
{
    if (path == "/MorvaneServices/xml/hotkey.xml") {
        std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<HotKeys>\r\n";
        // The click numbers fall by 100 per keyword, from 900 to 400 for the sixth; a tenth
        // keyword would show 0.
        int nClicks = 900;
        for (const char* pszKey : kHotKeys) {
            xml += "<Hot><Key>" + std::string(pszKey) + "</Key><ClickNum>" + std::to_string(nClicks) + "</ClickNum></Hot>\r\n";
            nClicks -= 100;
        }
        reply.body = xml + "</HotKeys>\r\n";
        reply.type = "text/xml";
        reply.status = 200;
        return true;
    }
    if (path == "/web/AjaxData/AddFavorites.ashx") {
        reply.body = "ok";
        reply.type = "text/plain";
        reply.status = 200;
        return true;
    }
    return false;
}
