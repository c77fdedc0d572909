// The news blocks against the simulator on loopback: the headline list
// fills and adds its headlines to the news list once, a news text arrives
// over the wire into its local file, a stock's F10 basic figures reach its
// record, and the F10 screen shows a stock's documents and its error page.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <QImage>

#include "BlockTestHost.h"
#include "NetTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/AppSession.h"
#include "net/QuoteServerSocket.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/QuoteCell.h"
#include "news/F10BaseBlock.h"
#include "news/F10Text.h"
#include "news/NewsHost.h"
#include "news/InfoMineBlock.h"
#include "news/NewsTabBlock.h"
#include "news/NewsViewDlg.h"
#include "news/NewsTextBlock.h"
#include "news/NewsTitleBlock.h"
#include "news/TxtBlock.h"
#include "news/UrlList.h"
#include "news/WebIndex.h"
#include "news/WebRetry.h"
#include "platform/Dc.h"
#include "platform/Gbk.h"
#include "platform/HttpClient.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"
#include "webservice/SoapEndpoint.h"

using namespace nettest;

namespace {

constexpr int kDate = 20240103;

class BlockView : public TestView
{
public:
    void OnDataArrived() override
    {
        TestView::OnDataArrived();
        if (m_pBlock) m_pBlock->Data(TRUE);
    }
    CBlockBase* m_pBlock = nullptr;
};

// The application's news list and the frame's messages.
class NewsHost : public CNewsHost
{
public:
    NewsHost() { SetNewsHost(this); }
    ~NewsHost() override { SetNewsHost(nullptr); }
    BOOL FindNews(int nDate, int nNewsId) override
    {
        return std::any_of(m_news.begin(), m_news.end(),
                           [&](const NewsTitleRecord& r) { return r.nDate == nDate && r.nNewsId == nNewsId; });
    }
    void InsertNews(const NewsTitleRecord& record) override { m_news.push_back(record); }
    void PostFrameMessage(UINT nMessage) override { m_messages.push_back(nMessage); }
    int ParseStockCode(const CString& strCode) override { return GetDataTables().FindStock(std::atoi(strCode)) ? std::atoi(strCode) : -1; }
    int Count(UINT nMessage) const { return static_cast<int>(std::count(m_messages.begin(), m_messages.end(), nMessage)); }
    std::vector<NewsTitleRecord> m_news;
    std::vector<UINT> m_messages;
};

class NewsBlocksSim : public ::testing::Test
{
protected:
    void Start(const std::vector<std::string>& extra = {})
    {
        blocktest::EnsureApp();
        StartCleanSession(dir.path());
        view = std::make_unique<BlockView>();
        DefaultColorScheme(g_colorTable);
        std::vector<std::string> args = {"--date", std::to_string(kDate)};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(sim.Start(dir.path(), args));
        m_nHttpPort = sim.HttpPort();
        host = std::make_unique<blocktest::TestHost>(1600, 1000, &view->m_data);
        view->Connect(sim.AuthPort());
        ASSERT_TRUE(PumpUntil([&] { return GetAppSession().m_bOnline && GetDataTables().GetTradeDateInt() == kDate; }));
        // Serials 101 to 105 belong to the main frame's panes.
        while (GetDataTables().NextRequestSerial() < 110) {
        }
        for (int nCode : {600000, 600004, 600006}) testsupport::AddStock(nCode, "测试股");
        GetUrlList().Set({CUrlItem{"webservice", CString(("http://127.0.0.1:" + std::to_string(m_nHttpPort)).c_str())}});
    }
    // The F10 screen of 600000 laid out over the host, before its data.
    static void OpenF10(CTxtBlock& screen)
    {
        screen.SetStockId(600000);
        screen.Init();
        screen.SetRect(0, 0, 1600, 1000);
    }
    // The F10 screen of 600000 shown in the view while the web server does
    // not answer: the text that the network failed (not that there is no
    // document), drawn alone in the middle, and no tab titled.
    void ShowF10WithoutTheWebServer(CTxtBlock& screen)
    {
        OpenF10(screen);
        view->m_pBlock = &screen;
        screen.AddData();
        ASSERT_EQ(1u, screen.m_lines.size());
        EXPECT_EQ(CString(WEB_NO_ANSWER_TEXT), screen.m_lines[0]);
        EXPECT_TRUE(screen.m_tabs[0].strTitle.IsEmpty());
        blocktest::DrawnTexts drawn;
        CDC* pDC = host->GetDC();
        screen.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        EXPECT_FALSE(drawn.Has(F10_NO_DOCUMENT));
        ASSERT_TRUE(drawn.Has(WEB_NO_ANSWER_TEXT));
        EXPECT_EQ(drawn.RectOf(WEB_NO_ANSWER_TEXT), screen.m_rect) << "centred in the block";
    }
    // An error answer for the document is never kept. What the screen says
    // follows the answer: a page in place of the text (the server's way of
    // saying there is none) gives the text that there is no document, a server
    // error (5xx) the text that the network failed.
    void ExpectF10DocumentFaultText(const char* pszFault, const char* pszText)
    {
        ASSERT_NO_FATAL_FAILURE(Start({"--news-fault", pszFault, "--news-fault-match", "_1.txt"}));
        ASSERT_TRUE(PumpUntil([&] { return GetDataTables().FindStock(600000) != nullptr; }));
        CTxtBlock screen;
        OpenF10(screen);
        screen.AddData();
        ASSERT_EQ(1u, screen.m_lines.size());
        EXPECT_EQ(CString(pszText), screen.m_lines[0]);
        EXPECT_TRUE(screen.m_strPath.IsEmpty());
        EXPECT_FALSE(FileExists(F10LocalPath("SH600000_1.txt")));
        // The next stock's failure does not show the previous stock's document.
        screen.LButtonDown(screen.m_tabs[1].rc.CenterPoint());
        EXPECT_FALSE(IsF10Notice(screen.m_lines[0]));
        screen.SwitchStock(600004);
        if (GetDataTables().FindStock(600004)) {
            ASSERT_EQ(1u, screen.m_lines.size());
            EXPECT_EQ(CString(pszText), screen.m_lines[0]);
        }
    }
    void TearDown() override
    {
        SetWebRetryInterval(WEB_RETRY_MS);
        if (view) view->m_pBlock = nullptr;
        GetUrlList().Set({});
    }

