// The news home page on the offscreen platform: its layout and click
// routing, the news list's rows from the column or keyword filter, the
// hot-keyword strip's placement and typing, the menu navigation's tree, and
// the filter they share in the view.
#include <gtest/gtest.h>

#include <QRegion>

#include <algorithm>
#include <cstring>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "BlockTestHost.h"
#include "TestSupport.h"
#include "TextCheck.h"
#include "news/NewsHome.h"
#include "news/NewsHomeData.h"
#include "news/NewsHost.h"
#include "news/NewsViewDlg.h"
#include "news/UrlList.h"
#include "news/WebIndex.h"
#include "platform/SystemPath.h"

namespace {

F9NewsItem Item(const char* pszColumn, const char* pszId, const char* pszTitle, int nDate = 20240103, int nTime = 101500)
{
    F9NewsItem it;
    SetFieldText(it.szColumn, pszColumn);
    SetFieldText(it.szNewsId, pszId);
    SetFieldText(it.szTitle, pszTitle);
    SetFieldText(it.szSource, "来源甲");
    SetFieldText(it.szAuthor, "作者乙");
    it.nDate = nDate;
    it.nTime = nTime;
    it.nColumnId = 101;
    return it;
}

MenuNavItem Nav(const char* pszName, int nId, int nParent, int nLevel, int nExpanded = 0)
{
    MenuNavItem it;
    SetFieldText(it.szName, pszName);
    it.strFullName = pszName;
    it.nId = nId;
    it.nParentId = nParent;
    it.nLevel = nLevel;
    it.nExpanded = nExpanded;
    return it;
}

// The main view as the page sees it: the filter and the back command.
class HomeView : public CNewsHost
{
public:
    HomeView() { SetNewsHost(this); }
    ~HomeView() override { SetNewsHost(nullptr); }
    BOOL FindNews(int, int) override { return FALSE; }
    void InsertNews(const NewsTitleRecord&) override {}
    void PostFrameMessage(UINT) override {}
    int ParseStockCode(const CString&) override { return -1; }
    NewsHomeFilter* GetNewsHomeFilter() override { return &filter; }
    void GoBack() override { ++nBacks; }
    void SetCaret(const CRect& rc) override { bCaret = !rc.IsRectEmpty(); }

    NewsHomeFilter filter;
    int nBacks = 0;
    BOOL bCaret = FALSE;
};

class NewsHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blocktest::EnsureApp();
        SetAppFolder(CString(m_app.path().c_str()));
        // Nobody listens there: the page's keyword download fails at once.
        GetUrlList().Set({CUrlItem{"webservice", "http://127.0.0.1:1"}});
        host = std::make_unique<blocktest::TestHost>(1280, 800);
        GetWebLists().m_f9News.Set({
            Item("证券要闻", "1", "两市成交温和放大"),
            Item("证券要闻", "2", "机构调研热度回升"),
            Item("发行上市", "3", "新股成交活跃", 20240102, 93000),
            Item("热点板块", "4", "板块轮动节奏加快"),
        });
        GetWebLists().m_menuNav.Set({
            Nav("焦点资讯", 1, 0, 0, 1),
            Nav("证券要闻", 11, 1, 1),
            Nav("发行上市", 12, 1, 1),
            Nav("市场研究", 2, 0, 0, 0),
            Nav("热点板块", 21, 2, 1),
            Nav("无主栏目", 31, 99, 1),
        });
    }
    void TearDown() override
    {
        GetWebLists().m_f9News.Set({});
        GetWebLists().m_menuNav.Set({});
    }
    std::unique_ptr<CNewsHomeBlock> Page(int l = 0, int t = 0, int r = 1024, int b = 700)
    {
        auto page = std::make_unique<CNewsHomeBlock>();
        page->Init();
        page->SetRect(l, t, r, b);
        CDC* pDC = host->GetDC();
        page->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        return page;
    }
    void Draw(CBlockBase& block)
    {
        CDC* pDC = host->GetDC();
        block.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    }
    testsupport::TempDir m_app;
    HomeView view;
    std::unique_ptr<blocktest::TestHost> host;
};

// -- the data

