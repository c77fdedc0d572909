// The market-index page: children and layout per kind, the kind tables, the
// keys, codes and menu items that switch it, the heading, and the market
// overview's compact variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "TextCheck.h"
#include "blocks/QuoteCell.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/MenuEx.h"
#include "charts/history/HisPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "level2/tick/InOutVolBlock.h"
#include "pages/ButtonBarBlock.h"
#include "pages/IndexTrendPage.h"
#include "pages/MiniIndexTrendBlock.h"
#include "platform/Wnd.h"

namespace {

// One letter per child: Q<layout> quote panel (q for the variant without
// heading), M<pane mode> intraday chart, K K-line chart, V inner/outer volume.
std::string Shape(const CIndexTrendBlock& page)
{
    // Kinds are told apart by dynamic_cast in turn. A page with quote panel layout 3, intraday
    // mode 7, panel layout 4 and the volume block gives "Q3 M7 Q4 V"; list mode 3 turns the first
    // letter into q. A child of another type becomes "?" and so fails the comparison instead of
    // being passed over. No children give an empty string.
    std::string s;
    for (const auto& p : page.m_children) {
        if (!s.empty()) s += ' ';
        if (auto* q = dynamic_cast<CIndexQuoteBlock*>(p.get()))
            s += (q->m_nListMode == 3 ? "q" : "Q") + std::to_string(q->m_nLayout);
        else if (auto* m = dynamic_cast<CMinuteChartBlock*>(p.get()))
            s += "M" + std::to_string(m->m_nLayoutMode);
        else if (dynamic_cast<CHisPic*>(p.get()))
            s += "K";
        else if (dynamic_cast<CInOutVolBlock*>(p.get()))
            s += "V";
        else
            s += "?";
    }
    return s;
}

class IndexPageTest : public AppFolderTest
{
protected:
    // The tables are emptied before the index stocks are seeded, so records from an earlier test
    // cannot take part.
    void SetUp() override
    {
        AppFolderTest::SetUp();
        blocktest::EnsureApp();
        data_testing::ResetTables();
        GetDataTables().SeedIndexStocks();
        DefaultColorScheme(g_colorTable);
        host = std::make_unique<blocktest::TestHost>(1000, 800);
        // A fixed character size keeps the expected rectangles independent of the fonts on the
        // machine.
        host->m_sizeChar = CSize(8, 16);
    }
    // The host goes before the base class takes its folder down; pages from Open are locals of the
    // tests and are gone by then.
    void TearDown() override
    {
        host.reset();
        AppFolderTest::TearDown();
    }
    // Kind and code have to be set before Init, which builds the children from them. With the
    // default code -1 SetStockId is not called and the kind decides the index. AddData is not
    // called, so a page opened here is built and laid out without asking for data. The caller owns
    // it.
    std::unique_ptr<CIndexTrendBlock> Open(int nKind, int nCode = -1)
    {
        auto page = std::make_unique<CIndexTrendBlock>();
        page->m_nPageKind = nKind;
        if (nCode >= 0) page->SetStockId(nCode);
        page->Init();
        page->SetRect(0, 0, 1000, 800);
        return page;
    }
    // A child number out of range gives a rectangle of -1s, so the comparison fails with a
    // readable message instead of reading past the end.
    static CRect RectOf(const CIndexTrendBlock& page, size_t i)
    {
        return i < page.m_children.size() ? page.m_children[i]->m_rect : CRect(-1, -1, -1, -1);
    }