    testsupport::TempDir dir;
    Simulator sim;
    std::unique_ptr<BlockView> view;
    std::unique_ptr<blocktest::TestHost> host;
    NewsHost news;
    int m_nHttpPort = 0;
};

}  // namespace

TEST_F(NewsBlocksSim, HeadlineListFillsAndInsertsEachHeadlineOnce)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CNewsTitleBlock list;
    list.m_nCategory = 100;
    list.SetRect(0, 0, 800, 600);
    view->m_pBlock = &list;
    list.AddData();
    ASSERT_TRUE(PumpUntil([&] { return list.m_nTotal > 0 && list.m_nHighLoaded > 0; }));
    const NewsTitleRecord* pFirst = list.Row(0);
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(100, pFirst->nCategory);
    EXPECT_NE(CString(FieldText(pFirst->szTitle)).Find("-"), -1) << "window titles carry their code";
    const size_t nInserted = news.m_news.size();
    EXPECT_EQ(static_cast<size_t>(list.m_nHighLoaded - list.m_nLowLoaded), nInserted);
    EXPECT_EQ(1, news.Count(WM_NEWS_TITLES_STORED));
    // The same headlines again add nothing to the news list.
    list.m_nTotal = -1;
    list.AddData();
    ASSERT_TRUE(PumpUntil([&] { return news.Count(WM_NEWS_TITLES_STORED) == 2; }));
    EXPECT_EQ(nInserted, news.m_news.size());
    CDC* pDC = host->GetDC();
    list.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("news_titles.png");

    // Enter opens the selected headline as a news text screen.
    list.m_nSelected = 0;
    list.KeyDown(13);
    EXPECT_TRUE(list.m_bReturn);
}

TEST_F(NewsBlocksSim, NewsTextArrivesIntoItsLocalFile)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CNewsTitleBlock list;
    list.m_nCategory = 300;
    list.SetRect(0, 0, 800, 600);
    view->m_pBlock = &list;
    list.AddData();
    ASSERT_TRUE(PumpUntil([&] { return list.m_nHighLoaded > 0; }));
    const NewsTitleRecord record = *list.Row(0);

    CNewsTextBlock text;
    text.SetNews(record.nNewsId, record.nDate, FieldText(record.szTitle));
    text.SetRect(0, 0, 800, 600);
    view->m_pBlock = &text;
    text.AddData();
    EXPECT_TRUE(text.m_bLocalCopy);
    EXPECT_EQ(0, text.m_nTotal) << "no local copy yet";
    ASSERT_TRUE(PumpUntil([&] { return text.m_nHave > 0 && news.Count(WM_NEWS_TEXT_WRITTEN) == 1; }));
    EXPECT_FALSE(text.m_bLocalCopy);
    EXPECT_EQ(text.m_nTotal, text.m_nHave);
    EXPECT_EQ(FieldText(record.szTitle), text.m_lines[0]);
    const std::string file = testsupport::ReadFileBytes(dir.file("data/news/" + [&] {
        char name[16];
        std::snprintf(name, sizeof(name), "%08d.txt", record.nNewsId);
        return std::string(name);
    }()));
    EXPECT_EQ(0u, file.find(FieldText(record.szTitle).str() + "\r\n"));

    // A second opening shows the local copy until the server answers.
    CNewsTextBlock again;
    again.SetNews(record.nNewsId, record.nDate, "");
    again.SetRect(0, 0, 800, 600);
    view->m_pBlock = &again;
    again.AddData();
    EXPECT_TRUE(again.m_bLocalCopy);
    EXPECT_EQ(text.m_nTotal, again.m_nTotal);
    CDC* pDC = host->GetDC();
    text.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("news_text.png");
}

TEST_F(NewsBlocksSim, F10BasicFiguresReachTheStockRecord)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CGoods* pGoods = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (pGoods = GetDataTables().FindStock(600000)) != nullptr; }));
    CF10BaseBlock base;
    base.SetStockId(600000);
    base.m_nStockId = 600000;
    base.SetRect(0, 0, 300, 300);
    view->m_pBlock = &base;
    base.AddData();
    ASSERT_TRUE(PumpUntil([&] { return pGoods->m_nReportDate > 0; }));
    EXPECT_EQ(20231231, pGoods->m_nReportDate);
    EXPECT_GT(pGoods->m_fTotalShares, 0);
    EXPECT_FALSE(pGoods->m_strAdvice.IsEmpty());
    EXPECT_EQ("2023年12月31日", CF10BaseBlock::RowValue(*pGoods, 1));
    // The ratios come with the single-stock page's reply only: no row
    // without them, three decimals with them.
    EXPECT_EQ("", CF10BaseBlock::RowValue(*pGoods, 6));
    pGoods->m_fPeRatio = 12.5f;
    pGoods->m_fPbRatio = 2.35f;
    EXPECT_EQ("12.500", CF10BaseBlock::RowValue(*pGoods, 6));
    EXPECT_EQ("2.350", CF10BaseBlock::RowValue(*pGoods, 7));
    CDC* pDC = host->GetDC();
    base.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("f10_base.png");
}

