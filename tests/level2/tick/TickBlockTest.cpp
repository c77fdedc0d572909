// The tick-detail block: its tick list with the day cache, the per-second
// counts and the painting; the restoration mode's request, reply handling,
// throttle and the page's per-row decisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "Level2WireSupport.h"
#include "StockTestSupport.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/MinuteDataSet.h"
#include "level2/tick/Level2Cache.h"
#include "level2/tick/InOutVolBlock.h"
#include "level2/tick/Level2Settings.h"
#include "level2/tick/SBarBlock2.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/File.h"

using namespace l2test;

namespace {

constexpr int kDate = 20261211;

class TickBlockTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        data_testing::ResetTables();
        DefaultColorScheme(g_colorTable);
        GetDataTables().m_nTradeDate = kDate;
        pGoods = testsupport::AddStock(600000, "浦发银行");
        pGoods->m_fValues[0] = 10.5f;
        SetLevel2Settings(Level2Settings());
    }
    void TearDown() override
    {
        SetLevel2Settings(Level2Settings());
        AppFolderTest::TearDown();
    }
    CSockData* Record(DWORD dwSerial) { return host.m_pSocket->GetSockData(dwSerial); }
    // A bought trade at the end of the block's tick list.
    static void PushTick(CSBarBlock2& block, int nTime, float fPrice, int nVolume)
    {
        TickTradeRecord t;
        t.m_nTime = nTime;
        t.m_fPrice = fPrice;
        t.m_nVolume = nVolume;
        t.m_nDirection = 2;
        block.m_tickList.m_ticks.push_back(t);
    }
    void Reply(DWORD dwSerial, const std::vector<BYTE>& body)
    {
        Record(dwSerial)->OnReply(body.data(), static_cast<short>(body.size()));
    }
    void WriteCache(std::initializer_list<int> times)
    {
        std::vector<TickTradeRecord> ticks;
        for (int t : times) {
            TickTradeRecord r;
            r.m_nTime = t;
            r.m_fPrice = 10.5f;
            r.m_nVolume = 100;
            ticks.push_back(r);
        }
        ASSERT_TRUE(WriteTickCache(pGoods->GetBs2FilePath(), kDate, ticks));
    }

    blocktest::TestHost host{1280, 800};
    CGoods* pGoods = nullptr;
};

}  // namespace

TEST_F(TickBlockTest, CacheShowsTheNewestPageUntilTheFirstReplyReplacesIt)
{
    WriteCache({93001, 93001, 93001, 93001, 93002});
    CSBarBlock2 block(600000);
    block.SetStockId(600001);
    block.SetStockId(600000);
    block.Init();
    const int h = host.GetCharSize(FALSE).cy;
    block.SetRect(0, 0, 300, 4 * h);  // 3 rows
    ASSERT_EQ(block.m_nRowsPerPage, 3);
    block.AddData();
    ASSERT_EQ(block.m_tickList.m_ticks.size(), 3u);
    EXPECT_EQ(block.m_tickList.m_ticks[0].m_nTime, 93001);
    EXPECT_EQ(block.m_tickList.m_nDroppedSameSecond, 2);
    EXPECT_EQ(block.m_bCacheShown, 1);
    // The request: the code, then the rows in the low half of a uint32.
    CSockData* pData = Record(TICK_LIST_SERIAL);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_header.wType, MSG_TICK_LIST);
    ASSERT_EQ(pData->m_nBodyLen, 8);
    EXPECT_EQ(GetBe32(pData->m_pBody), 600000u);
    EXPECT_EQ(GetBe32(pData->m_pBody + 4), 3u);

    Reply(TICK_LIST_SERIAL, TickReply({{600000, 93100, 10600, 300, 2}}));
    block.Data(TRUE);
    ASSERT_EQ(block.m_tickList.m_ticks.size(), 1u) << "the first reply replaces the cached ticks";
    Reply(TICK_LIST_SERIAL, TickReply({{600000, 93101, 10600, 200, 1}}));
    block.Data(TRUE);
    EXPECT_EQ(block.m_tickList.m_ticks.size(), 2u) << "later replies append";
    std::vector<TickTradeRecord> cached;
    ASSERT_TRUE(ReadTickCache(pGoods->GetBs2FilePath(), kDate, cached));
    EXPECT_EQ(cached.size(), 2u);

    // A reply whose third record names another stock: two appended (the
    // list trimmed to its page), no cache write and no drawing.
    const int nDCs = host.m_nDCs;
    Reply(TICK_LIST_SERIAL, TickReply({{600000, 93102, 10600, 100, 2},
                                       {600000, 93103, 10600, 100, 2},
                                       {1000001, 93104, 10600, 100, 2}}));
    block.Data(TRUE);
    EXPECT_EQ(block.m_tickList.m_ticks.back().m_nTime, 93103);
    ASSERT_TRUE(ReadTickCache(pGoods->GetBs2FilePath(), kDate, cached));
    EXPECT_EQ(cached.size(), 2u);
    EXPECT_EQ(host.m_nDCs, nDCs);
}

