// The money walk and the per-stock walk of the holdings and profit views and
// the ledger texts, against a ledger computed by hand: a deposit, a buy, a
// dividend, bonus shares, a partial sale, a rights issue for the full
// entitlement, a withdrawal and a second stock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "PortfolioTestSupport.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/SystemPath.h"
#include "portfolio/FigureText.h"
#include "portfolio/OperationDlg.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/PortfolioStats.h"
#include "portfolio/TradeMoney.h"

using namespace portfolio_test;


namespace {

using Rows = std::vector<std::vector<CString>>;

class PortfolioStatsTest : public PortfolioTest
{
protected:
    void SetUp() override
    {
        PortfolioTest::SetUp();
        m_records = {
            Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 20000),
            Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0.003f, 5),  // 10035.005, fees 35
            Record(OP_DIVIDEND, 20100201, "0600000", 0, 0, 2),        // 10派2 on 1000: 200
            Record(OP_BONUS, 20100301, "0600000", 0, 300, 3),         // 10送3 on 1000: 1300 held
            Trade(OP_SELL, 20100401, "0600000", 12, 500, 0.003f, 5),  // 5977.005, fees 23
            Record(OP_RIGHTS, 20100415, "0600000", 8, 0, 2),          // 800 held: 160 at 8.00 = 1280
            Record(OP_WITHDRAW, 20100420, "", 0, 0, 0, 0, 1000),
            Trade(OP_BUY, 20100421, "1000001", 15.31f, 300, 0.002f, 0),  // 4602.191, fees 9.186
        };
        for (size_t i = 0; i < m_records.size(); ++i) m_records[i].sequence = static_cast<int>(i + 1);
        SetLastBar(kPufa, 9.00, 8.50);
    }

    Rows Walk(const PortfolioQuery& query, PortfolioTotals& totals)
    {
        std::vector<std::vector<CString>> rows;
        WalkPortfolio(m_records, query, rows, totals);
        Rows out;
        for (const auto& row : rows) {
            out.emplace_back();
            for (const CString& s : row) out.back().push_back(CString(s));
        }
        return out;
    }

    static std::vector<std::vector<CString>> Summary(const PortfolioTotals& totals)
    {
        std::vector<std::vector<CString>> out;
        for (const auto& row : SummaryTexts(totals)) {
            out.emplace_back();
            for (const CString& s : row) out.back().push_back(CString(s));
        }
        return out;
    }

    static PortfolioQuery Profit(int nFrom, int nTo, const char* pszFilter = "")
    {
        PortfolioQuery q;
        q.bProfit = TRUE;
        q.nFrom = Day(nFrom);
        q.nTo = Day(nTo);
        q.strFilterCode = pszFilter;
        return q;
    }

    std::vector<AccountRecord> m_records;
};

// Single-precision fields read as the decimals typed, and money rounds once
// to the fen, a half fen away from zero, whatever binary remainder the
// product of typed decimals carries.
TEST(TradeMoney, TypedDecimalsAndTheHalfFen)
{
    const std::pair<float, double> typed[] = {{56.47f, 56.47},   {0.0075f, 0.0075}, {10.05f, 10.05},
                                              {1.005f, 1.005},   {0.00123f, 0.00123}, {1234.5f, 1234.5},
                                              {1e-9f, 1e-9},     {-3.3f, -3.3}};
    for (const auto& [f, d] : typed) EXPECT_EQ(TypedDecimal(f), d) << f;
    const std::pair<double, const char*> rounded[] = {
        {56470 * 0.0075 + 1, "424.53"}, {-(56470 * 0.0075 + 1), "-424.53"}, {1005 * 0.001, "1.01"},
        {2.675, "2.68"},                {0.0049999, "0.00"},                  {12340 * 0.00123, "15.18"}};
    for (const auto& [d, want] : rounded) EXPECT_EQ(FormatMoney(RoundFen(d)), CString(want)) << d;
    EXPECT_EQ(TradeFee(1000, 56.47f, 0.0075f, 1.0f), 424.53);
    EXPECT_EQ(TradeAmount(true, 1000, 56.47f, 0.0075f, 1.0f), 56894.53);
    EXPECT_EQ(TradeAmount(false, 1000, 56.47f, 0.0075f, 1.0f), 56045.47);
    EXPECT_EQ(DividendCash(1500, 2.5f), 375.0);
    EXPECT_EQ(RightsCost(1005, 1.0f, 8.01f), 805.01);  // 100.5 shares x 8.01 = 805.005
}

