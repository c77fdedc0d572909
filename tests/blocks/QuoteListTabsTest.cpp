// The category tab strip and the sector menus: menu order and items built
// from the sector folders, tabs that do not fit, the arrows, and tab clicks
// that switch the list or open a menu whose command the list page handles.
#include "QuoteListFixture.h"

#include <filesystem>
#include <functional>
#include <string>

#include "blocks/MenuEx.h"

using namespace blocktest;

namespace {

class QuoteListTabsTest : public QuoteListFixture
{
protected:
    void TearDown() override
    {
        blocks_testing::SetMenuTrackHook(nullptr);
        QuoteListFixture::TearDown();
    }
    // Creates an empty file or folder under the application folder (GBK path
    // with backslashes).
    void Make(const char* pszPath, bool bFolder = false)
    {
        CString path(pszPath);
        path.Replace('\\', '/');
        const std::string real = dir.path() + "/" + testsupport::U8(path);
        if (bFolder) std::filesystem::create_directories(real);
        else testsupport::WriteFileBytes(real, std::string("\x01\x00\x00\x00", 4));
    }
    static std::vector<CString> Texts(const CMenuEx& menu)
    {
        std::vector<CString> texts;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            const CMenuExItem* p = menu.GetItem(i);
            texts.push_back(p->m_nID == 0 ? CString("--") : p->m_strText);
        }
        return texts;
    }
    // The point of a category tab in the strip.
    static CPoint TabPoint(const CQuoteListBlock& list, int nTab)
    {
        int left = list.m_rcTabs.left;
        for (int j = list.m_nFirstTab; j < nTab; ++j)
            if (list.m_abTabShown[static_cast<size_t>(j)]) left += list.m_arTabWidths[static_cast<size_t>(j)];
        return CPoint(left + 5, list.m_rcTabs.top + 5);
    }
};

TEST(MenuOrderTest, EntriesOrderByLeadingNumberAndTheOrderEnds)
{
    const std::vector<CString> names = {"010甲", "乙", "002丙", "99999丁", "123456戊", "002己", "001庚"};
    const std::vector<CString> ordered = OrderMenuEntries(names);
    const std::vector<CString> expected = {"乙", "001庚", "002丙", "002己", "010甲", "99999丁", "123456戊"};
    EXPECT_EQ(ordered, expected) << "no digits count as 0; 99999 and more follow as found";
}

TEST_F(QuoteListTabsTest, IndustryMenuHasSubMenusHeadingsAndPaths)
{
    Make("Group\\001行业板块\\005银行991005.BLK");
    Make("Group\\001行业板块\\001_金融991001.BLK");
    Make("Group\\001行业板块\\003证券991003.BIL");
    Make("Group\\001行业板块\\002制造", true);
    Make("Group\\001行业板块\\002制造\\001机械991010.BLK");
    Make("Group\\001行业板块\\100000其他991099.BLK");
    CStockListBlock list;
    list.BuildIndustryMenu();
    ASSERT_TRUE(list.m_menuIndustry.bBuilt);
    const CMenuEx& menu = list.m_menuIndustry.menu;
    // Only three characters are taken off: "100000其他" keeps "000".
    const std::vector<CString> expected = {"<金融>", "--", "制造", "银行", "000其他"};
    EXPECT_EQ(Texts(menu), expected);
    const CMenuExItem* pSub = menu.GetItem(2);
    ASSERT_TRUE(pSub->m_pSubMenu);
    EXPECT_EQ(Texts(*pSub->m_pSubMenu), std::vector<CString>{"机械"});
    // Item id - 34900 is the index of the file's path.
    ASSERT_EQ(list.m_menuIndustry.paths.size(), 4u);
    EXPECT_EQ(menu.GetItem(0)->m_nID, 34900);
    EXPECT_EQ(pSub->m_pSubMenu->GetItem(0)->m_nID, 34901);
    EXPECT_EQ(menu.GetItem(3)->m_nID, 34902);
    EXPECT_NE(list.m_menuIndustry.paths[2].Find("005银行991005.BLK"), -1);
    EXPECT_NE(list.m_menuIndustry.paths[1].Find("002制造\\001机械991010.BLK"), -1);

    // Built once: a file added later shows only in a new list.
    Make("Group\\001行业板块\\004保险991004.BLK");
    list.BuildIndustryMenu();
    EXPECT_EQ(list.m_menuIndustry.paths.size(), 4u);
}

