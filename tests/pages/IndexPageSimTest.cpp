// The pages against the market simulator on loopback: two index pages alive
// at once each get their own 11121 figures; a market-index page's charts and
// panels fill and switch to the next index; the multi-stock screen's cells
// take their minutes and page on; the market overview's index charts fill.
// Screenshots are saved for a person.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "BlockTestHost.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "blocks/QuoteCell.h"
#include "blocks/StockListBlock.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "net/AppSession.h"
#include "pages/ButtonBarBlock.h"
#include "pages/IndexTrendPage.h"
#include "pages/MarketOverviewBlock.h"
#include "pages/MiniIndexTrendBlock.h"
#include "pages/MultiStockBlock.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

using namespace nettest;

namespace {

// The date is handed to the simulator on its command line, and StartAndLogIn waits until
// g_nServerDate equals it, so a passed login also shows that the server's date has come through.
constexpr int kDate = 20240103;

// Every data arrival goes to the page shown, as in the main view.
class PageView : public TestView
{
public:
    // The base class handles the arrival first, so the pages refresh after whatever that step does
    // with the data.
    void OnDataArrived() override
    {
        TestView::OnDataArrived();
        for (CBlockBase* p : m_pages) p->Data(TRUE);
    }
    // Borrowed pointers: the pages are locals of the test bodies and are gone once a body ends. No
    // data may be pumped after that while the list still holds them.
    std::vector<CBlockBase*> m_pages;
};

class PagesSimTest : public ::testing::Test
{
protected:
    // The order matters at the end: the host is given the address of the view's m_data, so the
    // view has to exist before it.
    void SetUp() override
    {
        blocktest::EnsureApp();
        StartCleanSession(dir.path());
        DefaultColorScheme(g_colorTable);
        view = std::make_unique<PageView>();
        host = std::make_unique<blocktest::TestHost>(1000, 700, &view->m_data);
    }
    // Takes things down against the order of SetUp. The page list goes first, as its pages have
    // already been destroyed with the test body; the host goes before the view whose m_data it
    // points to.
    void TearDown() override
    {
        view->m_pages.clear();
        host.reset();
        view.reset();
    }
    // Starts the simulator as a child process, learns its ports from the READY line, loads the
    // stock list and connects to the auth port. False means that the process did not start, the
    // line did not parse, or the session was not online with the date kDate in time. Tests assert
    // on it first, as they use the stock records right after.
    bool StartAndLogIn()
    {
        const std::vector<std::string> args{"--root", dir.path(), "--auth-port", "0", "--quote-port", "0",
                                            "--date", std::to_string(kDate), "--time", "133000", "--push-ms", "50"};
        if (!sim.Start(MARKETSIM_PATH, args)) return false;
        int nAuth = 0, nQuote = 0;
        // Both numbers have to be converted: an empty line, or one with just the auth port, gives
        // a count other than 2 and ends the login here.
        if (std::sscanf(sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d", &nAuth, &nQuote) != 2) return false;
        GetDataTables().LoadStockList();
        // Parents stand before their children in the list because CreateDirectory makes one level
        // at a time.
        for (const char* pszFolder : {"data", "data\\shanghai", "data\\shanghai\\minute"}) CreateDirectory(pszFolder);
        view->Connect(nAuth);
        return PumpUntil([&] { return GetAppSession().m_bOnline && g_nServerDate == kDate; });
    }
    // A page needs its kind, index or group set before this call, since Init comes first.
    // Registering it last means that arrivals reach it once it is laid out and has asked for its
    // data. Taking it out again with RemoveData is left to the test.
    void Show(CBlockBase& page, const CRect& rc)
    {
        page.Init();
        page.SetRect(rc.left, rc.top, rc.right, rc.bottom);
        page.AddData();
        view->m_pages.push_back(&page);
    }
    // Nothing is compared here; the picture is for a person to look at. The device context is
    // given back before the image is saved.
    void Paint(CBlockBase& page, const char* pszShot)
    {
        CDC* pDC = host->GetDC();
        page.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        host->SaveImage((std::string(pszShot) + ".png").c_str());
    }

    testsupport::TempDir dir;
    ChildProcess sim;
    std::unique_ptr<PageView> view;
    std::unique_ptr<blocktest::TestHost> host;
};

}  // namespace

// Shows the mini page, withdraws it, shows the full page and adds the mini page again, so the
// requests of the two overlap. Both indexes must still get their figures.
TEST_F(PagesSimTest, TwoIndexPagesGetTheirOwnFiguresAndTheChartFills)
{
    ASSERT_TRUE(StartAndLogIn());
    CGoods* pSh = GetDataTables().FindStock(1);
    CGoods* pSz = GetDataTables().FindStock(1399001);
    ASSERT_TRUE(pSh && pSz);
    // Cleared so that a date other than 0 further down can come just from a reply received during
    // this test.
    pSh->m_nReportDate = pSz->m_nReportDate = 0;

    CIndexTrendBlock page;
    page.m_nPageKind = -1;
    page.SetStockId(1);
    CMiniIndexTrendBlock mini;
    mini.m_nPageKind = 12;
    mini.SetStockId(1399001);
    EXPECT_NE(page.m_dwBasicsID, mini.m_dwBasicsID);
    Show(mini, CRect(0, 0, 500, 300));
    mini.RemoveData();
    Show(page, CRect(0, 0, 1000, 700));
    mini.AddData();
    // Waits for both records together: a reply credited to the wrong index would leave one date at
    // 0 and run into the time limit.
    ASSERT_TRUE(PumpUntil([&] { return pSh->m_nReportDate != 0 && pSz->m_nReportDate != 0; }));
    auto* pChart = dynamic_cast<CMinuteChartBlock*>(page.GetMainChart());
    ASSERT_NE(pChart, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pChart->m_nMinuteCount > 0; }));
    mini.RemoveData();
    // Arrivals now go to the full page alone, as the mini page has been withdrawn.
    view->m_pages = {&page};
    Paint(page, "index_page_intraday");

