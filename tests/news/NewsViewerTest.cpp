// The news viewer and its per-stock information block, and the news-flash
// popup, on the offscreen platform: the block's layout, row arrows and
// keys, the favourites address, the viewer's lists from its openers, and the
// popup's time filter and press.
#include <gtest/gtest.h>

#include <memory>

#include "BlockTestHost.h"
#include "TestSupport.h"
#include "blocks/NewsListBlock.h"
#include "news/InfoMineBlock.h"
#include "news/NewsTabBlock.h"
#include "news/NewsViewDlg.h"
#include "news/UrlList.h"
#include "platform/Dc.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"
#include "webservice/SoapEndpoint.h"

namespace {

// The web service on a port nobody listens on: article fetches fail at once.
class DeadEndpoint : public CSoapEndpointSource
{
public:
    // Registers itself for as long as it lives. As a fixture member it is in place before SetUp
    // runs, and the destructor leaves no source set instead of putting an earlier one back.
    DeadEndpoint() { SetSoapEndpointSource(this); }
    ~DeadEndpoint() override { SetSoapEndpointSource(nullptr); }
    CString GetSoapEndpoint() override { return MakeSoapEndpoint("http://127.0.0.1:1"); }
};

// Records the viewers the news-flash popup asks for.
class ViewerHost : public blocktest::TestHost
{
public:
    // One call as it arrived. nSelected is a copy of the list's selection at that moment, so a
    // later change to the list cannot alter what was recorded.
    struct Opened
    {
        int nKind;
        CNewsListBlock* pSource;
        CString strTime;
        std::vector<CString> item;
        int nSelected;
    };
    void OpenNewsViewer(int nKind, CNewsListBlock* pSource, const CString& strTime,
                        const std::vector<CString>& item) override
    {
        // A call without a source list records -1, which no real row index can match.
        opened.push_back({nKind, pSource, strTime, item, pSource ? pSource->m_nSelected : -1});
    }
    std::vector<Opened> opened;
};

// Writes n rows straight into the store's parallel columns, where index i means the same news item
// in each. Row i gets id 1000 + i, so row 1 is "1001". The columns must keep equal lengths.
void FillTitles(CInfoMineBlock& block, int n)
{
    NewsRowSet& set = block.m_store.m_today;
    // Clearing first lets a test fill the same block twice: 8 rows followed by 3 gives 3, not 11.
    set.Clear();
    for (int i = 0; i < n; ++i) {
        CString s;
        s.Format("标题%d", i);
        set.titles.push_back(s);
        s.Format("%d", 1000 + i);
        set.ids.push_back(s);
        set.times.push_back("93000");
        set.dates.push_back("20240103");
        set.authors.push_back("");
        set.sources.push_back("来源");
    }
    // The rows did not come through a load, so the count is set by hand to agree with them.
    // Selection and first row keep the values they had before the call.
    block.m_nTitleCount = n;
}

// Members are destroyed in reverse order: the host goes first, then the endpoint unregisters
// itself, then the temporary folder object goes. Each test gets a new set of all three.
class NewsViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blocktest::EnsureApp();
        SetAppFolder(CString(m_app.path().c_str()));
        // The URL list is global and one of the tests empties it, so it is filled again before
        // each test.
        GetUrlList().Set({CUrlItem{"webservice", "http://127.0.0.1:1"}});
        host = std::make_unique<ViewerHost>();
    }
    testsupport::TempDir m_app;
    DeadEndpoint m_endpoint;
    std::unique_ptr<ViewerHost> host;
};

