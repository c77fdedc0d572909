// The web server's history news of a stock: one XML document per six-digit
// code, a few items on recent trading days, dated as the price pane matches
// them (YYYY-M-D).
#include <cstdio>
#include <string>
#include <vector>

#include "HttpContent.h"
#include "Universe.h"

bool HistoryNewsXml(const std::string& path, const CUniverse& universe, const std::vector<int>& days,
                    std::string& xml)
{
    int nCode = 0;
    if (std::sscanf(path.c_str(), "/MorvaneServices/xml/StockHistoryNews/%6d.xml", &nCode) != 1) return false;
    const SimStock* s = universe.Find(nCode >= 600000 || nCode < 1000 ? nCode : 1000000 + nCode);
    if (!s) s = universe.Find(1000000 + nCode);
    if (!s || days.empty()) return false;
    xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<StockHistoryNews>\r\n";
    // Three items: two on one day, one a week earlier.
    const int picks[3][2] = {{3, 1}, {3, 2}, {8, 1}};
    const char* const titles[3] = {"关于召开临时股东大会的通知", "董事会决议公告", "关于签订日常经营重大合同的公告"};
    int nPick = 0;
    for (const auto& pick : picks) {
        if (static_cast<size_t>(pick[0]) >= days.size()) continue;
        const int d = days[days.size() - 1 - static_cast<size_t>(pick[0])];
        char date[32], id[32];
        std::snprintf(date, sizeof(date), "%d-%d-%d", d / 10000, d / 100 % 100, d % 100);
        std::snprintf(id, sizeof(id), "%d%02d", d, pick[1]);
        xml += "<taginfo><NewsID>" + std::string(id) + "</NewsID><NewsTitles>" + s->strName + titles[nPick++] +
               "</NewsTitles><Author>董事会</Author><Source>交易所公告</Source><date>" + date +
               "</date><time>09:15</time></taginfo>\r\n";
    }
    xml += "</StockHistoryNews>\r\n";
    return true;
}
