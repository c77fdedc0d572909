// The order-size pane: the classes and shares of Compute, hidden slices
// spread over the shown ones, the legend texts, the layout whose pie area is
// measured from the pane's own top, a short reply left unread, and the pie's
// pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include "L2PaneFixture.h"
#include "L2TestSupport.h"
#include "blocks/QuoteCell.h"
#include "level2/L2Common.h"
#include "level2/OrderSizeBlock.h"

using l2test::Bytes;
using OrderSizeTest = l2test::PaneTest;

namespace {

std::vector<BYTE> Figures(const int buy[5], const int sell[5])
{
    Bytes b;
    b.L(600000);
    for (int i = 0; i < 5; ++i) b.L(buy[i]);
    for (int i = 0; i < 5; ++i) b.L(sell[i]);
    return b.v;
}

}  // namespace

TEST_F(OrderSizeTest, ClassesSharesAndLegend)
{
    COrderSizeBlock pane(600000);
    const int buy[5] = {100, 200, 300, 400, 500};
    const int sell[5] = {50, 150, 0, 250, 50};
    OrderSizeValues v;
    const std::vector<BYTE> body = Figures(buy, sell);
    ASSERT_TRUE(DecodeOrderSizeReply(body.data(), static_cast<int>(body.size()), v));
    EXPECT_FALSE(DecodeOrderSizeReply(body.data(), 43, v)) << "a reply shorter than 44 bytes is not read";
    pane.m_data = v;
    pane.Compute();
    EXPECT_DOUBLE_EQ(pane.m_dBuyTotal, 1500);
    EXPECT_DOUBLE_EQ(pane.m_dSellTotal, 500);
    const double classes[8] = {200, 300, 500, 500, 150, 0, 50, 300};
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(pane.m_dClass[i], classes[i]) << i;
    EXPECT_FLOAT_EQ(pane.m_fShare[0], 0.1f);
    EXPECT_NEAR(pane.m_fShare[7], 0.15f, 1e-6);
    EXPECT_EQ(pane.LegendText(0), CString("散买 10.00%"));
    EXPECT_EQ(pane.LegendText(6), CString("大卖  2.50%"));
    EXPECT_EQ(pane.LegendText(5), CString("中卖  0.00%"));

    // 中卖 (0 %) is hidden and 大卖 (2.5 %) shown with the threshold 55; with
    // 300 the 2.5 % slice is hidden too and its value spread over six.
    double slices[8];
    pane.SliceValues(slices);
    EXPECT_LT(slices[5], 0);
    EXPECT_DOUBLE_EQ(slices[6], 50);
    pane.m_nPieNoShow = 300;
    pane.SliceValues(slices);
    EXPECT_LT(slices[6], 0);
    EXPECT_DOUBLE_EQ(slices[0], 200 + 50.0 / 6);
    pane.m_nPieNoShow = 10001;
    pane.SliceValues(slices);
    for (double d : slices) EXPECT_LT(d, 0) << "all hidden";

    // No figures: no shares, labels alone.
    pane.m_data = OrderSizeValues();
    pane.Compute();
    EXPECT_EQ(pane.LegendText(3), CString("庄买"));
    EXPECT_FLOAT_EQ(pane.m_fShare[7], 0);
}

TEST_F(OrderSizeTest, PieAreaMeasuredFromThePaneAndDrawn)
{
    // A square area below the title where the pane leaves the legend's rows
    // a line of their text each; a lower pane gives the pie less.
    const int ch = host.GetCharSize(FALSE).cy;
    const int nLine = std::max(ch, L2FontHeight(GetViewFont(VIEW_FONT_NAME)));
    for (int nTop : {300, 400, 500}) {
        SCOPED_TRACE(nTop);
        COrderSizeBlock low(600000);
        low.SetRect(0, nTop, 200, 800);
        EXPECT_EQ(low.m_rcPie.top, nTop + 1 + ch + 2);
        EXPECT_LE(low.m_nPieBottom, nTop + 1 + ch + 2 + 199);
        if (800 - (nTop + 1 + ch + 2 + 199) >= 13 * nLine) {
            EXPECT_EQ(low.m_nPieBottom, nTop + 1 + ch + 2 + 199) << "square";
        }
        EXPECT_GE(low.m_rcLegend[1].top - low.m_rcLegend[0].top, nLine) << "rows apart";
        EXPECT_LT(low.m_rcLegend[7].bottom, 800);
        EXPECT_GT(low.m_rcLegend[0].top, low.m_nPieBottom);
    }
    COrderSizeBlock pane(600000);
    pane.SetRect(0, 300, 200, 800);

    pane.AddData();
    EXPECT_EQ(Body(pane.m_dwDataID), (std::vector<BYTE>{0x00, 0x09, 0x27, 0xC0}));
    const int buy[5] = {0, 1000, 0, 0, 0};
    const int sell[5] = {0, 0, 0, 0, 1000};
    blocktest::DrawnTexts drawn;
    Deliver(pane, pane.m_dwDataID, Figures(buy, sell));
    EXPECT_TRUE(drawn.Has("龙虎看盘(逐单量)"));
    EXPECT_TRUE(drawn.Has("散买 50.00%"));
    // Half the pie in the retail-buy colour above the centre, half in the
    // large-sell colour below it.
    const CPoint c = pane.m_rcPie.CenterPoint();
    EXPECT_EQ(host.Pixel(c.x, c.y - 30), RGB(100, 0, 0));
    EXPECT_EQ(host.Pixel(c.x, c.y + 30), RGB(0, 180, 0));
    host.SaveImage("order_size.png");

    // A short reply changes nothing.
    Deliver(pane, pane.m_dwDataID, std::vector<BYTE>(20, 0));
    EXPECT_FLOAT_EQ(pane.m_data.fBuy[1], 1000);
}

TEST_F(OrderSizeTest, NoDataTextByMarket)
{
    for (auto [nCode, pszText] : {std::pair{600000, "暂无信息"}, std::pair{1000001, "暂不提供"}}) {
        COrderSizeBlock pane(nCode);
        pane.SetRect(0, 0, 200, 400);
        blocktest::DrawnTexts drawn;
        Paint(pane);
        EXPECT_TRUE(drawn.Has(pszText)) << nCode;
        EXPECT_EQ(drawn.ColourOf(pszText), g_colorTable[COLORIDX_RISE]);
    }
}
