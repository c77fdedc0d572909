// The composite stock page against the market simulator on loopback, laid
// out at the sizes the main view gives it on 1280 x 1024 and 1024 x 768
// screens: its K-line pane fills with the bars of the stock it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "BlockTestHost.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "charts/history/HisPicChart.h"
#include "charts/history/TechPic.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "formula/FormulaList.h"
#include "net/AppSession.h"
#include "pages/CompositePage.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

using namespace nettest;

namespace composite_sim {

// The same date goes to the simulator's command line and into the login wait, so the two cannot
// drift apart.
constexpr int kDate = 20240103;

// Passes each data arrival to the page under test, after the base class has handled it.
class CompositeView : public TestView
{
public:
    void OnDataArrived() override
    {
        TestView::OnDataArrived();
        if (m_pPage) m_pPage->Data(TRUE);
    }
    // Not owned. It points at a page on the test's stack, so it must be null whenever no such page
    // is alive.
    CBlockBase* m_pPage = nullptr;
};

class CompositeSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blocktest::EnsureApp();
        StartCleanSession(dir.path());
        DefaultColorScheme(g_colorTable);
        view = std::make_unique<CompositeView>();
    }
    // A failed ASSERT leaves the test body early with m_pPage still pointing at a destroyed page,
    // so it is cleared first. The host was given the address of view->m_data and therefore goes
    // before the view.
    void TearDown() override
    {
        view->m_pPage = nullptr;
        host.reset();
        view.reset();
        GetAppSession().m_bFree = TRUE;
    }
    bool StartAndLogIn()
    {
        // Both ports are passed as 0; the ones really in use come back in the READY line.
        const std::vector<std::string> args{"--root", dir.path(), "--auth-port", "0", "--quote-port", "0",
                                            "--date", std::to_string(kDate), "--time", "133000", "--push-ms", "50"};
        if (!sim.Start(MARKETSIM_PATH, args)) return false;
        int nAuth = 0, nQuote = 0;
        if (std::sscanf(sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d", &nAuth, &nQuote) != 2)
            return false;
        GetDataTables().LoadStockList();
        // CreateDirectory makes one level at a time, so parents stand before their children.
        for (const char* pszFolder : {"data", "data\\shanghai", "data\\shanghai\\hisday", "data\\shanghai\\minute"})
            CreateDirectory(pszFolder);
        std::string bytes;
        // The formula file is optional: without the variable or the file, LoadFormulas runs with
        // nothing copied.
        const char* pszBin = std::getenv("TVORK_BINARY_DIR");
        if (pszBin && ReadWholeFile((std::string(pszBin) + "/TVORK.ind").c_str(), bytes))
            SaveFileAtomically("TVORK.ind", bytes);
        GetDataTables().GetFormulas().LoadFormulas();
        view->Connect(nAuth);
        // Both must hold: the session is online and the server date is the simulator's, not one
        // left from before.
        return PumpUntil([&] { return GetAppSession().m_bOnline && g_nServerDate == kDate; });
    }
    // Returns void because the ASSERT macros need it. An empty list still saves a group, which the
    // last case relies on to drop the stocks of the case before.
    void SaveSelfSelected(const std::vector<int>& codes)
    {
        CStockGroup group;
        group.m_strClass = SELF_GROUP_CLASS;
        group.m_strName = "自选股";
        for (int nCode : codes) {
            CGoods* p = GetDataTables().FindStock(nCode);
            ASSERT_NE(p, nullptr);
            // The two arrays run in parallel: the same index gives the stock and its code.
            group.m_arStocks.push_back(p);
            group.m_arCodes.push_back(static_cast<DWORD>(nCode));
        }
        ASSERT_TRUE(group.Save());
    }

    // Members are destroyed in reverse order, so the folder outlives the simulator that uses it as
    // its root.
    testsupport::TempDir dir;
    ChildProcess sim;
    std::unique_ptr<CompositeView> view;
    std::unique_ptr<blocktest::TestHost> host;
};

TEST_F(CompositeSimTest, TheKLinePaneDrawsTheStocksBarsAtTheProgramsSizes)
{
    ASSERT_TRUE(StartAndLogIn());
    GetAppSession().m_bFree = FALSE;
    // The page's area below the toolbar strip and above the ticker, and the
    // view's character cell, on the two screens.
    const struct
    {
        CSize size;
        CSize sizeChar;
        std::vector<int> self;  // the self-selected stocks
        // The first self-selected stock, or the page's own 600000 when there is none.
        int nKLineStock;
    } cases[] = {
        {{1280, 920}, {9, 18}, {600004, 600000}, 600004},
        {{1024, 666}, {8, 16}, {600004}, 600004},
        // Nothing self-selected: the pane shows the stock the page is for.
        {{1280, 920}, {9, 18}, {}, 600000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.cx << " x " << c.size.cy << ", " << c.self.size() << " self-selected");
        SaveSelfSelected(c.self);
        host = std::make_unique<blocktest::TestHost>(c.size.cx, c.size.cy, &view->m_data);
        host->m_sizeChar = c.sizeChar;
        CStockPageBlock page;
        page.SetStockId(600000);
        // Set before AddData, so that replies pumped later reach the page.
        view->m_pPage = &page;
        page.Init();
        page.SetRect(0, 0, c.size.cx, c.size.cy);
        page.AddData();
        CHisPicChart* pK = page.m_pKLine.get();
        ASSERT_NE(pK, nullptr);
        EXPECT_EQ(pK->m_nStockId, c.nKLineStock);
        // Pumping delivers the replies through OnDataArrived. The wait ends once bars exist, the
        // data reaches the last of them and the visible window is not empty.
        ASSERT_TRUE(PumpUntil([&] {
            return pK->m_nBarCount > 0 && pK->m_nDataEnd == pK->m_nBarCount && pK->m_nEndVisible > pK->m_nFirstVisible;
        }));
        CDC* pDC = host->GetDC();
        page.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        // Width and stock count together keep the three images apart, as two cases share the width
        // 1280.
        host->SaveImage(("composite_" + std::to_string(c.size.cx) + "_" + std::to_string(c.self.size()) + ".png").c_str());

        ASSERT_EQ(pK->m_charts.size(), 1u);
        const CTechPic& pane = *pK->m_charts[0];
        EXPECT_EQ(pane.m_rect.left, page.m_rcKLine.left);
        EXPECT_EQ(pane.m_rect.right, pK->m_rcCharts.right);
        // The pane's scale is the bars' range, not the empty pane's 0.5 .. 1.5.
        // The bars on screen: the window less the blank slots on the right.
        const int nFirst = std::max<int>(pK->m_nFirstVisible + pK->m_nRightBlank, pK->m_nDataFirst);
        const int nEnd = std::min<int>(pK->m_nEndVisible, pK->m_nDataEnd);
        // Guards the loops below, which would pass without checking anything on an empty range.
        ASSERT_GT(nEnd - nFirst, 20);
        float fLow = 1e9f, fHigh = 0;
        for (int i = nFirst; i < nEnd; ++i) {
            fLow = std::min(fLow, pK->m_pAdjBars[i].m_fLow);
            fHigh = std::max(fHigh, pK->m_pAdjBars[i].m_fHigh);
        }
        EXPECT_LE(pane.m_fMin, fLow);
        EXPECT_GE(pane.m_fMax, fHigh);
        // With a low of 10 the minimum must lie above 5 and at most at 10, so a scale left at 0.5
        // fails.
        EXPECT_GT(pane.m_fMin, 0.5f * fLow);
        // Every visible bar is drawn: its column holds the rise or the fall
        // colour between its high and its low.
        int nDrawn = 0;
        for (int i = nFirst; i < nEnd; ++i) {
            const BarRecord& b = pK->m_pAdjBars[i];
            const int x = pK->IndexToX(static_cast<short>(i));
            ASSERT_GT(x, page.m_rcKLine.left);
            ASSERT_LT(x, pK->m_rcCharts.right);
            // Screen y grows downwards, so the high gives the smaller y. The loop includes yLow,
            // so a bar with equal high and low still has one row to search.
            const int yHigh = pane.ValueToY(b.m_fHigh, TRUE), yLow = pane.ValueToY(b.m_fLow, TRUE);
            // Half the width to search, cut to a whole number: a bar width of 8 gives 2, so
            // columns x-2 to x+2 are read; below 2.75 only the centre column is.
            const int w = static_cast<int>(pK->GetBarWidth() / 2.75);
            bool bInk = false;
            for (int y = yHigh; y <= yLow && !bInk; ++y)
                for (int dx = -w; dx <= w && !bInk; ++dx) {
                    const COLORREF cr = host->Pixel(x + dx, y);
                    bInk = cr == g_colorTable[19] || cr == g_colorTable[20];
                }
            nDrawn += bInk;
        }
        EXPECT_EQ(nDrawn, nEnd - nFirst);
        page.RemoveData();
        // The page dies at the end of this pass, while the next case pumps messages again.
        view->m_pPage = nullptr;
    }
}

}  // namespace composite_sim