TEST_F(QuoteListTabsTest, RegionMenuBreaksIntoASecondColumnAndIndexMenuTakesBilFiles)
{
    const char* regions[] = {"001北京992001.BLK", "002上海992002.BLK", "003天津992003.BLK", "004重庆992004.BLK",
                             "005河北992005.BLK", "006山西992006.BLK", "007辽宁992007.BLK", "008吉林992008.BLK",
                             "009江苏992009.BLK", "010浙江992010.BIL"};
    for (const char* r : regions) Make((CString("Group\\002地域板块\\") + r).GetString());
    Make("Group\\板块指数\\000上证180.BIL");
    Make("Group\\板块指数\\001深证100.BIL");
    CStockListBlock list;
    list.BuildRegionMenu();
    const CMenuEx& region = list.m_menuRegion.menu;
    ASSERT_EQ(region.GetMenuItemCount(), 9) << "the .BIL file is skipped";
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ((region.GetItemFlags(i) & MF_MENUBREAK) != 0, i == 5) << "the sixth file starts column two";
    EXPECT_EQ(region.GetItem(1)->m_strText, CString("上海"));
    EXPECT_EQ(region.GetItem(1)->m_nID, 34201);

    list.BuildSectorIndexMenu();
    EXPECT_EQ(Texts(list.m_menuSectorIndex.menu), (std::vector<CString>{"上证180", "深证100"}));
    EXPECT_EQ(list.m_menuSectorIndex.menu.GetItem(0)->m_nID, 35200);

    // A missing folder gives an empty menu, marked built.
    list.BuildConceptMenu();
    EXPECT_TRUE(list.m_menuConcept.bBuilt);
    EXPECT_EQ(list.m_menuConcept.menu.GetMenuItemCount(), 0);
}

TEST_F(QuoteListTabsTest, NarrowStripSkipsTabsThatDoNotFitAndTheArrowsScroll)
{
    AddStocks(3);
    auto list = MakeList(CRect(0, 0, 640, 600));
    int nShown = 0;
    for (BYTE b : list->m_abTabShown) nShown += b;
    EXPECT_GT(nShown, 0);
    EXPECT_LT(nShown, QUOTE_CATEGORY_COUNT) << "a 640-pixel list has no room for every tab";
    // A skipped tab does not stop the shorter ones after it.
    int nLastShown = -1;
    for (int j = 0; j < QUOTE_CATEGORY_COUNT; ++j)
        if (list->m_abTabShown[static_cast<size_t>(j)]) nLastShown = j;
    EXPECT_GT(nLastShown, 0);

    list->ScrollTabs(CMD_TABS_BACK);
    EXPECT_EQ(list->m_nFirstTab, 0) << "back on the first category changes nothing";
    list->m_nFirstTab = QUOTE_CATEGORY_COUNT - 1;
    list->ScrollTabs(CMD_TABS_FORWARD);
    EXPECT_EQ(list->m_nFirstTab, QUOTE_CATEGORY_COUNT - 1);
    list->ScrollTabs(CMD_TABS_BACK);
    EXPECT_EQ(list->m_nFirstTab, QUOTE_CATEGORY_COUNT - 2);

    // A press and release on the left arrow moves the first tab on.
    list->m_nFirstTab = 0;
    list->Redraw(TRUE);
    const CRect rcArrows = list->m_tabArrows->GetRect();
    const CPoint ptLeft(rcArrows.left + 3, rcArrows.top + 5);
    list->LButtonDown(ptLeft);
    list->LButtonUp(ptLeft);
    EXPECT_EQ(list->m_nFirstTab, 1);
}