// A booked figure shows every decimal it holds and reads back as itself; a
// tax rate goes between per cent and fraction digit for digit, both ways.
TEST(FigureText, EveryDecimalShownAndReadBack)
{
    const struct
    {
        float f;
        int nMin;
        const char* pszWant;
    } figures[] = {{9.005f, 2, "9.005"}, {9.0f, 2, "9.00"},  {0.456f, 2, "0.456"}, {3.333f, 2, "3.333"},
                   {4.567f, 2, "4.567"}, {2.5f, 0, "2.5"},   {0.0f, 2, "0.00"},    {1234.5f, 4, "1234.5000"},
                   {1e-9f, 0, "0.000000001"}};
    for (const auto& c : figures) EXPECT_EQ(FigureText(c.f, c.nMin), CString(c.pszWant)) << c.f;
    EXPECT_EQ(FigureText(2000.0, 0), "2000");
    EXPECT_EQ(FigureText(1234.567, 0), "1234.567");
    EXPECT_EQ(std::strtod(FigureText(0.1 + 0.2, 0), nullptr), 0.1 + 0.2);

    const struct
    {
        float fFraction;
        const char* pszPercent;
        const char* pszFraction4;
    } rates[] = {{0.000125f, "0.0125", "0.000125"}, {0.0075f, "0.75", "0.0075"}, {0.02f, "2", "0.0200"},
                 {0.00025f, "0.025", "0.00025"},    {0.0f, "0", "0.0000"},      {0.0035f, "0.35", "0.0035"},
                 {1.5f, "150", "1.5000"}};
    for (const auto& c : rates) {
        EXPECT_EQ(PercentText(c.fFraction), CString(c.pszPercent)) << c.fFraction;
        float f = -1;
        ASSERT_TRUE(ParsePercent(c.pszPercent, f));
        EXPECT_EQ(f, c.fFraction) << c.pszPercent;
        EXPECT_EQ(FractionText(PercentOf(c.fFraction), 4), CString(c.pszFraction4)) << c.fFraction;
    }
    float f = -1;
    EXPECT_TRUE(ParsePercent(" 1e-2 ", f));
    EXPECT_FLOAT_EQ(f, 0.0001f);
    EXPECT_FALSE(ParsePercent("1x", f));
    EXPECT_FALSE(ParsePercent("", f));

    // Every float of a stretch of rates and prices, also those no one types.
    for (float v = 0.00001f; v < 0.05f; v = std::nextafter(v * 1.37f, 1.0f)) {
        float back = -1;
        ASSERT_TRUE(ParsePercent(PercentText(v), back));
        EXPECT_EQ(back, v) << PercentText(v);
        const float price = v * 997;
        EXPECT_EQ(std::strtof(FigureText(price, 2), nullptr), price) << FigureText(price, 2);
    }
}

TEST_F(PortfolioStatsTest, HoldingsOfEveryRecord)
{
    PortfolioTotals totals;
    const Rows rows = Walk(PortfolioQuery(), totals);
    // H 960 after the rights; A = (10035.00 x 800 / 1300 + 1280) / 960 = 7.766;
    // floating = 960 x 9 x (1 - 0.0075) - 1 - 960 x A.
    EXPECT_EQ(rows, (Rows{{"600000", "浦发银行", "960", "7.77", "7.82", "9.00", "7459.20", "1118.82", "5.88%", "480.00",
                           "58.00"},
                          {"000001", "平安银行", "300", "15.34", "15.46", "0.00", "4602.00", "-4602.19", "  -  ", "0.00",
                           "9.19"}}));
    // Realised: the dividend 200 and the sale 6000 - 23.00 fee - 500 x 7.719.
    EXPECT_NEAR(totals.dRealisedProfit, 2317.3847, 1e-3);
    EXPECT_EQ(Summary(totals),
              (std::vector<std::vector<CString>>{
                  {"存入资金(元)", "20000.00", "投入资金(元)", "12061.20", "浮动盈亏(元)", "-3483.37"},
                  {"提取资金(元)", "1000.00", "现金余额(元)", "9259.81", "盈亏增减(元)", "480.00"},
                  {"总投资(元)", "19000.00", "股票市值(元)", "8640.00", "总收益(元)", "-1165.99"},
                  {"交易费用(元)", "67.19", "账面市值(元)", "17899.81", "总收益率(%)", "-6.14"}}));
}