TEST(NewsHomeData, RowsOfAColumnOrOfAKeywordInTheItemsOrder)
{
    const std::vector<F9NewsItem> items = {Item("甲", "1", "两市成交放大"), Item("乙", "2", "成交回落"),
                                           Item("甲", "3", "其他"), Item("甲乙", "4", "无关")};
    std::vector<HomeNewsItem> rows = BuildHomeNews(items, "甲", "");
    ASSERT_EQ(rows.size(), 2u) << "the exact column name only";
    EXPECT_EQ(rows[0].strNewsId, CString("1"));
    EXPECT_EQ(rows[1].strNewsId, CString("3"));
    EXPECT_EQ(rows[0].strDate, CString("2024-01-03"));
    EXPECT_EQ(rows[0].strTime, CString("10:15"));
    EXPECT_EQ(rows[0].nColumnId, 101);
    rows = BuildHomeNews(items, "甲", "成交");
    ASSERT_EQ(rows.size(), 2u) << "a keyword lists every column";
    EXPECT_EQ(rows[0].strNewsId, CString("1"));
    EXPECT_EQ(rows[1].strNewsId, CString("2"));
    EXPECT_TRUE(BuildHomeNews(items, "丙", "").empty());
}

TEST(NewsHomeData, KeywordsMatchWholeCharactersOnly)
{
    // "中文" is D6 D0 CE C4; the bytes D0 CE straddle its two characters.
    const CString strText("\xD6\xD0\xCE\xC4");
    EXPECT_TRUE(GbkContains(strText, "\xD6\xD0"));
    EXPECT_TRUE(GbkContains(strText, "\xCE\xC4"));
    EXPECT_FALSE(GbkContains(strText, "\xD0\xCE")) << "a second byte and the next first byte are no character";
    EXPECT_TRUE(GbkContains("ab\xD6\xD0" "cd", "cd"));
    EXPECT_TRUE(GbkContains("abc", ""));
    EXPECT_FALSE(GbkContains("ab", "abc"));
}

TEST(NewsHomeData, HotKeyFileParsing)
{
    std::vector<CString> keys{"旧"};
    EXPECT_FALSE(ParseHotKeys("<not xml", keys));
    ASSERT_EQ(keys.size(), 1u) << "a reply that is no XML keeps the keywords";
    EXPECT_TRUE(ParseHotKeys("<R><Hot><Key>成交</Key><ClickNum>5</ClickNum></Hot><Other/><Hot><Key>资金</Key></Hot></R>", keys));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], CString("成交"));
    EXPECT_EQ(keys[1], CString("资金"));
    EXPECT_TRUE(ParseHotKeys("<R><Nothing/></R>", keys));
    EXPECT_TRUE(keys.empty()) << "a document without entries empties the list";
}

TEST(NewsHomeData, BackspaceRemovesWholeCharacters)
{
    std::vector<CString> typed;
    for (char c : std::string("a\xD6\xD0")) typed.emplace_back(&c, 1);
    ASSERT_TRUE(RemoveLastTypedChar(typed));
    ASSERT_EQ(typed.size(), 1u) << "both bytes of the double-byte character go";
    EXPECT_EQ(typed[0], CString("a"));
    ASSERT_TRUE(RemoveLastTypedChar(typed));
    EXPECT_TRUE(typed.empty());
    EXPECT_FALSE(RemoveLastTypedChar(typed));
    // A lone lead byte (half a character typed) goes alone.
    typed = {CString("b"), CString("\xD6")};
    ASSERT_TRUE(RemoveLastTypedChar(typed));
    EXPECT_EQ(typed.size(), 1u);
}

// -- the page

TEST_F(NewsHomeTest, LayoutTakesASixthOfTheRightEdgeForTheMenu)
{
    auto page = Page(0, 0, 1024, 700);
    EXPECT_EQ(page->m_rcMenu, CRect(0, 50, 170, 700));
    EXPECT_EQ(page->m_rcColumns, CRect(0, 0, 1024, 50));
    EXPECT_EQ(page->m_rcHotKeys, CRect(170, 50, 1024, 80));
    EXPECT_EQ(page->m_rcCaption, CRect(170, 80, 1024, 125));
    EXPECT_EQ(page->m_rcList, CRect(170, 125, 1024, 700));
    // Column buttons: 85 wide from l + 100, the gap a twelfth of what is left over 950.
    EXPECT_EQ(page->m_columns.m_rcButtons[0], CRect(100, 19, 185, 49));
    EXPECT_EQ(page->m_columns.m_rcButtons[1].left, 185 + (1024 - 950) / 12);
    auto shifted = Page(100, 10, 1024, 700);
    EXPECT_EQ(shifted->m_rcMenu.Width(), 170) << "still the right edge over six";
}

