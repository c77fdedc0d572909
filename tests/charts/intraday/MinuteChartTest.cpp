// The intraday chart without a server: the minute replies of every layout
// with continuation, the 241 cap and the header check, the cache file, gap
// filling, the price and volume scales, coordinates, the price query and the
// layout keys, and the Level-2 panes' replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include "ChartTestSupport.h"
#include "data/TradingTime.h"
#include "data/MinuteDataSet.h"
#include "MessageBoxRecorder.h"
#include "blocks/NewsListBlock.h"
#include "blocks/QuoteCell.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/DataWindows.h"
#include "charts/draw/BoxTool.h"
#include "charts/draw/DrawToolBlock.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "dialogs/TimeStatDlg.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "blocks/MenuEx.h"
#include "data/Goods.h"
#include "platform/CmdUI.h"
#include "net/AppSession.h"
#include "net/ReqHeader.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/IntRange.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

using namespace charttest;

namespace {

// A minute reply: prices from 10.000 up by 0.01 a minute, volumes 100 a minute.
std::vector<BYTE> MinuteReply(int nCode, short nLayout, BYTE bContinue, short nFirst, short nCount, bool bIndex = false,
                              int nDate = 0)
{
    std::vector<BYTE> out;
    PutLong(out, nCode);
    PutShort(out, nLayout);
    PutLong(out, nDate);
    PutLong(out, 10000);
    PutLong(out, 10500);
    PutLong(out, 9900);
    PutLong(out, 24100);
    out.push_back(bContinue);
    PutShort(out, nFirst);
    PutShort(out, nCount);
    for (int i = nFirst; i < nFirst + nCount; ++i) {
        PutLong(out, 10000 + 10 * std::max(i, 0));
        switch (nLayout) {
        case 0:
        case 1:
            PutLong(out, 100 * (i + 1));
            if (!bIndex) PutLong(out, 100 * (i + 1) * 1000);
            if (nLayout == 1) {
                PutLong(out, 3000);
                PutLong(out, 1000);
            }
            break;
        case 4:
            PutLong(out, 100 * (i + 1));
            PutShort(out, i % 2 ? -2 : 5);
            break;
        case 5:
            PutLong(out, 100 * (i + 1));
            PutLong(out, 150);
            break;
        case 6:
            PutLong(out, 100 * (i + 1));
            PutLong(out, 10010);
            PutLong(out, -2500);
            PutShort(out, i == 0 ? 0 : 30);
            PutShort(out, i == 0 ? 0 : 10);
            break;
        default: break;
        }
    }
    return out;
}

class MinuteChartTest : public ChartTest
{
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        GetDataTables().m_nTradeDate = 20240105;
        CreateDirectory("data");
        CreateDirectory("data\\shanghai");
        CreateDirectory("data\\shanghai\\minute");
        AddStock(600000, "浦发银行", 10.0f);
    }
    std::unique_ptr<CMinuteChartBlock> Chart(short nLayout = 0)
    {
        auto c = std::make_unique<CMinuteChartBlock>(600000);
        c->m_nLayoutMode = nLayout;
        c->Init();
        c->SetRect(0, 0, 1000, 600);
        c->AddData();
        return c;
    }
    BOOL Take(CMinuteChartBlock& c, const std::vector<BYTE>& body)
    {
        return c.TakeMinuteReply(body.data(), static_cast<int>(body.size()), FALSE);
    }
};

TEST_F(MinuteChartTest, EveryLayoutDecodesItsFields)
{
    struct Row
    {
        short nLayout;
        float volume, amount, buy, sell, avg, ratio;
        int16_t adl;
    } rows[] = {
        {0, 300, 300000, 0, 0, 0, 0, 0},       {1, 300, 300000, 3000, 1000, 0, 0, 0},
        {3, 0, 0, 0, 0, 0, 0, 0},              {4, 300, 0, 0, 0, 0, 0, 5},
        {5, 300, 0, 0, 0, 0, 1.5f, 0},         {6, 300, 0, 75, 0, 10.01f, -25, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.nLayout);
        MinuteRecord m[MINUTE_SLOTS] = {};
        MinuteReplyHeader head;
        std::vector<BYTE> body = MinuteReply(600000, r.nLayout, 0, 0, 5);
        ASSERT_TRUE(DecodeMinuteHeader(body.data(), static_cast<int>(body.size()), head));
        EXPECT_FLOAT_EQ(head.fPrevClose, 10.0f);
        EXPECT_FLOAT_EQ(head.fHigh, 10.5f);
        EXPECT_FLOAT_EQ(head.fAvgVolume, 24100);
        ASSERT_EQ(DecodeMinutes(body.data(), static_cast<int>(body.size()), head, FALSE, m), 5);
        EXPECT_FLOAT_EQ(m[2].price, 10.02f);
        EXPECT_FLOAT_EQ(m[2].volume, r.volume);
        EXPECT_FLOAT_EQ(m[2].amount, r.amount);
        EXPECT_FLOAT_EQ(m[2].buyForce, r.buy);
        EXPECT_FLOAT_EQ(m[2].sellForce, r.sell);
        EXPECT_FLOAT_EQ(m[2].avgPrice, r.avg);
        EXPECT_FLOAT_EQ(m[2].ratioValue, r.ratio);
        EXPECT_EQ(m[2].adlStep, r.adl);
        if (r.nLayout == 6) {
            EXPECT_FLOAT_EQ(m[0].buyForce, -1.0f) << "no bid and no ask volume";
        }
    }
    // An index's layout-0 minutes carry no amount.
    MinuteRecord m[MINUTE_SLOTS] = {};
    MinuteReplyHeader head;
    std::vector<BYTE> body = MinuteReply(1, 0, 0, 0, 3, true);
    DecodeMinuteHeader(body.data(), static_cast<int>(body.size()), head);
    ASSERT_EQ(DecodeMinutes(body.data(), static_cast<int>(body.size()), head, TRUE, m), 3);
    EXPECT_FLOAT_EQ(m[2].volume, 300);
    EXPECT_FLOAT_EQ(m[2].price, 10.02f);
    // A body shorter than announced decodes its whole minutes only.
    body = MinuteReply(600000, 0, 0, 0, 5);
    DecodeMinuteHeader(body.data(), static_cast<int>(body.size()), head);
    EXPECT_EQ(DecodeMinutes(body.data(), MINUTE_REPLY_HEAD + 12 * 2 + 5, head, FALSE, m), 2);
    EXPECT_FALSE(DecodeMinuteHeader(body.data(), MINUTE_REPLY_HEAD - 1, head));
}

TEST_F(MinuteChartTest, RepliesContinueRestartAndStopAt241)
{
    auto c = Chart();
    // A first reply with the continuation flag still restarts (fresh).
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 1, 0, 100)));
    EXPECT_EQ(c->m_nMinuteCount, 100);
    // A push with an earlier first and fewer minutes shortens the count.
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 1, 50, 10)));
    EXPECT_EQ(c->m_nMinuteCount, 60);
    // First 239 with two minutes gives 241; first 240 with three stops at 241.
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 1, 239, 2)));
    EXPECT_EQ(c->m_nMinuteCount, 241);
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 1, 240, 3)));
    EXPECT_EQ(c->m_nMinuteCount, 241);
    // A negative first counts as 0: six minutes from minute 0.
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, -4, 6)));
    EXPECT_EQ(c->m_nMinuteCount, 6);
    // Another stock or another date is consumed and ignored.
    EXPECT_FALSE(Take(*c, MinuteReply(600004, 0, 0, 0, 9)));
    EXPECT_FALSE(Take(*c, MinuteReply(600000, 0, 0, 0, 9, false, 20240104)));
    EXPECT_EQ(c->m_nMinuteCount, 6);
    // The stock record takes the header's values.
    EXPECT_FLOAT_EQ(GetDataTables().FindStock(600000)->m_fValues[3], 10.5f);
}

TEST_F(MinuteChartTest, CacheRoundTripAndDateCheck)
{
    auto c = Chart();
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 30)));
    CGoods* pStock = GetDataTables().FindStock(600000);
    auto d = Chart();
    EXPECT_EQ(d->m_nMinuteCount, 30) << "today's cache is read";
    EXPECT_FLOAT_EQ(d->m_pMinutes[29].price, c->m_pMinutes[29].price);
    // Another trading day ignores the cache.
    GetDataTables().m_nTradeDate = 20240108;
    auto e = Chart();
    EXPECT_EQ(e->m_nMinuteCount, 0);
    // A short file gives nothing.
    ASSERT_TRUE(SaveFileAtomically(pStock->GetMinuteFilePath(), std::string("\x01\x02\x03", 3)));
    MinuteRecord m[MINUTE_SLOTS] = {};
    EXPECT_EQ(ReadMinuteCache(pStock->GetMinuteFilePath(), 20240108, m), 0);
    // A count beyond the records stored is cut to them.
    ASSERT_TRUE(WriteMinuteCache(pStock->GetMinuteFilePath(), 20240108, c->m_pMinutes.get(), 5));
    std::string bytes;
    ReadWholeFile(pStock->GetMinuteFilePath(), bytes);
    bytes[4] = 100;
    ASSERT_TRUE(SaveFileAtomically(pStock->GetMinuteFilePath(), bytes));
    EXPECT_EQ(ReadMinuteCache(pStock->GetMinuteFilePath(), 20240108, m), 5);
}

