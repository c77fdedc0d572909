// The simulator's company files and index day files read like a market's: a
// company's figures agree with each other and with what its texts say, no
// report, register date or holder count lies after the trading date, and an
// index's day file counts the advancing and declining shares its market's own
// day files show.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "TestSupport.h"
#include "data/Goods.h"
#include "data/StockListFile.h"

using namespace nettest;

namespace {

class SimFiles
{
public:
    bool Start(int nDate)
    {
        m_nDate = nDate;
        return m_sim.StartWithStockList(m_dir.path(), {"--date", std::to_string(nDate), "--time", "100000", "--speed",
                                                      "0.0001", "--push-ms", "60000", "--stocks", "100"});
    }
    int Date() const { return m_nDate; }
    std::string Fetch(const CString& strPath)
    {
        CString strUrl;
        strUrl.Format("http://127.0.0.1:%d%s", m_sim.HttpPort(), static_cast<const char*>(strPath));
        return HttpGet(strUrl);
    }
    std::string F10(const CGoods& g, int nDocument)
    {
        CString strPath;
        const int nCode = g.GetFullCode() % 1000000;
        strPath.Format("/MorvaneServices/txt/F10/%s/%06d/%06d_%d.txt", g.GetFullCode() >= 1000000 ? "SZ" : "SH", nCode,
                       nCode, nDocument);
        return Fetch(strPath);
    }
    std::string DayFile(int nFullCode)
    {
        CString strPath;
        strPath.Format("/%s/%06d.day", nFullCode >= 1000000 ? "SZDay" : "SHDay", nFullCode % 1000000);
        return Fetch(strPath);
    }
    std::vector<std::unique_ptr<CGoods>> Stocks()
    {
        std::vector<std::unique_ptr<CGoods>> records;
        ReadStockListFile(CString(m_dir.file("Group/TVGoods.dat").c_str()), records);
        return records;
    }

private:
    testsupport::TempDir m_dir;
    Simulator m_sim;
    int m_nDate = 0;
};

int LeInt(const std::string& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return static_cast<int>(v);
}

// The line of a document that starts with the name, split at blanks.
std::vector<std::string> Row(const std::string& text, const std::string& name)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, name.size(), name) != 0) continue;
        std::istringstream cells(line.substr(name.size()));
        std::vector<std::string> out;
        for (std::string cell; cells >> cell;) out.push_back(cell);
        return out;
    }
    return {};
}

std::vector<double> Figures(const std::string& text, const std::string& name)
{
    std::vector<double> out;
    for (const std::string& cell : Row(text, name)) out.push_back(std::atof(cell.c_str()));
    return out;
}

// Every date a text names (2024-06-11, 2024年6月11日), as YYYYMMDD.
std::vector<int> DatesIn(const std::string& text)
{
    std::vector<int> out;
    for (size_t i = 0; i + 8 <= text.size(); ++i) {
        if (i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]))) continue;
        int y = 0, m = 0, d = 0, n = 0;
        const char* p = text.c_str() + i;
        if (std::sscanf(p, "%4d-%2d-%2d%n", &y, &m, &d, &n) == 3 && n == 10 && y > 1900) out.push_back(y * 10000 + m * 100 + d);
        else if (std::sscanf(p, "%4d年%d月%d日%n", &y, &m, &d, &n) == 3 && y > 1900) out.push_back(y * 10000 + m * 100 + d);
    }
    return out;
}

bool Has(const std::string& text, const char* pszWords) { return text.find(pszWords) != std::string::npos; }