// Checks one 600 x 450 layout against worked numbers. The three window buttons step left by 21
// pixels: 577, 556, 535.
TEST_F(NewsViewerTest, InformationBlockLayout)
{
    CInfoMineBlock block;
    block.Init();
    block.SetRect(0, 0, 600, 450);
    EXPECT_EQ(block.m_close.m_rect, CRect(577, 3, 598, 24));
    EXPECT_EQ(block.m_maximize.m_rect.left, 556);
    EXPECT_EQ(block.m_minimize.m_rect.left, 535);
    // With H at 25, 1.1 H is 27.5: the top is cut to 27, and 600 - 27.5 - 15 = 557.5 gives the
    // right edge 557. The arrow is 15 wide, hence left 542.
    EXPECT_EQ(block.m_rcPrevArrow, CRect(542, 27, 557, 51)) << "top t + 1.1 H, right r - 1.1 H - 15";
    // The next arrow lies to the left of the previous one, ending at 540; the favourites button
    // starts on the other side at 559.
    EXPECT_EQ(block.m_rcNextArrow.right, block.m_rcPrevArrow.left - 2);
    EXPECT_EQ(block.m_rcTodayTab, CRect(31, 31, 108, 52));
    // The same H of 25 with m at 1: top 450 / 3 = 150, right 600 - 16.67 cut to 583, bottom 450 +
    // 25 - 1 = 474.
    EXPECT_EQ(block.m_rcText, CRect(31, 150, 583, 474)) << "from b / 3, to r - H / 1.5 and b + H - m";
    EXPECT_EQ(block.m_rcTextBar, CRect(579, 150, 600, 449));
    EXPECT_EQ(block.m_rcFavorite.left, block.m_rcPrevArrow.right + 2);
    // Integer division: 150 - 5 = 145, and 145 / 25 gives 5 whole lines.
    EXPECT_EQ(block.m_nLinesPerPage, (450 / 3 - 5) / 25);
    EXPECT_GT(block.m_nWrapWidth, 17);
    // The flag takes effect in SetRect, so the layout is run again after setting it. Without the
    // list the text moves up from 150 to 1 and its bar from 150 to 25.
    block.m_bNoList = 1;
    block.SetRect(0, 0, 600, 450);
    EXPECT_EQ(block.m_rcText.top, 1);
    EXPECT_EQ(block.m_rcTextBar.top, 25);
}

TEST_F(NewsViewerTest, ArticleLinesFitBetweenTheTextMargins)
{
    // An article of Chinese text with figures, as the web service sends it.
    const CString strParagraph =
        "　　Tavrin资讯1月2日讯（记者 张伟）截至午间收盘，创业板指上涨0.8%，半导体、消费电子板块领涨，半日成交额较昨日放大。"
        "业内人士认为，后市仍需关注成交量的变化与政策面的进一步落地情况，投资者宜控制仓位，不宜追高。";
    // Three widths give three different wrappings. The last rectangle does not start at 0, so a
    // wrap width taken from a right edge instead of a width would show up.
    for (const CRect& rc : {CRect(0, 0, 600, 450), CRect(0, 0, 900, 600), CRect(100, 50, 520, 400)}) {
        CInfoMineBlock block;
        block.Init();
        block.m_bNoList = 1;
        block.SetRect(rc.left, rc.top, rc.right, rc.bottom);
        block.m_store.SetParagraphs({strParagraph});
        block.Data(FALSE);
        // A single line would make the width check below say little about wrapping.
        ASSERT_GT(block.m_lines.size(), 1u);
        CString strJoined;
        CDC* pDC = host->GetDC();
        // The lines are measured in the view font on the host's own DC; widths taken in another
        // font would not be comparable with the room between the margins.
        CFont* pOld = pDC->SelectObject(host->GetFont(VIEW_FONT_NAME));
        const int nRoom = block.m_rcText.Width() - 2 * block.m_nMargin;
        for (const CString& strLine : block.m_lines) {
            EXPECT_LE(pDC->GetTextExtent(strLine, strLine.GetLength()).cx, nRoom) << rc.Width() << " wide";
            // Joining the lines must give back the paragraph exactly, so wrapping may neither drop
            // a character at a break nor add one.
            strJoined += strLine;
        }
        pDC->SelectObject(pOld);
        host->ReleaseDC(pDC);
        EXPECT_EQ(strJoined, strParagraph) << "no character lost between the lines";
    }
}

