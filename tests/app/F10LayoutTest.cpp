// The F10 page's header at the sizes the program lays it out (run with the
// page layout test on each screen size of the offscreen platform): its tab
// titles and the names of the stocks before and after the shown one whole
// inside their boxes, none cut inside a word ("公司概", "云南旅") nor printed
// over another.
#include <QImage>

#include <cstdio>

#include <string>
#include <utility>
#include <vector>

#include "BlockTestHost.h"
#include "LayoutFixture.h"
#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "news/TxtBlock.h"
#include "news/UrlList.h"
#include "platform/BackingImage.h"

using namespace shelltest;

namespace {

class ScreenLayoutF10 : public LayoutFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMarketOnline());
        // The page's documents and their titles from the simulator's web server.
        SetWebService();
    }
};

}  // namespace

TEST_F(ScreenLayoutF10, TabsAndNeighbourNamesAreWhole)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    CChildView* v = View();
    for (const LayoutPlacement& placement : kLayoutPlacements) {
        // The page is the same for a Level-2 subscriber.
        if (placement.bLevel2) continue;
        const PlacedLayout placed = PlaceFrameForLayout(m_pFrame.get(), placement);
        SCOPED_TRACE(placed.strTrace);
        v->RunKeyCommand("0600000");
        v->RunKeyCommand("10");
        auto* pF10 = dynamic_cast<CTxtBlock*>(v->m_pBlock);
        ASSERT_NE(pF10, nullptr);
        ASSERT_EQ(pF10->m_nStockId, 600000);
        ASSERT_EQ(pF10->m_tabs[0].strTitle, "公司概况") << "the titles came";
        blocktest::DrawnTexts drawn;
        PaintView(drawn);
        const std::vector<CGoods*> stocks = GetDataTables().GetStocks();
        const auto [nBefore, nAfter] = pF10->NeighbourPositions();
        ASSERT_GE(nBefore, 0);
        ASSERT_GE(nAfter, 0);
        std::vector<std::pair<CString, CRect>> boxes = {{stocks[nBefore]->GetName(), pF10->m_rcName1},
                                                        {stocks[nAfter]->GetName(), pF10->m_rcName2}};
        for (const F10Tab& tab : pF10->m_tabs)
            boxes.push_back({tab.strTitle.IsEmpty() ? CString("--") : tab.strTitle, tab.rc});
        std::printf("%s: F10 tabs %ld px wide\n", placed.strTrace.c_str(),
                    static_cast<long>(pF10->m_tabs[0].rc.Width()));
        EXPECT_EQ(drawn.NotWholeIn(boxes, 2), std::vector<std::string>{});
        const CRect rcBoxes(2 * pF10->m_nTenth, pF10->m_rect.top, pF10->m_rect.right, 120);
        EXPECT_EQ(drawn.Overprinted(rcBoxes), std::vector<std::string>{}) << "the tabs and the name boxes";
        View()->GetBackingImage()->GetImage().save(
            QString::fromStdString(blocktest::TestOutputFolder() + "/layout_f10_tabs_" + placed.strName + ".png"));
    }
}