TEST_F(TickBlockTest, ACacheOfAnotherDayIsEmptyAndTranOneSecondNeverTrims)
{
    std::vector<TickTradeRecord> old(4);
    ASSERT_TRUE(WriteTickCache(pGoods->GetBs2FilePath(), kDate - 1, old));
    Level2Settings s;
    s.m_nTranOneSecond = 1;
    SetLevel2Settings(s);
    CSBarBlock2 block(600000);
    block.Init();
    block.SetRect(0, 0, 300, 10);
    EXPECT_EQ(block.m_nRowsPerPage, 1) << "at least one row";
    block.AddData();
    EXPECT_TRUE(block.m_tickList.m_ticks.empty());
    Reply(TICK_LIST_SERIAL, TickReply({{600000, 93100, 10600, 300, 2}, {600000, 93101, 10600, 300, 2}}));
    block.Data(TRUE);
    EXPECT_EQ(block.m_tickList.m_ticks.size(), 2u);

    // While replaying nothing is requested, taken or withdrawn.
    block.m_bReplay = TRUE;
    Reply(TICK_LIST_SERIAL, TickReply({{600000, 93102, 10600, 300, 2}}));
    block.Data(TRUE);
    EXPECT_EQ(block.m_tickList.m_ticks.size(), 2u);
    block.RemoveData();
    EXPECT_NE(Record(TICK_LIST_SERIAL), nullptr);
    block.m_bReplay = FALSE;
    block.RemoveData();
    EXPECT_EQ(Record(TICK_LIST_SERIAL), nullptr);
}

TEST_F(TickBlockTest, PaintsTimesSecondCountsPricesAndVolumes)
{
    CSBarBlock2 block(600000);
    block.Init();
    const int h = host.GetCharSize(FALSE).cy;
    block.SetRect(0, 0, 199, 7 * h);
    block.m_fPrevClose = 10.5f;
    for (int i = 0; i < 4; ++i) PushTick(block, 93005, i == 0 ? 10.504f : 10.6f, 1250);
    {
        blocktest::DrawnTexts drawn;
        block.Draw(host.GetDC(), TRUE);
        EXPECT_TRUE(drawn.Has("09:30")) << "narrower than 200: hours and minutes";
        EXPECT_FALSE(drawn.Has("30:05")) << "never minutes and seconds, read as another hour";
        EXPECT_FALSE(drawn.Has("09:30:05"));
        EXPECT_EQ(drawn.ColourOf("2"), g_colorTable[COLORIDX_RISE]);
        EXPECT_TRUE(drawn.Has("3"));
        EXPECT_TRUE(drawn.Has("4"));
        EXPECT_EQ(drawn.ColourOf("10.50"), g_colorTable[COLORIDX_QUOTE_FLAT]) << "within 0.005 of the close";
        EXPECT_EQ(drawn.ColourOf("10.60"), g_colorTable[COLORIDX_RISE]);
        EXPECT_TRUE(drawn.Has("13")) << "1250 shares in lots";
    }
    // The first of the second was trimmed: the first shown row has the time
    // and the count goes on from the dropped count.
    block.SetRect(0, 0, 200, 4 * h);
    ASSERT_EQ(block.m_tickList.m_ticks.size(), 3u);
    {
        blocktest::DrawnTexts drawn;
        block.Draw(host.GetDC(), TRUE);
        EXPECT_TRUE(drawn.Has("09:30:05"));
        EXPECT_TRUE(drawn.Has("3"));
        EXPECT_TRUE(drawn.Has("4"));
        EXPECT_FALSE(drawn.Has("2"));
    }
    host.SaveImage("tick_list.png");
    // Dark rows under the ticks, the list's own fill.
    EXPECT_EQ(host.Pixel(100, 4 * h - 2), 0x111111u);
}

