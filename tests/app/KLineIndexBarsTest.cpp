// The K-line chart's indicators that read the market index (XDT 心电图, the
// formula language's INDEXC, an indicator computed over the index's bars)
// through the application's formula host, on windows far back in the
// history: the chart asks for the index bars of the days it holds, however
// the pieces of the answers come, and the values are checked against a hand
// computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "app/AppFormulaHost.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "net/QuoteSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"
#include "platform/Wnd.h"

using namespace charttest;

namespace {

// The server's history: the Shanghai composite trades on every weekday from
// 2010, 600000 from its hundredth day on, suspended one day in thirteen, and
// once on a Saturday the index has no bar for. In five-minute bars (48 a day,
// 09:35 to 11:30 and 13:05 to 15:00) the market trades on the weekdays of
// sixty days up to January 2025, so the bars run over the new year; 600000 is
// suspended one day in thirteen, and the messages of 50 bars start and end
// inside a day.
class IndexedMarket
{
public:
    static constexpr int kBarsPerDay = 48;

    explicit IndexedMarket(short nPeriod = PERIOD_DAY) : m_nPeriod(nPeriod)
    {
        if (nPeriod == PERIOD_MIN5) {
            for (int d = 20241014, n = 0; n < 60; d = NextDay(d)) {
                if (IsWeekday(d)) {
                    m_minuteDays.push_back(d);
                    ++n;
                }
            }
            m_nIndexBars = static_cast<int>(m_minuteDays.size()) * kBarsPerDay;
            for (int i = 0; i < m_nIndexBars; ++i)
                if (i / kBarsPerDay % 13 != 5) m_days.push_back(i);
            return;
        }
        m_nIndexBars = 1301;
        for (int i = 100; i < m_nIndexBars; ++i) {
            if (i % 13 == 5) continue;
            m_days.push_back(i);
            const int d = WeekdayDate(i);
            if (m_nSaturday == 0 && i >= 140 && i % 5 == 4 && d % 100 <= 27) {
                m_nSaturday = d + 1;
                m_days.push_back(-1);
            }
        }
    }
    // The trading date of the newest bar.
    int TradeDate() const { return m_minuteDays.empty() ? WeekdayDate(m_nIndexBars - 1) : m_minuteDays.back(); }
    int StockTotal() const { return static_cast<int>(m_days.size()); }
    int IndexTotal() const { return m_nIndexBars; }
    int IndexDate(int i) const
    {
        if (m_minuteDays.empty()) return WeekdayDate(i);
        // 09:35 .. 11:30, then 13:05 .. 15:00.
        const int k = i % kBarsPerDay;
        const int nMinutes = k < 24 ? 9 * 60 + 35 + 5 * k : 13 * 60 + 5 + 5 * (k - 24);
        return m_minuteDays.at(static_cast<size_t>(i / kBarsPerDay)) % 10000 * 10000 + nMinutes / 60 * 100 +
               nMinutes % 60;
    }
    int StockDate(int j) const
    {
        const int i = m_days.at(static_cast<size_t>(j));
        return i < 0 ? m_nSaturday : IndexDate(i);
    }
    static int StockClose(int j) { return 10000 + j * 53 % 977 * 10; }
    static int IndexClose(int i) { return 3000000 + i * 71 % 1553 * 100; }
    // The index's close on the stock's bar j, 0 when the index has no bar.
    float IndexCloseOf(int j) const
    {
        const int i = m_days.at(static_cast<size_t>(j));
        return i < 0 ? 0.0f : static_cast<float>(IndexClose(i)) / 1000;
    }
    // The pieces answering a request of the record, oldest first, in
    // messages of 50 bars.
    std::vector<std::vector<BYTE>> Answer(const CSockData& request) const
    {
        int16_t nCount = 0, nSkip = 0;
        GetNetField(&nCount, request.m_pBody + 6, 2);
        GetNetField(&nSkip, request.m_pBody + 8, 2);
        const bool bIndex = request.m_header.wType == MSG_INDEX_BARS;
        const int nTotal = bIndex ? m_nIndexBars : StockTotal();
        const int nEnd = std::max(0, nTotal - std::max<int>(nSkip, 0));
        const int nFirst = std::max(0, nEnd - std::max<int>(nCount, 1));
        const int nPer = 50;
        std::vector<std::vector<BYTE>> out;
        for (int at = nFirst; at < nEnd; at += nPer) {
            const int n = std::min(nPer, nEnd - at);
            if (bIndex) {
                out.push_back(IndexBarReply(
                    1, m_nPeriod, nTotal, at, n, 0, [this](int i) { return IndexDate(i); }, IndexClose));
            } else {
                out.push_back(PeriodBarReply(
                    m_nPeriod, nTotal, at, n, 0, [this](int j) { return StockDate(j); }, StockClose));
            }
        }
        return out;
    }

private:
    static bool IsWeekday(int d)
    {
        std::tm t{};
        t.tm_year = d / 10000 - 1900;
        t.tm_mon = d / 100 % 100 - 1;
        t.tm_mday = d % 100;
        t.tm_hour = 12;
        std::mktime(&t);
        return t.tm_wday != 0 && t.tm_wday != 6;
    }
    static int NextDay(int d)
    {
        std::tm t{};
        t.tm_year = d / 10000 - 1900;
        t.tm_mon = d / 100 % 100 - 1;
        t.tm_mday = d % 100 + 1;
        t.tm_hour = 12;
        std::mktime(&t);
        return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
    }