// The 时间/作者/来源 row stands apart from the article's first line, in the
// list's layout and in the article-only one, at the viewer's sizes.
TEST_F(NewsViewerTest, TheArticleStartsClearOfItsDateRow)
{
    // Both layouts are drawn at three sizes and the gap is measured from the pixels, not from the
    // block's fields. The list flag is set before SetRect, and the paragraphs before Data, which
    // breaks them into lines.
    for (const BOOL bNoList : {FALSE, TRUE})
        for (const CRect& rc : {CRect(0, 0, 600, 450), CRect(0, 0, 900, 700), CRect(0, 0, 1000, 740)}) {
            CInfoMineBlock block;
            block.Init();
            block.m_bNoList = bNoList;
            block.SetRect(rc.left, rc.top, rc.right, rc.bottom);
            FillTitles(block, 3);
            block.m_nSelected = 0;
            block.m_store.SetParagraphs({"第一行正文，交易所公告称公司股票将于明日复牌。"});
            block.Data(FALSE);
            ASSERT_FALSE(block.m_lines.empty());
            CDC* pDC = host->GetDC();
            block.Draw(pDC, TRUE);
            host->ReleaseDC(pDC);
            // Below the title's rule, the rows with ink between the text
            // margins: the date row's run, then the first line's.
            const int nLeft = block.m_rcText.left + block.m_nMargin;
            // The text rectangle can reach under the scroll bar: in the 600 wide list layout it
            // ends at 583 while the bar starts at 579. The smaller limit keeps the bar's pixels
            // from counting as ink.
            const int nRight = std::min(block.m_rcText.right - block.m_nMargin, block.m_rcTextBar.left - 1);
            // A row has ink if one pixel between the limits differs from the black background.
            auto inked = [&](int y) {
                for (int x = nLeft; x < nRight; ++x)
                    if (host->Pixel(x, y) != RGB(0, 0, 0)) return true;
                return false;
            };
            // The title's rule is recognised by its grey at a single column, two pixels inside the
            // left limit.
            auto ruled = [&](int y) { return host->Pixel(nLeft + 2, y) == RGB(190, 190, 190); };
            // With the list, the search starts at a third of the height, where the article part
            // begins, so that nothing in the list above is taken for the rule. Without it, the
            // search starts at the top.
            int y = bNoList ? rc.top + 1 : rc.top + rc.Height() / 3;
            while (y < rc.bottom && !ruled(y)) ++y;
            ASSERT_LT(y, rc.bottom) << "the title's rule";
            // Steps off the rule, which would otherwise be counted as the first run of ink.
            ++y;
            // Each pair holds a run's first inked row and the first blank row after it.
            std::vector<std::pair<int, int>> runs;
            // The inner loop leaves y on a blank row, which the increment then skips, so even a
            // gap of one row separates two runs. The scan ends a title height above the bottom, or
            // once two runs are found.
            for (; y < rc.bottom - block.m_nTitleHeight && runs.size() < 2; ++y) {
                if (!inked(y)) continue;
                const int nTop = y;
                while (y < rc.bottom && inked(y)) ++y;
                runs.emplace_back(nTop, y);
            }
            ASSERT_EQ(runs.size(), 2u) << "the date row and the first line";
            // The difference is the number of blank rows: runs of 160 to 172 and 176 to 190 would
            // give 4, which passes.
            EXPECT_GE(runs[1].first - runs[0].second, 3)
                << rc.Width() << "x" << rc.Height() << (bNoList ? " article only" : " with the list");
        }
}

