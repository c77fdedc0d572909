// The broadcast pane on the offscreen platform: its rows from the three web
// lists, the default tabs, the broadcast line's ticks (fade, change, jump,
// wrap), its layout, and what its buttons and tabs ask of the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "BlockTestHost.h"
#include "news/BroadcastBlock.h"
#include "news/NewsHost.h"
#include "news/NewsTextBlock.h"
#include "news/WebDownload.h"
#include "news/WebIndex.h"

namespace {

NewsTitleRecord Record(int nKind, int nId, int nTime, const char* pszTitle)
{
    NewsTitleRecord r{};
    r.nCategory = static_cast<int16_t>(nKind);
    r.nNewsId = nId;
    r.nDate = 20240103;
    r.nTime = nTime;
    std::strncpy(r.szTitle, pszTitle, sizeof(r.szTitle) - 1);
    std::strncpy(r.szSource, "来源", sizeof(r.szSource) - 1);
    return r;
}

F9NewsItem ColumnItem(const char* pszColumn, const char* pszId, const char* pszTitle)
{
    F9NewsItem it;
    SetFieldText(it.szColumn, pszColumn);
    SetFieldText(it.szNewsId, pszId);
    SetFieldText(it.szTitle, pszTitle);
    it.nDate = 20240103;
    it.nTime = 101500;
    return it;
}

// The main view as the pane sees it.
class ViewCalls : public CNewsHost
{
public:
    ViewCalls() { SetNewsHost(this); }
    ~ViewCalls() override { SetNewsHost(nullptr); }
    BOOL FindNews(int, int) override { return FALSE; }
    void InsertNews(const NewsTitleRecord&) override {}
    void PostFrameMessage(UINT) override {}
    int ParseStockCode(const CString&) override { return -1; }
    std::vector<CString>* GetNewsColumns() override { return &columns; }
    void LayoutTicker(int nMode) override { layouts.push_back(nMode); }
    void ShowBroadcastPage() override { ++nPages; }
    void ChooseNewsTags(BOOL bFromTicker) override { chooses.push_back(bFromTicker); }
    BOOL IsBroadcastPageShown() override { return bPage; }
    void EndBroadcastPage() override { ++nEnds; }

    std::vector<CString> columns;
    std::vector<int> layouts;
    std::vector<BOOL> chooses;
    int nPages = 0;
    int nEnds = 0;
    BOOL bPage = FALSE;
};

class BroadcastTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<blocktest::TestHost>(1200, 400);
        std::vector<NewsTitleRecord> today;
        for (int i = 0; i < 12; ++i) today.push_back(Record(2, 100 + i, 93000 + i * 100, "大盘评述"));
        today.insert(today.begin() + 3, Record(1, 99, 93000, "个股新闻"));
        GetWebLists().m_todayNews.Set(today);
        GetWebLists().m_marqueeNews.Set({Record(4, 1, 93000, "播报一"), Record(4, 2, 101500, "播报二"),
                                         Record(4, 3, 143000, "播报三")});
        GetWebLists().m_f9News.Set({ColumnItem("证券要闻", "A1", "要闻一"), ColumnItem("其他", "B1", "别的"),
                                    ColumnItem("证券要闻", "A2", "要闻二")});
        GetWebLists().m_bWebIdle = 1;
    }
    void TearDown() override
    {
        GetWebLists().m_todayNews.Set({});
        GetWebLists().m_marqueeNews.Set({});
        GetWebLists().m_f9News.Set({});
        GetWebLists().m_bWebIdle = 0;
    }
    void Paint(CLBtInfoBlock& block)
    {
        CDC* pDC = host->GetDC();
        block.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    }
    std::vector<CString> Titles(const CLBtInfoBlock& block) const
    {
        std::vector<CString> titles;
        for (const auto& p : block.m_items) titles.push_back(p->strTitle);
        return titles;
    }

    std::unique_ptr<blocktest::TestHost> host;
    ViewCalls view;
};