// The checks of one company's files on the trading date.
void CheckCompany(SimFiles& sim, const CGoods& g)
{
    SCOPED_TRACE(g.GetFullCode());
    std::string documents[6], all;
    for (int nDocument = 1; nDocument <= 5; ++nDocument) all += documents[nDocument] = sim.F10(g, nDocument);
    ASSERT_FALSE(all.empty());
    for (int nDate : DatesIn(all)) EXPECT_LE(nDate, sim.Date()) << "a date after the trading date";

    const std::string& finance = documents[2];
    const std::vector<std::string> kinds = Row(finance, "报告期");
    const std::vector<double> years = Figures(finance, "年度");
    ASSERT_EQ(kinds.size(), 3u);
    ASSERT_EQ(years.size(), 3u);
    // A report's period has ended and its accounts were out by the date.
    static const std::map<std::string, int> kPublished = {{"一季报", 428}, {"中报", 828}, {"三季报", 1028}, {"年报", 10328}};
    for (size_t k = 0; k < 3; ++k) {
        ASSERT_TRUE(kPublished.count(kinds[k])) << kinds[k];
        EXPECT_LE(static_cast<int>(years[k]) * 10000 + kPublished.at(kinds[k]), sim.Date()) << kinds[k] << years[k];
    }
    const std::vector<double> eps = Figures(finance, "每股收益"), book = Figures(finance, "每股净资产"),
                              roe = Figures(finance, "净资产收益率"), sales = Figures(finance, "营业收入"),
                              net = Figures(finance, "净利润");
    ASSERT_EQ(eps.size(), 3u);
    ASSERT_EQ(book.size(), 3u);
    ASSERT_EQ(roe.size(), 3u);
    ASSERT_EQ(sales.size(), 3u);
    ASSERT_EQ(net.size(), 3u);
    bool bAllProfit = true;
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_GT(book[k], 0) << "net assets per share";
        EXPECT_GT(sales[k], 0) << "sales";
        // Earnings of a thousandth of a yuan or more show the profit's sign.
        if (std::fabs(eps[k]) >= 0.001) {
            EXPECT_EQ(eps[k] > 0, net[k] > 0) << "earnings and profit agree";
        }
        EXPECT_NEAR(roe[k], eps[k] / book[k] * 100, 0.05) << "return on equity is earnings over net assets";
        bAllProfit = bAllProfit && eps[k] >= 0;
    }
    if (Has(finance, "保持增长")) {
        EXPECT_TRUE(bAllProfit) << "growth told of a company with a loss";
    }
    if (Has(documents[5], "净利润同比增长")) {
        EXPECT_GT(g.m_fEps, 0) << "a profit forecast for a loss-making company";
    }
}

TEST(SimCompanyData, EveryCompanyFileAgreesWithItselfAndLiesBeforeTheTradingDate)
{
    EnsureQtApp();
    // The first trading day of a year (only last year's third quarter and
    // before are out), a day in August and one at the year's end.
    for (int nDate : {20240102, 20240830, 20241231}) {
        SCOPED_TRACE(nDate);
        SimFiles sim;
        ASSERT_TRUE(sim.Start(nDate));
        const std::vector<std::unique_ptr<CGoods>> stocks = sim.Stocks();
        ASSERT_GT(stocks.size(), 1000u);
        int nChecked = 0, nLoss = 0, n = 0;
        for (const auto& g : stocks) {
            // The shares (the securities with earnings); every one on the
            // first date, every tenth on the others.
            if (g->m_fEps == 0 || (nDate != 20240102 && ++n % 10 != 0)) continue;
            CheckCompany(sim, *g);
            ++nChecked;
            nLoss += g->m_fEps < 0 ? 1 : 0;
            if (HasFatalFailure()) return;
        }
        EXPECT_GT(nChecked, 100);
        EXPECT_GT(nLoss, 0) << "loss-making companies are among those checked";
    }
}

TEST(SimCompanyData, AnIndexDayFileCountsTheAdvancingAndDecliningSharesOfItsMarket)
{
    EnsureQtApp();
    SimFiles sim;
    ASSERT_TRUE(sim.Start(20240805));
    // Per market and date: advancing, declining, flat, from every share's
    // own day file.
    std::map<int, std::map<int, std::array<int, 3>>> counted;
    for (const auto& g : sim.Stocks()) {
        if (g->IsIndex()) continue;
        const std::string file = sim.DayFile(g->GetFullCode());
        ASSERT_EQ(file.size() % 56, 0u);
        for (size_t at = 0; at + 56 <= file.size(); at += 56) {
            const int nClose = LeInt(file, at + 16), nPre = LeInt(file, at + 28);
            ++counted[g->GetFullCode() / 1000000][LeInt(file, at)][nClose > nPre ? 0 : nClose < nPre ? 1 : 2];
        }
    }
    for (int nIndex : {1, 1399001}) {
        SCOPED_TRACE(nIndex);
        const std::string file = sim.DayFile(nIndex);
        ASSERT_GE(file.size(), 56u * 200);
        const auto& days = counted[nIndex / 1000000];
        int nDays = 0;
        for (size_t at = 0; at + 56 <= file.size(); at += 56) {
            const int nDate = LeInt(file, at), nPacked = LeInt(file, at + 32);
            ASSERT_TRUE(days.count(nDate)) << nDate;
            const std::array<int, 3>& c = days.at(nDate);
            EXPECT_EQ(nPacked % 1024, c[0]) << nDate << " advancing";
            EXPECT_EQ(nPacked / 1024 % 1024, c[1]) << nDate << " declining";
            EXPECT_EQ(nPacked / 1048576 % 1024, c[2]) << nDate << " flat";
            ++nDays;
        }
        EXPECT_GE(nDays, 200);
    }
}

}  // namespace