// A view narrower than 950 pixels keeps the column buttons apart: the room
// before 返回 gives way, then the last buttons are left out whole, never
// laid over their neighbours.
TEST_F(NewsHomeTest, ANarrowViewKeepsTheColumnButtonsApart)
{
    const struct
    {
        int nRight;
        int nFirstLeft;
        int nShown;
    } cases[] = {
        {950, 100, 9},  // no gap over 950: the least gap from 100 on still fits
        {900, 86, 9},   // the room before 返回 gives way
        {800, 10, 8},   // 政策法规 left out
        {700, 10, 7},
    };
    for (const auto& c : cases) {
        auto page = Page(0, 0, c.nRight, 600);
        const CNewsColumnBlock& bar = page->m_columns;
        SCOPED_TRACE(c.nRight);
        EXPECT_EQ(bar.m_rcButtons[0].left, c.nFirstLeft);
        int nShown = 0;
        for (int i = 0; i < CNewsColumnBlock::BUTTON_COUNT; ++i) {
            if (bar.m_rcButtons[i].IsRectEmpty()) {
                for (int j = i; j < CNewsColumnBlock::BUTTON_COUNT; ++j) EXPECT_TRUE(bar.m_rcButtons[j].IsRectEmpty());
                break;
            }
            ++nShown;
            EXPECT_EQ(bar.m_rcButtons[i].Width(), CNewsColumnBlock::BUTTON_WIDTH);
            EXPECT_LE(bar.m_rcButtons[i].right, c.nRight - 1) << "inside the bar's frame";
            if (i > 0) {
                EXPECT_GE(bar.m_rcButtons[i].left - bar.m_rcButtons[i - 1].right, CNewsColumnBlock::BUTTON_MIN_GAP);
            }
        }
        EXPECT_EQ(nShown, c.nShown);
        // A button left out is neither drawn nor clicked.
        blocktest::DrawnTexts drawn;
        Draw(page->m_columns);
        for (int i = nShown; i < CNewsColumnBlock::BUTTON_COUNT; ++i) EXPECT_FALSE(drawn.Has(CNewsColumnBlock::s_captions[i]));
        EXPECT_TRUE(drawn.Has(CNewsColumnBlock::s_captions[nShown - 1]));
    }
}

TEST_F(NewsHomeTest, ColumnButtonsSelectTheColumnAndReloadTheList)
{
    auto page = Page();
    EXPECT_EQ(page->m_list.m_rows.size(), 2u) << "the default column 证券要闻";
    page->LButtonUp(page->m_columns.m_rcButtons[3].CenterPoint());
    EXPECT_EQ(view.filter.m_strNewsColumn, CString("发行上市"));
    EXPECT_EQ(view.filter.m_strNewsTopic, CString("发行上市"));
    EXPECT_EQ(page->m_columns.m_nHighlight, 3);
    ASSERT_EQ(page->m_list.m_rows.size(), 1u);
    EXPECT_EQ(page->m_list.m_rows[0].strNewsId, CString("3"));

    // Hovering another button changes the topic only.
    page->MouseMove(page->m_columns.m_rcButtons[2].CenterPoint());
    EXPECT_EQ(view.filter.m_strNewsTopic, CString("证券要闻"));
    EXPECT_EQ(view.filter.m_strNewsColumn, CString("发行上市"));

    // A click in the bar away from every button reloads the list all the same.
    GetWebLists().m_f9News.Set({Item("发行上市", "9", "新")});
    page->LButtonUp(CPoint(5, 5));
    ASSERT_EQ(page->m_list.m_rows.size(), 1u);
    EXPECT_EQ(page->m_list.m_rows[0].strNewsId, CString("9"));
}

TEST_F(NewsHomeTest, BackEmptiesTheTopicAndGoesBack)
{
    auto page = Page();
    view.filter.m_strNewsTopic = "主题";
    page->LButtonUp(page->m_columns.m_rcButtons[0].CenterPoint());
    EXPECT_EQ(view.nBacks, 1);
    EXPECT_TRUE(view.filter.m_strNewsTopic.IsEmpty());
}