// The 财务 panel's advice in panels from a small window's up: its lines hold
// whole characters inside the panel (a byte count took more than the face
// draws), a line break or the right edge starts a line at the panel's left,
// and a text with no room for all of it is left out, never ended mid-word.
TEST_F(NewsBlocksSim, F10AdviceWrapsInWholeCharactersAndShowsWhole)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CGoods* pGoods = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (pGoods = GetDataTables().FindStock(600000)) != nullptr; }));
    pGoods->m_nReportDate = 20231231;
    const struct
    {
        const char* pszAdvice;
        int nWidth, nHeight;
        const char* pszShown;  // the lines drawn, joined
        size_t nLines;         // how many at least
    } rows[] = {
        {"谨慎持有，关注量能变化。", 400, 300, "谨慎持有，关注量能变化。", 1},
        {"谨慎持有，关注量能变化。", 150, 300, "谨慎持有，关注量能变化。", 2},
        {"谨慎持有，关注量能变化。", 150, 121, "", 0},
        {"谨慎持有\r\n\r\n关注\t量能", 400, 300, "谨慎持有关注  量能", 2},
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 150, 300,
         "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 3},
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 150,
         150, "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.nWidth) + "x" + std::to_string(row.nHeight) + " " +
                     GbkToUtf8(CString(row.pszAdvice)));
        pGoods->m_strAdvice = row.pszAdvice;
        CF10BaseBlock base;
        base.m_nStockId = 600000;
        base.SetRect(0, 0, row.nWidth, row.nHeight);
        blocktest::DrawnTexts drawn;
        CDC* pDC = host->GetDC();
        base.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        const CRect rcCaption = drawn.RectOf("操作建议");
        ASSERT_FALSE(rcCaption.IsRectEmpty());
        std::string strShown;
        size_t nLines = 0;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            EXPECT_LE(drawn.widths[i], drawn.rects[i].Width()) << "cut: " << GbkToUtf8(drawn.texts[i]);
            EXPECT_LE(drawn.rects[i].bottom, row.nHeight) << GbkToUtf8(drawn.texts[i]);
            if (drawn.rects[i].top < rcCaption.top || drawn.texts[i] == "操作建议") continue;
            strShown += drawn.texts[i].str();
            ++nLines;
            if (drawn.rects[i].top > rcCaption.top) {
                EXPECT_EQ(drawn.rects[i].left, 1) << "a further line at the panel's left";
            }
        }
        EXPECT_EQ(GbkToUtf8(CString(strShown)), GbkToUtf8(CString(row.pszShown)));
        EXPECT_GE(nLines, row.nLines);
        EXPECT_EQ(drawn.Overprinted(CRect(0, 0, row.nWidth, row.nHeight)), std::vector<std::string>{});
    }
}

TEST_F(NewsBlocksSim, F10ScreenShowsDocumentsAndNeverKeepsAnErrorPage)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(PumpUntil([&] { return GetDataTables().FindStock(600000) != nullptr; }));
    CTxtBlock screen;
    OpenF10(screen);
    screen.AddData();
    EXPECT_EQ(5u, GetWebLists().m_f10Index.Get()->size());
    EXPECT_EQ("公司概况", screen.m_tabs[0].strTitle);
    EXPECT_EQ("", screen.m_tabs[5].strTitle);
    ASSERT_GT(screen.m_lines.size(), 10u);
    EXPECT_FALSE(IsF10Notice(screen.m_lines[0]));
    // A tab shows its document.
    screen.LButtonDown(screen.m_tabs[2].rc.CenterPoint());
    EXPECT_EQ("SH600000_3.txt", screen.DocumentName());
    EXPECT_EQ(1, screen.m_tabs[2].nSelected);
    EXPECT_NE(-1, screen.m_lines[0].Find("股东研究"));
    CDC* pDC = host->GetDC();
    screen.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("f10_screen.png");
}