TEST_F(QuoteListTabsTest, DirectTabsSwitchTheSectorAndMenuTabsRouteTheirCommand)
{
    AddStocks(5);
    AddStocks(4, 1002001);   // small and medium board
    auto list = MakeList(CRect(0, 0, 1400, 700));
    ASSERT_TRUE(list->m_abTabShown[3]);
    list->LButtonUp(TabPoint(*list, 3));
    EXPECT_EQ(list->m_nListSource, 3);
    EXPECT_EQ(list->m_nSystemGroup, 9);
    EXPECT_EQ(list->m_group.m_nTypeMask, GetCategoryMask("中小板"));
    EXPECT_EQ(list->GetRowListSize(), 4);

    // "沪市股票" opens its market popup; the list page handles the choice.
    UINT nOffered = 0;
    CPoint ptScreen;
    blocks_testing::SetMenuTrackHook([&](const CMenuEx& menu, CPoint pt) -> UINT {
        nOffered = static_cast<UINT>(menu.GetMenuItemCount());
        ptScreen = pt;
        return static_cast<UINT>(menu.GetItem(2)->m_nID);  // 沪A股
    });
    const CPoint ptTab = TabPoint(*list, 1);
    list->LButtonUp(ptTab);
    EXPECT_EQ(nOffered, 7u);
    EXPECT_EQ(ptScreen, host.ClientToScreen(ptTab)) << "tracked at the click, in screen coordinates";
    EXPECT_EQ(list->m_nListSource, 1);
    EXPECT_EQ(list->m_group.m_strName, CString("沪A股"));
    EXPECT_EQ(list->GetRowListSize(), 5);

    // A sector file chosen from the industry menu.
    Make("Group\\001行业板块\\005银行991005.BLK");
    testsupport::WriteFileBytes(dir.file(testsupport::U8(CString("Group/001行业板块/005银行991005.BLK"))),
                                std::string("\x02\x00\x00\x00\xC1\x27\x09\x00\xC2\x27\x09\x00", 12));  // a header word, 600001, 600002
    blocks_testing::SetMenuTrackHook([](const CMenuEx& menu, CPoint) -> UINT { return static_cast<UINT>(menu.GetItem(0)->m_nID); });
    list->Redraw(TRUE);
    list->LButtonUp(TabPoint(*list, 7));
    EXPECT_EQ(list->m_nListSource, 7);
    EXPECT_EQ(list->GetRowListSize(), 2);
    EXPECT_EQ(list->m_group.m_nTypeMask, 0);
    const CSockData* pData = Record(*list);
    EXPECT_EQ(pData->m_pBody[5], 2) << "a file sector sends its codes";
}

// A list that keeps its number band inside its rectangle (the composite
// page's lower list) stays where the page put it through tab switches and
// relayouts: each moved it a band's width right, its heading read
// "序号 序号 序号" and its columns fell off the right edge.
TEST_F(QuoteListTabsTest, ASideBandListStaysInPlaceAcrossTabSwitches)
{
    AddStocks(5);
    AddStocks(4, 1002001);
    auto list = std::make_unique<CStockListBlock>();
    list->m_group.SetSystemGroup(2);
    list->m_group.m_strName = "沪A股";
    list->m_group.m_nTypeMask = GetCategoryMask("沪A股");
    list->m_bSideBand = TRUE;
    const CRect rcPage(500, 300, 1400, 700);
    Show(*list, rcPage);
    const CRect rcList = list->m_rect;
    ASSERT_EQ(rcList.left, rcPage.left + QUOTE_NUMBERS_WIDTH);
    blocks_testing::SetMenuTrackHook([](const CMenuEx& menu, CPoint) -> UINT { return static_cast<UINT>(menu.GetItem(2)->m_nID); });
    const std::function<void()> steps[] = {
        [&] { list->LButtonUp(TabPoint(*list, 3)); },
        [&] { list->LButtonUp(TabPoint(*list, 1)); },
        [&] { list->KeyDown(VK_TAB); },
        [&] { list->LButtonUp(TabPoint(*list, 3)); },
        [&] { list->OnHScroll(0); },
    };
    int nStep = 0;
    for (const auto& step : steps) {
        step();
        SCOPED_TRACE("step " + std::to_string(nStep++));
        EXPECT_EQ(list->m_rect, rcList);
        EXPECT_EQ(list->m_rcNumbers.left, rcPage.left);
        blocktest::DrawnTexts drawn;
        list->Redraw(TRUE);
        int nHeadings = 0;
        for (CString str : drawn.texts) nHeadings += str.Trim() == "序号";
        EXPECT_EQ(nHeadings, 1);
    }
    blocks_testing::SetMenuTrackHook(nullptr);
}

}  // namespace