// A list as narrow as the page's side column in a restored window keeps
// price and volume apart, whatever the price's and the volume's widths.
TEST_F(TickBlockTest, NarrowListsKeepPricesApartFromVolumes)
{
    const int h = host.GetCharSize(FALSE).cy;
    for (const int nWidth : {150, 199, 260}) {
        for (const float fPrice : {5.23f, 55.23f, 1855.23f}) {
            SCOPED_TRACE(std::to_string(nWidth) + " " + std::to_string(fPrice));
            CSBarBlock2 block(600000);
            block.Init();
            block.SetRect(0, 0, nWidth, 7 * h);
            block.m_fPrevClose = fPrice;
            PushTick(block, 93005, fPrice, 56900);
            PushTick(block, 93006, fPrice, 99900);
            PushTick(block, 93006, fPrice, 100);
            blocktest::DrawnTexts drawn;
            block.Draw(host.GetDC(), TRUE);
            EXPECT_TRUE(drawn.Has("569"));
            EXPECT_EQ(drawn.Overprinted(block.m_rect), std::vector<std::string>{});
        }
    }
}

TEST_F(TickBlockTest, FundsShowThreeDecimalsAndIndexesWholeVolumes)
{
    CGoods* pFund = testsupport::AddStock(510050, "50ETF");
    pFund->m_fValues[0] = 2.5f;
    CGoods* pIndex = testsupport::AddStock(1, "上证指数");
    CSBarBlock2 block;
    block.SetStockId(510050);
    EXPECT_EQ(block.m_bThreeDecimals, static_cast<int>(pFund->IsFund() || pFund->IsWarrant() || pFund->IsShanghaiB()));
    block.SetStockId(1);
    EXPECT_EQ(block.m_bWholeVolume, 1);
    (void)pIndex;
}

TEST_F(TickBlockTest, ABondOpenedWithItsCodeShowsItsTradesInWholeHands)
{
    // A bond's trades count hands, like its volume. The single-stock page
    // builds its side panel with the code, so SetStockId with that code later
    // changes nothing: the panel must know the kind from the start.
    CGoods* pBond = testsupport::AddStockOfKind(10101, "国债0101");
    ASSERT_TRUE(pBond && pBond->m_cKind == 5);
    CSBarBlock2 block(10101);
    block.SetStockId(10101);
    block.Init();
    const int h = host.GetCharSize(FALSE).cy;
    block.SetRect(0, 0, 300, 7 * h);
    block.m_fPrevClose = 100.0f;
    PushTick(block, 93005, 100.5f, 41);  // hands
    blocktest::DrawnTexts drawn;
    block.Draw(host.GetDC(), TRUE);
    EXPECT_TRUE(drawn.Has("41")) << "41 hands shown whole";
    EXPECT_FALSE(drawn.Has("0"));
}

namespace {

// A minute's record as the quote server pushes it: the time its figures were
// taken (its minute is the key), the last
// price, the day's volume and its inner and outer parts so far, and the
// minute's trades so far (one group a trade: time, price, volume, a buy).
struct ReplayTrade
{
    int nTime;
    float fPrice, fVolume;
};
ReviewRecord MinuteRecord(int nKey, float fLast, float fDayVolume, float fInner, std::vector<ReplayTrade> trades)
{
    ReviewRecord r{};
    r.m_nValue0 = 600000;
    r.m_nTime = nKey;
    BYTE* p = reinterpret_cast<BYTE*>(&r);
    const float fOuter = fDayVolume - fInner, fPreClose = 53.0f;
    std::memcpy(p + 20 + 4 * FIELD_PRECLOSE, &fPreClose, 4);
    std::memcpy(p + 20 + 4 * FIELD_LAST, &fLast, 4);
    std::memcpy(p + 20 + 4 * FIELD_VOLUME, &fDayVolume, 4);
    std::memcpy(p + 20 + 4 * FIELD_INNER_VOLUME, &fInner, 4);
    std::memcpy(p + 20 + 4 * FIELD_OUTER_VOLUME, &fOuter, 4);
    const int32_t nGroups = static_cast<int32_t>(trades.size());
    std::memcpy(p + REVIEW_TRADE_BLOCK + 4, &nGroups, 4);
    for (size_t g = 0; g < trades.size(); ++g) {
        BYTE* pGroup = p + REVIEW_TRADE_BLOCK + 8 + g * REVIEW_TRADE_GROUP_SIZE;
        const int32_t nOne = 1;
        std::memcpy(pGroup, &trades[g].nTime, 4);
        std::memcpy(pGroup + 4, &nOne, 4);
        std::memcpy(pGroup + 8, &trades[g].fPrice, 4);
        std::memcpy(pGroup + 12, &trades[g].fVolume, 4);
        pGroup[16] = 1;
    }
    return r;
}

// The recording began at 10:49, as it does when the replay starts then; the
// 10:50 record holds its minute's last push, taken at 10:50:45 with a trade
// of 10:50:40.
void AddMinuteRecords(CHisDataSet* pData)
{
    auto* pSet = dynamic_cast<CMinuteDataSet*>(pData);
    ASSERT_NE(pSet, nullptr) << "the stock's intraday set";
    const ReviewRecord recs[] = {
        MinuteRecord(104955, 53.86f, 334681, 150000, {{104910, 53.86f, 500}}),
        MinuteRecord(105045, 53.80f, 335725, 150700, {{105010, 53.81f, 600}, {105040, 53.80f, 444}}),
        MinuteRecord(105110, 53.75f, 336714, 151200, {{105105, 53.75f, 989}}),
    };
    for (const ReviewRecord& r : recs) pSet->AddRecord(&r);
}

}  // namespace

