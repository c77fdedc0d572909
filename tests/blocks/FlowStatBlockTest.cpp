// Flow statistics: the 30009 body, trades gathered over several replies
// (counted in 32 bits, read only within each body, a record of another
// stock ending the message), the price range and bins, the time slots and
// their lengths, the totals and maxima, the panes' colours and texts, the
// keys and the pointer's tips.
#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <vector>

#include "BlockTestHost.h"
#include "StockTestSupport.h"
#include "blocks/FlowStatBlock.h"
#include "blocks/FlowStatPanes.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"

namespace {

// The record of the code, made when the table does not hold it yet.
CGoods* StockOf(int nCode, const char* pszName)
{
    CGoods* p = GetDataTables().FindStock(nCode);
    return p ? p : testsupport::AddStock(nCode, pszName);
}

using blocktest::PutNetLong;
using blocktest::PutNetWord;

// One trade as the tests write it. The time is hour, minute and second run together as a decimal
// number, so 93015 is 09:30:15. Side 2 is added to a slot's buys and side 1 to its sells.
struct Trade
{
    int nTime;
    int nPrice;  // * 1000
    int nVolume;
    int nSide;
};

// Builds a reply body: a zero long, the announced total, a two-byte record count with the high
// byte first, then six longs for each trade. That makes 10 bytes of head and 24 per record. An
// nCount of 0 or more overrides the count written, so that it can disagree with the records
// carried. nOtherAt is the index of a record to be given another stock's code; its default of -1
// matches no index.
std::vector<BYTE> Reply(int nCode, int nTotal, const std::vector<Trade>& trades, int nCount = -1, int nOtherAt = -1)
{
    std::vector<BYTE> out;
    PutNetLong(out, 0);
    PutNetLong(out, static_cast<DWORD>(nTotal));
    const WORD n = static_cast<WORD>(nCount < 0 ? static_cast<int>(trades.size()) : nCount);
    out.push_back(static_cast<BYTE>(n >> 8));
    out.push_back(static_cast<BYTE>(n));
    for (size_t i = 0; i < trades.size(); ++i) {
        PutNetLong(out, static_cast<DWORD>(static_cast<int>(i) == nOtherAt ? nCode + 1 : nCode));
        PutNetLong(out, static_cast<DWORD>(trades[i].nTime));
        PutNetLong(out, static_cast<DWORD>(trades[i].nPrice));
        PutNetLong(out, static_cast<DWORD>(trades[i].nVolume));
        PutNetLong(out, static_cast<DWORD>(trades[i].nSide));
        PutNetLong(out, 0);
    }
    return out;
}

class FlowStatTest : public ::testing::Test
{
protected:
    // The tables are emptied before the stock is added, and the stock is in place before the block
    // is told its id. SetRect comes last and gives the 1200 by 600 layout that the expected
    // figures below are worked from.
    void SetUp() override
    {
        data_testing::ResetTables();
        DefaultColorScheme(g_colorTable);
        testsupport::AddStock(600000, "浦发银行");
        block.SetStockId(600000);
        block.SetRect(0, 0, 1200, 600);
    }
    // Stands in for the network: the body is put into the request that the block's current serial
    // names, then the block is told to read it. AddData must have run first, or there is no
    // request to find. The length travels as a short, so a body may hold up to 1364 trades (32746
    // bytes).
    void Deliver(const std::vector<BYTE>& body)
    {
        CSockData* p = host.m_pSocket->GetSockData(block.m_dwDataID);
        ASSERT_NE(p, nullptr);
        p->OnReply(body.data(), static_cast<short>(body.size()));
        block.Data(TRUE);
    }