TEST_F(MinuteChartTest, GapsAreFilledFromThePreviousMinute)
{
    auto c = Chart(3);  // data kind 6
    std::vector<BYTE> body = MinuteReply(600000, 6, 0, 0, 3);
    ASSERT_TRUE(Take(*c, body));
    EXPECT_FLOAT_EQ(c->m_pMinutes[0].buyForce, 50) << "an unknown share at minute 0 is 50";
    EXPECT_FLOAT_EQ(c->m_pMinutes[1].buyForce, 75);
    c->m_pMinutes[3].price = 0;
    c->m_pMinutes[3].volume = 0;
    c->m_pMinutes[3].buyForce = -1;
    c->m_nMinuteCount = 4;
    c->UpdateRanges(3, 4);
    EXPECT_FLOAT_EQ(c->m_pMinutes[3].price, c->m_pMinutes[2].price);
    EXPECT_FLOAT_EQ(c->m_pMinutes[3].volume, c->m_pMinutes[2].volume);
    EXPECT_FLOAT_EQ(c->m_pMinutes[3].buyForce, 75);
    EXPECT_FLOAT_EQ(c->m_pMinutes[3].avgPrice, c->m_pMinutes[2].avgPrice);
}

TEST_F(MinuteChartTest, PriceScaleIsSymmetricAroundThePreviousClose)
{
    auto c = Chart();
    // A flat day: the half-range 0.07.
    c->m_fPrevClose = c->m_fHigh = c->m_fLow = 10.0f;
    c->m_pricePane.CalcRange();
    EXPECT_NEAR(c->m_pricePane.m_fMaxPrice, 10.07f, 1e-5);
    EXPECT_NEAR(c->m_pricePane.m_fMinPrice, 9.93f, 1e-5);
    // Layout 3 raises a half-range of 1.3% to 2%.
    c->m_nLayoutMode = 3;
    c->m_fHigh = 10.13f;
    c->m_fLow = 9.95f;
    c->m_pricePane.CalcRange();
    EXPECT_NEAR(c->m_pricePane.m_fMaxPrice, 10.2f, 1e-4);
    // A zero previous close: the fallback scale, no cursor data.
    c->m_nLayoutMode = 0;
    c->m_fPrevClose = 0;
    c->m_bDataArrived = TRUE;
    c->m_pricePane.CalcRange();
    EXPECT_FLOAT_EQ(c->m_pricePane.m_fBasePrice, 1.0f);
    EXPECT_FALSE(c->m_bDataArrived);
    // Three decimals: the half-range 0.007.
    CGoods* pFund = AddStock(500001, "基金金泰", 1.0f);
    ASSERT_TRUE(pFund->IsFund());
    CMinuteChartBlock f(500001);
    f.SetRect(0, 0, 800, 500);
    f.m_fPrevClose = 1.0f;
    f.m_fHigh = 1.002f;
    f.m_fLow = 0.999f;
    f.m_pricePane.CalcRange();
    EXPECT_NEAR(f.m_pricePane.m_fMaxPrice, 1.007f, 1e-5);
    EXPECT_TRUE(f.m_bThreeDecimals);
}

TEST_F(MinuteChartTest, VolumesPerMinuteAndTheirScale)
{
    auto c = Chart();
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 5)));
    EXPECT_FLOAT_EQ(c->m_pMinutes[3].minuteVolume, 100);
    EXPECT_FLOAT_EQ(c->m_volumePane.m_fMaxVolume, 100);
    // A cumulative volume below the minute before gives 0, not a negative bar.
    c->m_pMinutes[4].volume = 10;
    c->m_volumePane.UpdateRange(4, 5);
    EXPECT_FLOAT_EQ(c->m_pMinutes[4].minuteVolume, 0);
    // Without minute volumes above 10 the scale is 0..10.
    GetDataTables().m_nTradeDate = 20240109;
    auto d = Chart();
    EXPECT_EQ(d->m_nMinuteCount, 0);
    EXPECT_FLOAT_EQ(d->m_volumePane.m_fMaxVolume, 10);
}

TEST_F(MinuteChartTest, TimeAxisCoordinatesAndTinyPanes)
{
    auto c = Chart();
    EXPECT_EQ(c->XToIndex(500), -1) << "no minutes";
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 241)));
    const double step = (c->m_rcChart.Width() - 2) / 241.0;
    for (short i : {0, 1, 60, 120, 121, 240}) {
        const int x = c->IndexToX(i);
        EXPECT_EQ(x, c->m_rcChart.left + static_cast<int>(step * (i + 0.5)));
        EXPECT_EQ(c->XToIndex(x), i) << i;
    }
    EXPECT_EQ(c->XToIndex(c->m_rcChart.left - 30), 0);
    EXPECT_EQ(c->XToData(c->IndexToX(120)), 1130);
    EXPECT_EQ(c->XToData(c->IndexToX(121)), 1301);
    EXPECT_EQ(c->DataToX(1500), c->IndexToX(240));
    // Price and row, both ways.
    const int y = c->PriceToY(10.2f);
    EXPECT_NEAR(c->YToPrice(y), 10.2f, 0.02f);
    // A pane narrower than the labels: no division by a zero slot width.
    CMinuteChartBlock tiny(600000);
    tiny.SetRect(0, 0, 10, 10);
    tiny.m_nMinuteCount = 5;
    EXPECT_GE(tiny.XToIndex(5), 0);
    CDC* pDC = host->GetDC();
    tiny.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
}

TEST_F(MinuteChartTest, PriceQueryKeysAndLayoutCycle)
{
    auto c = Chart();
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 50)));
    c->m_bDataArrived = TRUE;
    ASSERT_TRUE(c->KeyDown(VK_SPACE));
    EXPECT_TRUE(c->m_bPriceQuery);
    EXPECT_EQ(c->m_nCursor, 49);
    EXPECT_TRUE(c->KeyDown(VK_RIGHT));
    EXPECT_EQ(c->m_nCursor, 49) << "Right stops at the last minute";
    c->KeyDown(VK_HOME);
    EXPECT_EQ(c->m_nCursor, 0);
    c->KeyDown(VK_LEFT);
    EXPECT_EQ(c->m_nCursor, 0) << "Left stops at 0";
    EXPECT_TRUE(c->KeyDown(VK_ESCAPE));
    EXPECT_FALSE(c->m_bPriceQuery);
    EXPECT_EQ(c->m_nCursor, -1);
    // Home in layout 0 gives 2, End in 2 gives 0; Home in 10 is not handled.
    EXPECT_TRUE(c->KeyDown(VK_HOME));
    EXPECT_EQ(c->m_nLayoutMode, 2);
    EXPECT_TRUE(c->KeyDown(VK_END));
    EXPECT_EQ(c->m_nLayoutMode, 0);
    c->m_nLayoutMode = 10;
    EXPECT_FALSE(c->KeyDown(VK_HOME));
    // A chart without minutes enters the query with no cursor minute.
    GetDataTables().m_nTradeDate = 20240109;
    auto e = Chart();
    e->KeyDown(VK_SPACE);
    EXPECT_EQ(e->m_nCursor, -1);
}

TEST_F(MinuteChartTest, LayoutMenuSendsEachPaneRequestOnce)
{
    auto c = Chart();
    CQuoteSocket* pSocket = host->m_pSocket;
    ASSERT_TRUE(c->OnContextCommand(34132));
    EXPECT_EQ(c->m_nLayoutMode, 11);
    CSockData* pDdx = pSocket->GetSockData(c->m_dwDdxID);
    ASSERT_NE(pDdx, nullptr);
    EXPECT_EQ(pDdx->m_header.wType, MSG_MINUTE_DDX);
    pDdx->m_nBodyLen = 0;
    ASSERT_TRUE(c->OnContextCommand(34132));
    EXPECT_EQ(pSocket->GetSockData(c->m_dwDdxID)->m_nBodyLen, 0) << "the second choice sends nothing";
    ASSERT_TRUE(c->OnContextCommand(34125));
    EXPECT_EQ(c->m_nLayoutMode, 10);
    ASSERT_NE(pSocket->GetSockData(SERIAL_BIG_ORDER_FLOW), nullptr);
    EXPECT_EQ(c->m_nDataKind, 1);
}

// 大单流向's request has one serial for every chart: a chart that did not ask
// for it (the 大势 tab's small chart going) leaves the page chart's standing;
// the chart that asked withdraws it.
TEST_F(MinuteChartTest, OnlyTheChartThatAskedWithdrawsTheBigOrderFlow)
{
    auto c = Chart();
    CQuoteSocket* pSocket = host->m_pSocket;
    ASSERT_TRUE(c->OnContextCommand(34125));
    CSockData* pFlow = pSocket->GetSockData(SERIAL_BIG_ORDER_FLOW);
    ASSERT_NE(pFlow, nullptr);
    ASSERT_EQ(pFlow->m_header.wType, MSG_BIG_ORDER_FLOW);
    {
        CMinuteChartBlock tab(1);
        tab.Init();
        tab.SetRect(0, 0, 300, 200);
        tab.AddData();
        tab.RemoveData();
    }
    ASSERT_NE(pSocket->GetSockData(SERIAL_BIG_ORDER_FLOW), nullptr);
    EXPECT_EQ(pSocket->GetSockData(SERIAL_BIG_ORDER_FLOW)->m_header.wType, MSG_BIG_ORDER_FLOW)
        << "another chart's going left it standing";
    c->RemoveData();
    CSockData* pAfter = pSocket->GetSockData(SERIAL_BIG_ORDER_FLOW);
    EXPECT_TRUE(pAfter == nullptr || pAfter->m_header.wType == 0) << "withdrawn by the chart that asked";
}

TEST_F(MinuteChartTest, AFirstMinuteBeyondTheDayDecodesNothing)
{
    auto c = Chart();
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 10)));
    // A broken reply must not make the chart count (and cache) minutes it
    // does not have.
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 1, 30000, 0)));
    EXPECT_LE(c->m_nMinuteCount, MINUTE_SLOTS);
    MinuteRecord cached[MINUTE_SLOTS];
    EXPECT_LE(ReadMinuteCache(GetDataTables().FindStock(600000)->GetMinuteFilePath(), 20240105, cached), MINUTE_SLOTS);
}

