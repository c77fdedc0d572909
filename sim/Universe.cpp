/*
 * Builds the simulated list of securities from a seed and answers lookups in it. The constructor
 * lays down indexes, then boards of generated codes, names and prices, then lets MakeSectors group
 * the shares and append one index per sector. Only after that is the list sorted and made unique
 * by full code, which the binary search in Find relies on. Names, sector members and first prices
 * come from SimHash over seed and code, so they repeat for the same seed. WriteStockList turns the
 * finished list into stock records and saves them.
 */
#include "Universe.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ChartMarket.h"
#include "data/Goods.h"
#include "data/StockListFile.h"

// Each input gets its own odd multiplier, so swapped arguments give different sums, and the shift
// and multiply rounds then carry high bits into low ones. Overflow is intended, as unsigned
// arithmetic wraps. Changing a constant changes the generated names, prices and sectors of a given
// seed.
unsigned long long SimHash(unsigned long long a, unsigned long long b, unsigned long long c)
{
    unsigned long long x = a * 0x9E3779B97F4A7C15ULL ^ (b + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL ^
                           (c + 0x165667B19E3779F9ULL) * 0x27D4EB2F165667C5ULL;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 31;
    return x;
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result can
// be 0 but stays below 1. For h = 2^63 the shift leaves 2^52 and the result is 0.5.
double SimUnit(unsigned long long h)
{
    return static_cast<double>(h >> 11) / static_cast<double>(1ULL << 53);
}

namespace {

// Two-character words (GBK at run time) that names are made of.
const char* const kPlaces[] = {"浦东", "深圳", "上海", "北京", "华北", "华东", "华南", "西部", "东方", "中原",
                               "江南", "湖南", "四川", "山东", "福建", "广州", "天津", "大连", "重庆", "长江",
                               "黄河", "海南", "宁波", "厦门", "南京", "杭州", "武汉", "青岛", "安徽", "云南"};
const char* const kTrades[] = {"发展", "科技", "银行", "股份", "实业", "电子", "医药", "能源", "地产", "控股",
                               "汽车", "钢铁", "化工", "机械", "电力", "航空", "通信", "证券", "水泥", "纺织",
                               "食品", "物流", "传媒", "建设", "有色", "煤业", "软件", "农业", "港口", "旅游"};
const char* const kFundWords[] = {"金泰", "安信", "汉盛", "裕阳", "兴华", "普惠", "泰和", "景宏", "天元", "同益"};

// One evenly spaced run of codes in one market. The price range bounds the first date's price; the
// trading date's price may have moved out of it.
struct Board
{
    int nMarket;
    int nFirst;       // first code
    int nCount;       // how many (scaled for A shares)
    int nStep;        // code step
    int nKind;        // naming kind
    double dLow, dHigh;  // previous close range
};

enum NameKind { kNameShare, kNameB, kNameFund, kNameEtf, kNameBond, kNameConvertible, kNameRepo, kNameWarrant };

// The remainder picks the entry, so n must not be zero. Adding a word to a table changes the names
// already drawn from it.
std::string Word(const char* const* table, size_t n, unsigned long long h)
{
    return table[h % n];
}

// Names stay within 8 bytes: a GBK character takes two, and each table word has two characters. A
// share's place comes from h and its trade from h >> 16. MakeSectors repeats these two remainders
// to find region and industry, so both methods must change together.
std::string MakeName(int nKind, int nCode, unsigned long long h)
{
    const size_t nPlaces = sizeof(kPlaces) / sizeof(kPlaces[0]);
    const size_t nTrades = sizeof(kTrades) / sizeof(kTrades[0]);
    const size_t nFunds = sizeof(kFundWords) / sizeof(kFundWords[0]);
    char digits[16];
    switch (nKind) {
    case kNameB:
        return Word(kPlaces, nPlaces, h) + "B股";
    case kNameFund:
        return "基金" + Word(kFundWords, nFunds, h);
    case kNameEtf:
        return Word(kPlaces, nPlaces, h) + "ETF";
    case kNameBond:
        // Four digits are what fits after two GBK characters: code 10101 gives 0101.
        std::snprintf(digits, sizeof(digits), "%04d", nCode % 10000);
        return std::string("国债") + digits;
    case kNameConvertible:
        return Word(kPlaces, nPlaces, h) + "转债";
    case kNameRepo:
        std::snprintf(digits, sizeof(digits), "R%03d", nCode % 1000);
        return digits;
    case kNameWarrant:
        return Word(kTrades, nTrades, h) + "CWB1";
    default: {
        std::string name = Word(kPlaces, nPlaces, h) + Word(kTrades, nTrades, h >> 16);
        // A few special treatment and new listings, as real lists have.
        unsigned r = static_cast<unsigned>((h >> 32) % 100);
        // Of the 100 values of r, 0 to 2 give the ST prefix and 3 gives N. The cut at 6 bytes
        // keeps three whole GBK characters, so ST and the rest fill 8 bytes again; an odd cut
        // would split a character.
        if (r < 3) name = "ST" + name.substr(0, 6);
        else if (r < 4) name = "N" + name.substr(0, 6);
        return name;
    }
    }
}

}  // namespace

CUniverse::CUniverse(unsigned nSeed, int nCount, int nDate)
{
    struct Index
    {
        // Market times 1000000 plus the code: 1399001 is code 399001 of market 1.
        int nFullCode;
        const char* pszName;
        double dClose;
    };
    static const Index kIndexes[] = {
        {1, "上证指数", 3000}, {2, "A股指数", 3150}, {3, "B股指数", 250}, {4, "工业指数", 2600},
        {5, "商业指数", 3300}, {6, "地产指数", 5200}, {7, "公用指数", 2900}, {8, "综合指数", 2700},
        {9, "上证380", 5000},  {10, "上证180", 8500}, {11, "基金指数", 6200}, {16, "上证50", 2500},
        {1399001, "深证成指", 10000}, {1399002, "深成指R", 11000}, {1399003, "成份B指", 5500},
        {1399005, "中小板指", 6500},  {1399006, "创业板指", 2100}, {1399106, "深证综指", 1900},
        {1399107, "深证A指", 2000},   {1399108, "深证B指", 1100},
    };
    auto addIndexes = [&](const auto& table) {
        for (const Index& ix : table) {
            SimStock s;
            s.nFullCode = ix.nFullCode;
            s.strName = ix.pszName;
            // The factor runs from 0.95 to 1.05, so a listed 3000 lands between 2850 and 3150.
            s.dPreClose = ix.dClose * (0.95 + 0.1 * SimUnit(SimHash(nSeed, ix.nFullCode)));
            s.bIndex = true;
            m_stocks.push_back(s);
        }
    };
    addIndexes(kIndexes);

    // The fixed boards; the A-share boards take whatever brings the universe
    // to the wanted size.
    const Board kFixed[] = {
        {0, 900901, 50, 1, kNameB, 0.3, 3},           {0, 500001, 30, 1, kNameFund, 0.8, 2.5},
        {0, 510010, 20, 10, kNameEtf, 0.8, 4},        {0, 10101, 30, 1, kNameBond, 95, 110},
        {0, 100001, 20, 1, kNameConvertible, 100, 160}, {0, 110001, 15, 1, kNameConvertible, 100, 160},
        {0, 201000, 10, 1, kNameRepo, 1, 5},          {0, 580001, 12, 1, kNameWarrant, 0.2, 3},
        {1, 200002, 45, 1, kNameB, 1, 10},            {1, 184688, 12, 1, kNameFund, 0.8, 2},
        {1, 159901, 20, 1, kNameEtf, 0.8, 4},         {1, 100101, 12, 1, kNameBond, 95, 110},
        {1, 125001, 15, 1, kNameConvertible, 100, 150}, {1, 31001, 10, 1, kNameWarrant, 0.2, 3},
    };
    int nFixed = 0;
    for (const Board& b : kFixed) nFixed += b.nCount;
    // At this point m_stocks holds just the 20 indexes, and the fixed boards add 301, so nCount =
    // 3000 leaves 2679 A shares. With a small nCount the floor of 1200 applies and the list grows
    // longer than asked.
    int nShares = std::max(1200, nCount - static_cast<int>(m_stocks.size()) - nFixed);
    // Split of the A shares over the boards: Shanghai main, Shenzhen main, SME, ChiNext.
    const Board kShares[] = {
        {0, 600000, nShares * 45 / 100, 1, kNameShare, 3, 60},
        {1, 1, nShares * 25 / 100, 1, kNameShare, 3, 50},
        {1, 2001, nShares * 18 / 100, 1, kNameShare, 5, 80},
        {1, 300001, nShares - nShares * 45 / 100 - nShares * 25 / 100 - nShares * 18 / 100, 1, kNameShare, 8, 120},
    };
    auto addBoard = [&](const Board& b) {
        for (int i = 0; i < b.nCount; ++i) {
            int nCode = b.nFirst + i * b.nStep;
            SimStock s;
            s.nFullCode = b.nMarket * 1000000 + nCode;
            // MakeSectors computes this hash again with the same three arguments, so the 7 must
            // match there. Price, share count and earnings are drawn from h with 1, 2 and 3, which
            // keeps them independent of each other.
            unsigned long long h = SimHash(nSeed, s.nFullCode, 7);
            s.strName = MakeName(b.nKind, nCode, h);
            double p = b.dLow + (b.dHigh - b.dLow) * SimUnit(SimHash(h, 1));
            // Rounds to whole cents by adding a half and truncating, which is right for positive
            // prices: 12.347 becomes 1235 cents, or 12.35.
            s.dPreClose = static_cast<double>(static_cast<long long>(p * 100 + 0.5)) / 100;
            // The other kinds keep dFloatShares at 0, and MakeSectors uses that to leave them out.
            if (b.nKind == kNameShare) {
                s.dFloatShares = (50 + 2000 * SimUnit(SimHash(h, 2))) * 100;  // 0.5 to 20.5 billion shares
                s.dEps = -0.2 + 1.5 * SimUnit(SimHash(h, 3));
            }
            m_stocks.push_back(s);
        }
    };
    for (const Board& b : kFixed) addBoard(b);
    for (const Board& b : kShares) addBoard(b);
    // The indexes the client's own pages and strip name besides (沪深300,
    // the Shenzhen category and fund indexes, the ChiNext index of its
    // setting): taken apart from the wanted size, so that the boards keep
    // their codes.
    static const Index kPageIndexes[] = {
        {300, "沪深300", 3300},        {1399004, "深圳100R", 4000}, {1399180, "深农林指", 1500},
        {1399190, "深采掘指", 1800},   {1399200, "深制造指", 1300}, {1399210, "深水电指", 1100},
        {1399220, "深建筑指", 1200},   {1399230, "深运输指", 1400}, {1399300, "创业指数", 2100},
        {1399305, "深基金指", 3800},
    };
    addIndexes(kPageIndexes);
    // Has to run once the shares exist and before the sort, because it appends the sector indexes
    // at the end of m_stocks.
    MakeSectors(nSeed);
    std::sort(m_stocks.begin(), m_stocks.end(),
              [](const SimStock& a, const SimStock& b) { return a.nFullCode < b.nFullCode; });
    // unique drops only neighbouring duplicates, so it depends on the sort just done.
    m_stocks.erase(std::unique(m_stocks.begin(), m_stocks.end(),
                               [](const SimStock& a, const SimStock& b) { return a.nFullCode == b.nFullCode; }),
                   m_stocks.end());
    // The prices made above are the first date's; the trading date opens
    // from the closes of the days between.
    for (SimStock& s : m_stocks) {
        // Saved before dPreClose is overwritten, as it is the starting point of the price path.
        // One date is asked for, so the answer is element 0.
        s.dFirstPreClose = s.dPreClose;
        s.dPreClose = SimRoundPrice(SimPreCloses(nSeed, s.nFullCode, s.bIndex, s.dFirstPreClose, {nDate})[0], s.bIndex);
    }
}

// Fills m_sectors in a fixed layout that the member loop indexes directly: 30 industries at 0 to
// 29, 30 regions at 30 to 59 and 6 concepts at 60 to 65. A share with trade word 2 and place word
// 5 goes to sectors 2 and 35. Reordering the three filling loops would put shares into the wrong
// sectors.
void CUniverse::MakeSectors(unsigned nSeed)
{
    static const char* const kConcepts[] = {"新能源", "高送转", "央企重组", "基金重仓", "奥运概念", "QFII持股"};
    const size_t nPlaces = sizeof(kPlaces) / sizeof(kPlaces[0]);
    const size_t nTrades = sizeof(kTrades) / sizeof(kTrades[0]);
    const size_t nConcepts = sizeof(kConcepts) / sizeof(kConcepts[0]);
    for (size_t i = 0; i < nTrades; ++i)
        m_sectors.push_back({1, kTrades[i], 991001 + static_cast<int>(i), {}});
    for (size_t i = 0; i < nPlaces; ++i)
        m_sectors.push_back({2, kPlaces[i], 992001 + static_cast<int>(i), {}});
    for (size_t i = 0; i < nConcepts; ++i)
        m_sectors.push_back({3, kConcepts[i], 993001 + static_cast<int>(i), {}});
    // The shares, in the words their names were made of (the same hash).
    for (const SimStock& s : m_stocks) {
        if (s.bIndex || s.dFloatShares <= 0) continue;
        const unsigned long long h = SimHash(nSeed, s.nFullCode, 7);
        m_sectors[(h >> 16) % nTrades].members.push_back(s.nFullCode);
        m_sectors[nTrades + h % nPlaces].members.push_back(s.nFullCode);
        // Each concept makes its own draw with a chance of one in twelve, so a share may belong to
        // several concepts or to none.
        for (size_t k = 0; k < nConcepts; ++k)
            if (SimHash(nSeed, s.nFullCode, 7100 + k) % 12 == 0)
                m_sectors[nTrades + nPlaces + k].members.push_back(s.nFullCode);
    }
    // Kept apart from the loop over m_stocks, because push_back may reallocate that vector and
    // invalidate its iterators.
    for (SimSector& sector : m_sectors) {
        std::sort(sector.members.begin(), sector.members.end());
        SimStock s;
        s.nFullCode = sector.nIndexCode;
        // A two-character word takes 4 bytes and has room for the two-character suffix; a longer
        // concept name stands alone, cut to 8 bytes.
        s.strName = sector.strName.size() <= 4 ? sector.strName + "指数" : sector.strName.substr(0, 8);
        s.dPreClose = 1000 * (0.8 + 0.4 * SimUnit(SimHash(nSeed, s.nFullCode)));
        s.bIndex = true;
        m_stocks.push_back(s);
    }
}

// lower_bound gives the first record not below the code, which may be a different one or the end,
// hence both checks. The pointer refers into m_stocks and lives no longer than the universe.
const SimStock* CUniverse::Find(int nFullCode) const
{
    auto it = std::lower_bound(m_stocks.begin(), m_stocks.end(), nFullCode,
                               [](const SimStock& s, int code) { return s.nFullCode < code; });
    return it != m_stocks.end() && it->nFullCode == nFullCode ? &*it : nullptr;
}

bool CUniverse::WriteStockList(const std::string& root) const
{
    // Holds the records alive while the raw pointers in records are used by BuildStockList.
    std::vector<std::unique_ptr<CGoods>> owned;
    std::vector<CGoods*> records;
    for (const SimStock& s : m_stocks) {
        auto g = std::make_unique<CGoods>();
        g->m_cMarket = static_cast<signed char>(s.nFullCode / 1000000);
        g->m_nCode = s.nFullCode % 1000000;
        g->SetName(s.strName.c_str(), static_cast<int>(std::min<size_t>(s.strName.size(), GOODS_NAME_SIZE)));
        g->SetTypeMask();
        g->CalcKind();
        float close = static_cast<float>(s.dPreClose);
        // No trading has happened yet, so open, last, high and low all start at the previous
        // close.
        g->m_fValues[FIELD_PRECLOSE] = close;
        g->m_fValues[FIELD_OPEN] = close;
        g->m_fValues[FIELD_LAST] = close;
        g->m_fValues[FIELD_HIGH] = close;
        g->m_fValues[FIELD_LOW] = close;
        g->m_fFloatShares = static_cast<float>(s.dFloatShares);
        g->m_fTotalShares = static_cast<float>(s.dFloatShares * 1.5);
        g->m_fEps = static_cast<float>(s.dEps);
        // The raw pointer is taken before the move, which leaves g empty. The record itself stays
        // at its address.
        records.push_back(g.get());
        owned.push_back(std::move(g));
    }
    std::string bytes = BuildStockList(records);
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::path(root) / "Group";
    // An error here is not tested on its own: without the folder the stream cannot open, and the
    // check after the write returns false.
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path file = dir / "TVGoods.dat";
    std::filesystem::path temp = dir / "TVGoods.dat.tmp";
    {
        // The data goes to a temporary file that is then renamed over the real one, so a failed
        // write leaves the old list in place. The enclosing block closes the stream before the
        // rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::filesystem::rename(temp, file, ec);
    return !ec;
}