    // PageDown: the next index of the list, with fresh children.
    const int nNext = page.m_indexGroup.GetNextCode(1);
    // Without an index after 1 in the list, the PageDown below would have nowhere to go and the
    // checks on nNext would mean nothing.
    ASSERT_GT(nNext, 1);
    EXPECT_EQ(page.KeyDown(VK_NEXT), TRUE);
    EXPECT_EQ(page.m_nStockId, nNext);
    // Fetched again because the key replaced the children; the earlier pointer belongs to the old
    // page content. The wait below captures pChart by reference and so reads the new chart.
    pChart = dynamic_cast<CMinuteChartBlock*>(page.GetMainChart());
    ASSERT_NE(pChart, nullptr);
    EXPECT_EQ(pChart->m_nStockId, nNext);
    ASSERT_TRUE(PumpUntil([&] { return pChart->m_nMinuteCount > 0; }));

    // F5: the K-line form of the same index.
    EXPECT_EQ(page.OnKeyCode("05"), TRUE);
    EXPECT_EQ(page.m_nPageKind, -2);
    EXPECT_EQ(page.m_nStockId, nNext);
    // A fixed wait, with no condition on the K-line data: it just gives the replies time to arrive
    // before the picture.
    PumpFor(1500);
    Paint(page, "index_page_kline");
    page.RemoveData();
}

// Goes from the first screen of four cells to the second, then with End to the screen of nine, and
// waits at each stop until the cells have their minutes.
TEST_F(PagesSimTest, MultiStockCellsFillAndPage)
{
    ASSERT_TRUE(StartAndLogIn());
    CMultiStockBlock block;
    block.m_group.SetSystemGroup(1);  // 沪Ａ股
    Show(block, CRect(0, 0, 1000, 700));
    const int nStocks = static_cast<int>(block.m_group.m_arStocks.size());
    // Four stocks fill the first screen, so a fifth is needed for PageDown to have something to
    // show.
    ASSERT_GT(nStocks, 4);
    // Cells without a stock (code 0 or below) are passed over, so a screen that is partly empty
    // can still count as filled. The cells are read from the block at each call, which lets the
    // same check serve after paging has changed them.
    auto filled = [&] {
        for (const auto& p : block.m_charts)
            if (p->m_nStockId > 0 && p->m_nMinuteCount == 0) return false;
        return true;
    };
    ASSERT_TRUE(PumpUntil(filled));
    Paint(block, "multi_stock_2x2");
    EXPECT_EQ(block.KeyDown(VK_NEXT), TRUE);
    // The first screen holds positions 0 to 3, so the second starts at 4 and its first cell shows
    // m_arStocks[4].
    EXPECT_EQ(block.m_nFirst, 4);
    EXPECT_EQ(block.m_charts[0]->m_nStockId, block.m_group.m_arStocks[4]->GetFullCode());
    ASSERT_TRUE(PumpUntil(filled));
    EXPECT_EQ(block.KeyDown(VK_END), TRUE);
    EXPECT_EQ(block.m_charts.size(), 9u);
    ASSERT_TRUE(PumpUntil(filled));
    Paint(block, "multi_stock_3x3");
    block.RemoveData();
}