TEST_F(MinuteChartTest, SectorIndexMenuEntersTheSector)
{
    ASSERT_NE(AddStock(991005, "银行", 1000.0f), nullptr);
    CMinuteChartBlock chart(991005);
    chart.Init();
    chart.SetRect(0, 0, 1000, 600);
    CMenuEx menu;
    menu.CreatePopupMenu();
    chart.AppendContextMenu(&menu, CPoint(10, 10));
    // The stock's items, then the tool host's separator and "画线工具".
    const int n = menu.GetMenuItemCount();
    ASSERT_GE(n, 3);
    EXPECT_EQ(menu.GetItem(n - 3)->m_strText, CString("进入板块..."));
    EXPECT_EQ(menu.GetItem(n - 1)->m_strText, CString("画线工具"));
    EXPECT_EQ(menu.GetItem(n - 1)->m_nID, 32807u);
    EXPECT_FALSE(chart.OnContextCommand(34124));
    ASSERT_FALSE(host->m_codes.empty());
    EXPECT_EQ(host->m_codes.back(), CString("SHOW991005"));
    // A stock's menu has no such entry.
    auto c = Chart();
    CMenuEx stockMenu;
    stockMenu.CreatePopupMenu();
    c->AppendContextMenu(&stockMenu, CPoint(10, 10));
    for (int i = 0; i < stockMenu.GetMenuItemCount(); ++i) EXPECT_NE(stockMenu.GetItem(i)->m_nID, 34124u);
}

TEST_F(MinuteChartTest, ReplayBarTogglesInAStripTheChartLeavesItAtItsRight)
{
    auto c = Chart();
    {
        // Nothing of the day to replay (no minutes, no records): it says so
        // and the page stays as it is.
        testsupport::MessageBoxRecorder boxes;
        EXPECT_TRUE(c->OnCommand(32815));
        EXPECT_FALSE(host->m_bReplayBar);
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_FALSE(c->m_bReplay);
    }
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 5)));
    const CRect rcPrice = c->m_pricePane.m_rect, rcVolume = c->m_volumePane.m_rect;
    const int nAxisWidth = c->m_rect.right - rcPrice.right;
    EXPECT_TRUE(c->OnCommand(32815));
    EXPECT_TRUE(host->m_bReplayBar);
    // The bar's strip: inside the chart at its right, as wide as the bar,
    // from the price pane's top to the chart's foot; the panes and their
    // right axis stop short of it, as wide as before.
    const CRect rcStrip = host->m_rcReplayBar;
    EXPECT_EQ(rcStrip.right, c->m_rect.right - 2);
    EXPECT_GE(rcStrip.Width(), host->m_sizeReplayBar.cx);
    EXPECT_EQ(rcStrip.top, c->m_pricePane.m_rect.top);
    EXPECT_EQ(rcStrip.bottom, c->m_rect.bottom - 2);
    EXPECT_EQ(c->AxisRight(), rcStrip.left);
    EXPECT_EQ(c->AxisRight() - c->m_pricePane.m_rect.right, nAxisWidth) << "the right axis as wide";
    EXPECT_EQ(c->m_volumePane.m_rect.right, c->m_pricePane.m_rect.right);
    EXPECT_LT(c->m_pricePane.m_rect.right, rcPrice.right);
    EXPECT_EQ(c->m_pricePane.m_rect.left, rcPrice.left);
    // A new layout (the frame's new size) keeps the strip and the bar in it.
    c->SetRect(c->m_rect.left, c->m_rect.top, c->m_rect.right + 100, c->m_rect.bottom + 50);
    c->ShowControlBars();
    EXPECT_EQ(host->m_rcReplayBar.right, c->m_rect.right - 2);
    EXPECT_EQ(host->m_rcReplayBar.bottom, c->m_rect.bottom - 2);
    EXPECT_EQ(c->AxisRight(), host->m_rcReplayBar.left);
    c->SetRect(c->m_rect.left, c->m_rect.top, c->m_rect.right - 100, c->m_rect.bottom - 50);
    CCmdUI ui(32815);
    GetAppSession().m_strUser = "GuEsT";
    c->OnUpdateCommand(&ui);
    EXPECT_FALSE(ui.IsEnabled()) << "the shared guest account has no replay";
    EXPECT_TRUE(ui.GetCheck());
    GetAppSession().m_strUser = "trader";
    c->OnUpdateCommand(&ui);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_TRUE(c->OnCommand(32815));
    EXPECT_FALSE(host->m_bReplayBar);
    c->OnUpdateCommand(&ui);
    EXPECT_FALSE(ui.GetCheck());
    // The bar put away, the panes take the chart's width again.
    EXPECT_EQ(c->m_pricePane.m_rect, rcPrice);
    EXPECT_EQ(c->m_volumePane.m_rect, rcVolume);
    EXPECT_EQ(c->AxisRight(), c->m_rect.right);
}

namespace {

// A record the client keeps of a push at nTime: price, cumulative volume,
// high and low among its quote values.
ReviewRecord PushRecord(int nTime, float fPrice, float fVolume)
{
    ReviewRecord r{};
    r.m_nValue0 = 600000;
    r.m_nTime = nTime;
    const float values[][2] = {{0, 10.0f}, {2, fPrice}, {3, fPrice + 1}, {4, 9}, {5, fVolume}, {6, fVolume * 1000}};
    for (const auto& v : values)
        std::memcpy(reinterpret_cast<BYTE*>(&r) + 20 + 4 * static_cast<int>(v[0]), &v[1], 4);
    return r;
}

// The standing request's push of the server's running 10:35 alone.
std::vector<BYTE> PushOf1035()
{
    return MinuteReply(600000, 0, 1, static_cast<short>(HhmmToMinuteIndex(1035)), 1);
}

// A chart that holds the day to 10:30 (still running) begins a replay on it,
// with the records of 10:30:59, 10:31:59 and 10:32:59, and takes the push of
// 10:35 before the answer to the request it asked again; false when the
// chart took no minutes or has no set of records.
bool ReplayPastTheMinutesHeld(CMinuteChartBlock& c)
{
    const int n1030 = HhmmToMinuteIndex(1030);
    const std::vector<BYTE> day = MinuteReply(600000, 0, 0, 0, static_cast<short>(n1030 + 1));
    if (!c.TakeMinuteReply(day.data(), static_cast<int>(day.size()), FALSE)) return false;
    c.BeginReplay();
    auto* pSet = dynamic_cast<CMinuteDataSet*>(c.m_pReplayData);
    if (!pSet) return false;
    for (const ReviewRecord& r : {PushRecord(103059, 20.0f, 100 * (n1030 + 1)), PushRecord(103159, 20.5f, 100 * (n1030 + 2)),
                                  PushRecord(103259, 20.7f, 100 * (n1030 + 3))})
        pSet->AddRecord(&r);
    const std::vector<BYTE> push = PushOf1035();
    c.TakeReplayMinutes(push.data(), static_cast<int>(push.size()));
    return true;
}

}  // namespace

// The replay shows the day up to its moment, the newest record taken by the
// clock, as the live chart drew it then: every minute finished by then is
// the server's minute (each its own volume, also where the client recorded
// pushes at odd seconds of the minute; a record of a minute's last second
// finishes it), the running minute the moment's record; the server's
// minutes sent during the replay count as well; back in time it starts
// again.
TEST_F(MinuteChartTest, ReplayShowsTheServersMinutesFinishedByItsClock)
{
    auto c = Chart();
    // The day to 10:49 (still running) as the server sent it: 100 a minute.
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 80)));
    c->BeginReplay();
    auto* pSet = dynamic_cast<CMinuteDataSet*>(c->m_pReplayData);
    ASSERT_NE(pSet, nullptr);
    // The subscription's day: the figures before the open, each finished
    // minute's last second.
    const ReviewRecord before = PushRecord(90000, 0, 0);
    pSet->AddRecord(&before);
    for (int i = 0; i < HhmmToMinuteIndex(1044); ++i) {
        const ReviewRecord r = PushRecord(MinuteIndexToHhmm(static_cast<short>(i)) * 100 + 59,
                                          10.0f + 0.01f * static_cast<float>(i), 100.0f * static_cast<float>(i + 1));
        pSet->AddRecord(&r);
    }
    // Then the pushes: a minute's last push comes at any second of it and
    // counts the day so far: its volume is not the minute's end.
    for (const ReviewRecord& r : {PushRecord(104446, 20.0f, 7460), PushRecord(104558, 20.1f, 7610),
                                  PushRecord(104712, 20.2f, 7790), PushRecord(104850, 20.5f, 7940),
                                  PushRecord(104910, 20.6f, 7960), PushRecord(145952, 21.0f, 24000),
                                  PushRecord(150000, 21.1f, 24100)})
        pSet->AddRecord(&r);
    auto expectServerMinutes = [&](int nFrom, int nTo) {
        for (int i = nFrom; i < nTo; ++i) {
            ASSERT_FLOAT_EQ(c->m_pMinutes[i].price, 10.0f + 0.01f * static_cast<float>(i)) << i;
            ASSERT_FLOAT_EQ(c->m_pMinutes[i].minuteVolume, 100) << "each minute its own volume: " << i;
        }
    };

    c->ReplayTo(100000);
    EXPECT_EQ(c->m_nMinuteCount, 30) << "the minutes finished by 10:00";
    EXPECT_FLOAT_EQ(c->m_fPrevClose, 10.0f);
    expectServerMinutes(1, 30);

    const int n1048 = HhmmToMinuteIndex(1048);
    c->ReplayTo(104830);
    EXPECT_EQ(c->m_nMinuteCount, n1048) << "10:48's record was taken after the clock: the moment is 10:47:12";
    expectServerMinutes(1, n1048 - 1);
    EXPECT_FLOAT_EQ(c->m_pMinutes[n1048 - 1].price, 20.2f) << "10:47 running at the moment";
    c->ReplayTo(104855);
    EXPECT_EQ(c->m_nMinuteCount, n1048 + 1) << "the running minute as its record had it";
    expectServerMinutes(1, n1048);
    EXPECT_FLOAT_EQ(c->m_pMinutes[n1048].price, 20.5f);
    EXPECT_FLOAT_EQ(c->m_pMinutes[n1048].minuteVolume, 7940 - 7800);

    // The server's minutes end at the still running 10:49: a record stands
    // for it.
    c->ReplayTo(145000);
    EXPECT_EQ(c->m_nMinuteCount, n1048 + 2);
    EXPECT_FLOAT_EQ(c->m_pMinutes[n1048 + 1].minuteVolume, 7960 - 7900);

    // The day goes on during the replay: the server's minutes take the
    // records' places, the close's two records share no minute.
    const std::vector<BYTE> day = MinuteReply(600000, 0, 0, 0, MINUTE_SLOTS);
    c->TakeReplayMinutes(day.data(), static_cast<int>(day.size()));
    c->ReplayTo(150000);
    EXPECT_EQ(c->m_nMinuteCount, MINUTE_SLOTS);
    expectServerMinutes(1, MINUTE_SLOTS);

    c->ReplayTo(95000);
    EXPECT_EQ(c->m_nMinuteCount, HhmmToMinuteIndex(950)) << "back in time: again from the open";
    expectServerMinutes(1, HhmmToMinuteIndex(950));
    c->EndReplay();
    EXPECT_TRUE(c->m_replayBase.empty());
}