TEST_F(PortfolioStatsTest, ProfitOverThePeriodWithAFilter)
{
    PortfolioTotals totals;
    Rows rows = Walk(Profit(20100101, 20101231), totals);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<CString>{"600000", "浦发银行", "960", "7.77", "7459.20", "7.82", "9.00",
                                                 "1118.82", "5.88%", "2317.38", "480.00", "58.00"}));

    // One stock only: its row, but market value, change and fees of all.
    rows = Walk(Profit(20100101, 20101231, "1000001"), totals);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "000001");
    EXPECT_EQ(rows[0][9], "0.00");
    EXPECT_EQ(FormatMoney(totals.dMarketValue), "8640.00");
    EXPECT_EQ(FormatMoney(totals.dFees), "67.19");
    EXPECT_EQ(FormatMoney(totals.dRealisedProfit), "0.00");
    EXPECT_EQ(FormatMoney(totals.dInvested), "4602.00");
}

// A period that begins with the bonus: the stock opens with the bonus shares
// (300) and no cost, the sale leaves nothing; the average of no holding is no
// number to divide by, and every text of it is the empty one.
TEST_F(PortfolioStatsTest, NoHoldingAfterABonusShowsTheEmptyTexts)
{
    PortfolioTotals totals;
    const Rows rows = Walk(Profit(20100301, 20100414), totals);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<CString>{"600000", "浦发银行", "0", "  -  ", "  -  ", "  -  ", "9.00", "0.00",
                                                 "  -  ", "5977.00", "0.00", "23.00"}));
    for (const auto& row : Summary(totals))
        for (const CString& s : row) {
            EXPECT_LT(s.Find("nan"), 0) << testsupport::U8(s);
            EXPECT_LT(s.Find("inf"), 0) << testsupport::U8(s);
        }
}

// A period that begins after the purchase: the rights issue in it takes up
// 800 x 2 / 10 = 160 shares at 8.00, which the period's cash pays (1280.00),
// and so many shares at that cost are what the period holds after the sale.
TEST_F(PortfolioStatsTest, APeriodHoldsWhatItsRightsIssueBrought)
{
    PortfolioTotals totals;
    const Rows rows = Walk(Profit(20100301, 20100420), totals);
    ASSERT_EQ(rows.size(), 1u);
    // 最低卖价 8 x 1.0075; 浮动盈亏 160 x 9 x (1 - 0.0075) - 1 - 1280.
    EXPECT_EQ(rows[0], (std::vector<CString>{"600000", "浦发银行", "160", "8.00", "1280.00", "8.06", "9.00", "148.20",
                                                 "5.88%", "5977.00", "80.00", "23.00"}));
    EXPECT_NEAR(totals.dCash, 5977.00 - 1280 - 1000, 1e-6);  // the sale, the rights issue, the withdrawal
}

TEST_F(PortfolioStatsTest, NoNetInvestmentHasNoReturnRate)
{
    PortfolioTotals totals;
    const Rows rows = Walk(Profit(20100421, 20100421), totals);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(totals.dNetInvestment, 0);
    EXPECT_EQ(Summary(totals)[3][5], "  -  ");
}

TEST_F(PortfolioStatsTest, FirstRecordOfThePeriodASaleGivesANegativeHolding)
{
    PortfolioTotals totals;
    const Rows rows = Walk(Profit(20100401, 20100401), totals);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], "-500");
}

TEST_F(PortfolioStatsTest, SoldOutStockCountsItsProfitButHasNoHoldingsRow)
{
    m_records = {Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 20000),
                 Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0, 0),
                 Trade(OP_SELL, 20100106, "0600000", 11, 1000, 0, 0)};
    PortfolioTotals totals;
    EXPECT_TRUE(Walk(PortfolioQuery(), totals).empty());
    EXPECT_EQ(FormatMoney(totals.dRealisedProfit), "1000.00");
    EXPECT_EQ(Summary(totals)[2][5], "1000.00");
    const Rows rows = Walk(Profit(20100101, 20101231), totals);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], "0");
    EXPECT_EQ(rows[0][3], "  -  ");
    EXPECT_EQ(rows[0][4], "  -  ");
}

