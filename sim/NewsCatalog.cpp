#include "NewsCatalog.h"

#include <cstdio>
#include <iterator>

#include "Universe.h"

namespace {

constexpr int kStocksWithNews = 10;
constexpr int kItemsPerStock = 3;

struct KindPlan
{
    int nKind;
    int nCount;
    const char* pszLabel;   // GBK
    const char* pszSource;  // GBK
};

const KindPlan kPlans[] = {
    {SIM_NEWS_MAIN, 12, "要闻", "模拟财经"},
    {SIM_NEWS_MARKET, 6, "大盘评论", "模拟证券研究所"},
    {SIM_NEWS_RESEARCH, 6, "研究报告", "模拟证券研究所"},
    {SIM_NEWS_MARQUEE, 5, "滚动信息", "模拟财经"},
    {SIM_NEWS_F9, 4, "F9资讯", "模拟资讯中心"},
    {SIM_NEWS_HISTORY, kItemsPerStock, "历史资讯", "模拟资讯中心"},
    {SIM_NEWS_STOCK, kItemsPerStock, "个股信息", "模拟资讯中心"},
};

const char* const kTopics[] = {
    "两市成交温和放大", "机构调研热度回升", "行业景气度持续改善", "资金面保持合理充裕",
    "公司发布经营数据", "板块轮动节奏加快", "市场情绪趋于稳定",
};

// Ids are kind x 10^8 + month-day x 1000 + sequence: digits that fit the
// headline record's 32-bit id.
std::string MakeId(int nKind, int nDate, int nSeq)
{
    char id[16];
    std::snprintf(id, sizeof(id), "%d", nKind * 100000000 + (nDate % 10000) * 1000 + nSeq);
    return id;
}

SimNewsItem MakeItem(const KindPlan& plan, int nDate, int nSeq, const SimStock* pStock, const std::string& strClassId)
{
    SimNewsItem item;
    item.nKind = plan.nKind;
    item.strId = MakeId(plan.nKind, nDate, nSeq);
    item.strClassId = strClassId;
    item.nFullCode = pStock ? pStock->nFullCode : 0;
    item.nDate = nDate;
    const int nMinutes = 9 * 60 + 7 * nSeq;
    item.nTime = (nMinutes / 60 % 24) * 10000 + nMinutes % 60 * 100;
    const char* pszTopic = kTopics[(plan.nKind + nSeq) % std::size(kTopics)];
    char text[256];
    if (pStock)
        std::snprintf(text, sizeof(text), "%s%s：%s", pStock->strName.c_str(), plan.pszLabel, pszTopic);
    else
        std::snprintf(text, sizeof(text), "%s第%d条：%s", plan.pszLabel, nSeq, pszTopic);
    item.strTitle = text;
    std::snprintf(text, sizeof(text), "记者%d", 1 + nSeq % 5);
    item.strAuthor = text;
    item.strSource = plan.pszSource;
    item.paragraphs.push_back("【" + std::string(plan.pszLabel) + "】" + item.strTitle);
    std::snprintf(text, sizeof(text), "%d年%d月%d日%02d:%02d，%s，市场人士认为后市仍需关注成交量变化。", nDate / 10000,
                  nDate / 100 % 100, nDate % 100, item.nTime / 10000, item.nTime / 100 % 100, pszTopic);
    item.paragraphs.push_back(text);
    item.paragraphs.push_back("本信息由模拟服务器生成，仅供测试，不构成投资建议。");
    return item;
}

// The stocks that have per-stock news: the first listed shares of each
// market.
std::vector<const SimStock*> StocksWithNews(const CUniverse& universe)
{
    std::vector<const SimStock*> stocks;
    int nShanghai = 0, nShenzhen = 0;
    for (const SimStock& s : universe.Stocks()) {
        if (s.bIndex) continue;
        int& n = s.nFullCode >= 1000000 ? nShenzhen : nShanghai;
        if (n >= kStocksWithNews / 2) continue;
        ++n;
        stocks.push_back(&s);
    }
    return stocks;
}

}  // namespace

CSimNewsCatalog::CSimNewsCatalog(const CUniverse& universe, int nDate)
{
    const std::vector<const SimStock*> stocks = StocksWithNews(universe);
    for (const KindPlan& plan : kPlans) {
        if (plan.nKind == SIM_NEWS_F9) {
            int nSeq = 0;
            for (const std::string& strClass : F9Classes())
                for (int n = 0; n < plan.nCount; ++n) m_items.push_back(MakeItem(plan, nDate, ++nSeq, nullptr, strClass));
        } else if (plan.nKind == SIM_NEWS_HISTORY || plan.nKind == SIM_NEWS_STOCK) {
            int nSeq = 0;
            for (const SimStock* pStock : stocks)
                for (int n = 0; n < plan.nCount; ++n) m_items.push_back(MakeItem(plan, nDate, ++nSeq, pStock, std::string()));
        } else {
            // Every other main item is about a stock.
            for (int n = 1; n <= plan.nCount; ++n) {
                const SimStock* pStock =
                    plan.nKind == SIM_NEWS_MAIN && n % 2 == 1 && !stocks.empty() ? stocks[(n / 2) % stocks.size()] : nullptr;
                m_items.push_back(MakeItem(plan, nDate, n, pStock, std::string()));
            }
        }
    }
}

const SimNewsItem* CSimNewsCatalog::Find(int nKind, const std::string& strId, const std::string& strClassId) const
{
    for (const SimNewsItem& item : m_items) {
        if (item.nKind == nKind && item.strId == strId && (nKind != SIM_NEWS_F9 || item.strClassId == strClassId))
            return &item;
    }
    return nullptr;
}

const std::vector<std::string>& CSimNewsCatalog::F9Classes()
{
    static const std::vector<std::string> classes = {"101", "102", "103"};
    return classes;
}

std::string EncodeNewsText(const SimNewsItem& item)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < item.paragraphs.size(); ++i) {
        if (i) out += "YS";
        for (unsigned char c : item.paragraphs[i]) {
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}
