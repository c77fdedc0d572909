// The pages at the sizes the program lays them out: the main frame full
// screen and in its restored (centred) geometry on the screen the test runs
// on (CTest runs it on 1024x768, 1366x768, 1280x1024, 1920x1080 and
// 2560x1440 screens of the offscreen platform), logged in against the
// simulator as a ten-level subscriber. At each, the single-stock page
// (order queue, the unusual-movement side list) and the
// market-index page are painted by the view, and their texts checked: no
// stock name is cut, the side list, the order queue and the index page's
// side tables print nothing over anything else.
#include <QApplication>
#include <QImage>

#include <cstdio>

#include "BlockTestHost.h"
#include "ShellTestSupport.h"
#include "app/StockApp.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/BackingImage.h"
#include "platform/Gbk.h"
#include "level2/L2RankBlock.h"
#include "level2/tick/AlertBlocks.h"
#include "net/AppSession.h"
#include "net/SecretSetting.h"
#include "pages/IndexTrendPage.h"
#include "pages/PicBlock.h"

using namespace shelltest;

namespace {

class ScreenLayout : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(m_sim.Start(m_dir.path(), {"--date", "20240103", "--time", "103000", "--speed", "30", "--push-ms",
                                               "50", "--user", std::string("guest:") + DEFAULT_INIT_PASSWORD}));
        ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort()));
        // A ten-level subscriber: the stock page shows its Level-2 panels.
        GetAppSession().m_bFree = FALSE;
    }
    // The view paints itself whole; the texts it drew.
    void PaintView(blocktest::DrawnTexts& drawn)
    {
        drawn.Clear();
        View()->Invalidate(FALSE);
        View()->UpdateWindow();
    }

    nettest::Simulator m_sim;
};

}  // namespace

TEST_F(ScreenLayout, PagesPrintNothingOverAnythingAndNamesWhole)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    CChildView* v = View();
    for (const bool bRestored : {false, true}) {
        const std::string strName = std::to_string(rcScreen.Width()) + "x" + std::to_string(rcScreen.Height()) +
                                    (bRestored ? "_restored" : "");
        SCOPED_TRACE(strName);
        if (m_pFrame->m_bMaximized == bRestored) m_pFrame->ToggleWindowSize();
        ASSERT_EQ(m_pFrame->m_bMaximized, !bRestored);
        QApplication::sendPostedEvents();
        CRect rcWindow;
        m_pFrame->GetWindowRect(&rcWindow);
        const CRect rcFrame = bRestored ? CMainFrame::CentredGeometry() : rcScreen;
        ASSERT_EQ(rcWindow.Width(), rcFrame.Width());
        ASSERT_EQ(rcWindow.Height(), rcFrame.Height());

        // The single-stock page of a Shanghai stock with the unusual
        // movements at its side.
        v->RunKeyCommand("0600000");
        auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
        ASSERT_NE(pPage, nullptr);
        ASSERT_TRUE(pPage->IsLevel2Layout());
        pPage->SetSidePanel(4);
        auto* pAlerts = dynamic_cast<CBigOrderAlertBlock*>(pPage->m_pSidePanel);
        ASSERT_NE(pAlerts, nullptr);
        ASSERT_TRUE(Pump([&] { return pAlerts->m_events.size() >= 3; }, 20000)) << "events of the day";
        ASSERT_TRUE(Pump([&] { return pPage->m_pRankPanel && pPage->m_pRankPanel->m_queue[1].nLevels > 0; }, 20000));
        blocktest::DrawnTexts drawn;
        PaintView(drawn);
        const CRect rcSide = pAlerts->m_rect;
        std::printf("%s: side list %ld px wide\n", strName.c_str(), static_cast<long>(rcSide.Width()));
        int nNames = 0;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            if (!rcSide.PtInRect(drawn.rects[i].CenterPoint())) continue;
            for (const auto& e : pAlerts->m_events) {
                const CGoods* pGoods = GetDataTables().FindStock(static_cast<int>(e->m_dwValue / 1000));
                if (!pGoods || drawn.texts[i] != pGoods->GetName()) continue;
                ++nNames;
                EXPECT_LE(drawn.widths[i], drawn.rects[i].Width()) << "a name cut: " << GbkToQString(drawn.texts[i]).toStdString();
                break;
            }
        }
        EXPECT_GT(nNames, 0) << "names shown";
        EXPECT_EQ(drawn.Overprinted(rcSide), std::vector<std::string>{}) << "the side list";
        EXPECT_EQ(drawn.Overprinted(pPage->m_pRankPanel->m_rect), std::vector<std::string>{}) << "the order queue";
        ASSERT_NE(pPage->m_quote10, nullptr);
        EXPECT_EQ(drawn.Overprinted(pPage->m_quote10->m_rect), std::vector<std::string>{}) << "the ten-level board";

        // The market-index page of the Shanghai composite.
        v->RunKeyCommand("03");
        auto* pIndex = dynamic_cast<CIndexTrendBlock*>(v->m_pBlock);
        ASSERT_NE(pIndex, nullptr);
        ASSERT_TRUE(Pump([&] { return GetDataTables().FindStock(1) && GetDataTables().FindStock(1)->m_nReportDate != 0; }, 20000));
        PaintView(drawn);
        ASSERT_GE(pIndex->m_children.size(), 3u);
        CRect rcColumn = pIndex->m_children[0]->m_rect;
        rcColumn.UnionRect(rcColumn, pIndex->m_children[2]->m_rect);
        EXPECT_EQ(drawn.Overprinted(rcColumn), std::vector<std::string>{}) << "the index page's side table";
        View()->GetBackingImage()->GetImage().save(
            QString::fromStdString(blocktest::TestOutputFolder() + "/layout_index_" + strName + ".png"));
        v->RunKeyCommand("0600000");
        PaintView(drawn);
        View()->GetBackingImage()->GetImage().save(
            QString::fromStdString(blocktest::TestOutputFolder() + "/layout_stock_" + strName + ".png"));
    }
}