// Selection and first visible row move together. With 8 titles and 5 rows, the list scrolls only
// when the selection would leave the visible rows, and its last possible first row is 8 - 5 = 3.
TEST_F(NewsViewerTest, ArrowsMoveThroughTheTitlesAndWrap)
{
    CInfoMineBlock block;
    block.Init();
    block.SetRect(0, 0, 600, 450);
    FillTitles(block, 8);
    EXPECT_EQ(block.VisibleRows(), 5) << "at most five rows";
    // Four steps reach row 4, the fifth and last visible one, without scrolling.
    for (int i = 0; i < 4; ++i) block.NextItem();
    EXPECT_EQ(block.m_nSelected, 4);
    EXPECT_EQ(block.m_nFirstRow, 0);
    block.NextItem();
    EXPECT_EQ(block.m_nSelected, 5);
    EXPECT_EQ(block.m_nFirstRow, 1) << "the next arrow on the fifth row moves the list by one";
    // Puts the block on the last title with the list scrolled to its end, the state from which the
    // next step has to wrap.
    block.m_nSelected = 7;
    block.m_nFirstRow = 3;
    block.NextItem();
    EXPECT_EQ(block.m_nSelected, 0) << "the last title wraps to the first";
    EXPECT_EQ(block.m_nFirstRow, 0);
    block.PreviousItem();
    EXPECT_EQ(block.m_nSelected, 7) << "the first wraps to the last";
    EXPECT_EQ(block.m_nFirstRow, 3);
    FillTitles(block, 3);
    EXPECT_EQ(block.VisibleRows(), 3);
}

// KeyDown's result tells whether the key was used: Up at the first line returns false, while a key
// that does nothing here still returns true.
TEST_F(NewsViewerTest, KeysScrollTheTextAndEscAsksToClose)
{
    CInfoMineBlock block;
    block.Init();
    block.SetRect(0, 0, 600, 450);
    EXPECT_FALSE(block.KeyDown(VK_UP)) << "already at the top";
    // No article has been loaded, yet each press still advances the first line by one.
    for (int i = 0; i < 50; ++i) block.KeyDown(VK_DOWN);
    EXPECT_EQ(block.m_nFirstLine, 50) << "Down has no upper bound";
    EXPECT_TRUE(block.KeyDown(VK_UP));
    EXPECT_EQ(block.m_nFirstLine, 49);
    EXPECT_TRUE(block.KeyDown('A')) << "every other key is claimed";
    EXPECT_EQ(block.m_bCloseRequested, 0);
    // Escape only raises a flag on the block, as the close button does in the next test.
    block.KeyDown(VK_ESCAPE);
    EXPECT_EQ(block.m_bCloseRequested, 1);
}

TEST_F(NewsViewerTest, AFloatingPanelClosesItselfAndOffersNoWindowButtons)
{
    CInfoMineBlock block;
    block.Init();
    block.SetRect(100, 100, 700, 550);
    FillTitles(block, 2);
    CDC* pDC = host->GetDC();
    block.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    // Without an owner window the maximise button is not drawn: its place
    // keeps the title bar's grey.
    const CPoint ptMax = block.m_maximize.m_rect.CenterPoint();
    EXPECT_EQ(host->Pixel(ptMax.x, ptMax.y), RGB(122, 122, 122));
    // The press lands where the maximise button would be, and the block must ignore it because
    // m_pOwnerWnd was never set. The dialogs below set it to themselves.
    block.LButtonDown(block.m_maximize.m_rect.CenterPoint());
    EXPECT_EQ(block.m_bNormalSize, 1) << "nothing to maximise";
    block.LButtonDown(block.m_close.m_rect.CenterPoint());
    EXPECT_EQ(block.m_bCloseRequested, 1) << "the close button closes the panel";
}