// The 成交 tab's heading shows 外盘 and 内盘 each before its figure, a gap
// apart at the widths the pages give it, with figures of seven digits (an
// index's day): the outer figure ended on the pixel before "内盘".
TEST_F(TickBlockTest, InnerAndOuterFiguresStandApartFromTheLabels)
{
    // The sector-index page gives the tab 25 character cells: 200, 225 and
    // 275 pixels in the body faces of 12, 14 and 17.
    const std::pair<int, int> sizes[] = {{12, 200}, {12, 250}, {14, 225}, {14, 300}, {17, 275}, {17, 340}};
    for (const auto& [nB, nWidth] : sizes) {
        host.UseViewFaces(nB);
        {
            SCOPED_TRACE(std::to_string(nWidth) + " px, body face " + std::to_string(nB));
            CInOutVolBlock tab;
            tab.Init();
            tab.SetStockId(600000);
            tab.m_bRawVolume = 1;
            tab.m_outerCell.m_bIndex = tab.m_innerCell.m_bIndex = TRUE;
            tab.SetRect(10, 0, 10 + nWidth, 300);
            tab.m_outerCell.m_fValue = 9876543;
            tab.m_innerCell.m_fValue = 8765432;
            blocktest::DrawnTexts drawn;
            CDC* pDC = host.GetDC();
            tab.Draw(pDC, TRUE);
            host.ReleaseDC(pDC);
            // The heading's texts left to right by their ink.
            std::vector<std::pair<int, int>> spans;
            std::vector<std::string> names;
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                const CRect& rc = drawn.rects[i];
                if (rc.top > tab.m_rect.top + 2 || drawn.texts[i].IsEmpty()) continue;
                const int w = drawn.widths[i];
                const int x = (drawn.formats[i] & DT_RIGHT) ? rc.right - w
                              : (drawn.formats[i] & DT_CENTER) ? rc.left + (rc.Width() - w) / 2
                                                               : rc.left;
                spans.push_back({x, x + w});
                names.push_back(testsupport::U8(drawn.texts[i]));
                EXPECT_LE(w, rc.Width()) << names.back() << " cut";
            }
            ASSERT_EQ(spans.size(), 4u) << "the two labels and their figures";
            std::vector<size_t> order = {0, 1, 2, 3};
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return spans[a].first < spans[b].first; });
            for (size_t k = 1; k < order.size(); ++k)
                EXPECT_GE(spans[order[k]].first - spans[order[k - 1]].second, 3)
                    << names[order[k - 1]] << " touches " << names[order[k]];
            EXPECT_LE(spans[order.back()].second, tab.m_rect.right - 1);
        }
    }
}