// Up, PgUp, Home, the up button and the upper name box show the stock just
// before the shown one in the stock table; Down, PgDn, End, the down button
// and the lower box the one just after; the boxes name those two ("---" past
// either end). However the screen came to its stock: opened on it (a list,
// 10, the start page) or switched to it by a typed code (which stepped the
// boxes back by one, so PgUp skipped a stock), or a code the table lacks.
// The F10 screen of 600000, then another stock's index fetched: by an F10
// screen of 600004 (F10 typed on another stock) and as a stock page of 600006
// fetches it. Laid out again (shown again by Esc) the first screen's
// tabs are 600000's and a tab opens 600000's document; a fetch of 600000's
// index elsewhere reaches it.
TEST_F(NewsBlocksSim, F10TabsStayTheStocksOwnWhateverIsFetchedSince)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(PumpUntil([&] { return GetDataTables().FindStock(600000) != nullptr; }));
    CTxtBlock kept;
    OpenF10(kept);
    kept.AddData();
    ASSERT_EQ(CString("600000_1.txt"), kept.m_tabs[0].strFile);
    const auto fileOfTab = [&](int i) { return kept.m_tabs[i].strFile; };
    // A stock's index fetched into the shared list and told, as the stock
    // page's fetch does.
    const auto fetchForPage = [&](int nStock) {
        CHttpSession session;
        ASSERT_EQ(FetchF10IndexInto(session, GetUrlList().GetWebServiceUrl(), nStock, GetWebLists().m_f10Index),
                  WebDownloadResult::Ok);
        AnnounceF10Index(nStock, GetWebLists().m_f10Index.Get(), nullptr);
    };
    const struct
    {
        const char* pszWhat;
        std::function<void()> fetch;
    } rows[] = {
        {"an F10 screen of 600004",
         [&] {
             CTxtBlock other;
             other.SetStockId(600004);
             other.Init();
             other.SetRect(0, 0, 1600, 1000);
             other.AddData();
             ASSERT_EQ(CString("600004_1.txt"), other.m_tabs[0].strFile);
         }},
        {"the stock page's index of 600006",
         [&] { fetchForPage(600006); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        ASSERT_NO_FATAL_FAILURE(row.fetch());
        kept.SetRect(0, 0, 1600, 1000);
        EXPECT_EQ(CString("600000_1.txt"), fileOfTab(0));
        EXPECT_EQ(CString("600000_3.txt"), fileOfTab(2));
        kept.LButtonDown(kept.m_tabs[2].rc.CenterPoint());
        EXPECT_EQ("SH600000_3.txt", kept.DocumentName());
        EXPECT_NE(-1, kept.m_lines[0].Find("股东研究"));
    }
    // 600000's index fetched by the stock page: the screen takes it.
    kept.m_tabs[4].strFile.Empty();
    ASSERT_NO_FATAL_FAILURE(fetchForPage(600000));
    EXPECT_EQ(CString("600000_5.txt"), fileOfTab(4)) << "the screen follows its stock's index";
    EXPECT_EQ(1, kept.m_tabs[2].nSelected) << "the chosen document stays lit";
}

TEST_F(NewsBlocksSim, F10StepsToTheStocksJustBeforeAndAfter)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(PumpUntil([&] { return GetDataTables().FindStock(600000) != nullptr; }));
    // A run of stocks, each of its own name, then a gap in the codes.
    for (int i = 1; i <= 30; ++i) {
        if (GetDataTables().FindStock(600000 + i) || (i > 20 && i < 30)) continue;
        CString strName;
        strName.Format("测%02d", i);
        testsupport::AddStock(600000 + i, strName.GetString());
    }
    const std::vector<CGoods*> stocks = GetDataTables().GetStocks();
    const auto codeAt = [&](size_t i) { return stocks[i]->m_cMarket * 1000000L + stocks[i]->m_nCode; };
    const auto nameAt = [&](long nAt) {
        return nAt < 0 || nAt >= static_cast<long>(stocks.size())
                   ? CString("---")
                   : CString(std::string(stocks[nAt]->m_szName, strnlen(stocks[nAt]->m_szName, 8)));
    };
    size_t nAt600000 = 0;
    while (codeAt(nAt600000) != 600000) ++nAt600000;
    ASSERT_LT(nAt600000 + 20, stocks.size());
    // A code between two of the table's stocks.
    size_t nGap = nAt600000;
    while (nGap + 1 < stocks.size() && codeAt(nGap + 1) == codeAt(nGap) + 1) ++nGap;
    ASSERT_LT(nGap + 1, stocks.size());
    const size_t nLast = stocks.size() - 1;

    enum Click { KEY, UP_BUTTON, DOWN_BUTTON, UPPER_BOX, LOWER_BOX };
    struct Row
    {
        const char* pszWhat;
        long nShown;     // the shown stock
        bool bTyped;     // switched to it by a typed code
        UINT nKey;
        Click click;
        long nBefore, nAfter;  // table positions named by the boxes
        long nStepTo;          // the position shown after the step, -1: none
    };
    const long n0 = static_cast<long>(nAt600000);
    const std::vector<Row> rows = {
        {"opened, PgDn", 600000, false, VK_NEXT, KEY, n0 - 1, n0 + 1, n0 + 1},
        {"opened, PgUp", codeAt(n0 + 3), false, VK_PRIOR, KEY, n0 + 2, n0 + 4, n0 + 2},
        {"typed, PgUp", codeAt(n0 + 16), true, VK_PRIOR, KEY, n0 + 15, n0 + 17, n0 + 15},
        {"typed, PgDn", codeAt(n0 + 16), true, VK_NEXT, KEY, n0 + 15, n0 + 17, n0 + 17},
        {"typed, Up", codeAt(n0 + 5), true, VK_UP, KEY, n0 + 4, n0 + 6, n0 + 4},
        {"opened, Down", codeAt(n0 + 5), false, VK_DOWN, KEY, n0 + 4, n0 + 6, n0 + 6},
        {"typed, Home", codeAt(n0 + 8), true, VK_HOME, KEY, n0 + 7, n0 + 9, n0 + 7},
        {"typed, End", codeAt(n0 + 8), true, VK_END, KEY, n0 + 7, n0 + 9, n0 + 9},
        {"typed, the up button", codeAt(n0 + 10), true, 0, UP_BUTTON, n0 + 9, n0 + 11, n0 + 9},
        {"typed, the down button", codeAt(n0 + 10), true, 0, DOWN_BUTTON, n0 + 9, n0 + 11, n0 + 11},
        {"typed, the upper box", codeAt(n0 + 12), true, 0, UPPER_BOX, n0 + 11, n0 + 13, n0 + 11},
        {"opened, the lower box", codeAt(n0 + 12), false, 0, LOWER_BOX, n0 + 11, n0 + 13, n0 + 13},
        {"a code the table lacks, PgUp", codeAt(nGap) + 1, true, VK_PRIOR, KEY, static_cast<long>(nGap),
         static_cast<long>(nGap + 1), static_cast<long>(nGap)},
        {"a code the table lacks, PgDn", codeAt(nGap) + 1, false, VK_NEXT, KEY, static_cast<long>(nGap),
         static_cast<long>(nGap + 1), static_cast<long>(nGap + 1)},
        {"the first stock, PgUp", codeAt(0), true, VK_PRIOR, KEY, -1, 1, -1},
        {"the last stock, PgDn", codeAt(nLast), false, VK_NEXT, KEY, static_cast<long>(nLast) - 1, -1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszWhat);
        CTxtBlock screen;
        if (r.bTyped) {
            OpenF10(screen);
            screen.AddData();
            screen.SwitchStock(r.nShown);
        } else {
            screen.SetStockId(r.nShown);
            screen.Init();
            screen.SetRect(0, 0, 1600, 1000);
            screen.AddData();
        }
        ASSERT_EQ(screen.m_nStockId, r.nShown);
        EXPECT_EQ(screen.NeighbourPositions(), std::make_pair(static_cast<int>(r.nBefore), static_cast<int>(r.nAfter)));
        {
            blocktest::DrawnTexts drawn;
            CDC* pDC = host->GetDC();
            screen.Draw(pDC, TRUE);
            host->ReleaseDC(pDC);
            std::vector<CString> upper, lower;
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                if (drawn.rects[i] == screen.m_rcName1) upper.push_back(drawn.texts[i]);
                if (drawn.rects[i] == screen.m_rcName2) lower.push_back(drawn.texts[i]);
            }
            EXPECT_EQ(upper, std::vector<CString>{nameAt(r.nBefore)});
            EXPECT_EQ(lower, std::vector<CString>{nameAt(r.nAfter)});
        }
        switch (r.click) {
        case KEY: screen.KeyDown(r.nKey); break;
        case UP_BUTTON: screen.LButtonUp(screen.m_rcUp.CenterPoint()); break;
        case DOWN_BUTTON: screen.LButtonUp(screen.m_rcDown.CenterPoint()); break;
        case UPPER_BOX: screen.LButtonUp(screen.m_rcName1.CenterPoint()); break;
        case LOWER_BOX: screen.LButtonUp(screen.m_rcName2.CenterPoint()); break;
        }
        EXPECT_EQ(screen.m_nStockId, r.nStepTo < 0 ? r.nShown : codeAt(static_cast<size_t>(r.nStepTo)));
    }
}