TEST_F(NewsViewerTest, TimesAndTheFavouritesAddress)
{
    // Five or six digits are split from the right into hours, minutes and seconds, with no zero
    // put before a one-digit hour. Four digits come back unchanged.
    EXPECT_EQ(InfoTimeText("93000"), CString("9:30:00"));
    EXPECT_EQ(InfoTimeText("103000"), CString("10:30:00"));
    EXPECT_EQ(InfoTimeText("9300"), CString("9300"));
    // The class id goes in after "classid=" and the news id is added at the end, so the address
    // has to end in "newsid=".
    EXPECT_EQ(BuildFavoriteUrl("http://h/web/a.ashx?classid=&newsid=", "5", "77"),
              CString("http://h/web/a.ashx?classid=5&newsid=77"));
    EXPECT_EQ(BuildFavoriteUrl("http://h/web/plain.ashx", "5", "77"), CString("http://h/web/plain.ashx"))
        << "an address without the placeholder is requested unchanged";
    EXPECT_EQ(BuildFavoriteUrl("", "5", "77"),
              CString("http://") + FAVORITE_WEB_HOST + "/web/AjaxData/AddFavorites.ashx?classid=5&newsid=77");
    // With no addresses listed, FavoriteUrl has to use the same built-in address that an empty
    // string gave above.
    GetUrlList().Set({});
    CInfoMineBlock block;
    FillTitles(block, 2);
    // Row 1 carries the id 1000 + 1, which is the newsid expected in the address.
    block.m_nSelected = 1;
    EXPECT_EQ(block.FavoriteUrl(),
              CString("http://") + FAVORITE_WEB_HOST + "/web/AjaxData/AddFavorites.ashx?classid=000000&newsid=1001");
    EXPECT_EQ(block.m_store.m_strClassId, CString("000000")) << "the empty class id stays replaced";
    std::vector<CString> tips;
    EXPECT_TRUE(block.GetTipLines(0, 0, &tips));
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0], CString(INFO_MINE_FAVORITE_TIP));
}

// With no source list, the dialog's own fields become a list of one row. They must be set before
// Create, which builds the block from them.
TEST_F(NewsViewerTest, ViewerOfOneItemShowsItAlone)
{
    CNewsViewDlg dlg(nullptr);
    dlg.m_nContentKind = 5;
    dlg.m_strClassId = "101";
    dlg.m_strNewsId = "42";
    dlg.m_strTitle = "题";
    dlg.m_strAuthor = "者";
    dlg.m_strDate = "2024-01-03";
    dlg.m_strSource = "源";
    ASSERT_TRUE(dlg.Create(CNewsViewDlg::IDD, nullptr));
    ASSERT_NE(dlg.m_pInfoBlock, nullptr);
    CInfoMineBlock& block = *dlg.m_pInfoBlock;
    EXPECT_EQ(block.m_bStandAlone, 1);
    EXPECT_EQ(block.m_bNoList, 1);
    EXPECT_EQ(block.m_store.m_nContentKind, 5);
    EXPECT_EQ(block.m_store.m_strClassId, CString("101"));
    ASSERT_EQ(block.m_store.m_today.Count(), 1);
    EXPECT_EQ(block.m_store.m_today.ids[0], CString("42"));
    EXPECT_EQ(block.m_pOwnerWnd, &dlg);
    // Lets the article fetch end while the dialog, its block and the dead endpoint still exist.
    block.WaitForReload();
    dlg.DestroyWindow();
}

// The rows arrive unsorted and are ordered by time as numbers: 93000 comes before 103000, although
// as text it would come after. All columns have to move together, which the ids show.
TEST_F(NewsViewerTest, ViewerSortsAFlashListByTime)
{
    CNewsListBlock list;
    list.m_arTitles = {"c", "a", "b"};
    list.m_arTimes = {"103000", "93000", "100000"};
    list.m_arDates = {"20240103", "20240103", "20240103"};
    list.m_arIds = {"3", "1", "2"};
    list.m_arAuthors = {"", "", ""};
    list.m_arSources = {"", "", ""};
    list.m_nSelected = 0;
    CNewsViewDlg dlg(nullptr);
    dlg.m_pSourceList = &list;
    dlg.m_strTime = "100000";
    ASSERT_TRUE(dlg.Create(CNewsViewDlg::IDD, nullptr));
    CInfoMineBlock& block = *dlg.m_pInfoBlock;
    ASSERT_EQ(block.m_store.m_today.Count(), 3);
    EXPECT_EQ(block.m_store.m_today.ids, (std::vector<CString>{"1", "2", "3"}));
    // Only 93000 lies before the key 100000, so one row is added to the clicked row 0, giving 1,
    // the row whose time is 100000.
    EXPECT_EQ(block.m_nSelected, 1) << "the clicked row plus the rows before its time";
    EXPECT_EQ(block.m_bNoList, 0);
    block.WaitForReload();
    dlg.DestroyWindow();

    NewsRowSet set;
    set.titles = {"x", "y"};
    set.times = {"93000", "80000"};
    // 80000 lies before 93000, yet the result is 0 for this key; the rows are sorted all the same.
    // The set has only titles and times, so the sort must cope with empty columns.
    EXPECT_EQ(CNewsViewDlg::SortByTime(set, 93000), 0) << "a key of 93000 adds nothing";
    EXPECT_EQ(set.titles, (std::vector<CString>{"y", "x"}));
}