// During the replay the trade rows are those done by the replayed moment,
// the newest record taken by the clock, whose figures the quote board shows:
// none of the wall clock's, none of a record taken after the clock, and the
// day's volume where the recording joins the day is no trade.
TEST_F(TickBlockTest, TradeRowsDuringTheReplayAreThoseAtOrBeforeTheMoment)
{
    // The 成交 tab: a live row of the wall clock first.
    CInOutVolBlock tab;
    tab.Init();
    tab.SetStockId(600000);
    tab.SetRect(0, 0, 300, 400);
    tab.AddData();
    tab.m_trades.Append(InOutTradeRow{105130, 53.75f, 300, 1, {}, 2});
    tab.BeginReplay();
    EXPECT_EQ(tab.m_trades.Count(), 0);
    AddMinuteRecords(tab.m_pReplayData);

    // The tick list: the wall clock's trades go with the start of the replay.
    CSBarBlock2 list(600000);
    list.Init();
    list.SetRect(400, 0, 700, 400);
    PushTick(list, 105130, 53.75f, 300);
    list.BeginReplay();
    EXPECT_TRUE(list.m_tickList.m_ticks.empty());

    {
        blocktest::DrawnTexts drawn;
        tab.ReplayTo(103420);
        list.ReplayTo(103420);
        EXPECT_EQ(tab.m_trades.Count(), 0) << "nothing was recorded by 10:34:20";
        EXPECT_TRUE(list.m_tickList.m_ticks.empty());
        EXPECT_FALSE(drawn.Has(" 10:51:00"));
        EXPECT_FALSE(drawn.Has("10:51:05"));
    }
    // The tab's heading is the day's inner and outer volume of the record the
    // quote board shows at the moment, the newest taken by then.
    {
        blocktest::DrawnTexts drawn;
        tab.ReplayTo(105020);
        list.ReplayTo(105020);
        tab.Draw(host.GetDC(), TRUE);
        list.Draw(host.GetDC(), TRUE);
        // The tab: the recorded trades by the 10:49:55 record, a row a trade
        // (no row of the day's 334681); the heading is that record's. The
        // 10:50 trade done before the clock is not the moment's yet: its
        // record was taken after it.
        EXPECT_EQ(tab.m_trades.Count(), 1);
        EXPECT_FLOAT_EQ(tab.m_innerCell.m_fValue, 150000);
        EXPECT_FLOAT_EQ(tab.m_outerCell.m_fValue, 334681 - 150000);
        EXPECT_FALSE(drawn.Has(" 10:49:55")) << "the day's volume is not shown as a trade";
        EXPECT_FALSE(drawn.Has(" 10:50:45"));
        std::vector<int> times;
        for (const TickTradeRecord& t : list.m_tickList.m_ticks) times.push_back(t.m_nTime);
        EXPECT_EQ(times, (std::vector<int>{104910}));
        EXPECT_TRUE(drawn.Has("10:49:10"));
        EXPECT_FALSE(drawn.Has("10:50:10")) << "a trade of a record taken after the clock";
        EXPECT_FALSE(drawn.Has("10:50:40")) << "a trade after the moment";
        EXPECT_FALSE(drawn.Has("10:51:30")) << "no trade of the wall clock";
    }
    {
        blocktest::DrawnTexts drawn;
        tab.ReplayTo(105050);
        // 10:50 brought its two trades; the heading moves with the record.
        ASSERT_EQ(tab.m_trades.Count(), 3);
        EXPECT_EQ(tab.m_trades.m_rows[2].m_nTime, 105040);
        EXPECT_FLOAT_EQ(tab.m_trades.m_rows[2].m_fVolume, 444);
        EXPECT_FLOAT_EQ(tab.m_innerCell.m_fValue, 150700);
        EXPECT_FLOAT_EQ(tab.m_outerCell.m_fValue, 335725 - 150700);
        EXPECT_TRUE(drawn.Has(" 10:50:40"));
    }
    // At the end of the day every recorded trade is shown; a step back takes
    // the rows of the earlier moment again.
    tab.ReplayTo(150000);
    list.ReplayTo(150000);
    EXPECT_EQ(tab.m_trades.Count(), 4);
    EXPECT_FLOAT_EQ(tab.m_innerCell.m_fValue, 151200);
    EXPECT_EQ(list.m_tickList.m_ticks.size(), 4u);
    {
        // Back before the first record: nothing of the day, as the board
        // shows none; the rows and volumes go, on screen too.
        blocktest::DrawnTexts drawn;
        tab.ReplayTo(104930);
        list.ReplayTo(104930);
        EXPECT_EQ(tab.m_trades.Count(), 0);
        EXPECT_FLOAT_EQ(tab.m_innerCell.m_fValue + tab.m_outerCell.m_fValue, 0);
        EXPECT_TRUE(drawn.Has("外盘")) << "the tab is drawn again";
        EXPECT_FALSE(drawn.Has(" 10:51:10"));
        EXPECT_FALSE(drawn.Has(" 10:49:10"));
        EXPECT_TRUE(list.m_tickList.m_ticks.empty());
    }

    // The end of the replay asks for the live trades again.
    list.EndReplay();
    EXPECT_NE(Record(TICK_LIST_SERIAL), nullptr);
    tab.EndReplay();
    EXPECT_NE(Record(static_cast<DWORD>(tab.m_dwTradeID)), nullptr);
}