TEST_F(PortfolioStatsTest, LedgerRowTexts)
{
    CPortfolioDlg dlg;
    dlg.m_records = m_records;
    auto texts = [&](size_t i) {
        std::vector<CString> out;
        for (const CString& s : dlg.LedgerRowTexts(m_records[i])) out.push_back(CString(s));
        return out;
    };
    EXPECT_EQ(texts(0), (std::vector<CString>{"1", "2010-01-04", "", "", "存款", "", "", "", "20000.00", "", ""}));
    EXPECT_EQ(texts(1), (std::vector<CString>{"2", "2010-01-05", "600000", "浦发银行", "买进股票", "10.00", "1000",
                                                  "0.30", "10035.00", "35.00", ""}));
    EXPECT_EQ(texts(2)[4], "10派2.0");
    EXPECT_EQ(texts(2)[8], "200.00");
    EXPECT_EQ(texts(3)[4], "10送3.0");
    EXPECT_EQ(texts(3)[6], "300");
    EXPECT_EQ(texts(3)[8], "");
    EXPECT_EQ(texts(5)[4], "10配2.0");
    EXPECT_EQ(texts(5)[6], "160.00");
    EXPECT_EQ(texts(5)[8], "1280.00");
    EXPECT_EQ(texts(6)[4], "取款");
}

// A stock's price: its live quote where the stock record holds one (the last
// price, the previous close before the first trade), the last day bar
// otherwise; nothing for a stock unknown or without either.
TEST_F(PortfolioStatsTest, PriceIsTheLiveQuoteBeforeTheDayBar)
{
    const struct
    {
        int nFullCode;
        float fLast, fPrevClose;  // the record's quote (0: none)
        double dBarClose;          // the day bar's close (0: no bar)
        double dPrice, dPrev;
    } cases[] = {
        {kPufa, 54.61f, 54.16f, 54.16, 54.61, 54.16},   // trading: the quote, not yesterday's bar
        {kPufa, 0, 54.16f, 53.70, 54.16, 54.16},        // before the first trade: the previous close
        {kPufa, 0, 0, 53.70, 53.70, 53.00},             // no quote: the bar
        {kPufa, 0, 0, 0, 0, 0},                         // neither
        {600999, 0, 0, 0, 0, 0},                        // a stock the table does not know
    };
    for (const auto& c : cases) {
        CGoods* pGoods = GetDataTables().FindStock(kPufa);
        ASSERT_NE(pGoods, nullptr);
        pGoods->m_fValues[FIELD_LAST] = c.fLast;
        pGoods->m_fValues[FIELD_PRECLOSE] = c.fPrevClose;
        if (c.dBarClose > 0) SetLastBar(kPufa, c.dBarClose, 53.00);
        else DeleteFile(pGoods->GetHisDayFilePath(1));
        CString strCode;
        strCode.Format("%07d", c.nFullCode);
        double dPrice = -1, dPrev = -1;
        GetStockPrice(strCode, dPrice, dPrev);
        EXPECT_NEAR(dPrice, c.dPrice, 1e-4) << c.nFullCode << " " << c.fLast << " " << c.dBarClose;
        EXPECT_NEAR(dPrev, c.dPrev, 1e-4) << c.nFullCode << " " << c.fLast << " " << c.dBarClose;
        EXPECT_NEAR(COperationDlg::GetDefaultPrice(strCode), c.dPrice != 0 ? c.dPrice : c.dPrev, 1e-4);
    }
    // The holdings view values the stock at the live price: 960 x 54.61.
    CGoods* pGoods = GetDataTables().FindStock(kPufa);
    pGoods->m_fValues[FIELD_LAST] = 54.61f;
    pGoods->m_fValues[FIELD_PRECLOSE] = 54.16f;
    PortfolioTotals totals;
    const Rows rows = Walk(PortfolioQuery(), totals);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][5], "54.61");
    EXPECT_EQ(FormatMoney(totals.dMarketValue), "52425.60");
    EXPECT_EQ(rows[0][8], "0.83%");  // 960 x (54.61 - 54.16) / (960 x 54.16)
}