// The item's strings go in a fixed order: title, id, author, source, date.
TEST_F(NewsViewerTest, OpenedViewersShowTheirItemAndAreLetGoOnceClosed)
{
    CNewsViewDlg* pFirst = OpenNewsViewer(4, nullptr, CString(), {"播报", "77", "甲", "乙", "20240103"});
    ASSERT_NE(pFirst, nullptr);
    EXPECT_TRUE(pFirst->IsWindowVisible());
    CInfoMineBlock& block = *pFirst->m_pInfoBlock;
    EXPECT_EQ(block.m_store.m_nContentKind, 4);
    EXPECT_EQ(block.m_store.m_today.titles, (std::vector<CString>{"播报"}));
    EXPECT_EQ(block.m_store.m_today.ids, (std::vector<CString>{"77"}));
    EXPECT_EQ(block.m_store.m_today.sources, (std::vector<CString>{"乙"}));
    EXPECT_EQ(block.m_bStandAlone, 1);
    // The close button ends the viewer; the view is asked to take the focus.
    block.LButtonDown(block.m_close.m_rect.CenterPoint());
    EXPECT_TRUE(pFirst->IsClosed());
    EXPECT_FALSE(pFirst->IsWindowVisible());
    // A closed viewer still exists until the next one opens, so its block may be used here but not
    // after the second call.
    block.WaitForReload();
    CNewsViewDlg* pSecond = OpenNewsViewer(2, nullptr, CString(), {"大盘", "78", "", "", "20240103"});
    ASSERT_NE(pSecond, nullptr);
    pSecond->m_pInfoBlock->WaitForReload();
    // Ends the remaining viewer before the test's host goes away.
    CloseNewsViewers();
}