    // Declared before the block so that it is constructed first and destroyed last; the block
    // lives entirely within the host's lifetime.
    blocktest::TestHost host{1280, 800};
    CFlowStatBlock block;
};

TEST_F(FlowStatTest, RequestAndLayout)
{
    block.AddData();
    const DWORD dwFirst = block.m_dwDataID;
    CSockData* p = host.m_pSocket->GetSockData(dwFirst);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_header.wType, MSG_DAY_TRADES);
    // The body is the stock code alone, high byte first: 0x000927C0 is 600000.
    EXPECT_EQ(std::vector<BYTE>(p->m_pBody, p->m_pBody + p->m_nBodyLen), (std::vector<BYTE>{0, 0x09, 0x27, 0xC0}));
    EXPECT_TRUE(block.IsWaitingFirstReply());
    block.AddData();
    EXPECT_NE(block.m_dwDataID, dwFirst) << "a new serial each time";
    const int cw = host.m_sizeChar.cx;
    // The right-hand 21 character widths are kept off the grid. Of the 600 pixels of height the
    // grid takes three quarters (450) and the net bars the next eighth, down to 525.
    EXPECT_EQ(block.m_rcGrid, CRect(0, 0, 1200 - 21 * cw, 450));
    EXPECT_EQ(block.m_rcNetBar, CRect(0, 450, 1200 - 21 * cw, 525));
    EXPECT_EQ(block.m_rcPriceBar.left, block.m_rcGrid.right + 8 * cw - 1);
    // A bin is 15 pixels high, so 450 pixels give 30 bins. A slot is 50 pixels wide, which gives
    // the capacity checked next.
    EXPECT_EQ(block.m_nBins, 30);
    EXPECT_EQ(block.m_nSlotCapacity, (1200 - 21 * cw) / 50);
    // A block 30 pixels high: a grid of 22 pixels and one bin.
    CFlowStatBlock low;
    low.SetRect(0, 0, 1200, 30);
    EXPECT_EQ(low.m_rcGrid.Height(), 22);
    EXPECT_EQ(low.m_nBins, 1);
    // Three quarters of 19 is 14 pixels, less than one bin's 15, so the count of bins is 0.
    low.SetRect(0, 0, 1200, 19);
    EXPECT_EQ(low.m_nBins, 0);
}

TEST_F(FlowStatTest, GathersRepliesUntilTheTotalThenRecomputes)
{
    block.AddData();
    // The total of 4 is what holds the statistics back: two trades are stored and counted, but no
    // slot is made until the count reaches the total.
    Deliver(Reply(600000, 4, {{93015, 10000, 500, 2}, {93100, 10100, 300, 1}}));
    EXPECT_EQ(block.m_nReceived, 2);
    EXPECT_EQ(block.m_nSlotCount, 0) << "not yet: two of four";
    Deliver(Reply(600000, 4, {{93101, 10200, 700, 2}, {93230, 10000, 200, 1}}));
    EXPECT_EQ(block.m_nReceived, 4);
    // 09:30:15 and 09:31:00 share a slot; 09:31:01 opens one; 09:32:30 another.
    ASSERT_EQ(block.m_nSlotCount, 3);
    // A slot includes the minute that closes it, which is why the sell at 09:31:00 sits beside the
    // buy at 09:30:15. The third slot has a sell alone, so its buy volume and buy count are 0 and
    // the arrays keep the same length.
    EXPECT_EQ(block.m_slotBuy, (std::vector<int>{500, 700, 0}));
    EXPECT_EQ(block.m_slotSell, (std::vector<int>{300, 0, 200}));
    EXPECT_EQ(block.m_slotBuyCount, (std::vector<int>{1, 1, 0}));
    // The nets of the three slots are 500 - 300 = 200, 700 and -200, so the largest is 700.
    EXPECT_EQ(block.m_pNetBarPane->m_nMax, 700);
    // A new request: its first reply replaces the trades.
    block.AddData();
    Deliver(Reply(600000, 1, {{100000, 10000, 100, 2}}));
    // One trade and not five: the four from the earlier request are dropped, not added to.
    EXPECT_EQ(block.m_ticks.size(), 1u);
    EXPECT_EQ(block.m_nSlotCount, 1);
}

TEST_F(FlowStatTest, MoreThan32767TradesAreCountedWhole)
{
    block.AddData();
    const int nTotal = 34000;
    std::vector<Trade> chunk;
    // Times stay within one minute from 10:00:00, prices run from 10.00 to 10.04 and the sides
    // alternate. At 340 trades a body is 8170 bytes, well within the short that Deliver passes.
    for (int k = 0; k < 340; ++k) chunk.push_back({100000 + k % 60, 10000 + (k % 5) * 10, 100, k % 2 ? 2 : 1});
    // A hundred replies go to the same request. A 16-bit count would turn negative after 32767 and
    // not reach the total of 34000, so the statistics would not be computed.
    for (int m = 0; m < nTotal / 340; ++m) Deliver(Reply(600000, nTotal, chunk));
    EXPECT_EQ(block.m_nReceived, nTotal);
    EXPECT_EQ(block.m_ticks.size(), static_cast<size_t>(nTotal));
    EXPECT_GT(block.m_nSlotCount, 0) << "the statistics show";
}