// A chart built while a replay runs has no minutes of its own yet: the day's
// cached minutes stand in until the server's come.
TEST_F(MinuteChartTest, AChartBuiltDuringAReplayStartsFromTheCachedMinutes)
{
    {
        auto live = Chart();
        ASSERT_TRUE(Take(*live, MinuteReply(600000, 0, 0, 0, 61)));
    }
    auto c = std::make_unique<CMinuteChartBlock>(600000);
    c->Init();
    c->SetRect(0, 0, 1000, 600);
    c->BeginReplay();
    c->ReplayTo(100000);
    EXPECT_EQ(c->m_nMinuteCount, 30);
    EXPECT_FLOAT_EQ(c->m_pMinutes[29].price, 10.29f);
    EXPECT_FLOAT_EQ(c->m_pMinutes[29].minuteVolume, 100);
    c->EndReplay();
}

// ">|" during the session puts the clock (15:00) past what the client
// recorded: the chart shows the newest record's moment, the moment the board
// shows, with its minute running. Until the next step of the replay it stays
// there whatever comes: the server's minutes of the market going on, a push
// in place of the record it shows, a new minute's push. Without records the
// minutes the server had sent by the step stand.
TEST_F(MinuteChartTest, PastTheRecordsAReplayStepShowsTheNewestRecordsMomentUntilTheNext)
{
    const int n1021 = HhmmToMinuteIndex(1021);
    for (const bool bRecords : {true, false}) {
        SCOPED_TRACE(bRecords ? "with records" : "the server's minutes only");
        auto c = Chart();
        // The day to 10:21, still running, as the server sent it.
        ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, static_cast<short>(n1021 + 1))));
        c->BeginReplay();
        auto* pSet = dynamic_cast<CMinuteDataSet*>(c->m_pReplayData);
        ASSERT_NE(pSet, nullptr);
        if (bRecords)
            for (const ReviewRecord& r : {PushRecord(102058, 10.5f, 100 * n1021), PushRecord(102135, 20.5f, 100 * n1021 + 50)})
                pSet->AddRecord(&r);
        CMinuteDataSet::NextReplayStep();
        c->ReplayTo(150000);
        ASSERT_EQ(c->m_nMinuteCount, bRecords ? n1021 + 1 : n1021) << "to the step's moment";
        if (bRecords) {
            EXPECT_FLOAT_EQ(c->m_pMinutes[n1021].price, 20.5f) << "10:21 running as 10:21:35 had it";
            EXPECT_FLOAT_EQ(c->m_pMinutes[n1021].minuteVolume, 50);
        }
        const std::vector<MinuteRecord> shown(c->m_pMinutes.get(), c->m_pMinutes.get() + MINUTE_SLOTS);

        // The market goes on to 10:25 before the next step.
        const std::vector<BYTE> later = MinuteReply(600000, 0, 0, 0, static_cast<short>(n1021 + 5));
        c->TakeReplayMinutes(later.data(), static_cast<int>(later.size()));
        if (bRecords)
            for (const ReviewRecord& r : {PushRecord(102150, 20.7f, 100 * n1021 + 80), PushRecord(102210, 20.9f, 100 * n1021 + 120)})
                pSet->AddRecord(&r);
        EXPECT_EQ(c->m_nMinuteCount, bRecords ? n1021 + 1 : n1021) << "nothing after the step's moment";
        EXPECT_EQ(std::memcmp(shown.data(), c->m_pMinutes.get(), sizeof(MinuteRecord) * MINUTE_SLOTS), 0)
            << "the minutes the step showed";

        // The next step, the clock still at 15:00, takes the day on.
        CMinuteDataSet::NextReplayStep();
        c->ReplayTo(150000);
        if (bRecords) {
            EXPECT_EQ(c->m_nMinuteCount, n1021 + 2) << "to 10:22:10";
            EXPECT_FLOAT_EQ(c->m_pMinutes[n1021].price, 10.0f + 0.01f * static_cast<float>(n1021)) << "10:21 the server's";
            EXPECT_FLOAT_EQ(c->m_pMinutes[n1021 + 1].price, 20.9f);
        } else {
            EXPECT_EQ(c->m_nMinuteCount, n1021 + 4) << "the minutes finished by the server's 10:25";
        }
        c->EndReplay();
    }
}

// A chart with nothing of its day at a paused step (built during the pause:
// the 大势 tab's index) shows the minutes finished by the step's clock when
// the server's come, none after it; and the first reply after a replay began,
// a continuation from the running minute, keeps the morning the chart had.
TEST_F(MinuteChartTest, ServersMinutesAfterAStepFillWhatTheStepCouldNotShow)
{
    const int n0950 = HhmmToMinuteIndex(950);
    const int n1021 = HhmmToMinuteIndex(1021);
    {
        SCOPED_TRACE("nothing at the step");
        auto c = Chart();
        c->BeginReplay();
        CMinuteDataSet::NextReplayStep();
        c->ReplayTo(95000);
        EXPECT_EQ(c->m_nMinuteCount, 0);
        const std::vector<BYTE> day = MinuteReply(600000, 0, 0, 0, static_cast<short>(n1021 + 1));
        c->TakeReplayMinutes(day.data(), static_cast<int>(day.size()));
        EXPECT_EQ(c->m_nMinuteCount, n0950) << "the minutes finished by 09:50:00";
        EXPECT_FLOAT_EQ(c->m_pMinutes[n0950 - 1].price, 10.0f + 0.01f * static_cast<float>(n0950 - 1));
        c->EndReplay();
    }
    {
        SCOPED_TRACE("a continuation first");
        auto c = Chart();
        ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, static_cast<short>(n1021 + 1))));
        c->BeginReplay();
        const std::vector<BYTE> push = MinuteReply(600000, 0, 1, static_cast<short>(n1021), 3);
        c->TakeReplayMinutes(push.data(), static_cast<int>(push.size()));
        CMinuteDataSet::NextReplayStep();
        c->ReplayTo(150000);
        ASSERT_EQ(c->m_nMinuteCount, n1021 + 2) << "to the server's running 10:23";
        for (const int i : {0, n0950, n1021 + 1})
            EXPECT_FLOAT_EQ(c->m_pMinutes[i].price, 10.0f + 0.01f * static_cast<float>(i)) << "minute " << i;
        c->EndReplay();
    }
}

// The replay began on fewer minutes than the server has sent (a chart that
// showed a replay's moment, a stale cache), and the standing request's push
// of the server's running minute comes before the answer to the request
// asked again: the minutes between are not the server's. At a minute's last
// second they are the records', as the board beside the chart has them;
// the answer then gives the server's.
TEST_F(MinuteChartTest, AReplyPastTheMinutesTheReplayHasLeavesTheMinutesBetweenToTheRecords)
{
    const int n1030 = HhmmToMinuteIndex(1030);
    const int n1035 = HhmmToMinuteIndex(1035);
    auto c = Chart();
    ASSERT_TRUE(ReplayPastTheMinutesHeld(*c));
    CMinuteDataSet::NextReplayStep();
    c->ReplayTo(103159);
    ASSERT_EQ(c->m_nMinuteCount, n1030 + 2) << "to 10:31, finished at 10:31:59";
    EXPECT_FLOAT_EQ(c->m_pMinutes[n1030 - 1].price, 10.0f + 0.01f * static_cast<float>(n1030 - 1)) << "the server's 10:29";
    EXPECT_FLOAT_EQ(c->m_pMinutes[n1030].price, 20.0f) << "10:30 as its last record had it, not as it ran";
    EXPECT_FLOAT_EQ(c->m_pMinutes[n1030 + 1].price, 20.5f) << "10:31 as the board at 10:31:59 has it";

    const std::vector<BYTE> day = MinuteReply(600000, 0, 0, 0, static_cast<short>(n1035 + 1));
    c->TakeReplayMinutes(day.data(), static_cast<int>(day.size()));
    CMinuteDataSet::NextReplayStep();
    c->ReplayTo(103259);
    ASSERT_EQ(c->m_nMinuteCount, n1030 + 3);
    for (const int i : {n1030, n1030 + 1, n1030 + 2})
        EXPECT_FLOAT_EQ(c->m_pMinutes[i].price, 10.0f + 0.01f * static_cast<float>(i)) << "the server's minute " << i;
    c->EndReplay();
}