TEST_F(PagesSimTest, MarketOverviewChartsFillFromTheSimulator)
{
    ASSERT_TRUE(StartAndLogIn());
    // Replaces the smaller host of SetUp to make room for the overview, with the same m_data
    // behind it.
    host = std::make_unique<blocktest::TestHost>(1600, 1000, &view->m_data);
    CMarketOverviewBlock overview;
    Show(overview, CRect(0, 0, 1600, 1000));
    ASSERT_TRUE(overview.m_pShChart && overview.m_pSzChart);
    auto* pSh = dynamic_cast<CMinuteChartBlock*>(overview.m_pShChart->GetMainChart());
    auto* pSz = dynamic_cast<CMinuteChartBlock*>(overview.m_pSzChart->GetMainChart());
    ASSERT_TRUE(pSh && pSz);
    ASSERT_TRUE(PumpUntil([&] { return pSh->m_nMinuteCount > 0 && pSz->m_nMinuteCount > 0; }, 20000))
        << pSh->m_nMinuteCount << " " << pSz->m_nMinuteCount;
    EXPECT_EQ(pSh->m_nStockId, 1);
    EXPECT_EQ(pSz->m_nStockId, 1399001);
    // An index's minute volumes are hands, as its quote volume is: the day's
    // cumulative volume matches the quote's (the chart shows it undivided).
    CGoods* pIndex = GetDataTables().FindStock(1);
    ASSERT_NE(pIndex, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pIndex->GetFieldValue(FIELD_VOLUME) > 0; }));
    const float fQuote = pIndex->GetFieldValue(FIELD_VOLUME);
    // The wait above made sure of at least one minute, so the index count - 1 is valid.
    const float fMinutes = pSh->m_pMinutes[pSh->m_nMinuteCount - 1].volume;
    // Quote and minutes arrive separately, so they need not be equal. For a quote of 1,000,000
    // hands, minutes above 800,000 and below 1,250,000 pass; a volume counted in shares, 100 to
    // the hand, would be far outside.
    EXPECT_GT(fMinutes, fQuote * 0.8f) << fMinutes << " hands against " << fQuote;
    EXPECT_LT(fMinutes, fQuote * 1.25f) << fMinutes << " hands against " << fQuote;
    Paint(overview, "market_overview_sim");
    // Emptied before the withdrawal, so that no arrival is passed to an overview that is being
    // taken down.
    view->m_pages.clear();
    overview.RemoveData();
}

// A click on a user sector of the overview's sector bar shows that sector's
// stocks with the server's live values, as the first sector had them.
TEST_F(PagesSimTest, MarketOverviewUserSectorShowsLiveValues)
{
    ASSERT_TRUE(StartAndLogIn());
    host = std::make_unique<blocktest::TestHost>(1600, 1000, &view->m_data);
    // ASSERT macros return from the function they stand in, so the lambda has to return void, and
    // a failure in it ends the lambda and not the test. Record pointers and codes are pushed in
    // step, keeping both arrays in the same order.
    auto writeSector = [](const char* pszName, std::initializer_list<int> codes) {
        CStockGroup group;
        group.m_strClass = SELF_GROUP_CLASS;
        group.m_strName = pszName;
        for (int nCode : codes) {
            CGoods* p = GetDataTables().FindStock(nCode);
            ASSERT_NE(p, nullptr) << nCode;
            group.m_arStocks.push_back(p);
            group.m_arCodes.push_back(static_cast<DWORD>(nCode));
        }
        ASSERT_TRUE(group.Save());
    };
    // Both sectors are saved before the overview is built. They share no stock and differ in size,
    // two against three, so values seen after the click cannot be left over from the first sector.
    writeSector("自选股", {600000, 1000001});
    writeSector("我的板块", {600036, 1000002, 600016});
    CMarketOverviewBlock overview;
    Show(overview, CRect(0, 0, 1600, 1000));
    ASSERT_TRUE(overview.m_pList && overview.m_pSectorBar);
    // The list's total-volume column of a row, 0 until a value came.
    auto volumeOf = [&](int nRow) {
        CStockListBlock& list = *overview.m_pList;
        const CQuoteRow* pRow = list.GetRow(nRow);
        // The column is looked up by its field id, so its position may change. A missing row ends
        // the loop at once and gives 0; the second limit keeps j inside m_fValues.
        for (size_t j = 0; pRow && j < list.m_fields.size() && j < QUOTE_ROW_VALUES; ++j)
            if (list.m_fields[j]->m_nFieldId == FIELD_VOLUME) return pRow->m_fValues[j];
        return 0.0f;
    };
    ASSERT_TRUE(PumpUntil([&] { return volumeOf(0) > 0 && volumeOf(1) > 0; }, 20000)) << "the first sector fills";
    Paint(overview, "market_overview_self_sector");

    const CBarButtonItem* pButton = nullptr;
    for (const CBarButtonItem* p : overview.m_pSectorBar->m_buttons)
        if (p->caption == "我的板块") pButton = p;
    ASSERT_NE(pButton, nullptr) << "the sector bar offers the user sector";
    // The point is copied before the click, so nothing reads the button afterwards, when the bar
    // may have changed.
    const CPoint pt = pButton->rect.CenterPoint();
    // The click is sent to the overview and not to the bar, so passing the mouse on to the right
    // child is tested too.
    overview.LButtonDown(pt);
    overview.LButtonUp(pt);
    ASSERT_EQ(overview.m_pList->m_group.m_strName, CString("我的板块"));
    ASSERT_EQ(overview.m_pList->GetRowListSize(), 3);
    // The result is kept and checked after Paint, so the picture is saved even when the values did
    // not come.
    const bool bFilled = PumpUntil([&] { return volumeOf(0) > 0 && volumeOf(1) > 0 && volumeOf(2) > 0; }, 20000);
    Paint(overview, "market_overview_user_sector");
    EXPECT_TRUE(bFilled) << "live values of the clicked sector";
    view->m_pages.clear();
    overview.RemoveData();
}

