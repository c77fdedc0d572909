// The server list column of the index ticker: the rows from the session's
// host list, the icon of the server in use, scrolling by bar and wheel, the
// saved bar position, the double click that moves the icon, and the ticker
// passing its slots on.
#include <gtest/gtest.h>

#include <vector>

#include "BlockTestHost.h"
#include "blocks/IndexListBlock.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/IndexTickerBlock.h"
#include "net/AppSession.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"

namespace {

class IndexListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blocktest::EnsureApp();
        host = std::make_unique<blocktest::TestHost>(1280, 800);
        saved = GetAppSession().m_hosts;
        savedServer = GetAppSession().m_strServer;
    }
    void TearDown() override
    {
        GetAppSession().m_hosts = saved;
        GetAppSession().m_strServer = savedServer;
        host.reset();
    }
    void Hosts(std::vector<CString> hosts, const char* pszServer)
    {
        GetAppSession().m_hosts = std::move(hosts);
        GetAppSession().m_strServer = pszServer;
    }
    // An expanded column of the ticker's size.
    std::unique_ptr<CIndexListBlock> Column(int nMode = 1)
    {
        auto block = std::make_unique<CIndexListBlock>();
        block->Init();
        block->m_nLayoutFlag = nMode;
        block->SetRect(1000, 700, 1280, 800);
        return block;
    }
    static std::vector<CString> Names(const CIndexListPane& pane)
    {
        std::vector<CString> out;
        for (const auto& e : pane.m_entries) out.push_back(e->name);
        return out;
    }
    // The rows drawn at the bar's position.
    static int DrawnRows(CIndexListPane& pane, CDC* pDC)
    {
        for (auto& e : pane.m_entries) e->rectangle = CRect();
        pane.DrawList(pDC);
        int n = 0;
        for (const auto& e : pane.m_entries) n += e->rectangle.IsRectEmpty() ? 0 : 1;
        return n;
    }

    std::unique_ptr<blocktest::TestHost> host;
    std::vector<CString> saved;
    CString savedServer;
};

TEST(ServerListEntries, NameBeforeAndAddressBetweenTheParentheses)
{
    struct Row
    {
        const char* entry;
        const char* name;
        const char* address;
    } rows[] = {{"电信主站(61.152.1.1)", "电信主站", "61.152.1.1"},
                {"A(B)", "A", "B"},
                {"NoParens", "", ""},
                {"Open(10.0.0.1", "Open", ""},
                {"(1.2.3.4)", "", "1.2.3.4"},
                {"X()", "X", ""}};
    for (const Row& r : rows) {
        CString name, address;
        SplitHostEntry(r.entry, name, address);
        EXPECT_EQ(name, CString(r.name)) << r.entry;
        EXPECT_EQ(address, CString(r.address)) << r.entry;
    }
}

TEST_F(IndexListTest, TheServerInUseCarriesTheIcon)
{
    Hosts({"上海电信(10.0.0.1)", "北京联通(Srv.Example)"}, "Srv.Example");
    auto block = Column();
    CIndexListPane& pane = block->m_pane;
    EXPECT_EQ(Names(pane), (std::vector<CString>{"上海电信", "北京联通"}));
    EXPECT_EQ(pane.m_entries[0]->flag, 0);
    EXPECT_EQ(pane.m_entries[1]->flag, 1);
    // Two rows on a bar of three: position 0 only.
    pane.m_scrollBar.SetPos(1);
    EXPECT_EQ(pane.m_scrollBar.GetPos(), 0);
    EXPECT_EQ(pane.m_rect, CRect(1000, 700, 1280, 775));
    EXPECT_EQ(block->m_clock.m_rect.bottom, 800);
    EXPECT_EQ(block->m_clock.m_rect.right, 1280);
    EXPECT_EQ(block->m_connState.m_rect.right, block->m_clock.m_rect.left);
    // Both names are drawn; the icon stands left of the second row.
    CDC* pDC = host->GetDC();
    block->Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    EXPECT_EQ(pane.m_entries[0]->rectangle, CRect(1020, 705, 1260, 718));
    EXPECT_EQ(pane.m_entries[1]->rectangle, CRect(1020, 718, 1260, 744));
    EXPECT_NE(host->Pixel(1002 + 6, 718 + 7), SERVER_LIST_FILL) << "the icon";
    EXPECT_EQ(host->Pixel(1002 + 6, 705 + 7), SERVER_LIST_FILL) << "no icon on the first row";
    bool bText = false;
    for (int x = 1020; x < 1100 && !bText; ++x)
        for (int y = 706; y < 718 && !bText; ++y) bText = GetRValue(host->Pixel(x, y)) > 150;
    EXPECT_TRUE(bText) << "the first name in white";
    // The address must match exactly, letter case included.
    Hosts({"A(srv.example)"}, "Srv.Example");
    auto other = Column();
    EXPECT_EQ(other->m_pane.m_entries[0]->flag, 0);
}