TEST_F(NewsHomeTest, CaptionShowsTheTopicOrTheDefault)
{
    auto page = Page();
    // A click on the caption bar reloads the list.
    view.filter.m_strNewsColumn = "热点板块";
    page->LButtonUp(page->m_rcCaption.CenterPoint());
    ASSERT_EQ(page->m_list.m_rows.size(), 1u);
    EXPECT_EQ(page->m_list.m_rows[0].strNewsId, CString("4"));
    Draw(page->m_focus);
    // The caption text is white on RGB(18,18,18) in its 300-pixel rectangle.
    int nWhite = 0;
    for (int x = page->m_focus.m_rcCaption.left; x < page->m_focus.m_rcCaption.right; ++x)
        for (int y = page->m_rcCaption.top + 1; y < page->m_rcCaption.bottom; ++y)
            if (host->Pixel(x, y) == RGB(255, 255, 255)) ++nWhite;
    EXPECT_GT(nWhite, 20) << "the default caption " << NEWS_HOME_DEFAULT_TOPIC;
    EXPECT_EQ(host->Pixel(page->m_rcCaption.right - 5, page->m_rcCaption.bottom - 5), RGB(18, 18, 18));
}

TEST_F(NewsHomeTest, HotKeywordsArePlacedByByteWidthAndClicked)
{
    auto page = Page();
    CHotKeyBlock& strip = page->m_hotKeys;
    strip.m_hotKeys = {"成交", "机构调研"};
    const std::vector<CRect> rects = strip.KeywordRects();
    ASSERT_EQ(rects.size(), 2u);
    // 80 px after the label's start, or further where the label's face
    // needs it: a clear gap after the label either way.
    EXPECT_GE(rects[0].left, strip.m_rcLabel.left + 80);
    EXPECT_GE(rects[0].Width(), 4 * strip.m_nCharWidth) << "four bytes";
    EXPECT_GE(rects[1].left, rects[0].right + 12);
    // A "/" between two keywords, none after the last.
    const auto slashes = [&] {
        blocktest::DrawnTexts drawn;
        Draw(strip);
        std::vector<CRect> at;
        for (size_t i = 0; i < drawn.texts.size(); ++i)
            if (drawn.texts[i] == "/") at.push_back(drawn.rects[i]);
        return at;
    };
    std::vector<CRect> at = slashes();
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0], CRect(rects[0].right, rects[0].top, rects[1].left, rects[0].bottom)) << "between the two";
    {
        // The label, the keywords and the "/" keep clear of each other in
        // the face they are drawn in.
        testsupport::TextCheck check;
        Draw(strip);
        std::vector<QRect> inks;
        for (const text_record::Event& e : check.Events())
            if (e.kind == text_record::EventKind::Text &&
                (e.text == "热门关键字：" || e.text == "成交" || e.text == "机构调研" || e.text == "/"))
                inks.push_back(e.rect);
        ASSERT_GE(inks.size(), 4u) << "label, two keywords and a slash";
        std::sort(inks.begin(), inks.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        for (size_t i = 1; i < inks.size(); ++i) EXPECT_GE(inks[i].left() - inks[i - 1].right() - 1, 2) << i;
    }
    page->LButtonUp(rects[1].CenterPoint());
    EXPECT_EQ(view.filter.m_strNewsKeyword, CString("机构调研"));
    EXPECT_EQ(view.filter.m_strNewsTopic, CString("机构调研"));
    ASSERT_EQ(page->m_list.m_rows.size(), 1u) << "the list follows the keyword";
    EXPECT_EQ(page->m_list.m_rows[0].strNewsId, CString("2"));

    // Too many keywords: placing stops after the first that comes near the label.
    strip.m_hotKeys.assign(40, CString("很长的关键字"));
    const std::vector<CRect> many = strip.KeywordRects();
    ASSERT_LT(many.size(), 40u);
    EXPECT_GT(many.back().right + 100, strip.m_rcTypedLabel.left);
    EXPECT_LE(many[many.size() - 2].right + 100, strip.m_rcTypedLabel.left);
    at = slashes();
    EXPECT_EQ(at.size(), many.size() - 1) << "none after the last keyword placed";
    strip.m_hotKeys = {"成交"};
    EXPECT_TRUE(slashes().empty());
}