// The same reply past the minutes the replay has, and a chart built after it
// (F5 back to the intraday chart while paused) from the cached day: at each
// moment it shows what the chart kept through the reply shows, never the
// minutes the reply left unsent as the server's. Nor does a live chart whose
// first message is such a push leave a day with a hole in the cache.
TEST_F(MinuteChartTest, AChartBuiltAfterAReplyPastTheMinutesShowsWhatTheKeptOneShows)
{
    auto kept = Chart();
    ASSERT_TRUE(ReplayPastTheMinutesHeld(*kept));
    for (const int nMoment : {103059, 103159, 103259}) {
        SCOPED_TRACE("the moment " + std::to_string(nMoment));
        CMinuteDataSet::NextReplayStep();
        kept->ReplayTo(nMoment);
        auto fresh = std::make_unique<CMinuteChartBlock>(600000);
        fresh->Init();
        fresh->SetRect(0, 0, 1000, 600);
        fresh->BeginReplay();
        fresh->ReplayTo(nMoment);
        ASSERT_EQ(fresh->m_nMinuteCount, kept->m_nMinuteCount);
        for (int i = 0; i < kept->m_nMinuteCount; ++i) {
            EXPECT_FLOAT_EQ(fresh->m_pMinutes[i].price, kept->m_pMinutes[i].price) << "minute " << i;
            EXPECT_FLOAT_EQ(fresh->m_pMinutes[i].volume, kept->m_pMinutes[i].volume) << "minute " << i;
        }
        fresh->EndReplay();
    }
    kept->EndReplay();

    auto live = Chart();
    ASSERT_TRUE(Take(*live, PushOf1035()));
    std::vector<MinuteRecord> cached(MINUTE_SLOTS);
    const int n = ReadMinuteCache(GetDataTables().FindStock(600000)->GetMinuteFilePath(), 20240105, cached.data());
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) EXPECT_GT(cached[static_cast<size_t>(i)].price, 0.0f) << "cached minute " << i;
}

// -- Level-2 panes

std::vector<BYTE> FlowReply(int nCode, short nCount, short nFirst, const std::vector<std::array<int32_t, 3>>& recs)
{
    std::vector<BYTE> out;
    PutLong(out, nCode);
    PutShort(out, nCount);
    PutShort(out, nFirst);
    for (const auto& r : recs) {
        PutLong(out, r[0]);
        PutLong(out, r[1]);
        PutLong(out, r[2]);
    }
    return out;
}

TEST_F(MinuteChartTest, BigOrderFlowRecordsGoToTheirMinuteSlots)
{
    auto c = Chart(10);
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 1, 0, 0, 241)));
    CBigOrderFlowPane& p = c->m_bigOrderPane;
    std::vector<std::array<int32_t, 3>> recs = {{93100, 300, 100}, {120000, 50, 10}, {80000, 9, 9}, {100000, 100, 400}};
    std::vector<BYTE> body = FlowReply(600000, 4, 0, recs);
    EXPECT_TRUE(p.ReadFlowReply(body.data(), static_cast<int>(body.size())));
    EXPECT_EQ(p.m_records[1].time, 93100);
    EXPECT_FLOAT_EQ(p.m_records[1].buy, 300);
    EXPECT_FLOAT_EQ(p.m_fMaxBuyExcess, 200);
    EXPECT_FLOAT_EQ(p.m_fMaxSellExcess, 300);
    // Records without a minute slot (lunch break, before the open) are skipped.
    for (int i = 0; i < MINUTE_SLOTS; ++i) {
        if (i != 1 && i != 30) {
            EXPECT_EQ(p.m_records[static_cast<size_t>(i)].time, 0) << i;
        }
    }
    // Count 10 from 235 reads 6; a body shorter than announced reads what it has.
    body = FlowReply(600000, 10, 235, recs);
    EXPECT_FALSE(p.ReadFlowReply(body.data(), static_cast<int>(body.size())));
    body = FlowReply(600001, 1, 0, recs);
    p.ClearFlowData();
    EXPECT_FALSE(p.ReadFlowReply(body.data(), static_cast<int>(body.size()))) << "another stock";
    EXPECT_EQ(p.m_records[1].time, 0);
}

TEST_F(MinuteChartTest, DdxAndBbdTimesMoveIntoTheSessions)
{
    auto c = Chart(11);
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 1, 0, 0, 241)));
    std::vector<BYTE> body;
    PutLong(body, 600000);
    PutShort(body, 3);
    PutShort(body, 0);
    for (auto [t, a, b] : std::vector<std::tuple<int, float, float>>{{114510, 0.2f, 1.5f}, {91000, 9, 9}, {150200, -0.1f, 1.4f}}) {
        PutLong(body, t);
        PutRaw(body, a);
        PutRaw(body, b);
    }
    EXPECT_TRUE(c->m_ddxPane.ReadFlowReply(body.data(), static_cast<int>(body.size())));
    EXPECT_EQ(c->m_ddxPane.m_records[120].time, 113000);
    EXPECT_EQ(c->m_ddxPane.m_records[240].time, 150000);
    EXPECT_EQ(c->m_ddxPane.m_records[0].time, 0) << "09:10 has no slot";
    EXPECT_FLOAT_EQ(c->m_ddxPane.Scale(), 1.5f);
    // BBD: 15:02 goes to 240, 08:59 is skipped.
    c->m_nStockId = 1;
    std::vector<BYTE> bbd;
    PutLong(bbd, 1);
    PutShort(bbd, 2);
    for (auto [t, a, v] : std::vector<std::tuple<int, float, float>>{{150200, 3, 0.5f}, {85900, 1, -0.3f}}) {
        PutLong(bbd, t);
        PutRaw(bbd, a);
        PutRaw(bbd, v);
    }
    EXPECT_TRUE(c->m_bbdPane.ReadFlowReply(bbd.data(), static_cast<int>(bbd.size())));
    EXPECT_EQ(c->m_bbdPane.m_records[240].time, 150000);
    EXPECT_FLOAT_EQ(c->m_bbdPane.m_fMinVolume, 0);
    // Truncated bodies read only whole records.
    EXPECT_FALSE(c->m_bbdPane.ReadFlowReply(bbd.data(), 6 + 12 + 5));
}

TEST_F(MinuteChartTest, ForceAndRatioPanesFromTheMinutes)
{
    auto c = Chart(1);
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 1, 0, 0, 20)));
    EXPECT_FLOAT_EQ(c->m_forcePane.m_diff[5], 2000);
    EXPECT_FLOAT_EQ(c->m_forcePane.m_fMaxForce, 3000);
    std::vector<CString> texts;
    blocks_testing::SetTextRecorder([&](const CString& s, const CRect&, UINT, COLORREF cr, CFont*) {
        texts.push_back(s);
        if (s == "Diff = 20") {
            EXPECT_EQ(cr, g_colorTable[52]);
        }
    });
    CDC* pDC = host->GetDC();
    c->m_forcePane.DrawTitle(pDC, 5, TRUE);
    host->ReleaseDC(pDC);
    blocks_testing::SetTextRecorder(nullptr);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], CString("Buy = 30  "));
    EXPECT_EQ(texts[1], CString("Sell = 10  "));
    // The order ratio of 300 against 100 is 50; the volume ratio divides by field 20.
    auto r = Chart(2);
    ASSERT_TRUE(Take(*r, MinuteReply(600000, 1, 0, 0, 20)));
    EXPECT_FLOAT_EQ(r->m_ratioPane.m_ratioSeries[3], 50);
    EXPECT_NEAR(r->m_ratioPane.m_lowerSeries[9], 1000.0f * 241 / 10 / 24100, 1e-4);
    // ADL steps accumulate.
    auto a = Chart(5);
    ASSERT_TRUE(Take(*a, MinuteReply(600000, 4, 0, 0, 3)));
    EXPECT_FLOAT_EQ(a->m_ratioPane.m_lowerSeries[0], 5);
    EXPECT_FLOAT_EQ(a->m_ratioPane.m_lowerSeries[1], 3);
    EXPECT_FLOAT_EQ(a->m_ratioPane.m_lowerSeries[2], 8);
}