TEST_F(NewsBlocksSim, F10ScreenShowsTheQuoteStripAndItsButtons)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(PumpUntil([&] { return GetDataTables().FindStock(600000) != nullptr; }));
    CTxtBlock screen;
    OpenF10(screen);
    view->m_pBlock = &screen;
    screen.AddData();
    // The strip in the header's left band: last price and change of the stock,
    // kept up to date by its own standing request.
    ASSERT_NE(screen.m_pQuote, nullptr);
    EXPECT_EQ(screen.m_pQuote->m_nLayout, INDEX_LAYOUT_TEXT_HEADER);
    EXPECT_EQ(screen.m_pQuote->m_rect, CRect(0, 36, 320, 88));
    ASSERT_EQ(screen.m_pQuote->m_arCells.size(), 2u);
    ASSERT_TRUE(PumpUntil([&] { return screen.m_pQuote->m_arCells[0]->m_fValue > 0; })) << "the last price arrives";
    blocktest::DrawnTexts drawn;
    CDC* pDC = host->GetDC();
    screen.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("f10_quote_strip.png");
    const auto inBand = [&](const CRect& rc) { return rc.left >= 0 && rc.right <= 320 && rc.top >= 0 && rc.bottom <= 120; };
    int nInBand = 0;
    for (const CRect& rc : drawn.rects) nInBand += inBand(rc) ? 1 : 0;
    EXPECT_GE(nInBand, 3) << "code, name and quote values in the left band";
    // Both buttons are pictures, not the header's bare fill.
    EXPECT_NE(host->Pixel(screen.m_rcUp.left + 3, screen.m_rcUp.top + 3), RGB(30, 30, 30));
    EXPECT_NE(host->Pixel(screen.m_rcDown.left + 3, screen.m_rcDown.top + 3), RGB(30, 30, 30));
    // The pointer over a button shows its hover face, off it the normal one.
    screen.MouseMove(screen.m_rcUp.CenterPoint());
    EXPECT_EQ(screen.m_btnUp.m_nState, 3);
    screen.MouseMove(CPoint(800, 600));
    EXPECT_EQ(screen.m_btnUp.m_nState, 0);
    view->m_pBlock = nullptr;
}