TEST_F(NewsHomeTest, TypingAKeywordAndCommittingIt)
{
    auto page = Page();
    CHotKeyBlock& strip = page->m_hotKeys;
    for (unsigned char c : std::string("\xB3\xC9\xBD\xBB")) page->Char(c);  // 成交
    EXPECT_EQ(strip.TypedText(), CString("成交"));
    EXPECT_FALSE(strip.m_bKeywordCommitted);
    page->Char(8);
    EXPECT_EQ(strip.TypedText(), CString("成")) << "a backspace takes the whole last character";
    page->Char(0xBD);
    page->Char(0xBB);
    page->Char(13);
    EXPECT_TRUE(strip.m_bKeywordCommitted);
    EXPECT_EQ(view.filter.m_strNewsKeyword, CString("成交"));
    EXPECT_EQ(view.filter.m_strNewsColumn, CString("证券要闻")) << "Enter keeps the column";
    EXPECT_EQ(page->m_list.m_rows.size(), 2u) << "two titles hold 成交";

    // The button commits the text as the column too.
    page->LButtonUp(strip.m_rcButton.CenterPoint());
    EXPECT_EQ(view.filter.m_strNewsColumn, CString("成交"));

    // Escape, Tab and the other control keys type nothing.
    for (unsigned char c : std::string("600000")) page->Char(c);
    for (UINT nCode : {27u, 9u, 1u, 0x7fu}) page->Char(nCode);
    EXPECT_EQ(strip.TypedText(), CString("成交600000"));
    for (int i = 0; i < 6; ++i) page->Char(8);

    // Enter on an empty box falls back to the column's list.
    for (int i = 0; i < 4; ++i) page->Char(8);
    EXPECT_TRUE(strip.m_typed.empty());
    page->Char(8);
    page->Char(13);
    EXPECT_TRUE(view.filter.m_strNewsKeyword.IsEmpty());
    EXPECT_TRUE(view.filter.m_strNewsTopic.IsEmpty());

    // The box takes characters only while the text is narrower than the box.
    for (int i = 0; i < 200; ++i) page->Char('W');
    const size_t nFull = strip.m_typed.size();
    EXPECT_LT(nFull, 200u);
    page->Char('W');
    EXPECT_EQ(strip.m_typed.size(), nFull);
    page->Char(8);
    page->Char('i');
    EXPECT_EQ(strip.m_typed.size(), nFull) << "a backspace frees room again";
    Draw(strip);
    EXPECT_TRUE(view.bCaret) << "the strip shows the caret";
}

// Enter commits the keyword typed and the caption above the list names it
// at once: its area is painted again with the list's (it kept naming the
// column, or the keyword searched before, until another paint came by).
TEST_F(NewsHomeTest, EnterPaintsTheCaptionWithTheKeywordSearched)
{
    auto page = Page();
    for (const char* pszKeyword : {"成交", "机构"}) {
        SCOPED_TRACE(pszKeyword);
        while (!page->m_hotKeys.m_typed.empty()) page->Char(8);
        for (const char* p = pszKeyword; *p; ++p) page->Char(static_cast<unsigned char>(*p));
        host->m_invalidated.clear();
        page->Char(13);
        EXPECT_EQ(view.filter.m_strNewsTopic, CString(pszKeyword));
        // The caption's every pixel lies in an area painted again.
        QRegion painted;
        for (const CRect& rc : host->m_invalidated) painted += QRect(rc.left, rc.top, rc.Width(), rc.Height());
        const CRect& rcCaption = page->m_rcCaption;
        const QRect caption(rcCaption.left, rcCaption.top, rcCaption.Width(), rcCaption.Height());
        EXPECT_TRUE(QRegion(caption).subtracted(painted).isEmpty()) << "the caption is not painted again";
    }
}