    std::unique_ptr<blocktest::TestHost> host;
};

// A table of kinds against what they build. Kinds -1 and -2 take the index from their creator, and
// a sector index such as 991005 adds a small chart as fifth child. Kind 2 appears twice: with the
// overview flag it has two children, "Q1 M3", without it the five of "Q7 q3 Q4 V M3".
TEST_F(IndexPageTest, EachKindBuildsItsChildrenForItsIndex)
{
    const struct
    {
        int nKind;
        int nCode;  // set by the creator, -1 none
        BOOL bMini;
        const char* pszShape;
        int nIndex;
        // Counts from 0 along the shape: in "Q7 q3 Q4 V M3" the chart is child 4, in "Q3 M7 Q4 V"
        // child 1. The grids have no main chart, so GetMainChart has to give null for them.
        int nMain;  // child index of the main chart, -1 none
    } cases[] = {
        {-1, 2, FALSE, "Q3 M7 Q4 V", 2, 1},
        {-1, 991005, FALSE, "Q3 M7 Q4 V M0", 991005, 1},
        {-2, 1399001, FALSE, "Q3 K Q4 V", 1399001, 1},
        {-2, 992000, FALSE, "Q3 K Q4 V M0", 992000, 1},
        {0, -1, FALSE, "Q3 M7 Q4 V", 10, 1},
        {1, -1, FALSE, "Q7 q3 Q4 V M3", 1, 4},
        {2, -1, FALSE, "Q7 q3 Q4 V M3", 1, 4},
        {12, -1, FALSE, "Q7 q3 Q4 V M3", 1399001, 4},
        {2, -1, TRUE, "Q1 M3", 1, 1},
        {12, -1, TRUE, "Q1 M3", 1399001, 1},
        {21, -1, FALSE, "Q1 M3", 1399300, 1},
        {5, -1, FALSE, "Q3 M5 Q4 V", 1, 1},
        {16, -1, FALSE, "Q3 M6 Q4 V", 1399001, 1},
        {17, -1, FALSE, "Q3 M8 Q4 V", 1399001, 1},
        {13, -1, FALSE, "Q3 M7 Q4 V", 1399002, 1},
        {19, -1, FALSE, "Q3 M7 Q4 V", 1399305, 1},
        {8, -1, FALSE, "M4 M4 M4 M4 M4 M4", -1, -1},
        {18, -1, FALSE, "M4 M4 M4 M4 M4 M4", -1, -1},
        {22, -1, FALSE, "M0 M0 M0 M0 M0", -1, -1},
        {51, -1, FALSE, "q3 K Q7 Q4 V", 1, 1},
        {81, -1, FALSE, "q3 K Q7 Q4 V", 1399001, 1},
        {52, -1, FALSE, "q3 K Q4 V", 2, 1},
        {90, -1, FALSE, "q3 K Q4 V", 1399106, 1},
        {385, -1, FALSE, "q3 K Q4 V", 1399305, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.nKind << " code " << c.nCode << " mini " << c.bMini);
        // Set before the page is opened, since the arrangement is chosen while the page is being
        // built.
        host->m_bOverview = c.bMini;
        auto page = Open(c.nKind, c.nCode);
        EXPECT_EQ(Shape(*page), c.pszShape);
        EXPECT_EQ(page->m_nStockId, c.nIndex);
        CBlockBase* pMain = c.nMain >= 0 ? page->m_children[static_cast<size_t>(c.nMain)].get() : nullptr;
        EXPECT_EQ(page->GetMainChart(), pMain);
        // The K-line kinds leave the view's K-line flag set, the others clear.
        EXPECT_EQ(host->m_bHisMode, c.nKind == -2 || c.nKind >= 50);
    }
    host->m_bOverview = FALSE;
}

// On an ordinary page the children follow the page's index; on a grid each child has its own, in a
// fixed order from left to right and top to bottom.
TEST_F(IndexPageTest, ChildrenShowThePageIndexAndTheGridsTheirOwn)
{
    auto page = Open(-1, 991005);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(page->m_children[i]->m_nStockId, 991005);
    EXPECT_EQ(page->m_children[4]->m_nStockId, 1) << "the small chart of a sector index shows the composite";
    auto grid = Open(8);
    const int expect8[] = {4, 5, 6, 7, 8, 10};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(grid->m_children[i]->m_nStockId, expect8[i]);
    auto grid22 = Open(22);
    const int expect22[] = {10, 1, 1399300, 1399106, 1399001};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(grid22->m_children[i]->m_nStockId, expect22[i]);
    auto* pCell = dynamic_cast<CMinuteChartBlock*>(grid22->m_children[0].get());
    ASSERT_NE(pCell, nullptr);
    // The grid cells of kind 22 are bare charts: frame and both axes are off, and the quote line
    // has four figures, ending with the amount.
    EXPECT_EQ(pCell->m_bFrame, 0);
    EXPECT_EQ(pCell->m_bRightAxis, 0);
    EXPECT_EQ(pCell->m_bTimeAxis, 0);
    ASSERT_EQ(pCell->m_quoteCells.size(), 4u);
    EXPECT_EQ(pCell->m_quoteCells[3]->m_nFieldId, FIELD_AMOUNT);
    const auto mainPage = Open(-1, 1);
    auto* pMain = dynamic_cast<CMinuteChartBlock*>(mainPage->GetMainChart());
    ASSERT_NE(pMain, nullptr);
    EXPECT_TRUE(pMain->m_bNewsIcons);
}

// Page (0, 0, 1000, 800), character width 8 and line height 16: the side
// column starts at 800.
TEST_F(IndexPageTest, LayoutPerKind)
{
    // Rectangles are given per child number, not from top to bottom: on kind 51 the panel at the
    // top of the side column is child 2. Within a column the parts meet without a gap, as in 0 to
    // 141, 141 to 328 and 328 to 800. With the small chart of a sector index below it, the volume
    // block shrinks to 328 to 347 and the chart takes the rest.
    const struct
    {
        int nKind;
        int nCode;
        BOOL bMini;
        size_t nChild;
        // For the grids the size is divided in whole pixels: three columns of 1000 / 3 = 333 and
        // two rows of 800 / 2 = 400. Child 4 of kind 8 is the middle of the second row, (333, 400,
        // 666, 800). Child 2 of kind 22 ends at 999, so the last pixel of the width stays unused.
        CRect rc;
    } cases[] = {
        // Under the host's tall title the side list takes the height its
        // seven rows need in the text's height (more than 8 lines), the
        // statistics below it theirs.
        {-1, 2, FALSE, 0, {800, 0, 1000, 141}},
        {-1, 2, FALSE, 2, {800, 141, 1000, 328}},
        {-1, 2, FALSE, 3, {800, 328, 1000, 800}},
        {-1, 2, FALSE, 1, {0, 21, 800, 800}},
        {-2, 991005, FALSE, 3, {800, 328, 1000, 347}},
        {-2, 991005, FALSE, 4, {800, 347, 1000, 800}},
        {3, -1, FALSE, 0, {800, 0, 1000, 200}},
        {3, -1, FALSE, 2, {800, 200, 1000, 512}},
        {3, -1, FALSE, 3, {800, 512, 1000, 800}},
        {1, -1, FALSE, 0, {800, 0, 1000, 100}},
        {1, -1, FALSE, 1, {800, 100, 1000, 260}},
        {1, -1, FALSE, 2, {800, 260, 1000, 510}},
        {1, -1, FALSE, 3, {800, 510, 1000, 800}},
        {1, -1, FALSE, 4, {0, 24, 800, 800}},
        {21, -1, FALSE, 0, {0, 0, 1000, 34}},
        {21, -1, FALSE, 1, {0, 34, 1000, 800}},
        {2, -1, TRUE, 0, {0, 0, 1000, 26}},
        {2, -1, TRUE, 1, {0, 26, 1000, 800}},
        {8, -1, FALSE, 0, {0, 0, 333, 400}},
        {8, -1, FALSE, 4, {333, 400, 666, 800}},
        {22, -1, FALSE, 2, {666, 0, 999, 400}},
        {51, -1, FALSE, 2, {800, 0, 1000, 100}},
        {51, -1, FALSE, 0, {800, 100, 1000, 260}},
        {51, -1, FALSE, 4, {800, 510, 1000, 800}},
        {51, -1, FALSE, 1, {0, 0, 800, 800}},
        {52, -1, FALSE, 0, {800, 0, 1000, 228}},
        {52, -1, FALSE, 2, {800, 228, 1000, 480}},
        {52, -1, FALSE, 3, {800, 480, 1000, 800}},
        {52, -1, FALSE, 1, {0, 0, 800, 800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.nKind << " child " << c.nChild);
        host->m_bOverview = c.bMini;
        auto page = Open(c.nKind, c.nCode);
        EXPECT_EQ(RectOf(*page, c.nChild), c.rc);
    }
    host->m_bOverview = FALSE;
    auto page = Open(-1, 1);
    // The bar area lies above the main chart's column, which ends at 800, and keeps clear of the
    // side column.
    EXPECT_EQ(page->m_rcBarArea, CRect(525, 0, 705, 22));
}

// Two things let the K-line chart of kind 52 take the whole width: Tab, which also hides the side
// children, and the chart's chip panel. A second Tab brings the children back.
TEST_F(IndexPageTest, KLineSideColumnGivesWayToMaximizeAndChipPanel)
{
    auto page = Open(52);
    auto* pK = dynamic_cast<CHisPic*>(page->GetMainChart());
    ASSERT_NE(pK, nullptr);
    EXPECT_EQ(pK->m_pHostPage, page.get());
    EXPECT_EQ(page->KeyDown(VK_TAB), TRUE);
    EXPECT_TRUE(page->m_bMaximized);
    EXPECT_EQ(RectOf(*page, 1), CRect(0, 0, 1000, 800));
    EXPECT_TRUE(page->m_children[0]->m_bHide);
    EXPECT_TRUE(page->m_children[3]->m_bHide);
    page->KeyDown(VK_TAB);
    EXPECT_FALSE(page->m_children[0]->m_bHide);
    // Asked for again after the two Tabs instead of relying on the pointer from before them.
    pK = dynamic_cast<CHisPic*>(page->GetMainChart());
    pK->m_bChipDist = TRUE;
    // The flag was set directly on the chart, so the page has to be laid out again before the
    // rectangle can follow it.
    page->SetRect(0, 0, 1000, 800);
    EXPECT_EQ(RectOf(*page, 1), CRect(0, 0, 1000, 800));

    // Kinds 51 and 81 flip the flag but keep their side column; -2 leaves Tab.
    auto p51 = Open(51);
    EXPECT_EQ(p51->KeyDown(VK_TAB), TRUE);
    EXPECT_TRUE(p51->m_bMaximized);
    EXPECT_EQ(RectOf(*p51, 1), CRect(0, 0, 800, 800));
    auto pMinus2 = Open(-2, 1);
    EXPECT_EQ(pMinus2->KeyDown(VK_TAB), FALSE);
    EXPECT_FALSE(pMinus2->m_bMaximized);
}

// The codes of the period bar are passed to OnChartButton directly: 10 opens the minute list, 11
// to 15 choose a period, and others leave the chart as it is.
TEST_F(IndexPageTest, KLinePageChartButtonsOpenTheMinuteListAndSetThePeriod)
{
    auto page = Open(-2, 1);
    auto* pBar = dynamic_cast<CButtonBarBlock*>(page->m_pButtonBar.get());
    ASSERT_NE(pBar, nullptr) << "the kind-7 bar of the K-line page";
    EXPECT_EQ(pBar->m_nKind, BAR_KIND_CHART_PERIOD);
    EXPECT_TRUE(pBar->m_bOnIndexPage) << "its codes come back as 0xd95";
    EXPECT_TRUE(pBar->m_buttons.empty());
    EXPECT_FALSE(pBar->m_rect.IsRectEmpty());
    auto* pK = dynamic_cast<CHisPic*>(page->GetMainChart());
    ASSERT_NE(pK, nullptr);
    page->OnChartButton(10);
    EXPECT_TRUE(pK->m_bMinuteListOpen);
    EXPECT_EQ(pK->m_nHotItem, 7);
    // The button's rectangle starts at the lower left corner of the bar area, which places the
    // minute list right under the bar.
    EXPECT_EQ(pK->m_rcMinuteButton.left, page->m_rcBarArea.left);
    EXPECT_EQ(pK->m_rcMinuteButton.top, page->m_rcBarArea.bottom);
    // 11..15: daily, weekly, monthly, quarterly, yearly.
    const short kPeriods[5] = {1, 2, 3, 4, 5};
    // Code 11 gives kPeriods[0] = 1 and code 15 gives kPeriods[4] = 5. The first pass also shows
    // that choosing a period closes the list opened by code 10 and clears its hot item.
    for (WORD nCode = 11; nCode <= 15; ++nCode) {
        page->OnChartButton(nCode);
        EXPECT_EQ(pK->m_nPeriod, kPeriods[nCode - 11]) << nCode;
        EXPECT_FALSE(pK->m_bMinuteListOpen);
        EXPECT_EQ(pK->m_nHotItem, -1);
    }
    // The loop ended with code 15, so this is 5; code 16, one past the last period, must leave it
    // there.
    const short nPeriod = pK->m_nPeriod;
    page->OnChartButton(16);
    EXPECT_EQ(pK->m_nPeriod, nPeriod) << "other codes do nothing";
    // The intraday page has no bar and ignores the message.
    auto pMinus1 = Open(-1, 1);
    EXPECT_EQ(pMinus1->m_pButtonBar, nullptr);
    pMinus1->OnChartButton(12);
}

// The mappings are static functions, so they are checked here without opening a page.
TEST_F(IndexPageTest, KindTables)
{
    // F5 is not simply its own reverse. 3 and 52 lead to each other, but 7 goes to 51 while 51
    // goes to 1, 16 to 81 while 81 goes to 11, and 21 to 94 while 94 goes to 20. The grids 8, 18
    // and 22 map to themselves, though 55 and 86 lead to 8 and 18. Anyone changing one direction
    // has to look at the other separately.
    const std::pair<int, int> f5[] = {{-1, -2}, {-2, -1}, {8, 8},  {18, 18}, {22, 22}, {0, 60},  {7, 51},
                                      {3, 52},  {4, 53},  {9, 61}, {10, 90}, {16, 81}, {13, 82}, {14, 83},
                                      {19, 385}, {21, 94}, {60, 0}, {51, 1},  {52, 3},  {53, 4},  {61, 9},
                                      {90, 10}, {81, 11}, {82, 13}, {83, 14}, {385, 19}, {94, 20}, {55, 8},
                                      {86, 18}};
    for (const auto& [from, to] : f5) EXPECT_EQ(CIndexTrendBlock::F5Kind(from), to) << from;
    // TRUE steps forward, FALSE back. Forward, 92 is followed by 93, then 60, then 51, so the ring
    // closes at 60; back from 60 comes 93. The order is not numeric throughout: 61 is followed by
    // 90. A kind outside the ring comes back unchanged.
    EXPECT_EQ(CIndexTrendBlock::StepKLineCycle(60, TRUE), 51);
    EXPECT_EQ(CIndexTrendBlock::StepKLineCycle(60, FALSE), 93);
    EXPECT_EQ(CIndexTrendBlock::StepKLineCycle(93, TRUE), 60);
    EXPECT_EQ(CIndexTrendBlock::StepKLineCycle(92, TRUE), 93);
    EXPECT_EQ(CIndexTrendBlock::StepKLineCycle(92, FALSE), 91);
    EXPECT_EQ(CIndexTrendBlock::StepKLineCycle(61, TRUE), 90);
    EXPECT_EQ(CIndexTrendBlock::StepKLineCycle(385, TRUE), 385) << "not in the cycle";
    const struct
    {
        // TRUE is the End direction, one up, and FALSE the Home direction, one down. The ends
        // wrap: 0 down gives 22, and 22 up gives 0. The kinds below 0 go to 22 on the way down,
        // while on the way up they just add one: -2 becomes -1 and -1 becomes 0.
        int nKind;
        BOOL bEnd;
        int nNew;
    } steps[] = {{0, FALSE, 22}, {22, TRUE, 0}, {-1, FALSE, 22}, {-2, FALSE, 22}, {-1, TRUE, 0}, {-2, TRUE, -1},
                 {8, FALSE, 7},  {8, TRUE, 9}};
    for (const auto& s : steps) EXPECT_EQ(CIndexTrendBlock::StepIntradayCycle(s.nKind, s.bEnd), s.nNew) << s.nKind;
    EXPECT_EQ(CIndexTrendBlock::IndexOfKind(385), 1399305);
    EXPECT_EQ(CIndexTrendBlock::IndexOfKind(90), 1399106);
    EXPECT_EQ(CIndexTrendBlock::IndexOfKind(60), 10);
    // Kind -1 has no index of its own; the page gets it through SetStockId.
    EXPECT_EQ(CIndexTrendBlock::IndexOfKind(-1), -1);
}

// Stepping leaves the fixed kinds: a page of kind 3 becomes -1 and one of kind 52 becomes -2, with
// the neighbour's code set on it. The two ends differ: PageDown on the last index wraps to the
// first, whereas PageUp on the first is not handled and leaves the page alone.
TEST_F(IndexPageTest, PageKeysStepThroughTheIndexList)
{
    // The list: 1, 2, 3, 10, 1399001, 1399002, 1399003, 1399106.
    auto page = Open(3);
    ASSERT_EQ(page->m_nStockId, 2);
    EXPECT_EQ(page->KeyDown(VK_NEXT), TRUE);
    EXPECT_EQ(page->m_nPageKind, -1);
    EXPECT_EQ(page->m_nStockId, 3);
    EXPECT_EQ(Shape(*page), "Q3 M7 Q4 V");
    // The rebuilt children must carry the new index too, not just the page.
    EXPECT_EQ(page->m_children[0]->m_nStockId, 3);

    auto first = Open(-1, 1);
    EXPECT_EQ(first->KeyDown(VK_PRIOR), FALSE) << "PageUp on the composite index is not the page's";
    EXPECT_EQ(first->m_nStockId, 1);

    auto last = Open(-1, 1399106);
    EXPECT_EQ(last->KeyDown(VK_NEXT), TRUE);
    EXPECT_EQ(last->m_nStockId, 1) << "wraps to the first";

    auto kline = Open(52);
    EXPECT_EQ(kline->KeyDown(VK_NEXT), TRUE);
    EXPECT_EQ(kline->m_nPageKind, -2);
    EXPECT_EQ(kline->m_nStockId, 3);
}

TEST_F(IndexPageTest, KLineCycleMovesWhenTheIndexHasNoNeighbour)
{
    // An index the list does not hold: the K-line kinds step through the cycle.
    auto page = std::make_unique<CIndexTrendBlock>();
    page->m_nPageKind = 60;
    // A code that is set wins over the kind's own index, which for 60 would be 10.
    page->SetStockId(555555);
    page->Init();
    page->SetRect(0, 0, 1000, 800);
    EXPECT_EQ(page->KeyDown(VK_NEXT), TRUE);
    EXPECT_EQ(page->m_nPageKind, 51);
    EXPECT_EQ(page->m_nStockId, 555555);
    // The kind is assigned without a new Init, which is enough here: the step starts from
    // m_nPageKind. From 92 the keys give 93 and 91, as in the cycle of KindTables.
    page->m_nPageKind = 92;
    EXPECT_EQ(page->KeyDown(VK_NEXT), TRUE);
    EXPECT_EQ(page->m_nPageKind, 93);
    page->m_nPageKind = 92;
    EXPECT_EQ(page->KeyDown(VK_PRIOR), TRUE);
    EXPECT_EQ(page->m_nPageKind, 91);
}

TEST_F(IndexPageTest, SectorIndexStepsToNamedNeighbours)
{
    // The neighbour of a sector index is the code one higher or lower, and it counts if the host
    // has a name for it. With 991006 as the one name, PageDown from 991005 succeeds and PageUp
    // from 991006 does not.
    host->m_sectorNames = {{991006, "有色金属"}};
    auto page = Open(-1, 991005);
    EXPECT_EQ(page->KeyDown(VK_NEXT), TRUE);
    EXPECT_EQ(page->m_nStockId, 991006);
    // 991005 has no name: no step, the key goes on to the chart.
    page->KeyDown(VK_PRIOR);
    EXPECT_EQ(page->m_nStockId, 991006);
    EXPECT_EQ(page->m_nPageKind, -1);
}

// Follows one page through Home, End and F5, then checks the cases where nothing may be rebuilt:
// F5 on a grid, and the code of the kind already shown.
TEST_F(IndexPageTest, HomeEndAndCodesSwitchKinds)
{
    auto page = Open(0);
    EXPECT_EQ(page->KeyDown(VK_HOME), TRUE);
    EXPECT_EQ(page->m_nPageKind, 22);
    EXPECT_EQ(Shape(*page), "M0 M0 M0 M0 M0");
    EXPECT_EQ(page->KeyDown(VK_END), TRUE);
    EXPECT_EQ(page->m_nPageKind, 0);
    EXPECT_EQ(page->m_nStockId, 10);

    // F5 to the K-line kind and back.
    EXPECT_EQ(page->OnKeyCode("05"), TRUE);
    EXPECT_EQ(page->m_nPageKind, 60);
    EXPECT_EQ(Shape(*page), "q3 K Q4 V");
    EXPECT_EQ(page->OnKeyCode("05"), TRUE);
    EXPECT_EQ(page->m_nPageKind, 0);

    // F5 on a grid is handled, changes nothing, and repaints the view.
    auto grid = Open(8);
    // The address of the first child serves as a marker: if it is the same afterwards, the page
    // did not replace its children.
    CBlockBase* pFirst = grid->m_children[0].get();
    const int nInvalidates = host->m_nInvalidates;
    EXPECT_EQ(grid->OnKeyCode("05"), TRUE);
    EXPECT_EQ(grid->m_nPageKind, 8);
    EXPECT_EQ(grid->m_children[0].get(), pFirst);
    EXPECT_GT(host->m_nInvalidates, nInvalidates);

    // A market code: its kind, none for the same kind, and unknown codes are
    // left to the view.
    host->m_indexListType = [](const CString& s) { return s == "1A0003" ? 4 : s == "1A0001" ? 1 : -1; };
    // With the host's table above, "1A0001" gives kind 1, which is already shown, "1A0003" gives
    // kind 4 with index 3, and "ZZ" gives -1. The last must return FALSE so that the view can try
    // the code.
    auto p1 = Open(1);
    CBlockBase* pChild = p1->m_children[0].get();
    EXPECT_EQ(p1->OnKeyCode("1A0001"), TRUE);
    EXPECT_EQ(p1->m_children[0].get(), pChild) << "no rebuild for the kind shown";
    EXPECT_EQ(p1->OnKeyCode("1A0003"), TRUE);
    EXPECT_EQ(p1->m_nPageKind, 4);
    EXPECT_EQ(p1->m_nStockId, 3);
    EXPECT_EQ(p1->OnKeyCode("ZZ"), FALSE);
    host->m_indexListType = nullptr;
}

TEST_F(IndexPageTest, HintAndContextMenu)
{
    EXPECT_EQ(Open(3)->GetHintText(), CString("Home/End切换,F5技术分析."));
    EXPECT_EQ(Open(52)->GetHintText(), CString("Home/End切换,F5即时分析."));
    // The grids have no other form to switch to, so their hint leaves F5 out.
    EXPECT_EQ(Open(18)->GetHintText(), CString("Home/End切换"));

    auto page = Open(3);
    CMenuEx menu;
    menu.CreatePopupMenu();
    page->AppendContextMenu(&menu, CPoint(10, 100));
    ASSERT_GT(menu.GetMenuItemCount(), 0);
    const int nLast = menu.GetMenuItemCount() - 1;
    // The page adds its own entry last, after whatever stands before it in the menu, so the check
    // looks from the end.
    EXPECT_EQ(menu.GetMenuItemID(nLast), 34000u);
    CMenuEx gridMenu;
    gridMenu.CreatePopupMenu();
    // The page is a temporary and is gone after this statement; the count below is read from the
    // menu alone.
    Open(8)->AppendContextMenu(&gridMenu, CPoint(10, 100));
    EXPECT_EQ(gridMenu.GetMenuItemCount(), 0);

    // The menu command does the same as F5: kind 3 becomes 52, as in the F5 table.
    EXPECT_EQ(page->OnContextCommand(34000), TRUE);
    EXPECT_EQ(page->m_nPageKind, 52);
}

// Tells by the drawn texts whether the heading is there. Kinds 1, 3 and 11 have it; the K-line
// kind 51, index 1399002 and the unknown code 555555 do not. Kind 1 alone among the cases also
// draws the leading line's caption.
TEST_F(IndexPageTest, HeadingOnIntradayPagesOfShanghaiIndexesAndTheComponentIndex)
{
    const struct
    {
        int nKind;
        int nCode;
        bool bHeading;
    } cases[] = {{1, -1, true}, {11, -1, true}, {-1, 1399002, false}, {51, -1, false}, {3, -1, true},
                 {-1, 555555, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.nKind);
        auto page = Open(c.nKind, c.nCode);
        // Made before Draw and anew for each case, so that it holds the texts of this page alone.
        blocktest::DrawnTexts texts;
        CDC* pDC = host->GetDC();
        page->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        EXPECT_EQ(texts.Has("成交额(万)"), c.bHeading);
        if (c.bHeading) {
            EXPECT_EQ(texts.ColourOf("成交额(万)"), RGB(240, 248, 136));
        }
        EXPECT_EQ(texts.Has("上证领先"), c.nKind == 1);
    }
}

// Stores the flag the charts set on the view, so that the tests can follow it being switched on
// and off.
class OverviewHost : public blocktest::TestHost
{
public:
    void SetViewOverview(BOOL b) override { m_bOverview = b; }
};

}  // namespace

// The compact flag belongs to the view and is shared by the charts on it. It goes on with Init or
// AddData of a mini chart and stays on until the last one shown is withdrawn or destroyed. If it
// stayed on longer, the next full index page would be built in the compact form.
TEST_F(IndexPageTest, OverviewChartsKeepTheCompactFlagInStepWithTheirPage)
{
    // The fixture's host is released first so that the one below is the only host while the charts
    // are built.
    host.reset();
    OverviewHost overview;
    {
        // The charts live in an inner block so that their destructors run before the last two
        // checks.
        CMiniIndexTrendBlock sh, sz;
        sh.SetStockId(1);
        sh.m_nPageKind = 2;
        sz.SetStockId(1399001);
        sz.m_nPageKind = 12;
        sh.Init();
        EXPECT_TRUE(overview.IsViewOverview());
        EXPECT_EQ(Shape(sh), "Q1 M3") << "the compact two-index arrangement";
        sz.Init();
        sh.AddData();
        sz.AddData();
        sh.RemoveData();
        EXPECT_TRUE(overview.IsViewOverview()) << "the other chart of the page still shows";
        sz.RemoveData();
        EXPECT_FALSE(overview.IsViewOverview()) << "the page left: a full index page shows its full layout";
        // Built while both mini charts still exist but are withdrawn: what counts is whether they
        // are shown, not whether they are alive.
        CIndexTrendBlock full;
        full.m_nPageKind = 2;
        full.Init();
        EXPECT_FALSE(overview.IsViewOverview());
        EXPECT_EQ(Shape(full), "Q7 q3 Q4 V M3");
        // Shown again from the history: compact again.
        sh.AddData();
        EXPECT_TRUE(overview.IsViewOverview());
    }
    // Deleted without a withdrawal: the flag does not stay on.
    EXPECT_FALSE(overview.IsViewOverview());
    // The flag could be off while the count is wrong, which would upset the next overview; so the
    // count is checked as well.
    EXPECT_EQ(CMiniIndexTrendBlock::ActiveCount(), 0);
}

// The index grids' charts side by side: each chart's figures stay a clear
// gap from the next chart's title at the widths the page is given (the
// change figure ended a pixel before it, "14.05商业指数").
TEST_F(IndexPageTest, GridFiguresKeepClearOfTheNextChartsTitle)
{
    for (const int nKind : {8, 18, 22}) {
        for (const int nWidth : {1014, 1356, 1910}) {
            SCOPED_TRACE("kind " + std::to_string(nKind) + " width " + std::to_string(nWidth));
            auto page = Open(nKind);
            page->SetRect(0, 0, nWidth, 560);
            for (const auto& pChild : page->m_children) {
                auto* pChart = dynamic_cast<CMinuteChartBlock*>(pChild.get());
                ASSERT_NE(pChart, nullptr);
                for (const auto& pCell : pChart->m_quoteCells) {
                    // Wide figures: a five-digit index that fell by two hundred.
                    pCell->m_fBase = 10234.56f;
                    // The figures belong together: a base of 10234.56 and a change of -234.56 give
                    // 10000.00. The amount is overwritten in the next line with eight digits.
                    pCell->m_fValue = pCell->m_nFieldId == FIELD_CHANGE ? -234.56f : 10000.00f;
                    if (pCell->m_nFieldId == FIELD_AMOUNT) pCell->m_fValue = 98765432.0f;
                }
            }
            testsupport::TextCheck check;
            CDC* pDC = host->GetDC();
            page->Draw(pDC, TRUE);
            host->ReleaseDC(pDC);
            // A text is assigned to the chart that its centre lies in, so a figure running a
            // little over the edge still counts for its own chart. Texts with their centre outside
            // the charts are left out.
            std::vector<std::pair<QRect, size_t>> inks;  // ink and the chart it lies in
            for (const text_record::Event& e : check.Events()) {
                if (e.kind != text_record::EventKind::Text) continue;
                for (size_t i = 0; i < page->m_children.size(); ++i)
                    if (page->m_children[i]->m_rect.PtInRect(CPoint(e.rect.center().x(), e.rect.center().y())))
                        inks.push_back({e.rect, i});
            }
            int nPairs = 0;
            for (const auto& [a, i] : inks)
                for (const auto& [b, j] : inks) {
                    const bool bOneLine = a.top() <= b.bottom() && b.top() <= a.bottom();
                    // Pairs within one chart or on different lines do not matter. Skipping b when
                    // it starts left of a keeps the left text as a, so the gap is measured in one
                    // direction.
                    if (i == j || !bOneLine || b.left() < a.left()) continue;
                    ++nPairs;
                    // QRect::right() is the last pixel inside, hence the - 1. A text ending at 332
                    // and one starting at 336 leave 336 - 332 - 1 = 3 blank pixels, which just
                    // passes.
                    EXPECT_GE(b.left() - a.right() - 1, 3) << "charts " << i << " and " << j << " at x " << a.right();
                }
            // Without this the test would pass when nothing was recorded or no two texts stood
            // side by side.
            EXPECT_GT(nPairs, 0) << "the charts' titles and figures side by side";
        }
    }
}

// The index page's quote panels (the side list's 最新指数 ... 今日最低 and the
// market statistics' 委买 ... 停牌家数) hold the widest figures their fields
// take, at the page sizes the program gives it: none is cut by its cell or
// runs into its label.
TEST_F(IndexPageTest, QuotePanelsShowTheWidestFiguresWhole)
{
    // Wide and high enough for the largest page in the table, 1910 by 919.
    host = std::make_unique<blocktest::TestHost>(1920, 1000);
    // The figures by display kind (an index's volume in hands, its amount in
    // 亿), one variant after another.
    auto figures = [](short nField) -> std::vector<float> {
        // Fields that can fall give a second, negative figure, since the minus sign widens the
        // text. The large values are ones a float holds exactly: near 512 million its steps are
        // 32, and 512345600 is a multiple of 32, so the digits drawn are those written here.
        switch (GetFieldKind(nField)) {
        case 1: return {12617.83f};
        case 5: return {987.65f, -987.65f};
        case 6: return {10.0f, -10.0f};
        case 7: return {99.99f, -100.0f};
        // The value is drawn divided by 1000 with two decimals.
        case 3: return {13456780.0f};                       // 13456.78亿
        case 2: return {512345600.0f};                      // hands
        case 8: return {9876543.0f, -9876543.0f};
        case 12:
        case 13:
        case 14:
        case 20: return {1234.0f};                          // shares counted
        default: return {9876543.0f};
        }
    };
    struct Case
    {
        const char* pszWhat;
        // The size of the page, not of the screen, with the number passed to UseViewFaces for it.
        int nWidth, nHeight, nB;
    };
    const Case cases[] = {
        {"1024x768 maximised", 1014, 607, 14}, {"1024x768 restored", 764, 491, 12},
        {"1366x768 maximised", 1356, 607, 14}, {"1366x768 restored", 1015, 462, 12},
        {"1280x1024", 1276, 918, 14},          {"1920x1080 maximised", 1910, 919, 14},
        {"1920x1080 restored", 1430, 705, 14},
    };
    for (const Case& c : cases) {
        // The faces come before Open because the page is laid out by the size of its text.
        host->UseViewFaces(c.nB);
        for (const int nKind : {-1, 2}) {
            SCOPED_TRACE(std::string(c.pszWhat) + " page kind " + std::to_string(nKind));
            auto page = Open(nKind, nKind == -1 ? 1399001 : -1);
            page->SetRect(0, 0, c.nWidth, c.nHeight);
            std::vector<CIndexQuoteBlock*> panels;
            for (const auto& p : page->m_children)
                if (auto* q = dynamic_cast<CIndexQuoteBlock*>(p.get());
                    q && (q->m_nLayout == INDEX_LAYOUT_SIDE_LIST || q->m_nLayout == INDEX_LAYOUT_MARKET_STATS))
                    panels.push_back(q);
            // Makes sure that the loops below have panels to check. Kind 2 has a third quote
            // panel, layout 7, which the filter leaves out.
            ASSERT_EQ(panels.size(), 2u);
            for (size_t v = 0; v < 2; ++v) {
                for (CIndexQuoteBlock* q : panels)
                    for (CQuoteCell* pCell : q->m_arCells) {
                        const std::vector<float> f = figures(pCell->m_nFieldId);
                        // Fields with a single figure repeat it: for v = 1 and one entry the index
                        // is min(1, 0) = 0. Fields with two show the positive one first and the
                        // negative one in the second round.
                        pCell->m_fValue = f[std::min(v, f.size() - 1)];
                        pCell->m_fBase = 12345.67f;
                    }
                // Both recorders are new in each round and made before drawing, so the problems of
                // one variant are not counted for the next.
                testsupport::TextCheck check;
                blocktest::DrawnTexts drawn;
                CDC* pDC = host->GetDC();
                // The panels are drawn without the rest of the page, so the texts recorded are
                // theirs alone.
                for (CIndexQuoteBlock* q : panels) q->Draw(pDC, TRUE);
                host->ReleaseDC(pDC);
                EXPECT_EQ(check.Problems(), std::vector<std::string>{}) << "variant " << v;
                // Shows that the wide figures were really drawn, as a panel that drew nothing
                // would have no problems either. These three come from kinds with one figure and
                // so appear in both variants.
                EXPECT_TRUE(drawn.Has("12617.83") && drawn.Has("13456.78亿") && drawn.Has("512345600"));
            }
        }
    }
}