TEST_F(NewsViewerTest, ViewersOverATabBlockAndANewsColumnItem)
{
    // A news tab block's market list becomes the viewer's list, its selected
    // row the shown one; closing runs the opener's callback once.
    CNewsTabBlock tabs;
    tabs.m_bMarket = 1;
    // The three rows share one id on purpose of the check: the selected row has to be carried over
    // by its index, as the id could not tell them apart.
    for (const char* title : {"甲", "乙", "丙"}) {
        NewsRowSet& today = tabs.m_store.m_today;
        today.titles.push_back(title);
        today.ids.push_back("5");
        today.times.push_back("93000");
        today.dates.push_back("20240103");
        today.authors.push_back("");
        today.sources.push_back("");
    }
    tabs.m_nSelected = 2;
    int nClosed = 0;
    CNewsViewDlg* pViewer = OpenNewsViewerOnTabs(2, &tabs, [&] { ++nClosed; });
    ASSERT_NE(pViewer, nullptr);
    EXPECT_EQ(pViewer->m_pSourceTabs, nullptr);  // the lists were copied
    CInfoMineBlock& block = *pViewer->m_pInfoBlock;
    EXPECT_EQ(block.m_store.m_nContentKind, 2);
    EXPECT_EQ(block.m_store.m_today.titles, (std::vector<CString>{"甲", "乙", "丙"}));
    EXPECT_EQ(block.m_nSelected, 2);
    CloseKeptNewsViewer(pViewer);
    // The second close must find the viewer already closed and leave the callback alone, so the
    // count stays at 1.
    CloseKeptNewsViewer(pViewer);
    EXPECT_TRUE(pViewer->IsClosed());
    EXPECT_EQ(nClosed, 1);
    // Without a tab block no viewer is made, and the caller gets null.
    EXPECT_EQ(OpenNewsViewerOnTabs(1, nullptr, [&] { ++nClosed; }), nullptr);
    block.WaitForReload();  // the closed viewer is let go when the next one opens

    // A web page's news link: one item of a column, with its class id.
    CNewsViewDlg* pColumn = OpenNewsColumnViewer("000123", {"栏目新闻", "91", "作者", "来源", "20240104"});
    ASSERT_NE(pColumn, nullptr);
    EXPECT_EQ(pColumn->m_pInfoBlock->m_store.m_nContentKind, 5);
    EXPECT_EQ(pColumn->m_pInfoBlock->m_store.m_strClassId, "000123");
    EXPECT_EQ(pColumn->m_pInfoBlock->m_store.m_today.ids, (std::vector<CString>{"91"}));
    pColumn->m_pInfoBlock->WaitForReload();
    CloseNewsViewers();
}

// One row of the filter table: the popup's time key, the news row's time and date, and whether the
// row should be taken.
struct FlashCase
{
    const char* pszKey;
    const char* pszTime;
    int nDate;
    BOOL bTaken;
};

TEST_F(NewsViewerTest, FlashTimeFilter)
{
    // Today's date is an argument of the filter, so the table does not depend on the clock.
    const int nToday = 20240103;
    // The cases show a different rule by key. At 093000 it takes today's rows up to that time and
    // the previous day's afternoon; at 101500 only today's equal time; at 120000 the span holding
    // 113000 and 125959 but not 131000; from 150000 on, today's rows from 150000 onward.
    const FlashCase cases[] = {
        {"093000", "080000", nToday, TRUE},      {"093000", "093000", nToday, TRUE},
        {"093000", "100000", nToday, FALSE},     {"093000", "140000", 20240102, TRUE},
        {"101500", "101500", nToday, TRUE},      {"101500", "101600", nToday, FALSE},
        {"101500", "101500", 20240102, FALSE},   {"120000", "113000", nToday, TRUE},
        {"120000", "125959", nToday, TRUE},      {"120000", "131000", nToday, FALSE},
        {"150000", "150000", nToday, TRUE},      {"150500", "160000", nToday, TRUE},
        {"150000", "145900", nToday, FALSE},     {"150000", "160000", 20240102, FALSE},
    };
    for (const FlashCase& c : cases)
        EXPECT_EQ(NewsFlashTakesRow(c.pszKey, c.pszTime, c.nDate, nToday), c.bTaken)
            << c.pszKey << " " << c.pszTime << " " << c.nDate;
}