// The quote's float enters the sums as the figure shown: a million shares
// at 53.76 are worth 53,760,000.00 (the float alone made it 53,759,998.32,
// and the day's change -159,999.85 for -160,000.00).
TEST_F(PortfolioStatsTest, AQuoteCountsAsItsFigureToTheFenInEveryView)
{
    const struct
    {
        int nShares;
        float fLast, fPrevClose;
        const char* pszMarket;
        const char* pszChange;
    } cases[] = {
        {1000000, 53.76f, 53.92f, "53760000.00", "-160000.00"},
        {10000, 53.76f, 53.92f, "537600.00", "-1600.00"},
        {3000000, 9.99f, 10.01f, "29970000.00", "-60000.00"},
        {2000000, 1.005f, 1.015f, "2010000.00", "-20000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszMarket);
        m_records = {Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 200000000),
                     Trade(OP_BUY, 20100105, "0600000", 50, c.nShares, 0, 0)};
        for (size_t i = 0; i < m_records.size(); ++i) m_records[i].sequence = static_cast<int>(i + 1);
        CGoods* pGoods = GetDataTables().FindStock(kPufa);
        ASSERT_NE(pGoods, nullptr);
        pGoods->m_fValues[FIELD_LAST] = c.fLast;
        pGoods->m_fValues[FIELD_PRECLOSE] = c.fPrevClose;
        for (const BOOL bProfit : {FALSE, TRUE}) {
            PortfolioQuery query;
            if (bProfit) query = Profit(20100101, 20100201);
            PortfolioTotals totals;
            const Rows rows = Walk(query, totals);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(FormatMoney(totals.dMarketValue), c.pszMarket);
            EXPECT_EQ(rows[0][bProfit ? 10 : 9], c.pszChange);
        }
    }
}

// The average cost and the shares a ratio brings are worked as the figures
// booked: a million shares bought at 53.76 and 400,000 sold at 54.31 leave a
// cost of 32,352,771.00 and a realised 90,309.00 (a single-precision average
// made them 32,352,770.23 and 90,309.51); 10送3.3 on 1000 shares brings 330
// (3.3f alone gave 329.99999, cut to 329).
TEST_F(PortfolioStatsTest, TheAverageCostAndTheSharesARatioBringsAreWorkedToTheFen)
{
    const struct
    {
        const char* pszWhat;
        std::vector<AccountRecord> records;
        float fLast;
        const char *pszShares, *pszCost, *pszInvested, *pszFloating, *pszRealised;
        double dCostLeft;
    } cases[] = {
        {"a million at 53.76, 400,000 sold at 54.31",
         {Trade(OP_BUY, 20100105, "0600000", 53.76f, 1000000, 0.003f, 5),
          Trade(OP_SELL, 20100106, "0600000", 54.31f, 400000, 0.003f, 5)},
         53.76f, "600000", "53.92", "32352000.00", "-338692.00", "90309.00", 32352771.00},
        {"10送3.3 on 1000",
         {Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0, 0), Record(OP_BONUS, 20100106, "0600000", 0, 330, 3.3f)},
         10.00f, "1330", "7.52", "10001.60", "3199.25", "0.00", 10000.00},
        {"10送4.6 on 1000, 10配0.7 at 8.01",
         {Trade(OP_BUY, 20100105, "0600000", 10, 1000, 0, 0), Record(OP_BONUS, 20100106, "0600000", 0, 460, 4.6f),
          Record(OP_RIGHTS, 20100107, "0600000", 8.01f, 0, 0.7f)},
         10.00f, "1562", "6.93", "10824.66", "4683.23", "0.00", 10818.62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        m_records = {Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 200000000)};
        m_records.insert(m_records.end(), c.records.begin(), c.records.end());
        for (size_t i = 0; i < m_records.size(); ++i) m_records[i].sequence = static_cast<int>(i + 1);
        CGoods* pGoods = GetDataTables().FindStock(kPufa);
        ASSERT_NE(pGoods, nullptr);
        pGoods->m_fValues[FIELD_LAST] = c.fLast;
        pGoods->m_fValues[FIELD_PRECLOSE] = c.fLast;
        PortfolioTotals totals;
        Rows rows = Walk(PortfolioQuery(), totals);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][2], c.pszShares);
        EXPECT_EQ(rows[0][3], c.pszCost);
        EXPECT_EQ(rows[0][6], c.pszInvested);
        EXPECT_EQ(rows[0][7], c.pszFloating);
        EXPECT_EQ(FormatMoney(totals.dRealisedProfit), c.pszRealised);
        rows = Walk(Profit(20100101, 20100201), totals);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][9], c.pszRealised);

        // The account book's own cost basis (the average a trade dialog asks for).
        CCostBasis basis;
        for (const AccountRecord& rec : m_records)
            if (rec.type != OP_DEPOSIT) basis.Apply(rec);
        EXPECT_EQ(basis.m_nShares, std::atoi(c.pszShares));
        EXPECT_EQ(FormatMoney(basis.m_dCost), FormatMoney(c.dCostLeft));
    }
}

}  // namespace