// During the session the replay's newest record is the running minute's,
// which every newer push of that minute replaces. The 成交 tab that stepped
// through the replay shows at each moment the rows and heading a tab built at
// that moment shows, as the tick list does.
TEST_F(TickBlockTest, TheTradeTabThatFollowedTheReplayShowsWhatOneBuiltAnewShows)
{
    auto tab = [&](CInOutVolBlock& block) {
        block.Init();
        block.SetStockId(600000);
        block.SetRect(0, 0, 300, 400);
        block.BeginReplay();
    };
    CInOutVolBlock followed;
    tab(followed);
    auto* pSet = dynamic_cast<CMinuteDataSet*>(followed.m_pReplayData);
    ASSERT_NE(pSet, nullptr);
    auto push = [&](const ReviewRecord& r) { pSet->AddRecord(&r); };
    push(MinuteRecord(104955, 53.86f, 334681, 150000, {{104910, 53.86f, 500}}));
    push(MinuteRecord(105020, 53.81f, 335281, 150000, {{105010, 53.81f, 600}}));
    const struct
    {
        long nTime;
        std::vector<ReviewRecord> pushed;  // before the step
        std::vector<std::pair<int, float>> rows;
        float fInner;
    } steps[] = {
        {105030, {}, {{104910, 500}, {105010, 600}}, 150000},
        // 10:50's record taken again at 10:50:45, in place of 10:50:20; a
        // record of 10:51.
        {105130,
         {MinuteRecord(105045, 53.80f, 335725, 150700, {{105010, 53.81f, 600}, {105040, 53.80f, 444}}),
          MinuteRecord(105110, 53.75f, 336714, 151200, {{105105, 53.75f, 989}})},
         {{104910, 500}, {105010, 600}, {105040, 444}, {105105, 989}},
         151200},
        // 10:51's taken again, the day goes on.
        {105230, {MinuteRecord(105150, 53.70f, 337000, 151300, {{105105, 53.75f, 989}, {105140, 53.70f, 297}})},
         {{104910, 500}, {105010, 600}, {105040, 444}, {105105, 989}, {105140, 297}}, 151300},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.nTime);
        for (const ReviewRecord& r : step.pushed) push(r);
        followed.ReplayTo(step.nTime);
        CInOutVolBlock anew;
        tab(anew);
        anew.ReplayTo(step.nTime);
        for (const CInOutVolBlock* p : {&followed, &anew}) {
            std::vector<std::pair<int, float>> rows;
            for (const InOutTradeRow& row : p->m_trades.m_rows) rows.emplace_back(row.m_nTime, row.m_fVolume);
            EXPECT_EQ(rows, step.rows) << (p == &followed ? "the tab that followed" : "a tab built anew");
            EXPECT_FLOAT_EQ(p->m_innerCell.m_fValue, step.fInner);
        }
        anew.EndReplay();
    }
    followed.EndReplay();
}

namespace {

class RestorationTest : public TickBlockTest
{
protected:
    void Enter(CSBarBlock2& block)
    {
        block.Init();
        GetLevel2Settings().m_bTickList = 0;
        block.m_nMode = SBAR_MODE_RESTORATION;
        block.SetRect(0, 0, 1021, 680);
        block.RemoveData();
        block.AddData();
    }
    void Feed(CSBarBlock2& block, const std::vector<Trade>& trades, bool bEnd = true, BOOL bDraw = TRUE)
    {
        std::vector<Trade> all = trades;
        if (bEnd) {
            Trade end;
            end.nTime = end.nPrice = end.nQty = 0;
            all.push_back(end);
        }
        Reply(ORDER_BOOK_SERIAL, TranExReply(600000, all));
        block.ExpTransData(bDraw);
    }
};

Trade Buy(int nSeq, int nQty, int nOrderQty, int nTime = 93000)
{
    Trade t;
    t.nSeq = nSeq, t.nQty = nQty, t.nOrderQty = nOrderQty, t.nTime = nTime, t.nDir = 2;
    return t;
}

}  // namespace

TEST_F(RestorationTest, LayoutRequestAndCacheFlag)
{
    CTranExBook cached;
    cached.m_list.resize(3);
    ASSERT_TRUE(cached.SaveCache(pGoods->GetTranExpFilePath(), kDate));
    CSBarBlock2 block(600000);
    Enter(block);
    EXPECT_EQ(block.m_nRowHeight, 20) << "a client area 680 high";
    EXPECT_EQ(block.m_rcTitle.Height(), 40);
    EXPECT_EQ(block.m_nRowsPerPage, SBAR_PAGE_ROWS);
    EXPECT_EQ(block.m_nColWidth, (1021 - 21) / 9);
    EXPECT_EQ(block.m_bCacheToday, 1);
    CSockData* pData = Record(ORDER_BOOK_SERIAL);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_header.wType, MSG_ORDER_BOOK);
    ASSERT_EQ(pData->m_nBodyLen, 6);
    EXPECT_EQ(pData->m_pBody[1], 30);
    EXPECT_EQ(GetBe32(pData->m_pBody + 2), 600000u);
    // The tick-list record is untouched by the restoration's withdrawal.
    Feed(block, {Buy(1, 500, 500)});
    EXPECT_EQ(block.m_bCacheToday, 0);
    EXPECT_EQ(block.m_book.m_list.size(), 1u) << "the cached list is dropped by the first reply";
    block.RemoveData();
    EXPECT_EQ(Record(ORDER_BOOK_SERIAL), nullptr);
}