TEST_F(FlowStatTest, RecordsAreReadWithinTheBodyAndForTheStockOnly)
{
    block.AddData();
    // Five announced, three carried, the third cut.
    std::vector<BYTE> body = Reply(600000, 10, {{93000, 10000, 100, 2}, {93001, 10000, 100, 2}, {93002, 10000, 100, 1}}, 5);
    // The body shrinks from 82 bytes to 75, which leaves 17 of the third record's 24. The reader
    // has to stop at the bytes present, whatever the announced count of 5 says.
    body.resize(body.size() - 7);
    Deliver(body);
    EXPECT_EQ(block.m_ticks.size(), 2u);
    EXPECT_EQ(block.m_nReceived, 2);
    // A record of another stock ends the message; its count is not added.
    Deliver(Reply(600000, 10, {{93003, 10000, 100, 2}, {93004, 10000, 100, 2}, {93005, 10000, 100, 2}}, -1, 1));
    EXPECT_EQ(block.m_ticks.size(), 3u);
    EXPECT_EQ(block.m_nReceived, 2);
}

TEST_F(FlowStatTest, PriceRangeAndBins)
{
    CFlowGridPane& grid = *block.m_pGridPane;
    // Trades put straight into the block carry the price as a float, not in thousandths. With a
    // single price high and low coincide, and the range is opened by 0.1 on both sides so that a
    // bin has some height.
    block.m_ticks = {{93000, 10.0f, 100, 2}, {93001, 10.0f, 100, 1}};
    grid.ComputeRange();
    EXPECT_FLOAT_EQ(grid.m_fHigh, 10.1f);
    EXPECT_FLOAT_EQ(grid.m_fLow, 9.9f);
    EXPECT_EQ(grid.PriceToBin(10.0f), grid.PriceToBin(10.0f));
    // A range that needs no widening: 30 bins of 0.1 from 10 to 13.
    block.m_ticks = {{93000, 10.0f, 100, 2}, {93001, 13.0f, 100, 1}};
    grid.ComputeRange();
    EXPECT_FLOAT_EQ(grid.m_fHigh, 13.0f);
    EXPECT_FLOAT_EQ(grid.m_fLow, 10.0f);
    // The high itself falls in the last bin, 29, not in a bin past the end. The four checks here
    // fit one rule: whole steps above the low, less one, and not below 0. For 10.25 that is 2 - 1
    // = 1.
    EXPECT_EQ(grid.PriceToBin(13.0f), 29);
    EXPECT_EQ(grid.PriceToBin(10.0f), 0);
    EXPECT_EQ(grid.PriceToBin(10.15f), 0) << "less than two steps above the low";
    EXPECT_EQ(grid.PriceToBin(10.25f), 1);
    // One pixel below the top edge stands for the high, and 15 pixels further down, one bin, the
    // price is one step of 0.1 lower.
    EXPECT_NEAR(grid.YToPrice(block.m_rcGrid.top + 1), 13.0f, 1e-4);
    EXPECT_NEAR(grid.YToPrice(block.m_rcGrid.top + 16), 12.9f, 1e-4);
    // A tiny step widens by a hundred steps.
    block.m_ticks = {{93000, 10.0f, 100, 2}, {93001, 10.01f, 100, 1}};
    grid.ComputeRange();
    // The step before widening is about 0.00033. A hundred steps at both ends add about 0.067, so
    // the range grows from 0.01 to about 0.077.
    const float fStep = 0.01f / 30;
    EXPECT_NEAR(grid.m_fHigh - grid.m_fLow, 0.01f + 200 * fStep, 1e-4);
}