// The web server down when the page asks, then back: the page asks again
// for the stock's document list, not only for its text, so its tabs come
// back with the server.
TEST_F(NewsBlocksSim, F10TabsComeBackWithTheWebServer)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(PumpUntil([&] { return GetDataTables().FindStock(600000) != nullptr; }));
    sim.Stop();
    CTxtBlock screen;
    ASSERT_NO_FATAL_FAILURE(ShowF10WithoutTheWebServer(screen));
    // The ink of a tab's title on the header (inside its frame).
    const auto tabInk = [&](int nTab) {
        CDC* pDC = host->GetDC();
        screen.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        CRect rc = screen.m_tabs[nTab].rc;
        rc.DeflateRect(2, 2);
        int nInk = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) nInk += host->Pixel(x, y) != RGB(30, 30, 30) ? 1 : 0;
        return nInk;
    };
    const int nDashInk = tabInk(2);
    EXPECT_GT(nDashInk, 0) << "the tab reads --";

    // The same server (its address unchanged) answers again; the page asks
    // for its data again (as the view does after a reconnection, or going
    // back to it).
    ASSERT_TRUE(sim.Restart(dir.path(), {"--date", std::to_string(kDate), "--http-port", std::to_string(m_nHttpPort)}));
    ASSERT_EQ(sim.HttpPort(), m_nHttpPort);
    screen.AddData();
    EXPECT_FALSE(IsF10Notice(screen.m_lines[0]));
    EXPECT_EQ(5u, GetWebLists().m_f10Index.Get()->size());
    EXPECT_EQ("公司概况", screen.m_tabs[0].strTitle);
    EXPECT_EQ("股东研究", screen.m_tabs[2].strTitle);
    // Drawn with their titles (four characters hold more ink than "--"),
    // and a tab chooses its document.
    EXPECT_GT(tabInk(2), 3 * nDashInk);
    screen.LButtonDown(screen.m_tabs[2].rc.CenterPoint());
    EXPECT_EQ("SH600000_3.txt", screen.DocumentName());
    EXPECT_NE(-1, screen.m_lines[0].Find("股东研究"));
    // Fetched once it came: a tab does not ask for the list again.
    sim.Stop();
    screen.LButtonDown(screen.m_tabs[1].rc.CenterPoint());
    EXPECT_EQ("股东研究", screen.m_tabs[2].strTitle);
    EXPECT_EQ(5u, GetWebLists().m_f10Index.Get()->size());
    view->m_pBlock = nullptr;
}

// A window 1024 pixels wide, not maximised, leaves the screen some 760
// pixels: each tab and name box is narrower than four characters of its
// face. Every title and name stays whole and inside its frame, in a lower
// face: no ink on the frames between the tabs, no text wider than its box,
// none cut inside a word ("公司概", "云南旅").
TEST_F(NewsBlocksSim, F10TitlesStayInsideTheirTabsOnANarrowWindow)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(PumpUntil([&] { return GetDataTables().FindStock(600000) != nullptr; }));
    CTxtBlock screen;
    screen.SetStockId(600000);
    screen.Init();
    screen.SetRect(0, 0, 760, 560);
    view->m_pBlock = &screen;
    screen.AddData();
    ASSERT_EQ("公司概况", screen.m_tabs[0].strTitle);
    blocktest::DrawnTexts drawn;
    CDC* pDC = host->GetDC();
    screen.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("f10_narrow_tabs.png");
    for (int i = 0; i < 8; ++i) {
        const CRect rc = screen.m_tabs[i].rc;
        // The frame's columns over the height of the title stay the frame's colour.
        for (const int x : {rc.left, rc.right - 1})
            for (int y = rc.top + 4; y < rc.bottom - 4; ++y)
                ASSERT_EQ(host->Pixel(x, y), RGB(81, 255, 254)) << "tab " << i << " at " << x << "," << y;
    }
    // The tabs' and the name boxes' texts whole, inside their frames.
    const std::vector<CGoods*> stocks = GetDataTables().GetStocks();
    const auto [nBefore, nAfter] = screen.NeighbourPositions();
    ASSERT_GE(nBefore, 0);
    ASSERT_GE(nAfter, 0);
    std::vector<std::pair<CString, CRect>> boxes = {{stocks[nBefore]->GetName(), screen.m_rcName1},
                                                    {stocks[nAfter]->GetName(), screen.m_rcName2}};
    for (const F10Tab& tab : screen.m_tabs) boxes.push_back({tab.strTitle.IsEmpty() ? CString("--") : tab.strTitle, tab.rc});
    EXPECT_EQ(drawn.NotWholeIn(boxes, 2), std::vector<std::string>{});
    EXPECT_EQ(drawn.Overprinted(CRect(2 * screen.m_nTenth, 0, 760, 120)), std::vector<std::string>{}) << "tabs and boxes";

    // A title too long for one line in the least face: two lines, parted
    // between whole characters, each inside the tab; too long for two, left
    // out rather than cut.
    screen.m_tabs[5].strTitle = "公司大事回顾";
    screen.m_tabs[6].strTitle = "公司大事回顾与发展前景展望";
    drawn.Clear();
    pDC = host->GetDC();
    screen.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    const CRect& rcTab = screen.m_tabs[5].rc;
    const CRect rcFirst = drawn.RectOf("公司大"), rcSecond = drawn.RectOf("事回顾");
    EXPECT_TRUE(rcTab.PtInRect(rcFirst.CenterPoint()) && rcFirst.bottom <= rcSecond.top + 1 &&
                rcTab.PtInRect(rcSecond.CenterPoint()))
        << "two lines in the tab";
    EXPECT_LE(drawn.WidthOf("公司大"), rcTab.Width() - 4);
    EXPECT_LE(drawn.WidthOf("事回顾"), rcTab.Width() - 4);
    for (size_t i = 0; i < drawn.texts.size(); ++i)
        EXPECT_FALSE(screen.m_tabs[6].rc.PtInRect(drawn.rects[i].CenterPoint())) << GbkToUtf8(drawn.texts[i]);
    EXPECT_EQ(drawn.Overprinted(CRect(2 * screen.m_nTenth, 0, 760, 120)), std::vector<std::string>{}) << "tabs and boxes";
    view->m_pBlock = nullptr;
}