TEST_F(MinuteChartTest, NewsIconsOnTheTimeAxisAndTheirPopup)
{
    // Seven news at 10:15:00 give one icon; news at 09:30:00 and 15:00:00 get
    // none; two before the open make the pre-open group.
    const char* pszCode = "600000";
    auto add = [&](int nTime, const char* pszTitle) {
        host->AddNews(20240105, pszCode, pszTitle);
        host->m_news.back().nTime = nTime;
    };
    for (int i = 0; i < 6; ++i) add(101500, "早盘公告");
    add(101500, "浦发银行：前三季度净利润同比增长18.6%，主营业务稳步增长");
    add(93000, "开盘");
    add(150000, "收盘");
    add(80000, "盘前一");
    add(85000, "盘前二");
    auto c = Chart();
    c->SetShowNewsIcons(TRUE);
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 100)));
    ASSERT_EQ(c->m_pNewsList->m_arTitles.size(), 10u) << "at most ten titles";
    CDC* pDC = host->GetDC();
    c->Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    ASSERT_EQ(c->m_iconRects.size(), 2u);
    EXPECT_EQ(c->m_iconTimes[0], CString("101500"));
    EXPECT_EQ(c->m_iconTimes[1], CString("93000")) << "the pre-open group";
    const int Ws = c->IndexToX(240) - c->IndexToX(120);
    EXPECT_EQ(c->m_iconRects[0].left, c->m_rcChart.left + (10 * 3600 + 15 * 60 - 34200) * Ws / 7200);
    EXPECT_EQ(c->m_iconRects[1].left, c->m_rcChart.left);
    // Hovering the 10:15 icon lists its seven titles.
    const CPoint pt = c->m_iconRects[0].CenterPoint();
    c->MouseMove(pt);
    ASSERT_NE(c->m_pNewsFlash, nullptr);
    EXPECT_EQ(c->m_pNewsFlash->GetLines().size(), 8u) << "the heading and seven titles";
    pDC = host->GetDC();
    const int nTextWidth = NewsFlashTextWidth(pDC, c->m_pNewsFlashList->m_arTitles);
    host->ReleaseDC(pDC);
    EXPECT_GT(nTextWidth, 0);
    EXPECT_GE(c->m_rcNewsList.Width(), nTextWidth) << "titles shown whole";
    {
        // Leaving the chart for another screen takes its popup away.
        auto other = Chart();
        other->SetShowNewsIcons(TRUE);
        ASSERT_TRUE(Take(*other, MinuteReply(600000, 0, 0, 0, 100)));
        pDC = host->GetDC();
        other->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        ASSERT_FALSE(other->m_iconRects.empty());
        other->MouseMove(other->m_iconRects[0].CenterPoint());
        ASSERT_NE(other->m_pNewsFlash, nullptr);
        other->RemoveData();
        EXPECT_EQ(other->m_pNewsFlash, nullptr);
    }
    EXPECT_EQ(c->m_pNewsFlash->m_strTime, CString("101500")) << "the viewer it opens orders by the icon's time";
    EXPECT_TRUE(c->m_bNewsListShown);
    // Leaving the popup's area closes it.
    c->MouseMove(CPoint(c->m_rcChart.right - 5, c->m_rcChart.bottom - 5));
    EXPECT_EQ(c->m_pNewsFlash, nullptr);
}

TEST_F(MinuteChartTest, DrawsPriceLabelsInTheirColoursAndTheTimeAxis)
{
    auto c = Chart();
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 120)));
    std::vector<std::pair<CString, COLORREF>> texts;
    blocks_testing::SetTextRecorder(
        [&](const CString& s, const CRect&, UINT, COLORREF cr, CFont*) { texts.push_back({s, cr}); });
    CDC* pDC = host->GetDC();
    c->Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    blocks_testing::SetTextRecorder(nullptr);
    host->SaveImage("intraday_unit.png");
    bool bBase = false, bAbove = false, bBelow = false, bAxis = false;
    for (const auto& [s, cr] : texts) {
        if (s == "10.00") bBase = bBase || cr == g_colorTable[12];
        if (s == "10.50") bAbove = bAbove || cr == g_colorTable[40];
        if (s.Left(2) == "9.") bBelow = bBelow || cr == g_colorTable[41];
        bAxis = bAxis || s == "11:30";
    }
    EXPECT_TRUE(bBase) << "the previous close in the flat colour";
    EXPECT_TRUE(bAbove);
    EXPECT_TRUE(bBelow);
    EXPECT_TRUE(bAxis);
    // The price line in colour 24 at a minute's point.
    const int x = c->IndexToX(60);
    const int y = c->m_pricePane.PriceToY(c->m_pMinutes[60].price, TRUE);
    bool bLine = false;
    for (int dy = -1; dy <= 1; ++dy) bLine = bLine || host->Pixel(x, y + dy) == g_colorTable[24];
    EXPECT_TRUE(bLine);
}

// A framed chart (the sector-index page's small ones) redrawn without erase
// keeps the ground it is drawn on, with its frame round it: filled with the
// frame's colour, its red labels stood on a red ground.
TEST_F(MinuteChartTest, AFramedChartRedrawnWithoutEraseKeepsItsGround)
{
    auto c = Chart();
    c->m_bFrame = 1;
    c->SetRect(10, 10, 410, 310);
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 120)));
    const COLORREF crFrame = ChartColor(45);
    for (const BOOL bErase : {TRUE, FALSE}) {
        CDC* pDC = host->GetDC();
        pDC->FillSolidRect(0, 0, 500, 400, ChartColor(0));
        c->Draw(pDC, bErase);
        host->ReleaseDC(pDC);
        int nFrame = 0, nAll = 0;
        for (int y = c->m_rect.top + 2; y < c->m_rect.bottom - 2; ++y)
            for (int x = c->m_rect.left + 2; x < c->m_rect.right - 2; ++x, ++nAll)
                nFrame += host->Pixel(x, y) == crFrame;
        EXPECT_LT(nFrame, nAll / 10) << (bErase ? "erased" : "not erased") << ": " << nFrame << " of " << nAll
                                     << " pixels in the frame's colour";
        EXPECT_EQ(host->Pixel(c->m_rect.left, c->m_rect.top + 50), crFrame) << "the frame";
    }
}

// Prices far beyond the scale, as a drawing-tool file may hold them, map to
// rows on their own side of the pane, never past the screen-coordinate limit.
TEST_F(MinuteChartTest, FarPricesMapToRowsOnTheirSide)
{
    auto c = Chart();
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 120)));
    const CRect& rc = c->m_pricePane.m_rect;
    const struct
    {
        float fPrice;
        int nSide;  // -1 above the pane, 1 below it
    } cases[] = {
        {20240.11f, -1}, {2147483.647f, -1}, {1e30f, -1}, {-20240.11f, 1}, {-2147483.648f, 1}, {-1e30f, 1},
    };
    for (const auto& k : cases) {
        const int y = c->PriceToY(k.fPrice);
        if (k.nSide < 0) EXPECT_LT(y, rc.top) << k.fPrice;
        else EXPECT_GT(y, rc.bottom) << k.fPrice;
        EXPECT_LE(std::abs(y), SCREEN_COORD_LIMIT) << k.fPrice;
    }
}

// A tool file of every tool with points far outside the chart (a price of
// 20240.11 on a 10-yuan chart, the 32-bit extremes, keys outside the day):
// the chart draws them, cut to its price pane, and saves the file as it was.
TEST_F(MinuteChartTest, FarToolsDrawAndSaveTheirFileUnchanged)
{
    const char* const names[] = {"SZTool", "GanTool", "LineTool", "QSLineTool", "GoldLineTool", "BDLineTool",
                                 "BFBLineTool", "XXHGLineTool", "HGDLineTool", "HGSXLineTool", "PeriodLineTool",
                                 "F_PerLineTool", "TextTool", "BoxTool", "ArcTool", "F_ArcTool"};
    const struct
    {
        int32_t key1, key2, price1, price2;
    } points[] = {
        {1000, 1100, 10000, 20240110},
        {1100, 1000, 20240110, 10000},
        {931, 1459, 10050, INT32_MAX},
        {931, 1459, INT32_MIN, 10050},
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN},
        {1300, 1301, -20240110, 9990},
    };
    std::string file(100, '\0');
    std::memcpy(&file[0], DRAW_TOOL_MAGIC, std::strlen(DRAW_TOOL_MAGIC));
    for (const auto& pt : points)
        for (const char* pszName : names) {
            std::string rec(100, '\0');
            std::memcpy(&rec[0], pszName, std::strlen(pszName));
            const int32_t fields[5] = {pt.key1, pt.key2, pt.price1, pt.price2, static_cast<int32_t>(RGB(1, 2, 3))};
            std::memcpy(&rec[20], fields, sizeof fields);
            if (std::strcmp(pszName, "TextTool") == 0) std::memcpy(&rec[40], "far", 3);
            file += rec;
        }
    CreateDirectory("data\\shanghai\\Tool");
    CGoods* pStock = GetDataTables().FindStock(600000);
    ASSERT_NE(pStock, nullptr);
    ASSERT_TRUE(SaveFileAtomically(pStock->GetToolFilePath(0), file));

    auto c = Chart();
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 120)));
    c->LoadTools();
    ASSERT_EQ(c->m_tools.size(), std::size(points) * std::size(names));
    c->m_nToolCmd = ID_TOOL_SELECT;
    CDC* pDC = host->GetDC();
    pDC->FillSolidRect(0, 0, 1000, 600, RGB(0, 0, 0));
    c->CDrawToolBlock::Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    c->SaveTools();
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(pStock->GetToolFilePath(0), saved));
    EXPECT_TRUE(saved == file) << "the tools changed by being drawn";

    // The fan of a Gann tool from 10.00 at 10:00 towards 20240.11 at 11:00
    // rises from its first point: nothing of it lies below that row.
    auto gan = std::make_unique<GanTool>();
    gan->m_pOwner = c.get();
    gan->m_lKey1 = 1000;
    gan->m_lKey2 = 1100;
    gan->m_lPrice1 = 10000;
    gan->m_lPrice2 = 20240110;
    gan->m_crColor = RGB(1, 2, 3);
    pDC = host->GetDC();
    pDC->FillSolidRect(0, 0, 1000, 600, RGB(0, 0, 0));
    gan->Draw(pDC, FALSE);
    host->ReleaseDC(pDC);
    const int y1 = c->PriceToY(10.0f);
    const CRect& rc = c->m_pricePane.m_rect;
    int nAbove = 0, nBelow = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            if (host->Pixel(x, y) == RGB(1, 2, 3)) ++(y <= y1 ? nAbove : nBelow);
    EXPECT_GT(nAbove, 0);
    EXPECT_EQ(nBelow, 0);
}