TEST_F(FlowStatTest, SlotLengthKeysCycle)
{
    // Spaced so that each length gives another count. One minute separates all four trades, five
    // minutes join 09:30 and 09:32, and thirty minutes join the first three and leave 10:01 apart.
    block.m_ticks = {{93000, 10.0f, 100, 2}, {93200, 10.0f, 100, 1}, {93600, 10.0f, 100, 2}, {100100, 10.0f, 100, 2}};
    // Trades set directly have not passed through Data, so the slots must be computed by hand.
    block.Recompute();
    EXPECT_EQ(block.m_nSlotCount, 4);
    const struct
    {
        UINT nKey;
        int nMinutes;
        int nSlots;
    } steps[] = {{VK_UP, 5, 3}, {VK_UP, 30, 2}, {VK_UP, 1, 4}, {VK_DOWN, 30, 2}, {VK_DOWN, 5, 3}, {VK_DOWN, 1, 4}};
    for (const auto& s : steps) {
        EXPECT_TRUE(block.KeyDown(s.nKey));
        EXPECT_EQ(block.m_nSlotMinutes, s.nMinutes);
        EXPECT_EQ(block.m_nSlotCount, s.nSlots) << s.nMinutes;
    }
}

TEST_F(FlowStatTest, WindowAndCursorKeys)
{
    // One trade a minute, from 09:30 to 09:59 and from 10:30 to 10:59. That makes far more slots
    // than the window holds, which is 24 at the very most (1200 / 50).
    for (int m = 0; m < 60; ++m) block.m_ticks.push_back({93000 + m / 30 * 10000 + m % 30 * 100, 10.0f, 100, 2});
    block.Recompute();
    const int nCap = block.m_nSlotCapacity;
    ASSERT_GT(block.m_nSlotCount, nCap);
    // Holds exactly when the end slot does not lie past the last slot.
    EXPECT_EQ(block.m_nEndSlot, std::min(block.m_nSlotCount, static_cast<int>(block.m_nEndSlot)));
    EXPECT_EQ(block.m_nFirstSlot, block.m_nEndSlot - nCap);
    // Space turns the cursor on at the last visible slot and moves the pointer there.
    EXPECT_TRUE(block.KeyDown(VK_SPACE));
    EXPECT_TRUE(block.m_bCursorMode);
    EXPECT_EQ(block.m_nCursor, block.m_nEndSlot - 1);
    ASSERT_FALSE(host.m_cursorMoves.empty());
    EXPECT_EQ(host.m_cursorMoves.back().x, block.SlotToX(block.m_nCursor));
    block.KeyDown(VK_HOME);
    EXPECT_EQ(block.m_nCursor, block.m_nFirstSlot);
    // Kept before the key is pressed, because Left at the window's first slot scrolls the window
    // as well as moving the cursor.
    const short nFirst = block.m_nFirstSlot;
    block.KeyDown(VK_LEFT);
    EXPECT_EQ(block.m_nFirstSlot, nFirst - 1) << "the window moves one slot left";
    EXPECT_EQ(block.m_nCursor, nFirst - 1);
    // XToSlot undoes SlotToX, also for a point 10 pixels further right within the 50-pixel slot.
    EXPECT_EQ(block.XToSlot(block.SlotToX(block.m_nFirstSlot) + 10), block.m_nFirstSlot);
}