// The web server goes down (its down file made) while the quote server goes
// on, so nobody asks the screen for its data again: while the screen shows,
// its tick asks again for the document list and the document once the retry
// pause has passed, never before, and once the server answers again the tabs
// and the text come without the user.
TEST_F(NewsBlocksSim, F10TabsAndTextThatFailedComeWhileShown)
{
    const std::string strDown = dir.path() + "/web-down";
    testsupport::WriteFileBytes(strDown, "");
    ASSERT_NO_FATAL_FAILURE(Start({"--web-down-file", strDown}));
    SetWebRetryInterval(300);
    CTxtBlock screen;
    ASSERT_NO_FATAL_FAILURE(ShowF10WithoutTheWebServer(screen));
    EXPECT_TRUE(screen.m_retry.HasFailed());
    // Asked again meanwhile, in vain.
    for (int i = 0; i < 20; ++i) {
        screen.OnTimer();
        PumpFor(50);
    }
    // A pause no test outlasts: the server answers again, but within the
    // pause the ticks ask for nothing.
    SetWebRetryInterval(3600 * 1000);
    ASSERT_TRUE(PumpUntil([&] {
        screen.OnTimer();
        return screen.m_retry.HasFailed();
    })) << "the fetch under way has ended";
    EXPECT_EQ(CString(WEB_NO_ANSWER_TEXT), screen.m_lines[0]) << "asked again in vain: still no answer";
    std::remove(strDown.c_str());
    for (int i = 0; i < 10; ++i) {
        screen.OnTimer();
        PumpFor(50);
    }
    EXPECT_EQ(CString(WEB_NO_ANSWER_TEXT), screen.m_lines[0]);
    EXPECT_TRUE(screen.m_tabs[0].strTitle.IsEmpty());

    // The pause has passed: both come, asked by the ticks alone.
    SetWebRetryInterval(100);
    ASSERT_TRUE(PumpUntil([&] {
        screen.OnTimer();
        return !screen.m_tabs[0].strTitle.IsEmpty() && !screen.m_lines.empty() &&
               !IsF10Notice(screen.m_lines[0]);
    }, 30000));
    EXPECT_NE(-1, screen.m_lines[0].Find("公司概况")) << "the document";
    EXPECT_EQ("公司概况", screen.m_tabs[0].strTitle);
    EXPECT_EQ("股东研究", screen.m_tabs[2].strTitle);
    EXPECT_EQ(5u, GetWebLists().m_f10Index.Get()->size());
    EXPECT_FALSE(screen.m_retry.HasFailed());
    view->m_pBlock = nullptr;
}

TEST_F(NewsBlocksSim, F10PageInPlaceOfTheDocumentShowsTheNoDocumentText)
{
    ExpectF10DocumentFaultText("page", F10_NO_DOCUMENT);
}

TEST_F(NewsBlocksSim, F10ServerErrorShowsTheNetworkFailedText)
{
    ExpectF10DocumentFaultText("error", WEB_NO_ANSWER_TEXT);
}

TEST(NewsTabText, CutAndTimeRules)
{
    EXPECT_EQ("abc", CNewsTabBlock::CutText("abc", 3, FALSE));
    EXPECT_EQ("ab", CNewsTabBlock::CutText("abcd", 2, FALSE));
    EXPECT_EQ("cd", CNewsTabBlock::CutText("abcd", 2, TRUE));
    // Offset 0 in tail mode drops the leading blank.
    EXPECT_EQ("abc", CNewsTabBlock::CutText(" abc", 0, TRUE));
    // A cut that would split a character falls before it.
    EXPECT_EQ("a", CNewsTabBlock::CutText("a中文", 2, FALSE));
    EXPECT_EQ("9:30:00", CNewsTabBlock::TimeWithColons("93000"));
    EXPECT_EQ("10:15:00", CNewsTabBlock::TimeWithColons("101500"));
    EXPECT_EQ("x", CNewsTabBlock::TimeWithColons("x"));
}

namespace {

// The day's news: n market commentaries a minute apart from 9:30, titled
// with the text and their number.
void SetMarketCommentary(const CString& strTitle, int n)
{
    std::vector<NewsTitleRecord> today;
    for (int i = 0; i < n; ++i) {
        NewsTitleRecord r{};
        r.nCategory = 2;
        r.nNewsId = 100 + i;
        r.nTime = 93000 + i * 100;
        std::snprintf(r.szTitle, sizeof(r.szTitle), "%s%d", strTitle.GetString(), i);
        today.push_back(r);
    }
    GetWebLists().m_todayNews.Set(today);
}

}  // namespace

