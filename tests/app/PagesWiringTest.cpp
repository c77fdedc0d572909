// The shell opens the market-index page, the composite page and the
// multi-stock screen from its menus and commands, and the blocks below open
// the real pages through the application's factory.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "blocks/ChartFactory.h"
#include "blocks/IndexQuoteBlock.h"
#include "charts/history/HisPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "data/DataTables.h"
#include "pages/CompositePage.h"
#include "pages/IndexTrendPage.h"
#include "pages/MultiStockBlock.h"
#include "pages/PageHost.h"
#include "pages/PicBlock.h"

using namespace shelltest;

namespace {

class PagesWiring : public ShellFixture
{
protected:
    void Start()
    {
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); })) << "the login dialog of the start, cancelled";
    }
    template <class T>
    T* Current()
    {
        return dynamic_cast<T*>(View()->m_pBlock);
    }
};

TEST_F(PagesWiring, CompositeCommandStepsUpToAnExistingStockAndEnds)
{
    for (int nCode : {1, 600004, 1399001}) testsupport::AddStock(nCode, "测试");
    Start();
    // No block: from 600000 up to the next stock the table holds.
    m_pFrame->SendCommand(32925);
    auto* pPage = Current<CStockPageBlock>();
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(View()->m_nScreen, SCREEN_STOCK_COMPOSITE);
    ASSERT_NE(pPage->m_pChart, nullptr);
    EXPECT_EQ(pPage->m_pChart->m_nStockId, 600004);
    EXPECT_EQ(pPage->m_pIndexQuote->m_nStockId, 600004);

}

TEST_F(PagesWiring, CompositeCommandEndsWhenNoStockLiesAbove)
{
    // The current block's stock is the start code; nothing at or above it:
    // the command ends without a page.
    for (int nCode : {1, 2, 600000}) testsupport::AddStock(nCode, "测试");
    Start();
    auto* pBefore = new CBlockBase;
    pBefore->m_nStockId = 1999999;
    View()->ShowBlock(pBefore, TRUE);
    m_pFrame->SendCommand(32925);
    EXPECT_EQ(View()->m_pBlock, pBefore);
    EXPECT_EQ(Current<CStockPageBlock>(), nullptr);
}

TEST_F(PagesWiring, MenusOpenTheIndexPageAndTheMultiStockScreen)
{
    for (int nCode : {1, 2, 1399001, 600000}) testsupport::AddStock(nCode, "测试");
    Start();
    m_pFrame->SendCommand(33101);
    auto* pIndex = Current<CIndexTrendBlock>();
    ASSERT_NE(pIndex, nullptr);
    EXPECT_EQ(pIndex->m_nPageKind, -1);
    EXPECT_EQ(pIndex->m_nStockId, 1);
    EXPECT_EQ(View()->m_nScreen, SCREEN_INDEX_PAGE);
    EXPECT_FALSE(pIndex->m_children.empty()) << "the view ran the page's Init";

    m_pFrame->SendCommand(33103);
    pIndex = Current<CIndexTrendBlock>();
    ASSERT_NE(pIndex, nullptr);
    EXPECT_EQ(pIndex->m_nPageKind, 3);
    EXPECT_EQ(pIndex->m_nStockId, 2);

    m_pFrame->SendCommand(33003);
    auto* pMulti = Current<CMultiStockBlock>();
    ASSERT_NE(pMulti, nullptr);
    EXPECT_EQ(View()->m_nScreen, SCREEN_MULTI_STOCK);
    EXPECT_EQ(pMulti->m_group.m_strName, CString("自选股"));
    EXPECT_EQ(pMulti->m_charts.size(), 4u);

    // An index quote panel opens the real page through the factory.
    EXPECT_TRUE(ShowIndexPage(11, 1399001));
    pIndex = Current<CIndexTrendBlock>();
    ASSERT_NE(pIndex, nullptr);
    EXPECT_EQ(pIndex->m_nPageKind, 11);
    EXPECT_EQ(pIndex->m_nStockId, 1399001);
    EXPECT_TRUE(ShowCompositePage(600000));
    EXPECT_NE(Current<CStockPageBlock>(), nullptr);
}

TEST_F(PagesWiring, FrameChartButtonsReachTheIndexPageAndTheBackHistoryKeepsAStockPage)
{
    for (int nCode : {1, 600000}) testsupport::AddStock(nCode, "测试");
    Start();
    // 0xd95 from the K-line index page's bar: code 13 gives monthly bars.
    auto* pIndex = new CIndexTrendBlock;
    pIndex->m_nPageKind = -2;
    pIndex->SetStockId(1);
    View()->ShowBlock(pIndex, FALSE);
    auto* pK = dynamic_cast<CHisPic*>(pIndex->GetMainChart());
    ASSERT_NE(pK, nullptr);
    m_pFrame->SendMessage(WM_FRAME_INDEX_BUTTON, 13);
    EXPECT_EQ(pK->m_nPeriod, 3);

    // A stock page on its third tab, kept on the back history while another
    // screen shows, comes back on that tab with the same panel.
    auto* pPage = new CPicBlock;
    pPage->SetStockId(600000);
    View()->ShowScreenBlock(pPage, SCREEN_STOCK_PAGE, FALSE);
    pPage->SetViewTab(3);
    CBlockBase* pTabPanel = pPage->m_pTabPanel;
    ASSERT_NE(pTabPanel, nullptr);
    View()->ShowScreenBlock(new CBlockBase, SCREEN_F10, TRUE);
    GetPicPageFlags().m_bNormalLayout = FALSE;
    View()->GoBack();
    ASSERT_EQ(View()->m_pBlock, pPage);
    EXPECT_EQ(pPage->m_nTab, 3);
    EXPECT_EQ(pPage->m_pTabPanel, pTabPanel);
    EXPECT_TRUE(GetPicPageFlags().m_bNormalLayout) << "the page's own side panel is not expanded";
}

}  // namespace