TEST_F(IndexListTest, WheelAfterDataReachesTwentyNineAndShowsFewerRows)
{
    Hosts({"a(1)", "b(2)", "c(3)", "d(4)", "e(5)", "f(6)", "g(7)"}, "3");
    auto block = Column();
    CIndexListPane& pane = block->m_pane;
    block->Data(TRUE);
    EXPECT_EQ(pane.m_scrollBar.GetTotal(), 30);
    EXPECT_EQ(pane.m_scrollBar.GetPage(), 1);
    const CPoint inside(1100, 720);
    for (int i = 0; i < 40; ++i) block->MouseWheel(0, -120, inside);
    EXPECT_EQ(pane.m_scrollBar.GetPos(), 29);
    CDC* pDC = host->GetDC();
    pane.m_scrollBar.SetPos(5);
    EXPECT_EQ(DrawnRows(pane, pDC), 2);
    pane.m_scrollBar.SetPos(7);
    EXPECT_EQ(DrawnRows(pane, pDC), 0);
    pane.m_scrollBar.SetPos(0);
    EXPECT_EQ(DrawnRows(pane, pDC), 4);
    host->ReleaseDC(pDC);
    // The wheel outside the pane leaves the bar.
    pane.m_scrollBar.SetPos(3);
    block->MouseWheel(0, -120, CPoint(10, 10));
    EXPECT_EQ(pane.m_scrollBar.GetPos(), 3);
}

TEST_F(IndexListTest, PressOffTheBarBringsBackTheSavedPosition)
{
    Hosts({"a(1)", "b(2)", "c(3)", "d(4)", "e(5)", "f(6)", "g(7)"}, "1");
    auto block = Column();
    CIndexListPane& pane = block->m_pane;
    // A press on the bar's down arrow moves it and saves the position.
    const CPoint arrow = pane.m_scrollBar.GetDownArrowRect().CenterPoint();
    block->LButtonDown(arrow);
    block->LButtonUp(arrow);
    EXPECT_EQ(pane.m_scrollBar.GetPos(), 1);
    EXPECT_EQ(pane.m_nSavedPos, 1);
    // Holding the button and moving along the strip keeps scrolling.
    block->LButtonDown(arrow);
    block->MouseMove(arrow + CPoint(0, -1));
    block->LButtonUp(arrow);
    EXPECT_EQ(pane.m_scrollBar.GetPos(), 3);
    EXPECT_FALSE(pane.m_bPressed);
    block->MouseMove(arrow);
    EXPECT_EQ(pane.m_scrollBar.GetPos(), 3) << "no button, no scrolling";
    // The wheel moves the bar without saving; a press elsewhere restores.
    block->MouseWheel(0, 120, CPoint(1100, 720));
    EXPECT_EQ(pane.m_scrollBar.GetPos(), 2);
    block->LButtonDown(CPoint(10, 760));
    EXPECT_EQ(pane.m_scrollBar.GetPos(), 3);
    block->LButtonUp(CPoint(10, 760));
}