TEST_F(RestorationTest, ThrottleAndHeldScrollBarOnlyLetEndedRepliesDraw)
{
    CSBarBlock2 block(600000);
    Enter(block);
    Feed(block, {Buy(1, 500, 500)}, false);
    const int nAfterFirst = host.m_nDCs;
    EXPECT_GT(block.m_nLastRedrawTime, 0) << "the first reply draws: no redraw yet today";
    block.m_nLastRedrawTime = 235959;
    Feed(block, {Buy(2, 500, 500)}, false);
    EXPECT_EQ(host.m_nDCs, nAfterFirst) << "throttled";
    block.m_bScrollHeld = 1;
    block.m_nLastRedrawTime = 0;
    Feed(block, {Buy(3, 500, 500)}, false);
    EXPECT_EQ(host.m_nDCs, nAfterFirst) << "held: no redraw";
    EXPECT_EQ(block.m_nLastRedrawTime, 0);
    Feed(block, {Buy(4, 500, 500)}, true);
    EXPECT_GT(host.m_nDCs, nAfterFirst) << "an ended reply draws at once";
    EXPECT_EQ(block.m_book.m_rows.size(), 4u);
    EXPECT_EQ(block.m_nReceived, 1 + 1 + 1 + 2);
}

TEST_F(RestorationTest, SingleKindGroupMergesItsBuyCellAndTotals)
{
    Level2Settings s;
    s.m_nPankouHilightCount = 10;
    SetLevel2Settings(s);
    CSBarBlock2 block(600000);
    block.m_fPrevClose = 10.0f;
    Enter(block);
    Feed(block, {Buy(1, 500, 500), Buy(2, 500, 500), Buy(3, 500, 500)});
    ASSERT_EQ(block.m_book.m_rows.size(), 3u);
    const PageRowPlan first = block.PlanPageRow(0, 0, 0);
    EXPECT_TRUE(first.bInGroup);
    EXPECT_FALSE(first.bDrawMerged);
    EXPECT_EQ(first.strTime, " 09:30:00");
    EXPECT_EQ(first.strLead, "多方");
    EXPECT_EQ(first.strDesc, "单笔委托主动买入");
    const PageRowPlan second = block.PlanPageRow(1, 0, 0);
    EXPECT_EQ(second.strTime, " 2");
    const PageRowPlan last = block.PlanPageRow(2, 0, 0);
    EXPECT_TRUE(last.bDrawMerged);
    EXPECT_TRUE(last.bGroupEnds);
    EXPECT_EQ(last.nMergeFrom, 0);
    EXPECT_EQ(last.buy.nKind, PageSideCell::MERGED);
    EXPECT_EQ(last.buy.nLots, 15);
    EXPECT_TRUE(last.buy.bHighlight);
    EXPECT_EQ(last.buy.crFill, PAGE_BUY_FILL);
    EXPECT_EQ(last.sell.nKind, PageSideCell::LOTS);
    EXPECT_EQ(last.sell.nLots, 5);
    EXPECT_EQ(last.strAmount, "1.5000万") << "1500 shares at 10.000";

    // Above the highlight count the merged cell is filled with the background.
    s.m_nPankouHilightCount = 400;
    SetLevel2Settings(s);
    EXPECT_FALSE(block.PlanPageRow(2, 0, 0).buy.bHighlight);

    // Painted: the merged cell's number once, the header and the title.
    blocktest::DrawnTexts drawn;
    block.Draw(host.GetDC(), TRUE);
    host.SaveImage("restoration_page.png");
    EXPECT_TRUE(drawn.Has("浦发银行 盘口还原"));
    EXPECT_TRUE(drawn.Has("成交描述"));
    EXPECT_TRUE(drawn.Has("返回"));
    EXPECT_TRUE(drawn.Has("15"));
    EXPECT_TRUE(drawn.Has("1.5000万"));
    EXPECT_EQ(std::count(drawn.texts.begin(), drawn.texts.end(), CString("1.5000万")), 1);
}