TEST_F(NewsBlocksSim, NewsTabShowsStockNewsAndMarketCommentary)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    SetMarketCommentary("大盘评述", 3);
    CNewsTabBlock tab;
    tab.m_nStockId = 600000;
    tab.Init();
    tab.SetRect(0, 0, 400, 300);
    tab.AddData();
    EXPECT_EQ(1, tab.m_bMarketTab);
    EXPECT_EQ(3, tab.m_nRowCount);
    CDC* pDC = host->GetDC();
    tab.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    // Hovering moves the selection without a click.
    ASSERT_FALSE(tab.m_rcRows[1].IsRectEmpty());
    tab.MouseMove(tab.m_rcRows[1].CenterPoint());
    EXPECT_EQ(1, tab.m_nSelected);
    // The per-stock tab shows the stock's index once it is downloaded.
    tab.LButtonDown(tab.m_rcStockTab.CenterPoint());
    EXPECT_EQ(0, tab.m_bMarket);
    EXPECT_EQ(1, tab.m_bStockTab);
    ASSERT_TRUE(PumpUntil([&] { return tab.m_store.StockSet()->Count() > 0; }));
    EXPECT_EQ(600000, tab.m_store.LastStock());
    pDC = host->GetDC();
    tab.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    EXPECT_FALSE(tab.m_rcRows[0].IsRectEmpty());
    host->SaveImage("news_tab.png");

    // The viewer opened on the 个股 tab lists the stock's own news and shows
    // the row pointed at, with its text.
    const auto set = tab.m_store.StockSet();
    ASSERT_GE(set->Count(), 2);
    ASSERT_FALSE(tab.m_rcRows[1].IsRectEmpty());
    tab.MouseMove(tab.m_rcRows[1].CenterPoint());
    ASSERT_EQ(1, tab.m_nSelected);
    struct SimEndpoint : CSoapEndpointSource
    {
        explicit SimEndpoint(int nPort) : m_nPort(nPort) { SetSoapEndpointSource(this); }
        ~SimEndpoint() override { SetSoapEndpointSource(nullptr); }
        CString GetSoapEndpoint() override
        {
            return MakeSoapEndpoint(CString(("http://127.0.0.1:" + std::to_string(m_nPort)).c_str()));
        }
        int m_nPort;
    } endpoint(m_nHttpPort);
    CNewsViewDlg* pViewer = OpenNewsViewerOnTabs(1, &tab, {});
    ASSERT_NE(pViewer, nullptr);
    CInfoMineBlock& block = *pViewer->m_pInfoBlock;
    EXPECT_EQ(block.m_store.m_today.ids, set->ids);
    EXPECT_EQ(block.m_store.m_today.titles, set->titles);
    EXPECT_EQ(block.m_nSelected, 1);
    EXPECT_EQ(block.m_bStockNews, 1);
    ASSERT_TRUE(PumpUntil([&] { return block.m_nLineCount > 0; })) << "the article's text";
    ASSERT_FALSE(block.m_store.Paragraphs().empty());
    EXPECT_NE(block.m_store.Paragraphs()[0], NEWS_NO_ARTICLE_TEXT);
    EXPECT_FALSE(block.m_bTextFailed);
    CloseNewsViewers();
}

// The composite page's news pane at the widths it has (1014 and 1356 wide
// windows, the large screen) in the view's faces: a long headline is cut to
// whole characters inside its row, never under the scroll bar (the rows ran
// under it, which covered their last character at 1024).
TEST_F(NewsBlocksSim, NewsTabCutsLongHeadlinesInsideTheirRows)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const CString strLong = "沪深两市早盘震荡走高，科技板块领涨，成交量较昨日明显放大，北向资金净流入超过五十亿元，"
                            "券商板块午后异动拉升";
    SetMarketCommentary(strLong, 4);
    for (const auto& [nWidth, nB] : {std::pair{377, 12}, std::pair{377, 14}, std::pair{504, 14}, std::pair{710, 17}}) {
        SCOPED_TRACE(std::to_string(nWidth) + " px, body face " + std::to_string(nB));
        host->UseViewFaces(nB);
        CNewsTabBlock tab;
        tab.m_nStockId = 600000;
        tab.Init();
        tab.SetRect(0, 0, nWidth, 300);
        tab.AddData();
        blocktest::DrawnTexts drawn;
        CDC* pDC = host->GetDC();
        tab.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        int nRows = 0;
        pDC = host->GetDC();
        CFont* pOld = pDC->SelectObject(host->GetFont(VIEW_FONT_NAME));
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            const CString& str = drawn.texts[i];
            if (str.Find("沪深两市") < 0) continue;
            ++nRows;
            const int nEnd = drawn.rects[i].left + drawn.widths[i];
            EXPECT_LE(nEnd, drawn.rects[i].right) << GbkToUtf8(str);
            EXPECT_LE(nEnd, tab.m_scroll.GetRect().left) << "under the scroll bar";
            // Cut where the next character would reach the scroll bar: no
            // room is left unused.
            const int at = strLong.Find(str.Mid(str.Find("沪深两市")));
            ASSERT_EQ(at, 0) << GbkToUtf8(str);
            const CString strMore = str + strLong.Mid(str.GetLength() - str.Find("沪深两市"), 2);
            EXPECT_GT(drawn.rects[i].left + static_cast<int>(pDC->GetTextExtent(strMore).cx), tab.m_scroll.GetRect().left - 8)
                << GbkToUtf8(str) << " cut with room for more";
        }
        pDC->SelectObject(pOld);
        host->ReleaseDC(pDC);
        EXPECT_EQ(nRows, 4);
        EXPECT_EQ(drawn.CutOff(), std::vector<std::string>{});
    }
}

// The stock-news tab is laid out with its panel while another tab of the
// panel is shown (the order queue): its download ending later asks the screen
// to repaint the spot, and never paints the news list over the shown tab.
TEST_F(NewsBlocksSim, NewsTabArrivingUnderAnotherTabLeavesItAlone)
{
    // Slow answers: the list arrives after the panel has drawn its tab.
    ASSERT_NO_FATAL_FAILURE(Start({"--news-fault", "slow"}));
    const CRect rc(0, 0, 400, 300);
    CDC* pDC = host->GetDC();
    pDC->FillSolidRect(&rc, RGB(0, 0, 0));
    host->ReleaseDC(pDC);
    const int nInvalidates = host->m_nInvalidates;
    CNewsTabBlock tab;
    tab.m_nStockId = 600000;
    tab.Init();
    tab.SetRect(rc.left, rc.top, rc.right, rc.bottom);
    ASSERT_TRUE(PumpUntil([&] { return tab.m_store.StockSet()->Count() > 0; }));
    EXPECT_TRUE(PumpUntil([&] { return host->m_nInvalidates > nInvalidates; }, 3000)) << "the screen repaints";
    const QImage& image = host->Image();
    int nInked = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0) ++nInked;
    EXPECT_EQ(nInked, 0) << "the hidden list painted itself";
}