// Follows a press from the popup's window to the host. The dialog object is held by pointer and
// outlives its window, so IsWindow can still be asked at the end.
TEST_F(NewsViewerTest, FlashPressOnAHeadlineOpensOneViewerAndCloses)
{
    CNewsListBlock list;
    list.m_arTitles = {"一", "二"};
    list.m_arTimes = {"101500", "101500"};
    list.m_arDates = {"20240103", "20240103"};
    list.m_arIds = {"1", "2"};
    auto dlg = std::make_unique<CNewsFlashDlg>(nullptr);
    dlg->m_pSourceList = &list;
    dlg->m_nRowHeight = 16;
    dlg->m_rcPlace = CRect(0, 0, 200, 80);
    ASSERT_TRUE(dlg->Create(CNewsFlashDlg::IDD, nullptr));
    dlg->MoveWindow(CRect(10, 10, 210, 90));
    // The header line plus two headlines. No time key is set, and both rows are shown although
    // their date is a fixed one.
    ASSERT_EQ(dlg->GetLines().size(), 3u);
    EXPECT_EQ(dlg->GetLines()[0], CString("新闻 - 即时信息"));
    CNewsFlashBlock& block = *dlg->m_pFlash;
    CDC* pDC = dlg->GetDC();
    // Drawn before pressing, because a press is matched against the row rectangles, one for each
    // headline and none for the header.
    block.Draw(pDC, TRUE);
    dlg->ReleaseDC(pDC);
    ASSERT_EQ(block.m_rowRects.size(), 2u);
    // A press on the header opens nothing.
    block.LButtonDown(block.m_rcHeader.CenterPoint());
    EXPECT_TRUE(host->opened.empty());
    // The point is copied out first, since the press ends the window the block belongs to.
    const CPoint pt = block.m_rowRects[1].CenterPoint();
    dlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ASSERT_EQ(host->opened.size(), 1u) << "exactly one viewer";
    EXPECT_EQ(host->opened[0].nKind, 1);
    EXPECT_EQ(host->opened[0].pSource, &list);
    // The popup must select the pressed row in the source list before it asks for the viewer; the
    // host copied the selection during the call.
    EXPECT_EQ(host->opened[0].nSelected, 1);
    EXPECT_FALSE(dlg->IsWindow()) << "the press closes the popup";
}

TEST_F(NewsViewerTest, FlashFiltersItsSourceAndKeepsHistoryItems)
{
    CNewsListBlock list;
    list.m_arTitles = {"早", "午", "晚"};
    list.m_arTimes = {"080000", "120000", "151000"};
    // The popup filters against the current date, so the rows need today's date and not a fixed
    // one.
    const CString strToday = [] {
        CString s;
        s.Format("%d", NewsListToday());
        return s;
    }();
    list.m_arDates = {strToday, strToday, strToday};
    CNewsFlashDlg dlg(nullptr);
    dlg.m_pSourceList = &list;
    dlg.m_strTime = "120000";
    dlg.m_rcPlace = CRect(0, 0, 200, 80);
    ASSERT_TRUE(dlg.Create(CNewsFlashDlg::IDD, nullptr));
    // For the key 120000 the rows at 080000 and 151000 fall outside the span, which leaves one
    // headline under the header.
    EXPECT_EQ(dlg.GetLines(), (std::vector<CString>{"新闻 - 即时信息", "午"}));
    EXPECT_EQ(dlg.m_pFlash->m_rcOwn, CRect(0, 0, 205, 85)) << "the place's size + 5";
    dlg.DestroyWindow();

    // Without a source list the popup shows the vectors it was given, and the block is marked as
    // history. A press then hands over the item's own strings with kind 6 instead of a row in a
    // list.
    CNewsFlashDlg history(nullptr);
    history.m_titles = {"旧闻"};
    history.m_ids = {"9"};
    history.m_authors = {"甲"};
    history.m_sources = {"乙"};
    history.m_dates = {"20230101"};
    history.m_rcPlace = CRect(0, 0, 200, 40);
    ASSERT_TRUE(history.Create(CNewsFlashDlg::IDD, nullptr));
    CNewsFlashBlock& block = *history.m_pFlash;
    EXPECT_EQ(block.m_bHistory, 1);
    CDC* pDC = history.GetDC();
    block.Draw(pDC, TRUE);
    history.ReleaseDC(pDC);
    ASSERT_EQ(block.m_rowRects.size(), 1u);
    block.LButtonDown(block.m_rowRects[0].CenterPoint());
    ASSERT_EQ(host->opened.size(), 1u);
    EXPECT_EQ(host->opened[0].nKind, 6);
    EXPECT_EQ(host->opened[0].item, (std::vector<CString>{"旧闻", "9", "甲", "乙", "20230101"}));
    history.DestroyWindow();
}

}  // namespace