TEST_F(NewsHomeTest, MenuOpensAndClosesGroupsAndSelectsColumns)
{
    auto page = Page();
    CMenuNavBlock& menu = page->m_menuNav;
    ASSERT_EQ(menu.m_items.size(), 6u);
    EXPECT_EQ(menu.m_nLineCount, 4) << "two groups and the open group's two columns";
    const MenuNavItem& orphan = menu.m_items[5];
    EXPECT_TRUE(orphan.rcText.IsRectEmpty()) << "a column of no group is never drawn";
    EXPECT_FALSE(menu.m_items[1].rcText.IsRectEmpty()) << "the group open by the index shows its columns";

    // Opening the closed group.
    page->LButtonUp(menu.m_items[3].rcText.CenterPoint());
    EXPECT_EQ(menu.m_items[3].nExpanded, 1);
    EXPECT_EQ(menu.m_nLineCount, 5);
    EXPECT_EQ(view.filter.m_strNewsColumn, CString("证券要闻")) << "a group is no column";
    Draw(menu);
    ASSERT_FALSE(menu.m_items[4].rcText.IsRectEmpty());

    // A column of an open group.
    page->LButtonUp(menu.m_items[4].rcText.CenterPoint());
    EXPECT_EQ(view.filter.m_strNewsColumn, CString("热点板块"));
    EXPECT_EQ(view.filter.m_strNewsTopic, CString("市场研究>>热点板块"));
    ASSERT_EQ(page->m_list.m_rows.size(), 1u);

    // Closing the first group by its icon.
    page->LButtonUp(menu.m_items[0].rcIcon.CenterPoint());
    EXPECT_EQ(menu.m_items[0].nExpanded, 0);
    EXPECT_EQ(menu.m_nLineCount, 3);
    EXPECT_TRUE(menu.MouseWheel(0, -120, menu.m_rcList.CenterPoint())) << "everything fits: nothing moves";
    EXPECT_EQ(menu.m_nFirstLine, 0);
}

TEST_F(NewsHomeTest, ListDrawsItsRowsAndItsEmptyMessage)
{
    auto page = Page();
    CStockNewsBlock& list = page->m_list;
    ASSERT_EQ(list.m_rows.size(), 2u);
    ASSERT_FALSE(list.m_rows[0].rcRow.IsRectEmpty());
    // The first row is in the hover colour at first.
    bool bHover = false;
    const CRect rc0 = list.m_rows[0].rcRow;
    for (int x = rc0.left; x < rc0.left + 200 && !bHover; ++x)
        for (int y = rc0.top; y < rc0.bottom && !bHover; ++y) bHover = host->Pixel(x, y) == RGB(241, 250, 135);
    EXPECT_TRUE(bHover);
    page->MouseMove(list.m_rows[1].rcRow.CenterPoint());
    EXPECT_EQ(list.m_nHoverRow, 1);
    page->MouseMove(CPoint(list.m_rcList.right - 100, list.m_rcList.bottom - 5));
    EXPECT_EQ(list.m_nHoverRow, 1) << "over no row the hover row stays";

    view.filter.m_strNewsColumn = "无此栏目";
    view.filter.m_strNewsTopic = "无此栏目";
    list.LoadItems();
    Draw(list);
    EXPECT_TRUE(list.m_rows.empty());
    // The message is drawn in RGB(192,192,192) around the middle.
    int nGrey = 0;
    const CPoint c = list.m_rcList.CenterPoint();
    for (int x = c.x - 150; x < c.x + 150; ++x)
        for (int y = c.y - 10; y < c.y + 10; ++y)
            if (host->Pixel(x, y) == RGB(192, 192, 192)) ++nGrey;
    EXPECT_GT(nGrey, 20);
}