    short m_nPeriod;
    int m_nIndexBars = 0;
    std::vector<int> m_minuteDays;  // the trading days of the minute bars
    std::vector<int> m_days;        // the index bar of each stock bar, -1 the Saturday
    int m_nSaturday = 0;
};

class KLineIndexBarsTest : public ChartTest
{
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        // The table may hold the index from the start.
        if (!GetDataTables().FindStock(1)) AddStock(1, "上证指数", 3000.0f);
        ASSERT_NE(GetDataTables().FindStock(1), nullptr);
        CFormulaList& list = GetDataTables().GetFormulas();
        for (const auto& [pszName, pszLine, pszExpr] :
             {std::tuple{"IDXC", "I", "INDEXC"}, std::tuple{"IMACD", "C", "CLOSE"}}) {
            auto* p = new CIndicatorDef;
            p->m_strName = pszName;
            p->m_strDesc = pszName;
            p->AddLine(pszLine, pszExpr, 1);
            if (list.AddFormula(p) < 0) delete p;
        }
        SetFormulaHost(&m_host);
    }
    void TearDown() override
    {
        SetFormulaHost(nullptr);
        ChartTest::TearDown();
    }

    CAppFormulaHost m_host;
};

enum Reading { READ_ALL, READ_LAST, LOSE_FIRST };

// Serves both records of the chart until neither asks any more; the first
// answer of each is read as the case says (a piece not read is overwritten
// by the next one), the later ones whole. FALSE when the chart kept asking.
bool Serve(blocktest::TestHost& host, CHisPic& chart, const IndexedMarket& market, Reading how)
{
    std::vector<DWORD>& queue = host.m_pSocket->m_sendQueue;
    for (int nRound = 0; nRound < 12; ++nRound) {
        if (nRound > 0) how = READ_ALL;
        bool bAny = false;
        for (DWORD dwSerial : {chart.m_dwDataID, chart.m_dwIndexDataID}) {
            if (std::count(queue.begin(), queue.end(), dwSerial) == 0) continue;
            std::erase(queue, dwSerial);
            bAny = true;
            CSockData* pData = host.m_pSocket->GetSockData(dwSerial);
            if (!pData) return false;
            const std::vector<std::vector<BYTE>> answer = market.Answer(*pData);
            for (size_t k = 0; k < answer.size(); ++k) {
                pData->OnReply(answer[k].data(), static_cast<short>(answer[k].size()));
                const bool bLast = k + 1 == answer.size();
                if (how == READ_ALL || bLast || (how == LOSE_FIRST && k > 0)) chart.Data(FALSE);
            }
        }
        if (!bAny) return true;
    }
    return false;
}