TEST_F(BroadcastTest, RowsComeFromTheListOfTheTab)
{
    CLBtInfoBlock block;
    block.SetCompact(FALSE);
    block.m_strCurTab = MARKET_NEWS_TAB;
    block.LoadItems();
    ASSERT_EQ(10u, block.m_items.size()) << "the first ten kind-2 records";
    EXPECT_EQ(CString("100"), block.m_items[0]->strNewsId);
    EXPECT_EQ(CString("109"), block.m_items[9]->strNewsId);
    EXPECT_EQ(CString("09:30"), block.m_items[0]->strTime);
    EXPECT_EQ(CString("20240103"), block.m_items[0]->strDate);
    block.m_strCurTab = BROADCAST_TAB;
    block.LoadItems();
    EXPECT_EQ((std::vector<CString>{"播报一", "播报二", "播报三"}), Titles(block));
    block.m_strCurTab = "证券要闻";
    block.LoadItems();
    EXPECT_EQ((std::vector<CString>{"要闻一", "要闻二"}), Titles(block));
    EXPECT_EQ(CString("A2"), block.m_items[1]->strNewsId);
    EXPECT_EQ(CString("10:15"), block.m_items[1]->strTime);
    // While a pass of the web-content thread runs the tab stays empty.
    GetWebLists().m_bWebIdle = 0;
    block.LoadItems();
    EXPECT_TRUE(block.m_items.empty());
}

TEST_F(BroadcastTest, DefaultTabsFillTheViewsColumnsAndChosenColumnsMakeTheTabs)
{
    CLBtInfoBlock block;
    block.SetCompact(FALSE);
    block.Init();
    ASSERT_EQ(4u, block.m_tabs.size());
    EXPECT_EQ((std::vector<CString>{"证券要闻", "大盘资讯", "Tavrin解盘", "实时播报"}), view.columns);
    for (const auto& p : block.m_tabs) EXPECT_EQ(p->m_strCaption == BROADCAST_TAB, p->m_bSelected) << p->m_strCaption.GetString();
    EXPECT_EQ(3u, block.m_items.size()) << "the broadcast tab's rows";
    view.columns = {"证券要闻", "其他"};
    block.RebuildTabs();
    ASSERT_EQ(2u, block.m_tabs.size());
    EXPECT_EQ(CString("其他"), block.m_tabs[1]->m_strCaption);
    EXPECT_EQ(0, block.m_tabs[1]->m_bSelected);
}

TEST_F(BroadcastTest, LineFadesInChangesEveryFortyTicksAndJumps)
{
    CLBtInfoBlock block;
    block.Init();
    block.SetRect(0, 300, 800, 325);
    EXPECT_EQ(CRect(150, 302, 800, 323), block.m_rcLine);
    // Nothing is on the line before the first change.
    for (int i = 0; i < 10; ++i) block.OnTimer();
    EXPECT_EQ(250, block.m_nFade);
    EXPECT_TRUE(block.m_strLine.IsEmpty());
    for (int i = 0; i < 31; ++i) block.OnTimer();
    EXPECT_EQ(0, block.m_nTick);
    EXPECT_EQ(1, block.m_nLineIndex);
    EXPECT_EQ(CString("[实时播报] 10:15   播报二"), block.m_strLine);
    // The fade is not reset: its low bits run on from 255.
    block.OnTimer();
    EXPECT_EQ(24, block.m_nFade & 0xFF);
    // Next twice within one tick: two records on at the next tick.
    block.LButtonUp(block.m_btnNext.GetRect().CenterPoint());
    block.LButtonUp(block.m_btnNext.GetRect().CenterPoint());
    EXPECT_EQ(2, block.m_nLineJump);
    block.OnTimer();
    // 1 + 2 is past the last record: the first.
    EXPECT_EQ(0, block.m_nLineIndex);
    EXPECT_EQ(CString("[实时播报] 09:30   播报一"), block.m_strLine);
    block.LButtonUp(block.m_btnPrev.GetRect().CenterPoint());
    block.OnTimer();
    EXPECT_EQ(0, block.m_nLineIndex) << "before the first wraps to the first";
    // An empty list the web server answered leaves the line as it was.
    GetWebLists().m_marqueeNews.Set({});
    GetWebLists().m_nWebAnswer = WEB_LIST_ANSWERED;
    block.m_nLineJump = 1;
    block.OnTimer();
    EXPECT_EQ(CString("[实时播报] 09:30   播报一"), block.m_strLine);
    // The line is drawn in the fade's grey.
    block.m_nFade = 0x1C8;
    Paint(block);
    // Text pixels are greys no brighter than the fade's (smoothed edges
    // darker); the background is RGB(30,30,30).
    int nBrightest = 0;
    for (int x = 150; x < 400; ++x)
        for (int y = 302; y < 323; ++y) {
            const COLORREF c = host->Pixel(x, y);
            if (GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) nBrightest = std::max(nBrightest, GetRValue(c));
        }
    EXPECT_GT(nBrightest, 0x80);
    EXPECT_LE(nBrightest, 0xC8);
    EXPECT_EQ(RGB(30, 30, 30), host->Pixel(700, 320));
    GetWebLists().m_nWebAnswer = WEB_LIST_NOT_ASKED;
}