// A strip too narrow for every tab scrolls to the tab of what is listed,
// whichever it is, and marks with three dots each place where tabs are left
// out (before the first tab drawn, between two, after the last); the tabs
// drawn are hit where they are drawn, and the arrows still scroll freely.
TEST_F(QuoteListTabsTest, TheListedTabIsInViewWithASignWhereTabsAreLeftOut)
{
    AddStocks(3);
    for (int nWidth : {560, 700, 900}) {
        auto list = MakeList(CRect(0, 0, nWidth, 600));
        for (int nListed = 0; nListed < QUOTE_CATEGORY_COUNT; ++nListed) {
            SCOPED_TRACE(::testing::Message() << nWidth << " wide, tab " << nListed);
            list->m_nListSource = nListed;
            list->Redraw(TRUE);
            ASSERT_TRUE(list->m_abTabShown[static_cast<size_t>(nListed)]) << "the listed tab is drawn";
            EXPECT_EQ(list->HitTestTab(TabPoint(*list, nListed).x), nListed);
            const CRect& rcStrip = list->m_rcTabs;
            const int y = (rcStrip.top + rcStrip.bottom) / 2 - 1;
            // Walks the tabs as drawn: a left-out stretch ends in a sign.
            BOOL bLeftOut = list->m_nFirstTab > 0;
            int x = rcStrip.left + 1;
            for (int j = list->m_nFirstTab; j < QUOTE_CATEGORY_COUNT; ++j) {
                if (!list->m_abTabShown[static_cast<size_t>(j)]) {
                    bLeftOut = TRUE;
                    continue;
                }
                EXPECT_EQ(host.Pixel(x + 2, y) == RGB(255, 255, 255), bool(bLeftOut)) << "sign before tab " << j;
                bLeftOut = FALSE;
                x = TabPoint(*list, j + 1).x - 5;
            }
            if (bLeftOut) {
                EXPECT_EQ(host.Pixel(x + 2, y), RGB(255, 255, 255)) << "sign after the last tab";
            }
        }
        // Every width here leaves tabs out somewhere.
        int nShown = 0;
        for (BYTE b : list->m_abTabShown) nShown += b;
        EXPECT_LT(nShown, QUOTE_CATEGORY_COUNT) << nWidth;
        // The arrows are not overruled while the listed tab stays the same.
        const int nFirst = list->m_nFirstTab;
        ASSERT_GT(nFirst, 0);
        list->ScrollTabs(CMD_TABS_BACK);
        list->Redraw(TRUE);
        EXPECT_EQ(list->m_nFirstTab, nFirst - 1) << nWidth;
        // Another listed tab brings the strip to it again.
        list->m_nListSource = 0;
        list->Redraw(TRUE);
        EXPECT_EQ(list->m_nFirstTab, 0) << nWidth;
    }
}

// The strip scrolled away from the listed tab stays where the user put it
// when a tab's menu is dismissed, even if the list paints while the menu is
// open (a page arriving, the window exposed).
TEST_F(QuoteListTabsTest, ADismissedTabMenuLeavesTheStripWhereItWas)
{
    AddStocks(3);
    Make("Group\\001行业板块\\005银行991005.BLK");
    Make("Group\\002地域板块\\001北京992001.BLK");
    Make("Group\\003概念板块\\001新能源993001.BLK");
    Make("Group\\板块指数\\000上证180.BIL");
    auto list = MakeList(CRect(0, 0, 700, 600));
    list->m_nListSource = 0;
    list->Redraw(TRUE);
    ASSERT_EQ(list->m_nFirstTab, 0);
    list->ScrollTabs(CMD_TABS_FORWARD);
    list->ScrollTabs(CMD_TABS_FORWARD);
    list->Redraw(TRUE);
    ASSERT_EQ(list->m_nFirstTab, 2) << "the arrows took the listed tab out of view";
    ASSERT_FALSE(list->m_abTabShown[0]);
    int nMenus = 0;
    for (int nTab : {2, 6, 7, 8, 9}) {
        if (!list->m_abTabShown[static_cast<size_t>(nTab)]) continue;
        SCOPED_TRACE(nTab);
        ++nMenus;
        int nOffered = 0;
        blocks_testing::SetMenuTrackHook([&](const CMenuEx& menu, CPoint) -> UINT {
            nOffered = menu.GetMenuItemCount();
            list->Redraw(TRUE);
            return 0;
        });
        list->LButtonUp(TabPoint(*list, nTab));
        EXPECT_GT(nOffered, 0) << "the menu was open";
        EXPECT_EQ(list->m_nListSource, 0);
        list->Redraw(TRUE);
        EXPECT_EQ(list->m_nFirstTab, 2);
        EXPECT_FALSE(list->m_abTabShown[0]);
    }
    EXPECT_GE(nMenus, 2) << "tabs with menus are in view";
}