TEST_F(IndexListTest, DoubleClickMovesTheIconOnly)
{
    Hosts({"a(1)", "b(2)", "c(3)"}, "1");
    auto block = Column();
    CIndexListPane& pane = block->m_pane;
    CDC* pDC = host->GetDC();
    pane.DrawList(pDC);
    host->ReleaseDC(pDC);
    block->LButtonDblClk(pane.m_entries[2]->rectangle.CenterPoint());
    EXPECT_EQ(pane.m_entries[0]->flag, 0);
    EXPECT_EQ(pane.m_entries[2]->flag, 1);
    EXPECT_EQ(GetAppSession().m_strServer, CString("1")) << "the connection stays";
    // A double click on no row leaves no row with the icon.
    block->LButtonDblClk(CPoint(1005, 770));
    for (const auto& e : pane.m_entries) EXPECT_EQ(e->flag, 0);
}

TEST_F(IndexListTest, CollapsedColumnPassesNoPressAndDrawsNoList)
{
    Hosts({"a(1)", "b(2)"}, "1");
    auto block = Column(0);
    block->LButtonDown(CPoint(1100, 720));
    EXPECT_FALSE(block->m_pane.m_bPressed);
    CDC* pDC = host->GetDC();
    block->Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    EXPECT_TRUE(block->m_pane.m_entries[0]->rectangle.IsRectEmpty());
    // The timer still draws the clock and the connection state.
    pDC = host->GetDC();
    pDC->FillSolidRect(&block->m_clock.m_rect, RGB(0, 0, 0));
    host->ReleaseDC(pDC);
    block->OnTimer();
    EXPECT_NE(host->Pixel(block->m_clock.m_rect.left + 2, block->m_clock.m_rect.top + 2), RGB(0, 0, 0));
    // Its tips are the clock's and the connection's.
    std::vector<CString> lines;
    EXPECT_TRUE(block->GetTipLines(block->m_clock.m_rect.left + 2, block->m_clock.m_rect.top + 2, &lines));
    EXPECT_FALSE(lines.empty());
    lines.clear();
    EXPECT_FALSE(block->GetTipLines(1100, 710, &lines));
}

TEST_F(IndexListTest, TheTickerHoldsTheColumnWithoutAPaneOfTheHost)
{
    Hosts({"a(1)", "b(2)"}, "2");
    CIndexTickerBlock ticker;
    ticker.Init();
    auto* pColumn = dynamic_cast<CIndexListBlock*>(ticker.m_pIndexList);
    ASSERT_NE(pColumn, nullptr);
    ticker.SetShortStrip(FALSE);
    ticker.SetRect(0, 668, 1280, 800);
    EXPECT_EQ(pColumn->m_nMode, 1);
    EXPECT_EQ(pColumn->m_pane.m_entries.size(), 2u);
    EXPECT_EQ(pColumn->m_pane.m_entries[1]->flag, 1);
}

// Laying the strip out measures text without taking the view's device
// context (a context each for the strip and each of its index cells, on every
// layout); the widths are the ones the view's fonts give.
TEST_F(IndexListTest, TheTickerLayoutMeasuresWithoutTheViewsDeviceContext)
{
    Hosts({"a(1)", "b(2)"}, "2");
    CIndexTickerBlock ticker;
    ticker.Init();
    ticker.SetShortStrip(FALSE);
    const int nDCs = host->m_nDCs;
    ticker.SetRect(0, 668, 1280, 800);
    EXPECT_EQ(host->m_nDCs, nDCs + 1) << "only the server column's, which draws itself as it is laid out";
    ASSERT_NE(ticker.m_pIndexList, nullptr);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(host->GetFont(VIEW_FONT_THIN));
    const int w2 = dc.GetTextExtent("00:00:00").cx;
    const int w3 = dc.GetTextExtent("上海联通辅助上海上海").cx + 20;
    EXPECT_EQ(ticker.m_pIndexList->m_rect.left, 1280 - w3 - w2 / 4) << "the server column's width";
    ASSERT_FALSE(ticker.m_arIndexBlocks.empty());
    for (CIndexQuoteBlock* pIndex : ticker.m_arIndexBlocks) {
        const int nDCsBefore = host->m_nDCs;
        pIndex->SetRect(pIndex->m_rect.left, pIndex->m_rect.top, pIndex->m_rect.right, pIndex->m_rect.bottom);
        EXPECT_EQ(host->m_nDCs, nDCsBefore) << "an index quote laid out as a ticker cell";
    }
}

}  // namespace
