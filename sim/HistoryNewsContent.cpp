// The web server's history news of a stock: one XML document per six-digit
// code, a few items on recent trading days, dated as the price pane matches
// them (YYYY-M-D). Each item's id names its stock, day and story, so the
// news service serves its text for any id a document handed out.
#include <cstdio>
#include <string>
#include <vector>

#include "HttpContent.h"
#include "NewsCatalog.h"
#include "Universe.h"

namespace {

struct HistoryStory
{
    const char* pszTitle;  // GBK, after the stock's name
    const char* pszBody;   // GBK, a format of the stock's name
};

const HistoryStory kHistoryStories[] = {
    {"关于召开临时股东大会的通知",
     "%s董事会决定召开临时股东大会，审议关于修订公司章程等议案；股权登记日收市后登记在册的股东均有权出席。"},
    {"董事会决议公告", "%s董事会会议审议通过了公司年度经营计划、向银行申请综合授信额度等议案，全体董事一致同意。"},
    {"关于签订日常经营重大合同的公告",
     "%s近日与客户签订日常经营重大合同，合同金额约占公司上一年度经审计营业收入的10%%，履行合同将对公司业绩产生积极影响。"},
};
constexpr int kStories = static_cast<int>(sizeof(kHistoryStories) / sizeof(kHistoryStories[0]));

// The stock of a six-digit code: Shanghai's 600000s and indexes below 1000,
// else Shenzhen's, else whichever has it.
const SimStock* StockOfCode(const CUniverse& universe, int nCode)
{
    const SimStock* s = universe.Find(nCode >= 600000 || nCode < 1000 ? nCode : 1000000 + nCode);
    return s ? s : universe.Find(1000000 + nCode);
}

// Item nStory (1 to kStories) of the stock on the day.
SimNewsItem MakeHistoryItem(const SimStock& stock, int nDate, int nStory)
{
    const HistoryStory& story = kHistoryStories[nStory - 1];
    SimNewsItem item;
    item.nKind = SIM_NEWS_HISTORY;
    char id[32];
    std::snprintf(id, sizeof(id), "%06d%08d%02d", stock.nFullCode % 1000000, nDate, nStory);
    item.strId = id;
    item.nFullCode = stock.nFullCode;
    item.nDate = nDate;
    item.nTime = 91500;
    item.strTitle = stock.strName + story.pszTitle;
    item.strAuthor = "董事会";
    item.strSource = "交易所公告";
    char text[512];
    std::snprintf(text, sizeof(text), story.pszBody, stock.strName.c_str());
    item.paragraphs.push_back(text);
    item.paragraphs.push_back("特此公告。");
    return item;
}

}  // namespace

bool HistoryNewsItem(const CUniverse& universe, const std::string& strId, SimNewsItem& item)
{
    int nCode = 0, nDate = 0, nStory = 0;
    char tail = 0;
    if (strId.size() != 16 || std::sscanf(strId.c_str(), "%6d%8d%2d%c", &nCode, &nDate, &nStory, &tail) != 3) return false;
    const int nMonth = nDate / 100 % 100, nDay = nDate % 100;
    if (nStory < 1 || nStory > kStories || nDate < 19900101 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31)
        return false;
    const SimStock* s = StockOfCode(universe, nCode);
    if (!s) return false;
    item = MakeHistoryItem(*s, nDate, nStory);
    return item.strId == strId;
}

bool HistoryNewsXml(const std::string& path, const CUniverse& universe, const std::vector<int>& days,
                    std::string& xml)
{
    int nCode = 0;
    if (std::sscanf(path.c_str(), "/MorvaneServices/xml/StockHistoryNews/%6d.xml", &nCode) != 1) return false;
    const SimStock* s = StockOfCode(universe, nCode);
    if (!s || days.empty()) return false;
    xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<StockHistoryNews>\r\n";
    // Three items: two on one day, one a week earlier.
    const int kDaysBack[kStories] = {3, 3, 8};
    for (int nStory = 1; nStory <= kStories; ++nStory) {
        const size_t nBack = static_cast<size_t>(kDaysBack[nStory - 1]);
        if (nBack >= days.size()) continue;
        const int d = days[days.size() - 1 - nBack];
        const SimNewsItem item = MakeHistoryItem(*s, d, nStory);
        char date[32];
        std::snprintf(date, sizeof(date), "%d-%d-%d", d / 10000, d / 100 % 100, d % 100);
        xml += "<taginfo><NewsID>" + item.strId + "</NewsID><NewsTitles>" + item.strTitle + "</NewsTitles><Author>" +
               item.strAuthor + "</Author><Source>" + item.strSource + "</Source><date>" + date +
               "</date><time>09:15</time></taginfo>\r\n";
    }
    xml += "</StockHistoryNews>\r\n";
    return true;
}