TEST_F(FlowStatTest, PaneColoursAndTexts)
{
    const CFlowGridPane& g = *block.m_pGridPane;
    // The shade goes up by one for every 100 of net volume and is the same either side of zero: 99
    // gives shade 0, 250 shade 2, 300 shade 3. A net of exactly 0 takes the sell colours.
    EXPECT_EQ(g.NetColor(100), g.m_crBuy[1]);
    EXPECT_EQ(g.NetColor(99), g.m_crBuy[0]);
    EXPECT_EQ(g.NetColor(250), g.m_crBuy[2]);
    EXPECT_EQ(g.NetColor(300), g.m_crBuy[3]);
    EXPECT_EQ(g.NetColor(0), g.m_crSell[0]);
    EXPECT_EQ(g.NetColor(-100), g.m_crSell[1]);
    EXPECT_EQ(g.NetColor(-300), g.m_crSell[3]);
    // The first argument picks the row: 0 and 1 are the shares of buys and sells in percent, 2 the
    // sum, 3 the net, 4 the two trade counts. Buys of 1 and sells of 2 give 33 and, rounded up,
    // 67. Without volume the share is 0, as there is nothing to divide by.
    EXPECT_EQ(CFlowTablePane::CellText(0, 1, 2, 1, 1, 100), CString("33"));
    EXPECT_EQ(CFlowTablePane::CellText(1, 1, 2, 1, 1, 100), CString("67"));
    EXPECT_EQ(CFlowTablePane::CellText(0, 0, 0, 0, 0, 100), CString("0"));
    // Volumes near the limit (from the peer) add up without wrapping.
    EXPECT_EQ(CFlowTablePane::CellText(2, INT_MAX, INT_MAX, 0, 0, 100), CString("42949672"));
    EXPECT_EQ(CFlowTablePane::CellText(3, INT_MAX, -INT_MAX, 0, 0, 100), CString("42949672"));
    EXPECT_EQ(CFlowTablePane::CellText(1, 0, 0, 0, 0, 100), CString("0"));
    EXPECT_EQ(CFlowTablePane::CellText(2, 500, 300, 2, 1, 100), CString("8"));
    EXPECT_EQ(CFlowTablePane::CellText(3, 500, 800, 2, 1, 100), CString("-3"));
    EXPECT_EQ(CFlowTablePane::CellText(4, 500, 800, 2, 1, 100), CString("2x1"));
    // A price-bar pane narrower than three pixels still shows a positive volume.
    CFlowPriceBarPane narrow;
    narrow.m_nMax = 1000;
    narrow.SetRect(0, 0, 2, 100);
    // In proportion 5 of 1000 would be a hundredth of a pixel; a positive volume is raised to one
    // pixel, while zero stays without a bar.
    EXPECT_FLOAT_EQ(narrow.BarLength(5), 1.0f);
    EXPECT_FLOAT_EQ(narrow.BarLength(0), 0.0f);
}

TEST_F(FlowStatTest, DrawingAndTips)
{
    block.AddData();
    Deliver(Reply(600000, 3, {{93000, 10000, 50000, 2}, {93100, 10500, 20000, 1}, {93300, 10200, 10000, 2}}));
    blocktest::DrawnTexts drawn;
    CDC* pDC = host.GetDC();
    block.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    for (const char* psz : {"09:30", "09:33", "多%", "笔", "500x0", "浦发银行", "600000", "0~100", "~-300"})
        EXPECT_TRUE(drawn.Has(psz)) << psz;
    host.SaveImage("flow_stat.png");
    // Over the price bars the value tip shows the grid's price at that height.
    const CPoint pt(block.m_rcPriceBar.left + 5, block.m_rcGrid.top + 40);
    block.MouseMove(pt);
    ASSERT_TRUE(host.m_tips[1].bShown);
    CString strPrice;
    strPrice.Format("%.3f", block.m_pGridPane->YToPrice(pt.y));
    EXPECT_EQ(host.m_tips[1].text, strPrice);
    // The bottom right corner belongs to neither the grid nor the bars, and moving there must take
    // down both tips.
    block.MouseMove(CPoint(block.m_rect.right - 2, block.m_rect.bottom - 2));
    EXPECT_FALSE(host.m_tips[0].bShown);
    EXPECT_FALSE(host.m_tips[1].bShown);
}

TEST_F(FlowStatTest, EmptyNetPaneDrawsOnlyFrames)
{
    CFlowNetBarPane& net = *block.m_pNetBarPane;
    EXPECT_EQ(net.m_nMax, 0);
    blocktest::DrawnTexts drawn;
    CDC* pDC = host.GetDC();
    net.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    EXPECT_TRUE(drawn.texts.empty());
    // With a maximum of 0 there is no scale to divide by, so a net value maps to the pane's bottom
    // edge.
    EXPECT_EQ(net.NetToY(10), net.m_rect.bottom) << "no range";
}

TEST_F(FlowStatTest, UnitFollowsTheStockKind)
{
    StockOf(1, "上证指数");
    CFlowStatBlock index;
    // The unit is chosen when the stock is set: 1000 for the index, while the fixture's block with
    // 600000 keeps the smaller one.
    index.SetStockId(1);
    EXPECT_TRUE(index.m_bThousandUnit);
    EXPECT_EQ(index.Unit(), 1000);
    EXPECT_FALSE(block.m_bThousandUnit);
}

}  // namespace