// The days of a minute file and the closes of each day's bars, by the
// day's key (December's before January's).
std::map<long long, std::map<int, int>> MinuteFileDays(const CString& strPath, int nTradeDate)
{
    std::map<long long, std::map<int, int>> days;
    std::ifstream in(ToRealPath(strPath), std::ios::binary);
    BarFileRecord rec{};
    while (in.read(reinterpret_cast<char*>(&rec), sizeof(rec)))
        days[MinuteBarDayKey(rec.m_nDate, nTradeDate)][rec.m_nDate] = rec.m_nClose;
    return days;
}

}  // namespace

// 600000 from its newest bars back to its first ones and forward again, in
// day bars and in five-minute bars: on every window the XDT series (close /
// index close x 1000, the value before where the index has no bar), its
// pane's line, INDEXC and an indicator over the index's bars read the index
// close of each bar's time, never a flat line where the index bars were not
// asked for or were lost on their way through the index's bar file. A
// minute file is merged by whole days, so it only ever holds whole days of
// the server's bars.
TEST_F(KLineIndexBarsTest, IndicatorsReadingTheIndexAreRightOnEveryWindow)
{
    for (const short nPeriod : {PERIOD_DAY, PERIOD_MIN5})
    for (const Reading how : {READ_ALL, READ_LAST, LOSE_FIRST}) {
        SCOPED_TRACE(std::string(nPeriod == PERIOD_DAY ? "day bars, " : "five-minute bars, ") +
                     (how == READ_ALL ? "every piece read" : how == READ_LAST ? "only last pieces read" : "first pieces lost"));
        const IndexedMarket market(nPeriod);
        {
            CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
            GetDataTables().m_nTradeDate = market.TradeDate();
        }
        auto chart = MakeChart(40);
        ASSERT_TRUE(chart);
        // Each case's minute files start afresh.
        const std::string strMinutes = ToRealPath(CString("data\\shanghai\\hismin"));
        std::filesystem::remove_all(strMinutes);
        std::filesystem::create_directories(strMinutes);
        chart->SetPeriod(nPeriod);
        ASSERT_TRUE(chart->ChooseIndicatorOn(chart->m_charts[1], "IDXC"));
        ASSERT_TRUE(chart->ChooseIndicatorOn(chart->m_charts[0], "IMACD"));
        CTechPic* pXdt = nullptr;
        for (CTechPic* p : chart->m_charts)
            if (p->m_strIndicator == "XDT") pXdt = p;
        ASSERT_NE(pXdt, nullptr) << "the built-in stack's 心电图";
        ASSERT_TRUE(Serve(*host, *chart, market, how)) << "at the newest bars";
        struct Step
        {
            const char* pszKeys;
            UINT nKey;
            int nPresses;
        };
        const Step steps[] = {{"Ctrl+Home", VK_HOME, 1}, {"Ctrl+PgDn", VK_NEXT, 1}, {"Ctrl+PgDn", VK_NEXT, 1},
                              {"Ctrl+PgDn", VK_NEXT, 3}, {"Ctrl+End", VK_END, 1}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.pszKeys);
            for (int k = 0; k < step.nPresses; ++k) {
                CtrlHeld ctrl;
                chart->KeyDown(step.nKey);
            }
            ASSERT_TRUE(Serve(*host, *chart, market, how));
            const int nFirst = chart->m_charts[0]->FirstDrawn(), nEnd = chart->m_charts[0]->EndDrawn();
            ASSERT_EQ(nFirst, chart->m_nFirstVisible + chart->m_nRightBlank) << "the window drawn whole";
            ASSERT_EQ(nEnd, chart->m_nEndVisible);
            const CIndicatorLine* pQr1 = pXdt->m_pIndicator ? pXdt->m_pIndicator->FindLine("QR1") : nullptr;
            const CIndicatorLine* pIndexC = chart->m_charts[1]->m_pIndicator->FindLine("I");
            const CIndicatorLine* pOverIndex = chart->m_charts[0]->m_pIndicator->FindLine("C");
            ASSERT_TRUE(pQr1 && pIndexC && pOverIndex);
            // The newest bar follows the live quote; every other is checked.
            const int nChecked = std::min(nEnd, chart->m_nBarCount - 1);
            float fExpected = 0;
            int nWrong = 0;
            std::set<int> values;
            for (int j = chart->m_nDataFirst; j < nChecked; ++j) {
                const float fIndex = market.IndexCloseOf(j);
                if (fIndex > 0) fExpected = static_cast<float>(IndexedMarket::StockClose(j)) / 1000 / fIndex * 1000;
                if (j < nFirst) continue;
                ASSERT_GT(fExpected, 0) << j;
                const float tol = fExpected * 1e-4f;
                nWrong += std::abs(chart->m_xdtCalc.m_pXdt[j] - fExpected) > tol;
                nWrong += std::abs(pQr1->m_pValues[j] - fExpected) > tol;
                nWrong += std::abs(pIndexC->m_pValues[j] - fIndex) > 1e-2f;
                // IMACD and IKDJ read the index's day file, in day bars only.
                if (nPeriod == PERIOD_DAY) nWrong += std::abs(pOverIndex->m_pValues[j] - fIndex) > 1e-2f;
                values.insert(static_cast<int>(std::lround(fExpected * 100)));
                if (nWrong > 0 && nWrong < 5)
                    ADD_FAILURE() << "bar " << j << " xdt " << chart->m_xdtCalc.m_pXdt[j] << " line " << pQr1->m_pValues[j]
                                  << " indexc " << pIndexC->m_pValues[j] << " over index " << pOverIndex->m_pValues[j]
                                  << " expected " << fExpected << " index " << fIndex;
            }
            EXPECT_EQ(nWrong, 0) << "window " << nFirst << ".." << nEnd << [&] {
                std::string str = ", index bars held";
                for (const auto& [f, e] : chart->m_heldIndexBars.Runs()) str += " " + std::to_string(f) + ".." + std::to_string(e);
                str += ", bars held";
                for (const auto& [f, e] : chart->m_heldBars.Runs()) str += " " + std::to_string(f) + ".." + std::to_string(e);
                return str;
            }();
            EXPECT_GT(values.size(), static_cast<size_t>(nChecked - nFirst) / 2) << "XDT moves with the price";
            if (nPeriod == PERIOD_DAY) continue;
            // Both minute files hold whole days of the server's bars.
            for (const bool bIndex : {false, true}) {
                std::map<int, int> server;
                if (bIndex) {
                    for (int i = 0; i < market.IndexTotal(); ++i) server[market.IndexDate(i)] = IndexedMarket::IndexClose(i);
                } else {
                    for (int j = 0; j < market.StockTotal(); ++j) server[market.StockDate(j)] = IndexedMarket::StockClose(j);
                }
                const CString strPath = GetDataTables().FindStock(bIndex ? 1 : 600000)->GetHisMinFilePath(PERIOD_MIN5);
                int nBars = 0, nPartDays = 0, nOther = 0;
                for (const auto& [nDay, bars] : MinuteFileDays(strPath, market.TradeDate())) {
                    nBars += static_cast<int>(bars.size());
                    nPartDays += bars.size() != static_cast<size_t>(IndexedMarket::kBarsPerDay);
                    for (const auto& [nDate, nClose] : bars) {
                        auto it = server.find(nDate);
                        // Prices x 1000, truncated.
                        nOther += it == server.end() || std::abs(it->second - nClose) > 1;
                    }
                }
                EXPECT_GT(nBars, 0) << (bIndex ? "the index's" : "the stock's") << " minute file";
                EXPECT_EQ(nPartDays, 0) << (bIndex ? "the index's" : "the stock's") << " minute file: days not whole";
                EXPECT_EQ(nOther, 0) << (bIndex ? "the index's" : "the stock's") << " minute file: bars not the server's";
            }
        }
    }
}