// A double-click on a headline leaves open the viewer its first click
// opened; Enter opens the highlighted headline while the box holds nothing
// new to search.
TEST_F(NewsHomeTest, DoubleClickAndEnterOpenAHeadline)
{
    auto page = Page();
    CStockNewsBlock& list = page->m_list;
    ASSERT_EQ(list.m_rows.size(), 2u);
    const CPoint pt = list.m_rows[1].rcRow.CenterPoint();
    page->MouseMove(pt);
    page->LButtonDown(pt);
    page->LButtonUp(pt);
    ASSERT_NE(list.m_pViewer, nullptr);
    const QPointer<QWidget> pFirst = list.m_pViewer->GetSafeHwnd();
    ASSERT_FALSE(pFirst.isNull());
    page->LButtonDblClk(pt);
    page->LButtonUp(pt);
    ASSERT_NE(list.m_pViewer, nullptr);
    testsupport::PumpFor(100);  // a window let go goes with the event loop
    EXPECT_FALSE(pFirst.isNull()) << "the second release closed the viewer";
    EXPECT_EQ(list.m_pViewer->GetSafeHwnd(), pFirst.data());
    EXPECT_EQ(list.m_pViewer->m_strNewsId, list.m_rows[1].strNewsId);
    // A plain click elsewhere closes it, as before.
    page->LButtonDown(CPoint(list.m_rcList.right - 100, list.m_rcList.bottom - 5));
    page->LButtonUp(CPoint(list.m_rcList.right - 100, list.m_rcList.bottom - 5));
    EXPECT_EQ(list.m_pViewer, nullptr);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return pFirst.isNull(); }));

    // Enter: the highlighted row opens; with a new keyword typed it searches.
    page->Char(13);
    ASSERT_NE(list.m_pViewer, nullptr);
    EXPECT_EQ(list.m_pViewer->m_strNewsId, list.m_rows[1].strNewsId);
    for (unsigned char c : std::string("\xB3\xC9\xBD\xBB")) page->Char(c);  // 成交
    page->Char(13);
    EXPECT_EQ(view.filter.m_strNewsKeyword, CString("成交"));
    ASSERT_EQ(list.m_rows.size(), 2u);
    list.m_pViewer.reset();
    page->Char(13);
    ASSERT_NE(list.m_pViewer, nullptr) << "the keyword shown: Enter opens";
    EXPECT_EQ(list.m_pViewer->m_strNewsId, list.m_rows[static_cast<size_t>(list.m_nHoverRow)].strNewsId);
    list.m_pViewer.reset();
}

TEST_F(NewsHomeTest, WheelMovesTheListThreeRows)
{
    std::vector<F9NewsItem> items;
    for (int i = 0; i < 60; ++i) items.push_back(Item("证券要闻", std::to_string(i).c_str(), "标题"));
    GetWebLists().m_f9News.Set(items);
    auto page = Page();
    CStockNewsBlock& list = page->m_list;
    ASSERT_EQ(list.m_nItemCount, 60);
    EXPECT_TRUE(page->MouseWheel(0, -120, list.m_rcList.CenterPoint()));
    EXPECT_EQ(list.m_nFirstRow, 3);
    EXPECT_EQ(list.MouseWheel(0, 120, list.m_rcList.CenterPoint()), TRUE);
    EXPECT_EQ(list.m_nFirstRow, 0);
    EXPECT_FALSE(list.MouseWheel(0, 120, list.m_rcList.CenterPoint())) << "the top";
    // Switching column while scrolled shows the new list from its first row.
    list.MouseWheel(0, -120, list.m_rcList.CenterPoint());
    page->LButtonUp(page->m_columns.m_rcButtons[3].CenterPoint());
    EXPECT_EQ(list.m_nFirstRow, 0);
}

}  // namespace

// The page opened while the web server was down: no column menu, no news.
// When the web-content thread brings them, the page's tick shows them; a
// list the user reads is not reloaded by a later pass.
TEST_F(NewsHomeTest, TheMenuAndTheNewsThatCameLaterShowWithoutAClick)
{
    const auto news = GetWebLists().m_f9News.Get();
    const auto menu = GetWebLists().m_menuNav.Get();
    GetWebLists().m_f9News.Set({});
    GetWebLists().m_menuNav.Set({});
    auto page = Page();
    page->OnTimer();
    EXPECT_TRUE(page->m_menuNav.m_items.empty());
    EXPECT_EQ(page->m_list.m_nItemCount, 0);

    GetWebLists().m_f9News.Set(*news);
    GetWebLists().m_menuNav.Set(*menu);
    page->OnTimer();
    Draw(*page);
    ASSERT_EQ(page->m_menuNav.m_items.size(), menu->size());
    EXPECT_EQ(page->m_menuNav.m_nLineCount, 4) << "the open group's children with the groups";
    ASSERT_EQ(page->m_list.m_nItemCount, 2) << "the headlines of the page's column";
    EXPECT_FALSE(page->m_list.m_rows[0].rcRow.IsRectEmpty()) << "drawn";

    // Scrolled, the list keeps its place when the next pass replaces the news.
    std::vector<F9NewsItem> items;
    for (int i = 0; i < 60; ++i) items.push_back(Item("证券要闻", std::to_string(i).c_str(), "标题"));
    GetWebLists().m_f9News.Set(items);
    page->OnTimer();
    EXPECT_EQ(page->m_list.m_nItemCount, 2);
}
