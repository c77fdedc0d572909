// The chip statistics block and the cost distribution: levels copied up to
// 500, prices mapped between the range, the joining line and the bars, the
// rows of the cost block with two or three decimals and its profit bar.
#include <gtest/gtest.h>

#include <vector>

#include "L2PaneFixture.h"
#include "TextCheck.h"
#include "blocks/BlockTextRecord.h"
#include "platform/PlantedFault.h"
#include "platform/Gbk.h"
#include "level2/ChipBlocks.h"

using ChipTest = l2test::PaneTest;

TEST_F(ChipTest, LevelsCopiedAndDrawn)
{
    CChipStatBlock block;
    block.SetRect(1000, 100, 1200, 600);
    std::vector<ChipBucket> levels(600);
    for (int i = 0; i < 600; ++i) levels[static_cast<size_t>(i)] = {10000 + 10 * i, i % 3 == 0 ? 0 : 50, 25};
    block.m_nLevels = 600;
    block.SetChipData(levels.data());
    EXPECT_EQ(block.m_nLevels, 500) << "the block holds no more than 500";
    EXPECT_EQ(block.m_levels[499].price, 10000 + 4990);

    block.m_nLevels = 3;
    const ChipBucket three[3] = {{10000, 100, 50}, {10500, 0, 150}, {11000, 200, 0}};
    block.SetChipData(three);
    blocktest::DrawnTexts drawn;
    Paint(block);
    EXPECT_TRUE(drawn.Has("筹码统计"));
    EXPECT_FLOAT_EQ(block.m_fMaxPrice, 11.0f);
    EXPECT_FLOAT_EQ(block.m_fMinPrice, 10.0f);
    EXPECT_EQ(block.m_nMaxVolume, 200);
    EXPECT_EQ(block.PriceToY(11.0f), 100 + host.GetFixedCharSize().cy + 5);
    EXPECT_EQ(block.PriceToY(10.0f), 600);
    // The top level: 200 chips of the first kind span the whole width.
    const int yTop = block.PriceToY(11.0f);
    EXPECT_EQ(host.Pixel(1100, yTop), g_colorTable[COLORIDX_QUOTE_RISE]);
    // The middle level: no first chips, 150 second ones in cyan from the left.
    const int yMid = block.PriceToY(10.5f);
    EXPECT_EQ(host.Pixel(1050, yMid), RGB(2, 226, 244));
    EXPECT_EQ(host.Pixel(1180, yMid), RGB(18, 18, 18));
    host.SaveImage("chip_stat.png");

    // All prices within a cent: one row in the middle.
    const ChipBucket flat[2] = {{10000, 10, 0}, {10005, 10, 0}};
    block.m_nLevels = 2;
    block.SetChipData(flat);
    Paint(block);
    EXPECT_EQ(block.PriceToY(10.0f), (600 + 100 + host.GetFixedCharSize().cy + 5) / 2);
}

TEST_F(ChipTest, CostRowsAndProfitBar)
{
    ChipStats s;
    s.nYear = 2024, s.nMonth = 1, s.nDay = 3;
    s.fGainRatio = 0.2534f;
    s.fMousePrice = 10.5f;
    s.fMouseShare = 0.5f;
    s.fAvgCost = 10.256f;
    s.f90Low = 9.5f, s.f90High = 11.5f, s.f90Conc = 0.0952f;
    s.f70Low = 0, s.f70High = 11.0f, s.f70Conc = 0;
    CCostDistBlock block(600000);
    block.SetSource(&s);
    block.Init();
    block.SetRect(1000, 100, 1200, 400);
    blocktest::DrawnTexts drawn;
    Paint(block);
    for (const char* t : {"2024年1月3日", "25.34 %", "74.66 %", "10.50处的获利盘占：", "50.00 %", "10.26元",
                          "9.50-11.50", "9.52 %", "70%成本区间：", "70%成本集中度："})
        EXPECT_TRUE(drawn.Has(t)) << t;
    EXPECT_FALSE(drawn.Has("0.00-11.00")) << "a range with a 0 end shows its label alone";
    EXPECT_EQ(drawn.ColourOf("获利率："), g_colorTable[COLORIDX_VALUE_LABEL]);
    EXPECT_EQ(drawn.ColourOf("25.34 %"), g_colorTable[COLORIDX_QUOTE_TITLE]);
    // The bar of row 4, under the third row: a quarter in the rise colour,
    // the rest cyan.
    const int width = (1200 - 4) - (1000 + 3);
    int y = drawn.RectOf("套牢度：").bottom;
    while (y < 400 && host.Pixel(1003 + width / 8, y) != g_colorTable[COLORIDX_QUOTE_RISE]) ++y;
    EXPECT_LT(y, drawn.RectOf("10.50处的获利盘占：").top);
    EXPECT_EQ(host.Pixel(1003 + width / 8, y), g_colorTable[COLORIDX_QUOTE_RISE]);
    EXPECT_EQ(host.Pixel(1003 + width / 2, y), RGB(2, 224, 244));

    // A fund: three decimals for prices, two for the shares.
    testsupport::AddStock(500001, "基金金泰");
    CCostDistBlock fund(500001);
    fund.SetSource(&s);
    fund.SetRect(1000, 100, 1200, 400);
    s.fMousePrice = 0;
    drawn.Clear();
    Paint(fund);
    EXPECT_TRUE(drawn.Has("10.256元"));
    EXPECT_TRUE(drawn.Has("9.500-11.500"));
    EXPECT_TRUE(drawn.Has("获利盘：")) << "no price under the mouse";
    EXPECT_TRUE(drawn.Has("25.34 %"));

    // Without a source nothing is drawn.
    CCostDistBlock none(600000);
    none.SetRect(1000, 100, 1200, 400);
    drawn.Clear();
    Paint(none);
    EXPECT_TRUE(drawn.texts.empty());
}