TEST_F(RestorationTest, MultipleKindSellsShowTheOrderWithItsTradedCallout)
{
    CSBarBlock2 block(600000);
    Enter(block);
    Trade a = Buy(1, 300, 1000), b = Buy(2, 200, 1000, 93001);
    a.nDir = b.nDir = 1;
    Feed(block, {a, b});
    ASSERT_EQ(block.m_book.m_rows.size(), 2u);
    const PageRowPlan p0 = block.PlanPageRow(0, 0, 0);
    EXPECT_EQ(p0.strLead, "空方");
    EXPECT_EQ(p0.strDesc, "多笔委托主动卖出");
    const PageRowPlan p1 = block.PlanPageRow(1, 0, 0);
    EXPECT_EQ(p1.strDesc, "多笔委托被动卖出");
    EXPECT_EQ(p1.buy.nKind, PageSideCell::MERGED);
    EXPECT_EQ(p1.buy.nLots, 10);
    EXPECT_EQ(p1.buy.nBubbleLots, 5);
    EXPECT_EQ(p1.sell.nLots, 2);
    EXPECT_EQ(p1.strAmount, "0.5000万") << "the joined order quantity 500 at 10.000";

    // Once the order is filled there is no callout.
    Trade c = Buy(3, 500, 1000, 93002);
    c.nDir = 1;
    Feed(block, {c});
    EXPECT_EQ(block.PlanPageRow(2, 0, 0).buy.nBubbleLots, -1);

    // A single such trade alone shows the order without a callout.
    CSBarBlock2 alone(600000);
    TranEx t;
    t.m_nTime = 93000, t.m_nPrice = 10000, t.m_nQty = 300, t.m_nDirection = 1;
    t.m_order.m_nOrderTime = 92900, t.m_order.m_nOrderQty = 1000;
    alone.m_book.m_list.push_back(t);
    alone.m_book.ReSortNewTranExs();
    const PageRowPlan p = alone.PlanPageRow(0, 0, 0);
    EXPECT_FALSE(p.bInGroup);
    EXPECT_EQ(p.buy.nKind, PageSideCell::LOTS);
    EXPECT_EQ(p.buy.nLots, 10);
    EXPECT_EQ(p.buy.nBubbleLots, -1);
    EXPECT_EQ(p.strAmount, "0.3000万");
}

TEST_F(RestorationTest, AGroupCutByThePageShowsItsRealTotals)
{
    CSBarBlock2 block(600000);
    Enter(block);
    std::vector<Trade> trades;
    for (int i = 0; i < 40; ++i) trades.push_back(Buy(i + 1, 100, 100, 93000 + i / 5));
    Feed(block, trades);
    ASSERT_EQ(block.m_book.m_rows.size(), 40u);
    // Page from row 5: row 5 is in the middle of the group and starts the merged cell.
    const PageRowPlan top = block.PlanPageRow(5, 5, 5);
    EXPECT_TRUE(top.bInGroup);
    const PageRowPlan bottom = block.PlanPageRow(32, 5, 5);
    EXPECT_TRUE(bottom.bDrawMerged) << "the last drawn row ends the group on the page";
    EXPECT_EQ(bottom.buy.nLots, 40) << "the totals of the group's real last row";
    EXPECT_EQ(bottom.nMergeFrom, 5);
    EXPECT_EQ(block.GetGroupEnd(5), 39);
}

TEST_F(RestorationTest, ScrollBarHoldStopsFollowingUntilReleasedOverIt)
{
    CSBarBlock2 block(600000);
    Enter(block);
    std::vector<Trade> trades;
    for (int i = 0; i < 60; ++i) trades.push_back(Buy(i + 1, 100 * (1 + i % 3), 1000, 93000 + i));
    Feed(block, trades);
    ASSERT_EQ(block.m_scrollBar.GetPos(), 60 - SBAR_PAGE_ROWS);
    const CRect rcBar = block.m_scrollBar.GetRect();
    const CPoint up(rcBar.CenterPoint().x, block.m_scrollBar.GetUpArrowRect().CenterPoint().y);
    block.LButtonDown(up);
    EXPECT_EQ(block.m_bScrollHeld, 1);
    EXPECT_EQ(block.m_scrollBar.GetPos(), 60 - SBAR_PAGE_ROWS - 1);
    block.Draw(host.GetDC(), FALSE);
    EXPECT_EQ(block.m_scrollBar.GetPos(), 60 - SBAR_PAGE_ROWS - 1) << "a held bar does not follow";
    block.LButtonUp(up);
    EXPECT_EQ(block.m_bScrollHeld, 0);
    block.Draw(host.GetDC(), FALSE);
    EXPECT_EQ(block.m_scrollBar.GetPos(), 60 - SBAR_PAGE_ROWS);
}
