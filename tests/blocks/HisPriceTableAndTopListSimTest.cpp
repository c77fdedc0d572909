// The history price table and the top lists against the market simulator on
// loopback: the table's first answer fills the last page and paging home asks
// for every record, which arrives in several messages; the top lists fill
// every table with ten ranked stocks in their order and write the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "BlockTestHost.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "net/AppSession.h"
#include "data/DataTables.h"
#include "blocks/HisPriceTableBlock.h"
#include "blocks/TopListBlock.h"
#include "data/Goods.h"
#include "controls/ColorTable.h"
#include "net/QuoteServerSocket.h"
#include "platform/Wnd.h"

using namespace nettest;

namespace {

constexpr int kDate = 20240103;

// The view's dispatch: every data reply goes to the shown block.
class BlockView : public TestView
{
public:
    void OnDataArrived() override
    {
        TestView::OnDataArrived();
        if (m_pBlock) m_pBlock->Data(TRUE);
    }
    CBlockBase* m_pBlock = nullptr;
};

class RankSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blocktest::EnsureApp();  // the widgets' application before the session's event loop
        StartCleanSession(dir.path());
        view = std::make_unique<BlockView>();
        DefaultColorScheme(g_colorTable);
        ASSERT_TRUE(sim.Start(dir.path(), {"--date", std::to_string(kDate), "--time", "100000", "--push-ms", "30"}));
        host = std::make_unique<blocktest::TestHost>(1600, 1000, &view->m_data);
        view->Connect(sim.AuthPort());
        ASSERT_TRUE(PumpUntil([&] { return GetAppSession().m_bOnline && g_nServerDate == kDate; }));
    }
    void TearDown() override
    {
        if (view) view->m_pBlock = nullptr;
    }
    // The table of 600000's day bars shown as the view shows a block, with
    // its first answer in.
    void ShowHistoryTable(CHisPriceTableBlock& block, int nBottom)
    {
        block.SetStockId(600000);
        block.Init();
        block.SetRect(0, 0, 1400, nBottom);
        view->m_pBlock = &block;
        block.AddData();
        ASSERT_TRUE(PumpUntil([&] { return block.m_nTotal > 0 && block.m_nLoadedEnd == block.m_nTotal; }));
    }

    testsupport::TempDir dir;
    Simulator sim;
    std::unique_ptr<BlockView> view;
    std::unique_ptr<blocktest::TestHost> host;
};

TEST_F(RankSim, HistoryTablePagesThroughTheServersRecords)
{
    CHisPriceTableBlock block;
    ASSERT_NO_FATAL_FAILURE(ShowHistoryTable(block, 600));
    EXPECT_EQ(block.m_nEndShown, block.m_nTotal);
    EXPECT_EQ(block.m_nLoadedFirst, block.m_nTotal - block.m_nRowsPerPage);
    const HisPriceRow* pLast = block.GetRow(block.m_nTotal - 1);
    ASSERT_NE(pLast, nullptr);
    EXPECT_EQ(pLast->nTime, kDate) << "the latest day bar is the trading date";
    EXPECT_GT(pLast->fClose, 0.0f);

    EXPECT_EQ(block.KeyDown(VK_HOME), 1);
    EXPECT_EQ(block.m_nRequestCount, block.m_nTotal);
    ASSERT_TRUE(PumpUntil([&] { return block.m_nLoadedFirst == 0; }));
    EXPECT_EQ(block.m_nLoadedEnd, block.m_nTotal);
    ASSERT_NE(block.GetRow(0), nullptr);
    EXPECT_LT(block.GetRow(0)->nTime, pLast->nTime);

    // Another period answers with its own records.
    EXPECT_EQ(block.OnKeyCode("6"), 1);
    ASSERT_TRUE(PumpUntil([&] { return block.m_nTotal > 0 && block.m_nLoadedEnd == block.m_nTotal; }));
    // The latest five minutes are today's so far: the clock stands at 10:00.
    EXPECT_EQ(block.GetRow(block.m_nTotal - 1)->nTime, kDate % 10000 * 10000 + 1000) << "MMDDHHMM";
    block.RemoveData();
}

// The table laid out taller and lower again (the window maximised and
// restored): the page keeps its last row and holds as many rows as fit, and
// the rows that were not loaded yet are asked for at once, so every row of
// the page shows its bar.
TEST_F(RankSim, HistoryTableAsksForTheRowsANewLayoutShows)
{
    CHisPriceTableBlock block;
    ASSERT_NO_FATAL_FAILURE(ShowHistoryTable(block, 300));
    const int nTotal = block.m_nTotal;
    ASSERT_GT(nTotal, 60) << "more bars than the tallest page holds";
    for (int nBottom : {900, 300, 980}) {
        SCOPED_TRACE(nBottom);
        block.SetRect(0, 0, 1400, nBottom);
        const int nRows = block.m_nRowsPerPage;
        EXPECT_EQ(block.m_nEndShown, nTotal) << "the last row stays";
        EXPECT_EQ(block.m_nEndShown - block.m_nFirstShown, nRows) << "the page holds the rows that fit";
        ASSERT_TRUE(PumpUntil([&] { return block.m_nLoadedFirst <= block.m_nFirstShown; }, 10000))
            << "the rows shown were asked for";
        for (int i = block.m_nFirstShown; i < block.m_nEndShown; ++i) {
            const HisPriceRow* pRow = block.GetRow(i);
            ASSERT_NE(pRow, nullptr) << "row " << i;
            EXPECT_GT(pRow->fClose, 0.0f) << "row " << i;
        }
    }
    block.RemoveData();
}

TEST_F(RankSim, TopListsFillEveryTableInItsOrder)
{
    CTopListBlock block;
    block.m_nGroupIndex = 1;
    block.m_group.SetSystemGroup(1);
    ASSERT_NE(block.m_group.m_nTypeMask, 0);
    block.Init();
    block.SetRect(0, 0, 1500, 900);
    view->m_pBlock = &block;
    block.AddData();
    ASSERT_TRUE(PumpUntil([&] { return block.m_tables[8].m_nRowCount == 10; }));
    for (int t = 0; t < RANK_TABLE_COUNT; ++t) {
        const CRankTable& table = block.m_tables[t];
        EXPECT_EQ(table.m_nRowCount, 10) << t;
        for (int r = 0; r < 10; ++r) {
            EXPECT_NE(table.m_rows[r].nFullCode, -1);
            EXPECT_NE(GetDataTables().FindStock(table.m_rows[r].nFullCode), nullptr) << "every ranked stock is known";
        }
        // Descending tables fall, ascending ones rise.
        const bool bDown = t <= 2 || t == 7;
        for (int r = 1; r < 10; ++r) {
            if (bDown) EXPECT_LE(table.m_rows[r].fValue, table.m_rows[r - 1].fValue) << t;
            else EXPECT_GE(table.m_rows[r].fValue, table.m_rows[r - 1].fValue) << t;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/Temp/CHZZ1.dat"));
    block.RemoveData();
}

}  // namespace