// The cost rows at the panel sizes the stock page gives them: rows as high as
// the face they are drawn in, every label clear of its figure (the figure
// under its label where both do not fit on one row), no row under the tab
// bar below the panel, and at a height with room every row shown.
TEST_F(ChipTest, CostRowsKeepApartAndInsideThePanel)
{
    ChipStats s;
    s.nYear = 2026, s.nMonth = 12, s.nDay = 17;
    s.fGainRatio = 0.4213f;
    s.fMousePrice = 12.34f;
    s.fMouseShare = 0.3311f;
    s.fAvgCost = 11.987f;
    s.f90Low = 10.12f, s.f90High = 13.45f, s.f90Conc = 0.1456f;
    s.f70Low = 10.78f, s.f70High = 12.96f, s.f70Conc = 0.0912f;
    const struct
    {
        int nWidth, nHeight, nDigitHeight;
        bool bAllRows;
    } cases[] = {
        {168, 150, 12, false}, {168, 236, 12, false}, {192, 180, 12, false},
        {192, 240, 14, false}, {240, 300, 12, true},  {300, 320, 16, true},
    };
    const CSize sizeChar = host.m_sizeChar;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nWidth) + "x" + std::to_string(c.nHeight) + " digits " +
                     std::to_string(c.nDigitHeight));
        host.m_sizeChar = CSize(sizeChar.cx, c.nDigitHeight);
        CCostDistBlock block(600000);
        block.SetSource(&s);
        block.Init();
        block.SetRect(900, 100, 900 + c.nWidth, 100 + c.nHeight);
        testsupport::TextCheck check;
        blocktest::DrawnTexts drawn;
        Paint(block);
        EXPECT_EQ(check.Problems(), std::vector<std::string>{});
        EXPECT_TRUE(drawn.Has("成本分布日期：") && drawn.Has("2026年12月17日"));
        int nShown = 0;
        for (const text_record::Event& e : check.Events()) {
            if (e.kind != text_record::EventKind::Text) continue;
            ++nShown;
            EXPECT_LE(e.cell.bottom(), block.m_rect.bottom - 2) << GbkToQString(e.text).toStdString();
            // Texts side by side keep a clear gap (a label and its figure).
            for (const text_record::Event& f : check.Events()) {
                if (f.kind != text_record::EventKind::Text || &f == &e) continue;
                const bool bOneLine = e.cell.top() <= f.cell.bottom() && f.cell.top() <= e.cell.bottom();
                if (bOneLine && f.rect.left() >= e.rect.left()) {
                    EXPECT_GE(f.rect.left() - e.rect.right() - 1, 3)
                        << GbkToQString(e.text).toStdString() << " / " << GbkToQString(f.text).toStdString();
                }
            }
        }
        if (c.bAllRows) {
            EXPECT_EQ(nShown, 18) << "nine labels and nine figures";
        }
    }
    // The check sees a row put half below the panel (a planted fault): off
    // the panel's ground, out of the block, or cut where its clip ends.
    {
        blocks_testing::NameBlocksInTextRecord(true);
        host.m_sizeChar = CSize(sizeChar.cx, 12);
        CCostDistBlock block(600000);
        block.SetSource(&s);
        block.Init();
        block.SetRect(900, 100, 1068, 250);
        testsupport::TextCheck check;
        planted_fault::Plant(planted_fault::Fault::ChipsRowBelowPanel);
        Paint(block);
        planted_fault::Plant(planted_fault::Fault::None);
        const std::vector<testsupport::TextFinding> found = check.Findings();
        EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                [](const testsupport::TextFinding& f) {
                                    return f.kind == testsupport::TextFinding::OutOfBlock || f.kind == testsupport::TextFinding::Cut ||
                                           f.kind == testsupport::TextFinding::OnInk;
                                }))
            << testing::PrintToString(check.Problems());
        blocks_testing::NameBlocksInTextRecord(false);
    }
    host.m_sizeChar = sizeChar;
}