// The sector 深市指数 in the multi-stock grid: the index cells' quote lines
// carry the name, the last value, the change and the volume like a stock's,
// and the replies leave the indexes' names in their stock records.
TEST_F(PagesSimTest, MultiStockIndexCellsShowTheirQuoteLines)
{
    ASSERT_TRUE(StartAndLogIn());
    CMultiStockBlock block;
    block.m_group.m_strClass = SYSTEM_GROUP_CLASS;
    block.m_group.m_strName = "深市指数";
    block.m_group.m_nTypeMask = GetCategoryMask("深市指数");
    Show(block, CRect(0, 0, 1000, 700));
    ASSERT_GE(block.m_charts.size(), 4u);
    ASSERT_EQ(block.m_charts[0]->m_nStockId, 1399001);
    CGoods* pIndex = GetDataTables().FindStock(1399001);
    ASSERT_NE(pIndex, nullptr);
    // Kept from before the cells' replies are awaited and compared at the end: the replies must
    // leave the name as it was.
    const CString strName = pIndex->GetName();
    ASSERT_FALSE(strName.IsEmpty());
    // Gives null for a field the chart has no cell for. Last value, change and name are required
    // below, the volume is optional.
    auto cellOf = [](CMinuteChartBlock& chart, short nField) -> CQuoteCell* {
        for (auto& p : chart.m_quoteCells)
            if (p->m_nFieldId == nField) return p.get();
        return nullptr;
    };
    for (size_t i = 0; i < block.m_charts.size(); ++i) {
        CMinuteChartBlock& chart = *block.m_charts[i];
        if (chart.m_nStockId <= 0) continue;
        CQuoteCell* pLast = cellOf(chart, FIELD_LAST);
        CQuoteCell* pChange = cellOf(chart, FIELD_CHANGE);
        CQuoteCell* pName = cellOf(chart, FIELD_NAME);
        ASSERT_TRUE(pLast && pChange && pName);
        // The wait is on the last value alone; name, change and volume are checked straight after
        // it, so they have to come along with it.
        ASSERT_TRUE(PumpUntil([&] { return pLast->m_fValue > 0; })) << chart.m_nStockId;
        CGoods* pStock = GetDataTables().FindStock(chart.m_nStockId);
        ASSERT_NE(pStock, nullptr);
        // The length is bounded because the name may fill its buffer without a closing zero.
        EXPECT_EQ(CString(pName->m_szName, static_cast<int>(strnlen(pName->m_szName, sizeof(pName->m_szName)))),
                  pStock->GetName())
            << chart.m_nStockId;
        EXPECT_FALSE(pStock->GetName().IsEmpty()) << chart.m_nStockId;
        // The change is the last value less the previous close.
        EXPECT_NEAR(pChange->m_fValue, pLast->m_fValue - pStock->GetFieldValue(FIELD_PRECLOSE), 0.02f)
            << chart.m_nStockId;
        if (CQuoteCell* pVolume = cellOf(chart, FIELD_VOLUME)) {
            EXPECT_GT(pVolume->m_fValue, 0) << chart.m_nStockId;
        }
    }
    EXPECT_EQ(pIndex->GetName(), strName);
    Paint(block, "multi_stock_sz_indexes");
    block.RemoveData();
}