// The one-line layout while the web server gives no broadcast: at each change
// of its cycle the line says the news is on its way, then that the network
// failed, and takes the first record at the change after the records came.
TEST_F(BroadcastTest, LineSaysWhatTheWebDidAndFillsByItself)
{
    const std::vector<NewsTitleRecord> marquee = *GetWebLists().m_marqueeNews.Get();
    GetWebLists().m_marqueeNews.Set({});
    GetWebLists().m_nWebAnswer = WEB_LIST_NOT_ASKED;
    CLBtInfoBlock block;
    block.Init();
    block.SetRect(0, 300, 800, 325);
    blocktest::DrawnTexts drawn;
    const auto cycle = [&] {
        drawn.Clear();
        for (int i = 0; i <= BROADCAST_LINE_TICKS; ++i) block.OnTimer();
        Paint(block);
        CString str;
        for (size_t i = 0; i < drawn.texts.size(); ++i)
            if (block.m_rcLine.PtInRect(drawn.rects[i].CenterPoint())) str = drawn.texts[i];
        return str;
    };
    const struct {
        int nAnswer;
        BOOL bRecords;
        const char* pszLine;
    } steps[] = {
        {WEB_LIST_NOT_ASKED, FALSE, "[实时播报] 正在获取资料，请稍候……"},
        {WEB_LIST_NO_ANSWER, FALSE, "[实时播报] 网络出现错误,请稍后再试!"},
        {WEB_LIST_NO_ANSWER, TRUE, "[实时播报] 09:30   播报一"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pszLine);
        GetWebLists().m_nWebAnswer = step.nAnswer;
        if (step.bRecords) GetWebLists().m_marqueeNews.Set(marquee);
        EXPECT_EQ(CString(step.pszLine), cycle());
    }
    GetWebLists().m_nWebAnswer = WEB_LIST_NOT_ASKED;
}

TEST_F(BroadcastTest, TabbedLayoutRowsTabsAndNarrowBlocks)
{
    CLBtInfoBlock block;
    block.SetCompact(FALSE);
    block.Init();
    block.SetRect(0, 100, 900, 225);
    block.Data(TRUE);
    Paint(block);
    // Rows every 25 pixels from the second line on, while they fit.
    ASSERT_EQ(3u, block.m_items.size());
    EXPECT_EQ(CRect(65, 130, 879, 150), block.m_items[0]->rc);
    EXPECT_EQ(CRect(65, 180, 879, 200), block.m_items[2]->rc);
    // (900 / 100) - 3 = 6 tabs fit: all four, the first at 50 + 101.
    EXPECT_EQ(151, block.m_tabs[0]->m_rcTab.left);
    EXPECT_EQ(104, block.m_tabs[0]->m_rcTab.top);
    EXPECT_EQ(151 + 3 * 101, block.m_tabs[3]->m_rcTab.left);
    host->SaveImage("broadcast_tabbed.png");
    // Hovering a row highlights it alone.
    block.MouseMove(block.m_items[1]->rc.CenterPoint());
    EXPECT_EQ(0, block.m_items[0]->bHighlight);
    EXPECT_EQ(1, block.m_items[1]->bHighlight);
    // A block narrower than 400 pixels draws no tab.
    block.SetRect(0, 100, 390, 225);
    Paint(block);
    for (const auto& p : block.m_tabs) EXPECT_TRUE(p->m_rcTab.IsRectEmpty());
}

