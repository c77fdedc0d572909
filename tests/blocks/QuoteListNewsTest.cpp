// The hover news popup: the day's titles of the hovered stock, its size, the
// pin by a click inside and the close by a click outside, in one coordinate
// system.
#include "QuoteListFixture.h"

#include "blocks/NewsListBlock.h"
#include "platform/DateTime.h"
#include "platform/Dc.h"

using namespace blocktest;

namespace {

// Each test drives the list by calling its mouse handlers directly, then reads the popup state the
// list keeps (m_pNewsDlg, m_rcNewsPopup, m_bPopupArmed) and the global pin flag.
class QuoteListNewsTest : public QuoteListFixture
{
protected:
    void SetUp() override
    {
        QuoteListFixture::SetUp();
        // Only news of this date counts as the day's, so the titles added below must carry
        // 20240103 to show up.
        GetDataTables().m_nTradeDate = 20240103;
    }
    // nVisible is a row's place on screen, not its stock code. A row from y 40 to 60 gives y 50,
    // ten pixels in from its left edge.
    CPoint NamePoint(const CQuoteListBlock& list, int nVisible) const
    {
        const CRect rc = list.GetRowRect(nVisible);
        return CPoint(rc.left + 10, (rc.top + rc.bottom) / 2);
    }
    // Returns -1 when the stock is not on screen; check that before passing the result to
    // NamePoint.
    int Visible(const CQuoteListBlock& list, int nFullCode) const
    {
        for (size_t v = 0; v < list.m_visibleRows.size(); ++v)
            if (list.m_visibleRows[v]->m_nFullCode == nFullCode) return static_cast<int>(v);
        return -1;
    }
};

TEST_F(QuoteListNewsTest, TenTitlesGiveAPopupOfNineLines)
{
    AddStocks(3);
    AddStocks(2, 1000001);
    // Twelve titles exceed the limit of ten, so the size checked below comes from the limit and
    // not from the supply.
    for (int i = 0; i < 12; ++i) host.AddNews(20240103, "000001", "深发展公告");
    host.AddNews(20240102, "000001", "昨天的新闻");
    host.AddNews(20240103, "600001", "浦发公告");
    CStockListBlock list;
    list.m_group.m_strClass = SYSTEM_GROUP_CLASS;
    list.m_group.m_strName = "沪深股票";
    // The mask has to cover both markets, or the Shenzhen stock hovered below would have no row.
    list.m_group.m_nTypeMask = GetCategoryMask("沪深股票");
    Show(list, CRect(0, 0, 1200, 700));
    const int v = Visible(list, 1000001);
    ASSERT_GE(v, 0);
    list.MouseMove(NamePoint(list, v));
    EXPECT_EQ(list.m_nStockId, 1000001);
    ASSERT_NE(list.m_pNewsList, nullptr);
    // 1000001 less the market's 1000000 leaves 1, which is "000001" in six digits, the key the
    // news was added under.
    EXPECT_EQ(list.m_pNewsList->m_nStockId, 1) << "a Shenzhen stock is looked up with its six-digit code";
    EXPECT_EQ(list.m_pNewsList->m_arTitles.size(), 10u) << "at most ten of the day's titles";
    EXPECT_EQ(list.m_nPopupLines, 9) << "eight titles and the heading";
    ASSERT_NE(list.m_pNewsDlg, nullptr);
    EXPECT_TRUE(list.m_pNewsDlg->IsWindowVisible());
    EXPECT_EQ(list.m_pNewsDlg->GetLines().front(), CString("新闻 - 即时信息"));
    // The window lies at the popup's rectangle moved to the screen.
    const CRect rcWindow = list.m_pNewsDlg->GetWindowRect();
    EXPECT_EQ(rcWindow.left, list.m_rcNewsPopup.left + host.m_ptOrigin.x);
    EXPECT_EQ(rcWindow.top, list.m_rcNewsPopup.top + host.m_ptOrigin.y);
    EXPECT_TRUE(list.m_bPopupArmed);

    // Leaving the hover area closes it.
    list.MouseMove(CPoint(list.m_rect.right - 30, list.m_rect.bottom - 60));
    EXPECT_EQ(list.m_pNewsDlg, nullptr);
}

TEST_F(QuoteListNewsTest, ThePopupShowsItsHeadingAndTitlesWhole)
{
    AddStocks(3);
    host.AddNews(20240103, "600001", "浦发银行：签订重大销售合同 金额约3.2亿元");
    auto list = MakeList();
    list->MouseMove(NamePoint(*list, 1));
    ASSERT_NE(list->m_pNewsDlg, nullptr);
    CDC* pDC = host.GetDC();
    // Text extents depend on the font selected in the DC, so the caption font goes in before
    // measuring and the old one back before the release.
    CFont* pOld = pDC->SelectObject(host.GetFont(VIEW_FONT_CAPTION));
    const CString strTitle = list->m_pNewsList->m_arTitles.at(0);
    const int nTitle = pDC->GetTextExtent(strTitle, strTitle.GetLength()).cx + 2 * host.GetCharSize(FALSE).cx;
    // The heading starts 40 pixels left of the middle: a popup 400 wide starts it at 160 and
    // leaves it 240.
    const int nHeading = list->m_rcNewsPopup.Width() / 2 - 40 + pDC->GetTextExtent(CString(NEWS_POPUP_HEADING)).cx;
    pDC->SelectObject(pOld);
    host.ReleaseDC(pDC);
    EXPECT_GE(list->m_rcNewsPopup.Width(), nTitle) << "the title is not cut";
    EXPECT_LE(nHeading, list->m_rcNewsPopup.Width()) << "the heading is not cut";
}

TEST_F(QuoteListNewsTest, AStockWithoutTitlesGetsNoWindow)
{
    AddStocks(3);
    auto list = MakeList();
    list->MouseMove(NamePoint(*list, 1));
    EXPECT_EQ(list->m_nStockId, 600001);
    EXPECT_EQ(list->m_pNewsDlg, nullptr);
    // The heading alone still counts as one line, so a count of 1 means no titles.
    EXPECT_EQ(list->m_nPopupLines, 1);
}

TEST_F(QuoteListNewsTest, ClickInsideThePopupPinsItAndAClickOutsideClosesIt)
{
    AddStocks(3);
    host.AddNews(20240103, "600002", "公告一");
    host.AddNews(20240103, "600002", "公告二");
    auto list = MakeList();
    list->MouseMove(NamePoint(*list, 2));
    ASSERT_NE(list->m_pNewsDlg, nullptr);
    // The popup's rectangle is in the view's client coordinates, like the clicks.
    const CRect rcPopup = list->m_rcNewsPopup;
    EXPECT_TRUE(list->m_rect.PtInRect(rcPopup.TopLeft())) << "client coordinates, not screen ones";
    list->LButtonUp(rcPopup.CenterPoint());
    EXPECT_TRUE(g_bNewsPopupOpen) << "pinned";
    EXPECT_FALSE(list->m_bPopupArmed);
    ASSERT_NE(list->m_pNewsDlg, nullptr);

    // While pinned, replies wait and other clicks end at the popup.
    const short nSel = list->m_nSel;
    // The popup lies over the list, so a click that fell through could select the row beneath it.
    list->LButtonUp(rcPopup.CenterPoint());
    EXPECT_EQ(list->m_nSel, nSel);

    // A click outside unpins and deletes the window.
    list->LButtonUp(NamePoint(*list, 0));
    // The flag is global and holds replies back while set, so closing the window has to clear it
    // as well.
    EXPECT_FALSE(g_bNewsPopupOpen);
    EXPECT_EQ(list->m_pNewsDlg, nullptr);
}

TEST_F(QuoteListNewsTest, AClickOnTheWindowItselfPinsThePopup)
{
    AddStocks(3);
    host.AddNews(20240103, "600000", "公告");
    auto list = MakeList();
    list->MouseMove(NamePoint(*list, 0));
    ASSERT_NE(list->m_pNewsDlg, nullptr);
    // A press in the popup window (on its header: no viewer opens).
    list->m_pNewsDlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_TRUE(g_bNewsPopupOpen);
    // The popup is pinned by now, so this covers closing a pinned window and not merely a hovering
    // one.
    list->LButtonDblClk(NamePoint(*list, 1));
    EXPECT_EQ(list->m_pNewsDlg, nullptr) << "a double click deletes the window";
}

}  // namespace