TEST_F(MinuteChartTest, ADraggedRangeOpensThePeriodStatisticsOnItsMinutes)
{
    auto c = Chart();
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 1, 0, 100)));
    short nStart = -1, nEnd = -1, nCount = 0;
    BOOL bBarMode = TRUE;
    SetDialogShownHook([&](CDialog* p) {
        auto* pDlg = dynamic_cast<CTimeStatDlg*>(p);
        if (!pDlg) return;
        nStart = pDlg->m_block.m_nStart;
        nEnd = pDlg->m_block.m_nEnd;
        nCount = pDlg->m_block.m_nCount;
        bBarMode = pDlg->m_block.m_bBarMode;
        pDlg->EndDialog(IDCANCEL);
    });
    // Dragged right to left: the pair is swapped.
    const CRect range(c->IndexToX(40), 0, c->IndexToX(10), 10);
    c->ShowRangeStat(&range);
    SetDialogShownHook(nullptr);
    EXPECT_EQ(nCount, 100);
    EXPECT_FALSE(bBarMode);
    EXPECT_EQ(nStart, 10);
    EXPECT_EQ(nEnd, 40);
}

TEST_F(MinuteChartTest, TimeAndValueTipsFollowThePointerAndLeaveWithIt)
{
    auto c = Chart();
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 120)));
    const ChartMetrics m = GetChartMetrics();
    const auto& timeTip = host->m_tips[0];
    const auto& valueTip = host->m_tips[1];
    // Over the price pane at 10:30: the time on the axis, the price on the
    // left scale.
    const int x = c->IndexToX(60);
    const int yPrice = c->m_pricePane.m_rect.CenterPoint().y;
    c->MouseMove(CPoint(x, yPrice));
    ASSERT_TRUE(timeTip.bShown);
    EXPECT_EQ(timeTip.text, CString("10:30"));
    EXPECT_EQ(timeTip.rect.top, c->m_rcChart.bottom);
    EXPECT_EQ(timeTip.rect.Height(), m.SH + 1);
    EXPECT_EQ(timeTip.rect.Width(), 7 * m.SD);
    EXPECT_LE(std::abs(timeTip.rect.CenterPoint().x - x), 1);
    CString strPrice;
    strPrice.Format("%.02f", c->m_pricePane.YToPrice(yPrice));
    ASSERT_TRUE(valueTip.bShown);
    EXPECT_EQ(valueTip.text, strPrice);
    EXPECT_EQ(valueTip.rect.left, c->m_rect.left);
    EXPECT_EQ(valueTip.rect.right, c->m_rcChart.left + 1);
    EXPECT_LE(std::abs(valueTip.rect.CenterPoint().y - yPrice), 1);
    // Over the volume pane: hands of a stock (shares / 100).
    const int yVolume = c->m_volumePane.m_rect.CenterPoint().y;
    c->MouseMove(CPoint(x, yVolume));
    CString strVolume;
    strVolume.Format("%.0f", c->m_volumePane.YToValue(yVolume) / 100);
    EXPECT_EQ(valueTip.text, strVolume);
    // The ratio pane of layout 2 (data kind 1) in two decimals.
    c->SwitchLayout(2, FALSE);
    const int yRatio = c->m_ratioPane.m_rect.CenterPoint().y;
    c->MouseMove(CPoint(x, yRatio));
    CString strRatio;
    strRatio.Format("%.02f", c->m_ratioPane.YToValue(yRatio));
    EXPECT_EQ(valueTip.text, strRatio);
    // Leaving the chart hides both and drops the cursor.
    c->MouseMove(CPoint(x, c->m_rect.bottom + 20));
    EXPECT_FALSE(timeTip.bShown);
    EXPECT_FALSE(valueTip.bShown);
    EXPECT_EQ(c->m_nCursor, -1);
    // Without the time axis there is no time tip.
    c->m_bTimeAxis = 0;
    c->SetRect(0, 0, 1000, 600);
    c->MouseMove(CPoint(x, c->m_pricePane.m_rect.CenterPoint().y));
    EXPECT_FALSE(timeTip.bShown);
    EXPECT_TRUE(valueTip.bShown);
    // A chart without minutes shows no time tip.
    GetDataTables().m_nTradeDate = 20240109;
    auto e = Chart();
    e->MouseMove(CPoint(x, e->m_pricePane.m_rect.CenterPoint().y));
    EXPECT_FALSE(timeTip.bShown);
}

TEST_F(MinuteChartTest, PriceQueryShowsTheDataWindowWhileThePointerIsInside)
{
    auto c = Chart();
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 120)));
    c->m_bDataArrived = TRUE;
    // A click on a pane with drawing mode off enters the price query there.
    const CPoint pt(c->IndexToX(30), c->m_volumePane.m_rect.CenterPoint().y);
    c->LButtonDown(pt);
    c->LButtonUp(pt);
    EXPECT_TRUE(c->m_bPriceQuery);
    EXPECT_EQ(c->m_nCursor, 30);
    EXPECT_TRUE(GetKLineDataBar().IsShown());
    const CPoint ptPrice(c->IndexToX(40), c->m_pricePane.m_rect.CenterPoint().y);
    c->LButtonDown(ptPrice);
    c->LButtonUp(ptPrice);
    EXPECT_EQ(c->m_nCursor, 40) << "a click in the price pane is a click, not a range";
    // Outside the chart the window goes; back inside in the query it returns.
    c->MouseMove(CPoint(5, c->m_rect.bottom + 30));
    EXPECT_FALSE(GetKLineDataBar().IsShown());
    c->m_bPriceQuery = 1;
    const int x50 = c->IndexToX(50) + 1;
    c->MouseMove(CPoint(x50, c->m_pricePane.m_rect.CenterPoint().y));
    EXPECT_TRUE(GetKLineDataBar().IsShown());
    EXPECT_EQ(c->m_nCursor, c->XToIndex(x50)) << "the cursor follows the pointer";
    EXPECT_EQ(c->m_nCursor, 50);
    c->KeyDown(VK_ESCAPE);
    EXPECT_FALSE(GetKLineDataBar().IsShown());
    // Enter asks the view for the K-line chart.
    host->m_codes.clear();
    EXPECT_FALSE(c->KeyDown(VK_RETURN));
    ASSERT_EQ(host->m_codes.size(), 1u);
    EXPECT_EQ(host->m_codes[0], CString("05"));
}

TEST_F(MinuteChartTest, DrawnToolsAreKeptPerStockAndDeletedWithTheKey)
{
    CreateDirectory("data\\shanghai\\Tool");
    auto c = Chart();
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 200)));
    // A trend line dragged over the price pane goes into the list and the file.
    ASSERT_TRUE(c->OnCommand(33955));
    const CPoint a(c->IndexToX(20), c->m_pricePane.m_rect.top + 40);
    const CPoint b(c->IndexToX(150), c->m_pricePane.m_rect.bottom - 40);
    c->LButtonDown(a);
    EXPECT_EQ(host->m_pCaptureBlock, c.get());
    c->MouseMove(CPoint((a.x + b.x) / 2, (a.y + b.y) / 2));
    EXPECT_EQ(host->m_nCursor, TOOL_CURSOR_PENCIL);
    c->MouseMove(b);
    c->LButtonUp(b);
    ASSERT_EQ(c->m_tools.size(), 1u);
    EXPECT_EQ(c->m_tools[0]->GetName(), CString("QSLineTool"));
    EXPECT_EQ(c->m_nToolCmd, static_cast<unsigned>(ID_TOOL_SELECT));
    EXPECT_FALSE(c->m_bPriceQuery) << "drawing a tool is not a click";
    EXPECT_EQ(host->m_pCaptureBlock, nullptr);
    // A chart of the same stock made later shows the line again.
    auto again = Chart();
    ASSERT_EQ(again->m_tools.size(), 1u);
    EXPECT_EQ(again->m_tools[0]->GetName(), CString("QSLineTool"));
    // Another stock has its own (empty) list; coming back reloads the line.
    AddStock(600004, "白云机场", 8.0f);
    again->SetStockId(600004);
    EXPECT_TRUE(again->m_tools.empty());
    again->SetStockId(600000);
    EXPECT_EQ(again->m_tools.size(), 1u);
    // A click in select mode that hits no tool is the chart's click.
    const CPoint empty(c->IndexToX(100), c->m_volumePane.m_rect.CenterPoint().y);
    c->LButtonDown(empty);
    c->LButtonUp(empty);
    EXPECT_TRUE(c->m_bPriceQuery);
    c->KeyDown(VK_ESCAPE);
    // Delete removes the selected tool and writes the file.
    c->LButtonDown(a);
    c->LButtonUp(a);
    ASSERT_NE(c->m_tracker.m_pTool, nullptr) << "select mode picks the line at its end";
    EXPECT_FALSE(c->KeyDown(VK_DELETE));
    EXPECT_TRUE(c->m_tools.empty());
    auto third = Chart();
    EXPECT_TRUE(third->m_tools.empty());
}

}  // namespace