// The tabbed list opened while the web server gives nothing: its tab says
// the news is on its way, then that the network failed, and the tick shows
// the rows once a pass brings them, without a click.
TEST_F(BroadcastTest, TabbedListSaysWhatTheWebDidAndFillsByItself)
{
    const std::vector<NewsTitleRecord> marquee = *GetWebLists().m_marqueeNews.Get();
    GetWebLists().m_marqueeNews.Set({});
    GetWebLists().m_nWebAnswer = WEB_LIST_NOT_ASKED;
    CLBtInfoBlock block;
    block.SetCompact(FALSE);
    block.Init();
    block.SetRect(0, 100, 900, 225);
    ASSERT_EQ(CString(BROADCAST_TAB), block.m_strCurTab);
    ASSERT_TRUE(block.m_items.empty());
    const CRect rcRows(25, 125, 879, 225);
    blocktest::DrawnTexts drawn;
    const auto said = [&] {
        drawn.Clear();
        Paint(block);
        CString str;
        for (size_t i = 0; i < drawn.texts.size(); ++i)
            if (drawn.rects[i] == rcRows) str += drawn.texts[i];
        return str;
    };
    EXPECT_EQ(CString(NEWS_TEXT_WAITING), said());

    GetWebLists().m_nWebAnswer = WEB_LIST_NO_ANSWER;
    block.OnTimer();
    EXPECT_EQ(CString(WEB_NO_ANSWER_TEXT), said());

    GetWebLists().m_marqueeNews.Set(marquee);
    GetWebLists().m_nWebAnswer = WEB_LIST_ANSWERED;
    block.OnTimer();
    EXPECT_EQ((std::vector<CString>{"播报一", "播报二", "播报三"}), Titles(block)) << "the tick fills the tab";
    EXPECT_EQ(CString(), said());
    EXPECT_FALSE(block.m_items[0]->rc.IsRectEmpty()) << "drawn";
    GetWebLists().m_nWebAnswer = WEB_LIST_NOT_ASKED;
}

TEST_F(BroadcastTest, ButtonsAndTabsAskTheView)
{
    CLBtInfoBlock block;
    block.Init();
    block.SetRect(0, 100, 900, 225);
    Paint(block);
    // The one-line size button makes the ticker tall with tabs and rows.
    block.LButtonUp(block.m_btnSizeLine.GetRect().CenterPoint());
    EXPECT_EQ((std::vector<int>{0}), view.layouts);
    EXPECT_EQ(4u, block.m_tabs.size());
    block.SetCompact(FALSE);
    Paint(block);
    // Choose columns, then full screen.
    block.LButtonUp(block.m_btnCustom.GetRect().CenterPoint());
    EXPECT_EQ((std::vector<BOOL>{TRUE}), view.chooses);
    block.LButtonUp(block.m_btnFull.GetRect().CenterPoint());
    EXPECT_EQ((std::vector<int>{0, 2}), view.layouts);
    EXPECT_EQ(1, view.nPages);
    // A tab click selects it and loads its rows.
    block.LButtonUp(block.m_tabs[0]->m_rcTab.CenterPoint());
    EXPECT_EQ(CString("证券要闻"), block.m_strCurTab);
    EXPECT_EQ(1, block.m_tabs[0]->m_bSelected);
    EXPECT_EQ(2u, block.m_items.size());
    // Its close box removes the column from the view's list too.
    const CPoint ptClose = block.m_tabs[1]->m_rcClose.CenterPoint();
    block.MouseMove(block.m_tabs[1]->m_rcTab.CenterPoint());
    std::vector<CString> tips;
    EXPECT_TRUE(block.GetTipLines(ptClose.x, ptClose.y, &tips));
    EXPECT_EQ((std::vector<CString>{"关闭"}), tips);
    block.LButtonUp(ptClose);
    EXPECT_EQ(3u, block.m_tabs.size());
    EXPECT_EQ((std::vector<CString>{"证券要闻", "Tavrin解盘", "实时播报"}), view.columns);
    // While the enlarged page shows, the size button does nothing.
    view.bPage = TRUE;
    block.LButtonUp(block.m_btnSize.GetRect().CenterPoint());
    EXPECT_EQ((std::vector<int>{0, 2}), view.layouts);
}

TEST_F(BroadcastTest, EnlargedPageClosesThroughTheViewAndEndsTheFlag)
{
    {
        CInfoZoomBlock page;
        page.m_bEnlarged = 1;
        page.Init();
        page.SetRect(0, 0, 1000, 300);
        Paint(page);
        std::vector<CString> tips;
        const CPoint ptFull = page.m_btnFull.GetRect().CenterPoint();
        EXPECT_TRUE(page.GetTipLines(ptFull.x, ptFull.y, &tips));
        EXPECT_EQ((std::vector<CString>{"恢复小屏"}), tips);
        page.LButtonUp(page.m_btnCustom.GetRect().CenterPoint());
        EXPECT_EQ((std::vector<BOOL>{FALSE}), view.chooses);
        page.LButtonUp(ptFull);
        page.LButtonUp(page.m_btnSize.GetRect().CenterPoint());
        EXPECT_EQ((std::vector<int>{3, 4}), view.layouts);
    }
    EXPECT_EQ(1, view.nEnds);
}

}  // namespace