namespace {

// The value label beside the pointer tells the value under it on the scale
// as it was: a new scale hides both labels, minutes that keep the scale
// leave them, and so does a chart laid out anew in another rectangle.
TEST_F(MinuteChartTest, ANewScaleHidesTheLabelsBesideThePointer)
{
    auto c = Chart();
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 120)));
    const auto& timeTip = host->m_tips[0];
    const auto& valueTip = host->m_tips[1];
    const CPoint pt(c->IndexToX(60), c->m_pricePane.m_rect.CenterPoint().y);
    struct Case
    {
        const char* pszWhat;
        std::function<void()> change;
        bool bHidden;
    };
    const std::vector<Case> cases = {
        {"same minutes again", [&] { c->OnMinutesChanged(0, 120, FALSE); }, false},
        {"a new day high", [&] {
             c->m_fHigh = 10.9f;
             c->OnMinutesChanged(0, 120, FALSE);
         }, true},
        {"another rectangle", [&] { c->SetRect(0, 0, 800, 500); }, true},
        {"another layout", [&] { c->SwitchLayout(1, FALSE); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pszWhat);
        c->MouseMove(pt);
        ASSERT_TRUE(timeTip.bShown);
        ASSERT_TRUE(valueTip.bShown);
        k.change();
        EXPECT_EQ(!timeTip.bShown, k.bHidden);
        EXPECT_EQ(!valueTip.bShown, k.bHidden);
    }
}

// A screen shown over the chart (F10) hides the data window; the chart shown
// again (Escape) is in no price query and draws no cross-hair of it.
TEST_F(MinuteChartTest, AChartShownAgainDrawsNoCrossHairOfAnEndedPriceQuery)
{
    auto drawn = [&](CMinuteChartBlock& c) {
        CDC* pDC = host->GetDC();
        pDC->FillSolidRect(0, 0, 1000, 600, RGB(0, 0, 0));
        c.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        return host->Image().copy();
    };
    auto fresh = Chart();
    ASSERT_TRUE(Take(*fresh, MinuteReply(600000, 0, 0, 0, 120)));
    fresh->m_bDataArrived = TRUE;
    const QImage expected = drawn(*fresh);

    auto c = Chart();
    ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 120)));
    c->m_bDataArrived = TRUE;
    const CPoint pt(c->IndexToX(30), c->m_pricePane.m_rect.CenterPoint().y);
    c->LButtonDown(pt);
    c->LButtonUp(pt);
    ASSERT_TRUE(c->m_bPriceQuery);
    ASSERT_EQ(c->m_nCursor, 30);
    // What the view does: the screen leaves (requests withdrawn, bars hidden)
    // and comes back from the history.
    c->RemoveData();
    GetKLineDataBar().Show(FALSE);
    c->Init();
    c->SetRect(0, 0, 1000, 600);
    EXPECT_FALSE(c->m_bPriceQuery);
    EXPECT_EQ(c->m_nCursor, -1);
    EXPECT_EQ(c->m_nCursorY, -1);
    EXPECT_TRUE(drawn(*c) == expected) << "cross-hair lines left on the chart";
}

}  // namespace

// The price and volume scales at the chart rectangles the stock page gives
// (1024x768 maximised under a window manager and restored, 1920x1080
// maximised), in the view's faces of those sizes: every grid line is
// labelled, each label on its line and none over another, as the rows leave
// room for all of them; before the first trade (no volume) the volume scale
// labels no line, where it labelled every one "0".
TEST_F(MinuteChartTest, ScalesLabelEveryLineWithRoomAndNoVolumeBeforeTheFirstTrade)
{
    struct Case
    {
        const char* pszName;
        int nB;
        CRect rc;
    } cases[] = {
        {"1024x768", 14, CRect(0, 32, 798, 643)},
        {"758x568 on 1024x768", 12, CRect(0, 32, 566, 498)},
        {"1920x1080", 17, CRect(0, 32, 1694, 955)},
    };
    host.reset();
    host = std::make_unique<blocktest::TestHost>(1920, 1080);
    struct Label
    {
        CString text;
        CRect rc;
    };
    std::vector<Label> labels;
    blocks_testing::SetTextRecorder(
        [&](const CString& s, const CRect& rc, UINT, COLORREF, CFont*) { labels.push_back({s, rc}); });
    // The rows of the pane's horizontal grid lines, bottom frame left out
    // (a double line counts once, at its lower row), read at the afternoon's
    // end, where no minute is drawn yet.
    const auto gridRows = [&](const CRect& rcPane) {
        std::vector<int> rows;
        for (int y = rcPane.top; y < rcPane.bottom - 1; ++y) {
            bool bLine = true;
            for (int x = rcPane.right - 40; x < rcPane.right - 2 && bLine; ++x) bLine = host->Pixel(x, y) == g_colorTable[18];
            if (!bLine) continue;
            if (!rows.empty() && rows.back() == y - 1) rows.back() = y;
            else rows.push_back(y);
        }
        return rows;
    };
    // The scale labels left of a pane, top to bottom.
    const auto scaleLabels = [&](const CRect& rcPane) {
        std::vector<Label> out;
        for (const Label& l : labels)
            if (l.rc.right == rcPane.left - 2 && l.rc.top >= rcPane.top - 1 && l.rc.bottom <= rcPane.bottom + 1)
                out.push_back(l);
        std::sort(out.begin(), out.end(), [](const Label& a, const Label& b) { return a.rc.top < b.rc.top; });
        return out;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pszName);
        host->UseViewFaces(k.nB);
        GetDataTables().m_nTradeDate = 20240105;
        auto c = std::make_unique<CMinuteChartBlock>(600000);
        c->Init();
        c->SetRect(k.rc.left, k.rc.top, k.rc.right, k.rc.bottom);
        c->AddData();
        ASSERT_TRUE(Take(*c, MinuteReply(600000, 0, 0, 0, 120)));
        // A morning of a few thousand hands a minute.
        for (int i = 0; i < 120; ++i) c->m_pMinutes[i].minuteVolume = 100.0f * static_cast<float>(1000 + 37 * i);
        c->m_volumePane.CalcRange();
        labels.clear();
        CDC* pDC = host->GetDC();
        c->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        for (const CMinutePane* pPane : {static_cast<const CMinutePane*>(&c->m_pricePane),
                                         static_cast<const CMinutePane*>(&c->m_volumePane)}) {
            const bool bPrice = pPane == &c->m_pricePane;
            SCOPED_TRACE(bPrice ? "price" : "volume");
            const std::vector<int> rows = gridRows(pPane->m_rect);
            const std::vector<Label> shown = scaleLabels(pPane->m_rect);
            ASSERT_GE(rows.size(), 4u);
            ASSERT_EQ(shown.size(), rows.size());
            for (size_t j = 0; j < rows.size(); ++j) {
                EXPECT_LE(shown[j].rc.top, rows[j]) << shown[j].text.GetString() << " on the line";
                EXPECT_GE(shown[j].rc.bottom, rows[j]) << shown[j].text.GetString();
                if (j > 0) {
                    EXPECT_GE(shown[j].rc.top, shown[j - 1].rc.bottom) << shown[j].text.GetString();
                }
            }
        }
        host->SaveImage(std::string("intraday_scales_") + std::to_string(k.rc.Width()) + ".png");

        // The next morning before the open: no minutes, no volume.
        GetDataTables().m_nTradeDate = 20240109;
        auto d = std::make_unique<CMinuteChartBlock>(600000);
        d->Init();
        d->SetRect(k.rc.left, k.rc.top, k.rc.right, k.rc.bottom);
        d->AddData();
        ASSERT_EQ(d->m_nMinuteCount, 0);
        labels.clear();
        pDC = host->GetDC();
        d->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        EXPECT_GE(gridRows(d->m_volumePane.m_rect).size(), 4u) << "the grid stays";
        for (const Label& l : scaleLabels(d->m_volumePane.m_rect)) ADD_FAILURE() << "a volume label: " << l.text.GetString();
    }
    blocks_testing::SetTextRecorder(nullptr);
}

// The flow pane's five scale labels in panes from a small window's (about
// 50 pixels) up: each drawn whole left of the pane, none over another, the
// edges' magnitude always, the half-way lines only where they have room.
TEST_F(MinuteChartTest, BigOrderFlowScaleLabelsNeverOverprint)
{
    const struct
    {
        int nChartHeight;
        bool bAllFive;
    } rows[] = {{160, false}, {200, false}, {240, false}, {300, false}, {600, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nChartHeight);
        auto c = Chart(10);
        c->SetRect(0, 0, 1000, row.nChartHeight);
        ASSERT_TRUE(Take(*c, MinuteReply(600000, 1, 0, 0, 241)));
        CBigOrderFlowPane& p = c->m_bigOrderPane;
        const std::vector<BYTE> body = FlowReply(600000, 2, 0, {{93100, 3000, 1000}, {100000, 0, 2500}});
        p.ReadFlowReply(body.data(), static_cast<int>(body.size()));
        blocktest::DrawnTexts drawn;
        CDC* pDC = host->GetDC();
        c->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        const CRect rcLabels(c->m_rect.left, p.m_rect.top, p.m_rect.left, p.m_rect.bottom);
        std::printf("chart %d: flow pane %ld px high\n", row.nChartHeight, static_cast<long>(p.m_rect.Height()));
        std::vector<CString> labels;
        for (size_t i = 0; i < drawn.texts.size(); ++i)
            if (rcLabels.PtInRect(drawn.rects[i].CenterPoint()) && drawn.texts[i] != "大单流向") {
                labels.push_back(drawn.texts[i]);
                EXPECT_LE(drawn.widths[i], drawn.rects[i].Width()) << "cut: " << GbkToUtf8(drawn.texts[i]);
                EXPECT_GE(drawn.rects[i].top, p.m_rect.top) << GbkToUtf8(drawn.texts[i]);
                EXPECT_LE(drawn.rects[i].bottom, p.m_rect.bottom) << GbkToUtf8(drawn.texts[i]);
            }
        EXPECT_EQ(drawn.Overprinted(rcLabels), std::vector<std::string>{});
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front(), CString("2500万")) << "the top edge's magnitude";
        if (row.bAllFive) {
            EXPECT_EQ(labels.size(), 5u);
        }
    }
}
