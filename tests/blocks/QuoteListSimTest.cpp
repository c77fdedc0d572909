// The quote list against the market simulator on loopback, through the quote
// socket: log in, show a category list, take the first page and the pushes,
// sort by a column, page on, switch the category and open a stock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "BlockTestHost.h"
#include "MessageBoxRecorder.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "net/AppSession.h"
#include "data/DataTables.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "blocks/TabScrollButton.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "controls/ColorTable.h"
#include "net/QuoteServerSocket.h"
#include "net/SockData.h"
#include "platform/File.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

using namespace nettest;

namespace {

constexpr int kDate = 20240103;

// A full page as the list showed it right after taking it.
struct Page
{
    int nFirstRow;
    int nAnswered;  // the first row the server's page was for
    bool bAnswers;  // the page answers the list's request as it stood then
    int nRecords;
    std::vector<int> codes;
    std::vector<float> lasts;
    std::vector<float> extra;  // the view's m_nExtraColumn, when set
};

// The main view as the sockets and the blocks see it: every data reply goes
// to the list, as the view's OnDataArrived does with the current block; each
// full page is kept as it was drawn, before later pushes change it.
class ListView : public TestView
{
public:
    void OnDataArrived() override
    {
        TestView::OnDataArrived();
        for (CQuoteListBlock* pOther : m_others) pOther->Data(TRUE);
        if (!m_pList) return;
        // The simulator echoes the request in the reply's head: the first row
        // it answered, and whether it answered the request as it stands (the
        // list shows a page sent before a resend until the resend's answer).
        const CSockData* pData = m_data.GetSockData(m_pList->m_dwDataID);
        int nAnswered = -1;
        bool bAnswers = false;
        if (pData && pData->m_bReply && pData->m_nReplyLen >= QUOTE_ECHO_SIZE) {
            nAnswered = pData->m_pReply[9] << 8 | pData->m_pReply[10];
            BYTE echo[QUOTE_ECHO_SIZE];
            m_pList->RequestEcho(echo, m_pList->RequestColumns(MAX_BODY_SIZE));
            // The end row is left out: a page of fewer rows is the same page.
            bAnswers = std::memcmp(pData->m_pReply, echo, 7) == 0 && std::memcmp(pData->m_pReply + 9, echo + 9, 4) == 0;
        }
        m_pList->m_nPageRecords = 0;
        m_pList->Data(TRUE);
        if (m_afterData) m_afterData();
        if (m_pList->m_nPageRecords == 0) return;
        Page page{m_pList->m_nFirstRow, nAnswered, bAnswers, m_pList->m_nPageRecords, {}, {}, {}};
        for (const CQuoteRow* p : m_pList->m_visibleRows) {
            page.codes.push_back(p->m_nFullCode);
            page.lasts.push_back(p->m_fValues[2]);
            if (m_nExtraColumn >= 0) page.extra.push_back(p->m_fValues[m_nExtraColumn]);
        }
        m_pages.push_back(page);
    }
    CQuoteListBlock* m_pList = nullptr;
    // More lists on the view, whose replies are taken but not kept.
    std::vector<CQuoteListBlock*> m_others;
    std::vector<Page> m_pages;
    int m_nExtraColumn = -1;
    // Called after every reply the list took.
    std::function<void()> m_afterData;
};

class QuoteListSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fonts need the GUI application, made before the sockets' core one.
        blocktest::EnsureApp();
        StartCleanSession(dir.path());
        GetAppSession().m_nCqUpDate = 20240101;
        DefaultColorScheme(g_colorTable);
        view = std::make_unique<ListView>();
        host = std::make_unique<blocktest::TestHost>(1920, 1080, &view->m_data);
    }
    void TearDown() override
    {
        view->m_pList = nullptr;
        view->m_others.clear();
        host.reset();
        view.reset();
    }

    bool StartAndLogIn(const std::vector<std::string>& extra = {})
    {
        // The simulator writes its stock list into the application folder, as
        // the stock-code download would; a simulated minute every 100 ms,
        // pushes every 50 ms.
        std::vector<std::string> args{"--root", dir.path(), "--auth-port", "0", "--quote-port", "0",
                                      "--date", std::to_string(kDate), "--time", "100000", "--push-ms", "50",
                                      "--speed", "600", "--push-codes", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!sim.Start(MARKETSIM_PATH, args)) return false;
        int nAuth = 0, nQuote = 0;
        if (std::sscanf(sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d", &nAuth, &nQuote) != 2) return false;
        GetDataTables().LoadStockList();
        view->Connect(nAuth);
        return PumpUntil([&] { return GetAppSession().m_bOnline && g_nServerDate == kDate; });
    }

    // 沪A, 深A, 中小板 and 创业板 by their type bits.
    static constexpr int kAllAMask = 0x2 | 0x2000 | 0x1000000 | 0x2000000;
    // Their codes in the stock list's order.
    static std::vector<DWORD> AllAShareCodes()
    {
        std::vector<DWORD> codes;
        for (CGoods* pGoods : GetDataTables().GetStocks())
            if (pGoods->m_nTypeMask & kAllAMask) codes.push_back(static_cast<DWORD>(pGoods->GetFullCode()));
        return codes;
    }
    // The codes as the industry sector 全部A股 the industry menu offers first.
    static bool WriteAllASector(const std::vector<DWORD>& codes)
    {
        std::string bytes(4, '\0');
        bytes.append(reinterpret_cast<const char*>(codes.data()), codes.size() * sizeof(DWORD));
        return MakeSureDirectoryPathExists(GetAppFolder() + "Group\\001行业板块\\") &&
               SaveFileAtomically(GetAppFolder() + "Group\\001行业板块\\005全部A股991005.BLK", bytes);
    }

    // The list shown on the view, then the industry sector 全部A股 chosen
    // from its industry menu.
    void ShowAllASector(CStockListBlock& list)
    {
        ShowShanghaiA(list);
        ASSERT_TRUE(WaitForPage());
        list.BuildIndustryMenu();
        ASSERT_EQ(list.OnContextCommand(CMD_MENU_INDUSTRY), 1);
    }

    // The Shanghai A list on the view, shown as the view shows a block.
    void ShowShanghaiA(CStockListBlock& list, const CRect& rc = CRect(0, 0, 1920, 1040))
    {
        list.m_group.m_strClass = SYSTEM_GROUP_CLASS;
        list.m_group.m_strName = "沪A股";
        list.m_group.m_nTypeMask = GetCategoryMask("沪A股");
        view->m_pList = &list;
        list.Init();
        list.SetRect(rc.left, rc.top, rc.right, rc.bottom);
        list.AddData();
        list.Redraw(TRUE);
    }

    // The industry sector 电子 of the first n Shanghai A shares in code order,
    // written as the sector file the industry menu offers; its codes.
    std::vector<DWORD> WriteIndustrySector(size_t n)
    {
        std::vector<DWORD> codes;
        for (CGoods* pGoods : GetDataTables().GetStocks())
            if (pGoods->GetFullCode() >= 600000 && pGoods->GetFullCode() < 700000 && codes.size() < n)
                codes.push_back(static_cast<DWORD>(pGoods->GetFullCode()));
        std::string bytes(reinterpret_cast<const char*>(codes.data()), codes.size() * sizeof(DWORD));
        if (!MakeSureDirectoryPathExists(GetAppFolder() + "Group\\001行业板块\\") ||
            !SaveFileAtomically(GetAppFolder() + "Group\\001行业板块\\005电子991005.BLK", bytes))
            codes.clear();
        return codes;
    }

    // Waits for the next full page of the list that answers its request as
    // it stands (pages the server sent before the request come first).
    bool WaitForPage()
    {
        const size_t nBefore = view->m_pages.size();
        return PumpUntil([&] {
            for (size_t k = nBefore; k < view->m_pages.size(); ++k)
                if (view->m_pages[k].bAnswers) return true;
            return false;
        }, 10000);
    }
    const Page& LastPage() const { return view->m_pages.back(); }

    std::vector<float> ShownValues(const CQuoteListBlock& list, int nColumn) const
    {
        std::vector<float> values;
        for (const CQuoteRow* p : list.m_visibleRows) values.push_back(p->m_fValues[nColumn]);
        return values;
    }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    ChildProcess sim;
    std::unique_ptr<ListView> view;
    std::unique_ptr<blocktest::TestHost> host;
};

TEST_F(QuoteListSimTest, LiveListSortsPagesSwitchesAndOpensAStock)
{
    ASSERT_TRUE(StartAndLogIn());
    ASSERT_GT(GetDataTables().GetStockCount(), 1000) << "the simulator's stock list was loaded";

    CStockListBlock list;
    ShowShanghaiA(list);

    // The first page: the list page ranks by its ranking type 0 (涨跌幅,
    // descending); names and prices from the server.
    EXPECT_EQ(list.m_group.m_nSortField, 25);
    EXPECT_EQ(list.m_group.m_nSortDir, -1);
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(LastPage().nRecords, list.m_nRowsPerPage);
    ASSERT_FALSE(LastPage().codes.empty());
    for (int nCode : LastPage().codes) {
        EXPECT_GE(nCode, 600000);
        EXPECT_LT(nCode, 700000);
    }
    EXPECT_FALSE(list.GetRow(0)->GetName().IsEmpty());
    EXPECT_GT(LastPage().lasts[0], 0.0f) << "a last price";
    EXPECT_GT(list.m_nRowCount, 100);

    // Pushes move the visible rows: some row's price changes in place.
    const std::vector<float> before = ShownValues(list, 2);
    EXPECT_TRUE(PumpUntil([&] { return ShownValues(list, 2) != before; }, 10000)) << "pushes update the rows";

    // Sort by 成交 (last price), descending at the first click.
    const CGridField* pLast = list.m_fields[2];
    list.LButtonUp(CPoint((pLast->m_nLeft + pLast->m_nRight) / 2, list.m_rect.top + 5));
    EXPECT_EQ(list.m_cSortSign, 255);
    ASSERT_TRUE(WaitForPage());
    const std::vector<float> sorted = LastPage().lasts;
    ASSERT_GT(sorted.size(), 10u);
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_GE(sorted[i - 1] + 0.0001f, sorted[i]) << "row " << i;
    host->SaveImage("quote_list_sim_sorted.png");

    // The next page continues below the first.
    ASSERT_EQ(list.KeyDown(VK_NEXT), 1);
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(LastPage().nFirstRow, list.m_nRowsPerPage);
    EXPECT_EQ(LastPage().nRecords, list.m_nRowsPerPage);
    EXPECT_EQ(list.m_vScroll.GetPos(), list.m_nRowsPerPage);
    for (size_t i = 1; i < LastPage().lasts.size(); ++i)
        EXPECT_GE(LastPage().lasts[i - 1] + 0.0001f, LastPage().lasts[i]) << "row " << i;

    // Enter opens the selected stock's page.
    const int nSelected = list.GetRow(list.m_nSel)->m_nFullCode;
    ASSERT_EQ(list.KeyDown(VK_RETURN), 1);
    ASSERT_EQ(host->m_screens.size(), 1u);
    EXPECT_EQ(host->m_screens[0], SCREEN_STOCK_PAGE);
    auto* pPage = dynamic_cast<CStockPage*>(host->m_shown[0].get());
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, nSelected);
    EXPECT_EQ(pPage->m_groupSH.m_nSortField, FIELD_LAST);

    // The category tab 中小板 switches to the small and medium board.
    int left = list.m_rcTabs.left;
    for (int j = list.m_nFirstTab; j < 3; ++j)
        if (list.m_abTabShown[static_cast<size_t>(j)]) left += list.m_arTabWidths[static_cast<size_t>(j)];
    list.LButtonUp(CPoint(left + 5, list.m_rcTabs.top + 5));
    EXPECT_EQ(list.m_nListSource, 3);
    ASSERT_TRUE(WaitForPage());
    ASSERT_FALSE(LastPage().codes.empty());
    for (int nCode : LastPage().codes) {
        EXPECT_GE(nCode, 1002001);
        EXPECT_LT(nCode, 1003000);
    }
    host->SaveImage("quote_list_sim_sme.png");

    // Leaving the screen withdraws the request.
    list.RemoveData();
    EXPECT_TRUE(PumpUntil([&] { return view->m_data.GetSockData(list.m_dwDataID) == nullptr; }, 5000));
    view->m_pList = nullptr;
}

// A slow server (pages answered late) and a relayout on a later page: the
// list shows the server's rows of the page under its scroll bar, never local
// records in the sector's order, and a late page of an earlier request gives
// way to the answer of the later one.
TEST_F(QuoteListSimTest, SlowPagesAndARelayoutShowTheServersRowsUnderTheBar)
{
    ASSERT_TRUE(StartAndLogIn({"--slow", "11010:2000"}));
    CStockListBlock list;
    ShowShanghaiA(list);
    ASSERT_TRUE(WaitForPage());
    const int p = list.m_nRowsPerPage;

    // Cell pixels of the rows on screen, from the view's image.
    const COLORREF crBack = g_colorTable[COLORIDX_BACKGROUND];
    auto inked = [&] {
        int n = 0;
        for (int i = 0; i < static_cast<int>(list.m_visibleRows.size()); ++i) {
            const CRect rc = list.GetRowRect(i);
            for (int y = rc.top; y < rc.bottom - 1; ++y)
                for (int x = rc.left; x < rc.right; ++x) n += host->Pixel(x, y) != crBack;
        }
        return n;
    };
    ASSERT_GT(inked(), 0);

    // Page Down twice, the second before the first page is back: the rows
    // stay empty while the pages are on their way, and only the page of the
    // second request is taken.
    const size_t nPages = view->m_pages.size();
    ASSERT_EQ(list.KeyDown(VK_NEXT), 1);
    EXPECT_TRUE(list.IsPageDue());
    EXPECT_EQ(inked(), 0) << "no local rows while the page is on its way";
    // A pause, not a wait: the server holds each page 2 s, which no wait's
    // limit scaled to a loaded machine may reach.
    PumpFor(300);
    ASSERT_EQ(list.KeyDown(VK_NEXT), 1);
    ASSERT_EQ(list.m_nFirstRow, 2 * p);
    ASSERT_TRUE(WaitForPage());
    // The first Page Down's page, answering a request the second replaced,
    // is dropped; the second's answer came after it and stands.
    ASSERT_GT(view->m_pages.size(), nPages);
    EXPECT_EQ(LastPage().nAnswered, 2 * p);
    EXPECT_EQ(LastPage().nFirstRow, 2 * p);
    EXPECT_EQ(list.m_vScroll.GetPos(), 2 * p);
    EXPECT_FALSE(list.IsPageDue());
    EXPECT_GT(inked(), 0);

    // A smaller window, then a click on 成交: the page under the bar, sorted
    // by the server, every row with its name and price.
    list.SetRect(0, 0, 1270, 990 - 40);
    const int nBar = list.m_vScroll.GetPos();
    ASSERT_GT(nBar, 0);
    const CGridField* pLast = list.m_fields[2];
    list.LButtonUp(CPoint((pLast->m_nLeft + pLast->m_nRight) / 2, list.m_rect.top + 5));
    ASSERT_EQ(list.m_cSortSign, 255);
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(LastPage().nFirstRow, nBar);
    EXPECT_EQ(list.m_vScroll.GetPos(), nBar);
    ASSERT_EQ(static_cast<int>(LastPage().lasts.size()), list.m_nRowsPerPage);
    for (size_t i = 0; i < LastPage().lasts.size(); ++i) {
        EXPECT_GT(LastPage().lasts[i], 0.0f) << "row " << nBar + static_cast<int>(i) + 1 << " has a price";
        if (i > 0) {
            EXPECT_GE(LastPage().lasts[i - 1] + 0.0001f, LastPage().lasts[i]) << "row " << i;
        }
    }
    for (const CQuoteRow* pRow : list.m_visibleRows) EXPECT_FALSE(pRow->GetName().IsEmpty());
    host->SaveImage("quote_list_sim_relayout.png");

    list.RemoveData();
    view->m_pList = nullptr;
}

// A sector chosen from the industry menu while the list stands paged down and
// sorted by 总手 ascending: the list asks for that sector's first page in the
// header's order, and the rows on screen are that page.
TEST_F(QuoteListSimTest, SectorMenuOpensTheSectorsFirstPageInTheHeadersOrder)
{
    ASSERT_TRUE(StartAndLogIn());
    // An industry sector of 60 Shanghai A shares, in code order.
    const std::vector<DWORD> codes = WriteIndustrySector(60);
    ASSERT_EQ(codes.size(), 60u);

    CStockListBlock list;
    ShowShanghaiA(list);
    ASSERT_TRUE(WaitForPage());
    int nVolumeCol = -1;
    for (size_t j = 0; j < list.m_fields.size(); ++j)
        if (list.m_fields[j]->m_nFieldId == FIELD_VOLUME && list.m_fields[j]->m_bShown) nVolumeCol = static_cast<int>(j);
    ASSERT_GE(nVolumeCol, 0);
    view->m_nExtraColumn = nVolumeCol;
    const CGridField* pVolume = list.m_fields[static_cast<size_t>(nVolumeCol)];
    const CPoint header((pVolume->m_nLeft + pVolume->m_nRight) / 2, list.m_rect.top + 5);
    list.LButtonUp(header);  // descending at the first click
    ASSERT_TRUE(WaitForPage());
    list.LButtonUp(header);
    ASSERT_EQ(list.m_cSortSign, 1) << "总手 ascending";
    ASSERT_TRUE(WaitForPage());
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(list.KeyDown(VK_NEXT), 1);
        ASSERT_TRUE(WaitForPage());
    }
    ASSERT_EQ(LastPage().nFirstRow, 3 * list.m_nRowsPerPage);

    list.BuildIndustryMenu();
    ASSERT_EQ(list.m_menuIndustry.paths.size(), 1u);
    ASSERT_EQ(list.OnContextCommand(34000 + 900), 1);
    EXPECT_EQ(list.m_nFirstRow, 0);
    EXPECT_EQ(list.m_vScroll.GetPos(), 0);
    EXPECT_EQ(list.m_nSortCol, nVolumeCol) << "the header keeps its sort";
    ASSERT_TRUE(WaitForPage());
    const Page& page = LastPage();
    EXPECT_EQ(page.nFirstRow, 0);
    ASSERT_EQ(page.nRecords, std::min<int>(60, list.m_nRowsPerPage));
    for (int nCode : page.codes)
        EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<DWORD>(nCode)), codes.end()) << nCode;
    EXPECT_TRUE(std::is_sorted(page.extra.begin(), page.extra.end())) << "总手 ascending";
    std::vector<int> shown;
    for (const CQuoteRow* pRow : list.m_visibleRows) shown.push_back(pRow->m_nFullCode);
    EXPECT_EQ(shown, page.codes) << "the rows on screen are the page";
    host->SaveImage("quote_list_sim_sector_switch.png");
    list.RemoveData();
    view->m_pList = nullptr;
}

// A live list laid out again for more rows and for fewer (the window
// maximised and restored): it asks at once for the rows it now shows, draws
// nothing in the rows its requests have not filled yet (neither the local
// records in the sector's order nor rows of the list shown before in the
// same block), and then shows the server's page of its own sector, every row
// with its name and price.
TEST_F(QuoteListSimTest, ARelayoutAsksForTheRowsItShowsAndShowsNoOthers)
{
    ASSERT_TRUE(StartAndLogIn());
    // An industry sector of 40 Shanghai A shares from the end of the code
    // range, which the Shanghai list's first pages by code do not hold.
    std::vector<DWORD> sector;
    const auto stocks = GetDataTables().GetStocks();
    for (auto it = stocks.rbegin(); it != stocks.rend(); ++it) {
        const int nCode = (*it)->GetFullCode();
        if (nCode >= 600000 && nCode < 700000 && sector.size() < 40) sector.push_back(static_cast<DWORD>(nCode));
    }
    ASSERT_EQ(sector.size(), 40u);
    std::string bytes(reinterpret_cast<const char*>(sector.data()), sector.size() * sizeof(DWORD));
    ASSERT_TRUE(MakeSureDirectoryPathExists(GetAppFolder() + "Group\\001行业板块\\"));
    ASSERT_TRUE(SaveFileAtomically(GetAppFolder() + "Group\\001行业板块\\005电子991005.BLK", bytes));

    const COLORREF crBack = g_colorTable[COLORIDX_BACKGROUND];
    struct Case
    {
        const char* pszWhat;
        BOOL bSector;  // the industry sector, chosen after the Shanghai list was paged on
    };
    const Case cases[] = {{"the Shanghai A list as it opened", FALSE}, {"a sector after another list", TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CStockListBlock list;
        ShowShanghaiA(list, CRect(0, 0, 1024, 480));
        ASSERT_TRUE(WaitForPage());
        if (c.bSector) {
            // The Shanghai list paged on: its rows stand in the rows below the
            // small page when the sector comes.
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(list.KeyDown(VK_NEXT), 1);
                ASSERT_TRUE(WaitForPage());
            }
            list.BuildIndustryMenu();
            ASSERT_EQ(list.OnContextCommand(CMD_MENU_INDUSTRY), 1);
            ASSERT_GT(list.m_group.m_arCodes.size(), 30u) << "the industry sector is listed";
            ASSERT_TRUE(WaitForPage());
            ASSERT_EQ(LastPage().nFirstRow, 0);
        }
        const std::vector<DWORD> listed = list.m_group.m_arCodes;
        auto inList = [&](int nCode) {
            return std::find(listed.begin(), listed.end(), static_cast<DWORD>(nCode)) != listed.end();
        };
        // Ink of a row on screen, its selection line left out.
        auto inked = [&](int nVisible) {
            const CRect rc = list.GetRowRect(nVisible);
            int n = 0;
            for (int y = rc.top; y < rc.bottom - 1; ++y)
                for (int x = rc.left; x < rc.right; ++x) n += host->Pixel(x, y) != crBack;
            return n;
        };

        const struct
        {
            const char* pszSize;
            int nBottom;
        } sizes[] = {{"maximised", 1040}, {"restored", 480}, {"maximised again", 1040}};
        for (const auto& size : sizes) {
            SCOPED_TRACE(size.pszSize);
            const int nBefore = list.m_nRowsPerPage;
            const size_t nPages = view->m_pages.size();
            list.SetRect(0, 0, 1024, size.nBottom);
            const int nRows = list.m_nRowsPerPage;
            ASSERT_NE(nRows, nBefore);
            list.Redraw(TRUE);
            // At once: only the rows of the page already there are drawn.
            const int nShown = static_cast<int>(list.m_visibleRows.size());
            ASSERT_EQ(nShown, std::min<int>(nRows, static_cast<int>(listed.size())));
            for (int i = 0; i < nShown; ++i) {
                const CQuoteRow* pRow = list.m_visibleRows[static_cast<size_t>(i)];
                if (i >= nBefore) {
                    EXPECT_EQ(inked(i), 0) << "row " << i + 1 << " (" << pRow->m_nFullCode << ") before its page came";
                } else {
                    EXPECT_TRUE(inList(pRow->m_nFullCode)) << "row " << i + 1 << ": " << pRow->m_nFullCode;
                }
            }
            // The page of the rows shown comes without any key pressed.
            ASSERT_TRUE(PumpUntil([&] {
                return view->m_pages.size() > nPages && LastPage().nRecords == nShown;
            }, 10000)) << "no page of " << nShown << " rows asked for";
            list.Redraw(TRUE);
            EXPECT_EQ(LastPage().nFirstRow, 0);
            std::vector<int> shown;
            for (int i = 0; i < static_cast<int>(list.m_visibleRows.size()); ++i) {
                const CQuoteRow* pRow = list.m_visibleRows[static_cast<size_t>(i)];
                shown.push_back(pRow->m_nFullCode);
                EXPECT_TRUE(inList(pRow->m_nFullCode)) << "row " << i + 1 << ": " << pRow->m_nFullCode;
                EXPECT_FALSE(pRow->GetName().IsEmpty()) << "row " << i + 1;
                EXPECT_GT(pRow->m_fValues[2], 0.0f) << "row " << i + 1 << " has a price";
                EXPECT_GT(inked(i), 0) << "row " << i + 1 << " drawn";
            }
            EXPECT_EQ(shown, LastPage().codes) << "the rows on screen are the server's page";
        }
        list.RemoveData();
        view->m_pList = nullptr;
    }
}

// A server that fills the head's first 13 bytes otherwise than by echoing
// the request (zeros, 0xFF): the list uses none of them, so the market's list
// and a sector of listed codes (as 自选股 sends) fill with the server's
// pages, follow a header click and page on.
class QuoteListHeadSimTest : public QuoteListSimTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(QuoteListHeadSimTest, EveryListFillsWhateverTheReplyHeadsUnusedBytesHold)
{
    ASSERT_TRUE(StartAndLogIn({"--list-head", GetParam()}));
    const std::vector<DWORD> sector = WriteIndustrySector(80);
    ASSERT_EQ(sector.size(), 80u);
    CStockListBlock market, industry;
    ShowShanghaiA(market, CRect(0, 0, 1366, 500));
    view->m_others = {&industry};
    ShowShanghaiA(industry, CRect(0, 500, 1366, 1000));
    industry.BuildIndustryMenu();
    ASSERT_EQ(industry.OnContextCommand(CMD_MENU_INDUSTRY), 1);
    view->m_pList = &market;

    const struct
    {
        const char* pszWhat;
        CStockListBlock& list;
        BOOL bSector;
    } cases[] = {{"the Shanghai A list", market, FALSE}, {"a sector of listed codes", industry, TRUE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CStockListBlock& list = c.list;
        // Every row on screen: a stock of the list with its name and price,
        // in the order of the column sorted by.
        auto shown = [&](int nColumn, int nFirst) {
            if (list.IsPageDue() || list.m_nFirstRow != nFirst) return false;
            if (static_cast<int>(list.m_visibleRows.size()) != list.m_nRowsPerPage) return false;
            for (size_t i = 0; i < list.m_visibleRows.size(); ++i) {
                const CQuoteRow* pRow = list.m_visibleRows[i];
                const bool bOfList = c.bSector ? std::find(sector.begin(), sector.end(), static_cast<DWORD>(pRow->m_nFullCode)) != sector.end()
                                               : pRow->m_nFullCode >= 600000 && pRow->m_nFullCode < 700000;
                if (!bOfList || pRow->GetName().IsEmpty() || pRow->m_fValues[2] <= 0) return false;
                if (nColumn >= 0 && i > 0 && list.m_visibleRows[i - 1]->m_fValues[nColumn] + 0.0001f < pRow->m_fValues[nColumn])
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(PumpUntil([&] { return shown(-1, 0); })) << "the first page";
        // 成交 (the last price), descending at the first click.
        const CGridField* pLast = list.m_fields[2];
        list.LButtonUp(CPoint((pLast->m_nLeft + pLast->m_nRight) / 2, list.m_rect.top + 5));
        ASSERT_EQ(list.m_cSortSign, 255);
        EXPECT_TRUE(PumpUntil([&] { return shown(2, 0); })) << "the page in the header's order";
        ASSERT_EQ(list.KeyDown(VK_NEXT), 1);
        const int nPage = list.m_nFirstRow;
        ASSERT_GT(nPage, 0);
        EXPECT_TRUE(PumpUntil([&] { return shown(2, nPage); })) << "the next page";
        EXPECT_GT(list.m_nRowCount, nPage) << "the total of the reply";
    }
    host->SaveImage(std::string("quote_list_sim_head_") + GetParam() + ".png");
    market.RemoveData();
    industry.RemoveData();
    view->m_pList = nullptr;
    view->m_others.clear();
}

INSTANTIATE_TEST_SUITE_P(Heads, QuoteListHeadSimTest, ::testing::Values("zero", "ff"));

// A slow server and the columns reordered (as 科目设置 does) right after a
// Page Down: the page that answers the Page Down comes after the new columns
// were asked for. Each page is read with the columns its request asked for
// or not at all: no row and no stock record ever takes another column's
// bytes for a name, whether the server echoes the request in the reply's
// head or fills it otherwise.
class QuoteListLateLayoutSimTest : public QuoteListSimTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(QuoteListLateLayoutSimTest, APageIsReadWithTheColumnsItWasAskedWith)
{
    const std::string head = GetParam();
    std::vector<std::string> extra{"--slow", "11010:1500"};
    if (head != "echo") extra.insert(extra.end(), {"--list-head", head});
    ASSERT_TRUE(StartAndLogIn(extra));
    CStockListBlock list;
    ShowShanghaiA(list, CRect(0, 0, 1356, 600));
    ASSERT_TRUE(PumpUntil([&] { return !view->m_pages.empty() && !list.IsPageDue(); }, 15000));
    const int p = list.m_nRowsPerPage;

    // The names every stock record and row holds from the server's pages.
    std::map<int, CString> names;
    for (CGoods* pGoods : GetDataTables().GetStocks()) names[pGoods->GetFullCode()] = pGoods->GetName();
    int nBadRows = 0;
    view->m_afterData = [&] {
        for (const CQuoteRow* pRow : list.m_visibleRows) {
            auto it = names.find(pRow->m_nFullCode);
            if (it != names.end() && pRow->GetName() != it->second) ++nBadRows;
        }
    };

    size_t nName = 0, nOther = 0;
    for (size_t j = 0; j < list.m_fields.size(); ++j) {
        if (list.m_fields[j]->m_nFieldId == FIELD_NAME) nName = j;
        else if (nOther == 0 && j > 0) nOther = j;
    }
    ASSERT_NE(nName, nOther);
    ASSERT_EQ(list.KeyDown(VK_NEXT), 1);
    // The new order of the columns, asked for while the Page Down's page is
    // held by the server.
    CGridFieldArray columns;
    CopyGridFields(columns, list.m_fields);
    std::swap(columns[nName], columns[nOther]);
    list.CopyFields(columns);
    ClearGridFields(columns);
    list.SetRect(list.m_rect.left, list.m_rect.top, list.m_rect.right, list.m_rect.bottom);
    list.AddData();
    list.Redraw(TRUE);

    // The page under the bar in the new columns; pages and pushes meanwhile.
    const auto settled = [&] {
        if (list.IsPageDue() || list.m_visibleRows.empty() || list.m_vScroll.GetPos() != p) return false;
        for (const CQuoteRow* pRow : list.m_visibleRows)
            if (names.count(pRow->m_nFullCode) == 0 || pRow->GetName().IsEmpty()) return false;
        return true;
    };
    ASSERT_TRUE(PumpUntil(settled, 20000));
    PumpFor(1000);
    EXPECT_EQ(nBadRows, 0) << "rows drawn with another column's bytes for their names";
    for (const CQuoteRow* pRow : list.m_visibleRows) EXPECT_EQ(pRow->GetName(), names[pRow->m_nFullCode]);
    int nRenamed = 0;
    for (CGoods* pGoods : GetDataTables().GetStocks()) nRenamed += pGoods->GetName() != names[pGoods->GetFullCode()];
    EXPECT_EQ(nRenamed, 0) << "stock records renamed by a page read with the wrong columns";

    view->m_afterData = nullptr;
    list.RemoveData();
    view->m_pList = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Heads, QuoteListLateLayoutSimTest, ::testing::Values("echo", "zero"));

// A sector of more stocks than one request body holds (the A shares of both
// markets, listed in the reverse of the code order): every row fills, on its
// last page too, and a sort by 成交 ranks the whole sector as the server ranks
// the same stocks under their type key - its first page, a page in the
// middle and its last page alike (the clock held, so both lists see the same
// figures). In the order of its file (a local sort), the last page is the
// file's last stocks.
TEST_F(QuoteListSimTest, ASectorLargerThanOneRequestShowsEveryRowAndRanksItWhole)
{
    HeldClock clock(dir.path());
    ASSERT_TRUE(clock.Held());
    ASSERT_TRUE(StartAndLogIn(clock.Args()));
    std::vector<DWORD> codes = AllAShareCodes();
    std::reverse(codes.begin(), codes.end());
    ASSERT_GT(codes.size(), static_cast<size_t>((MAX_BODY_SIZE - 15 - 2 * 10) / 4) + 100);
    ASSERT_TRUE(WriteAllASector(codes));

    // The first page, the last and the 21st, each as the list shows it once
    // its page came; every row of the last with its name and price.
    auto sortByLast = [&](CStockListBlock& list) {
        const CGridField* pLast = list.m_fields[2];
        ASSERT_EQ(pLast->m_nFieldId, FIELD_LAST);
        list.LButtonUp(CPoint((pLast->m_nLeft + pLast->m_nRight) / 2, list.m_rect.top + 5));
        ASSERT_EQ(list.m_cSortSign, 255);
    };
    // (Page Up on the first page shows the last; Page Down on the last the
    // first again.)
    auto threePages = [&](CStockListBlock& list, std::vector<std::vector<int>>& pages) {
        ASSERT_TRUE(WaitForPage());
        pages.push_back(LastPage().codes);
        ASSERT_EQ(list.KeyDown(VK_PRIOR), 1);
        ASSERT_TRUE(WaitForPage());
        pages.push_back(LastPage().codes);
        const int nLastFirst = LastPage().nFirstRow;
        EXPECT_EQ(nLastFirst + static_cast<int>(LastPage().codes.size()), static_cast<int>(codes.size()));
        for (size_t i = 0; i < LastPage().codes.size(); ++i) {
            EXPECT_GT(LastPage().lasts[i], 0.0f) << "row " << nLastFirst + static_cast<int>(i) + 1 << " has a price";
            EXPECT_FALSE(list.m_visibleRows[i]->GetName().IsEmpty()) << "row " << nLastFirst + static_cast<int>(i) + 1;
        }
        for (int k = 0; k < 21; ++k) {
            ASSERT_EQ(list.KeyDown(VK_NEXT), 1);
            ASSERT_TRUE(WaitForPage());
        }
        ASSERT_EQ(LastPage().nFirstRow, 20 * list.m_nRowsPerPage);
        pages.push_back(LastPage().codes);
    };

    // The server's own ranking of those stocks: their list by type key.
    std::vector<std::vector<int>> byKey;
    {
        CStockListBlock list;
        list.m_group.m_strClass = SYSTEM_GROUP_CLASS;
        list.m_group.m_strName = "A股";
        list.m_group.m_nTypeMask = kAllAMask;
        view->m_pList = &list;
        list.Init();
        list.SetRect(0, 0, 1920, 1040);
        list.AddData();
        list.Redraw(TRUE);
        ASSERT_TRUE(WaitForPage());
        sortByLast(list);
        threePages(list, byKey);
        list.RemoveData();
        view->m_pList = nullptr;
    }
    ASSERT_EQ(byKey.size(), 3u);

    CStockListBlock list;
    ShowShanghaiA(list);
    ASSERT_TRUE(WaitForPage());
    sortByLast(list);
    ASSERT_TRUE(WaitForPage());
    list.BuildIndustryMenu();
    ASSERT_EQ(list.OnContextCommand(CMD_MENU_INDUSTRY), 1);
    ASSERT_EQ(list.m_group.m_arCodes, codes);
    ASSERT_TRUE(list.IsWindowed());
    std::vector<std::vector<int>> bySector;
    threePages(list, bySector);
    ASSERT_EQ(bySector.size(), 3u);
    EXPECT_EQ(bySector[0], byKey[0]) << "the first page is the whole sector's highest";
    EXPECT_EQ(bySector[1], byKey[1]) << "the last page is the whole sector's lowest";
    EXPECT_EQ(bySector[2], byKey[2]) << "the 21st page";
    host->SaveImage("quote_list_sim_large_sector_sorted.png");

    // The file's own order, kept by a local sort: the last page is the
    // file's last stocks, in its order.
    list.m_group.m_nSortField = GRID_FIELD_INDICATOR;
    list.m_group.m_nSortDir = 0;
    list.AddData();
    ASSERT_TRUE(WaitForPage()) << "the page under the bar";
    // Back from the 21st page to the first, and one more: the last.
    for (int k = 0; k < 21; ++k) {
        ASSERT_EQ(list.KeyDown(VK_PRIOR), 1);
        ASSERT_TRUE(WaitForPage());
    }
    const Page& last = LastPage();
    ASSERT_FALSE(last.codes.empty());
    for (size_t i = 0; i < last.codes.size(); ++i) {
        EXPECT_EQ(static_cast<DWORD>(last.codes[i]), codes[static_cast<size_t>(last.nFirstRow) + i]);
        EXPECT_GT(last.lasts[i], 0.0f);
    }
    EXPECT_EQ(last.nFirstRow + static_cast<int>(last.codes.size()), static_cast<int>(codes.size()));
    EXPECT_TRUE(list.m_ranking.Serials().empty()) << "a local order asks for no ranking";
    host->SaveImage("quote_list_sim_large_sector_last_page.png");
    list.RemoveData();
    view->m_pList = nullptr;
}

// A sector of more stocks than one request holds sorted by 买入价, then by
// 卖出价: the two rank the dearest stocks alike, so the second order's first
// page lists the codes the first one's did, and that page is asked and comes
// all the same (it waited for the ranking with its rows emptied). Then back
// to 买入价 the other way round, and 卖出价 the same way.
TEST_F(QuoteListSimTest, ALargeSectorSortedByAnotherFieldOfTheSameFirstPageGetsItsPage)
{
    HeldClock clock(dir.path());
    ASSERT_TRUE(clock.Held());
    ASSERT_TRUE(StartAndLogIn(clock.Args()));
    std::vector<DWORD> codes = AllAShareCodes();
    ASSERT_TRUE(WriteAllASector(codes));

    CStockListBlock list;
    ASSERT_NO_FATAL_FAILURE(ShowAllASector(list));
    ASSERT_TRUE(list.IsWindowed());
    ASSERT_TRUE(WaitForPage());
    std::vector<std::vector<int>> firstPages;
    for (const auto& [nField, nDir] : {std::pair<short, signed char>{FIELD_BID_PRICE, -1}, {FIELD_ASK_PRICE, -1},
                                       {FIELD_BID_PRICE, 1}, {FIELD_ASK_PRICE, 1}}) {
        SCOPED_TRACE("field " + std::to_string(nField) + " direction " + std::to_string(nDir));
        list.m_group.m_nSortField = nField;
        list.m_group.m_nSortDir = nDir;
        list.AddData();
        ASSERT_TRUE(PumpUntil([&] { return !list.IsPageDue() && !list.m_visibleRows.empty(); }, 20000))
            << "the sorted page";
        ASSERT_TRUE(list.m_ranking.IsComplete());
        std::vector<int> shown;
        for (const CQuoteRow* pRow : list.m_visibleRows) shown.push_back(pRow->m_nFullCode);
        const std::vector<DWORD>& order = list.m_ranking.Order();
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(static_cast<DWORD>(shown[i]), order[i]) << "row " << i;
        firstPages.push_back(shown);
    }
    // The case above: the second order's first page is the first order's.
    EXPECT_EQ(firstPages[1], firstPages[0]) << "卖出价 ranks the dearest stocks as 买入价 does";
    list.RemoveData();
    view->m_pList = nullptr;
}

// A sector in its file's order of more stocks than one request holds, with
// codes the server does not know among the rows of a page: each record goes
// to the row of its code. The rows after an unknown code keep their stocks
// and show their own figures, the unknown ones stay without, and the page's
// last row has its figures.
TEST_F(QuoteListSimTest, ALargeSectorPlacesEachRecordAtItsCodesRow)
{
    ASSERT_TRUE(StartAndLogIn());
    std::vector<DWORD> codes = AllAShareCodes();
    ASSERT_GT(codes.size(), static_cast<size_t>((MAX_BODY_SIZE - 15 - 2 * 10) / 4) + 100);
    // Codes of no stock the server lists: the second row, two in the middle
    // of the first page, one in the middle of a later page.
    const std::set<DWORD> unknown = {609990, 609991, 609992, 609993};
    for (DWORD c : unknown) ASSERT_EQ(GetDataTables().FindStock(static_cast<int>(c)), nullptr);
    codes.insert(codes.begin() + 1, 609990);
    codes.insert(codes.begin() + 10, {609991, 609992});
    codes.insert(codes.begin() + 130, 609993);
    ASSERT_TRUE(WriteAllASector(codes));

    CStockListBlock list;
    ASSERT_NO_FATAL_FAILURE(ShowAllASector(list));
    ASSERT_EQ(list.m_group.m_arCodes, codes);
    list.m_group.m_nSortField = GRID_FIELD_INDICATOR;
    list.m_group.m_nSortDir = 0;
    list.AddData();
    ASSERT_TRUE(list.IsWindowed());
    const auto CheckPage = [&](const char* pszWhich) -> int {
        SCOPED_TRACE(pszWhich);
        const Page& page = LastPage();
        EXPECT_FALSE(page.codes.empty());
        int nUnknown = 0;
        for (size_t i = 0; i < page.codes.size(); ++i) {
            const DWORD nAt = codes[static_cast<size_t>(page.nFirstRow) + i];
            EXPECT_EQ(static_cast<DWORD>(page.codes[i]), nAt) << "row " << page.nFirstRow + static_cast<int>(i) + 1;
            if (unknown.count(nAt)) {
                ++nUnknown;
                EXPECT_EQ(page.lasts[i], 0.0f) << "an unknown code's row has no figures";
            } else {
                EXPECT_GT(page.lasts[i], 0.0f) << "row " << page.nFirstRow + static_cast<int>(i) + 1 << " has a price";
                const CGoods* pGoods = GetDataTables().FindStock(page.codes[i]);
                EXPECT_NE(pGoods, nullptr);
                if (pGoods) {
                    EXPECT_EQ(list.m_visibleRows[i]->GetName(), pGoods->GetName()) << "row " << i + 1;
                }
            }
        }
        return nUnknown;
    };
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(CheckPage("the first page"), 3);
    EXPECT_GT(LastPage().lasts.back(), 0.0f) << "the page's last row";
    // On to the page that holds the fourth.
    while (LastPage().nFirstRow + static_cast<int>(LastPage().codes.size()) <= 130) {
        ASSERT_EQ(list.KeyDown(VK_NEXT), 1);
        ASSERT_TRUE(WaitForPage());
    }
    EXPECT_EQ(CheckPage("the page of the fourth"), 1);
    list.RemoveData();
    view->m_pList = nullptr;
}

// Lists opened before the open, while every stock is still without a trade
// (its figures dashed) and a page sorted by the change is in code order: once
// the market trades every row on screen shows its figures without a key, and
// the rows are the server's page in its current order (the open reorders a
// page sorted by the change), for the market's list, a sector of listed codes
// and a list whose order the open keeps alike.
TEST_F(QuoteListSimTest, ListsOpenedBeforeTheOpenShowEveryRowOnceTheMarketTrades)
{
    // The clock stands at 09:27:30 until the lists are open, then a minute
    // goes by every second: the market opens two and a half seconds later.
    HeldClock clock(dir.path());
    ASSERT_TRUE(clock.Held());
    std::vector<std::string> args{"--time", "092730", "--speed", "60"};
    for (const std::string& a : clock.Args()) args.push_back(a);
    ASSERT_TRUE(StartAndLogIn(args));
    const std::vector<DWORD> sector = WriteIndustrySector(80);
    ASSERT_EQ(sector.size(), 80u);

    // Three lists stand at once, one above the other: the Shanghai A list by
    // its type mask and the industry sector by its codes, both sorted by the
    // change, and the Shanghai A list by the previous close, an order the
    // open does not change (its rows fill through pushes alone).
    CStockListBlock market, industry, closes;
    ShowShanghaiA(market, CRect(0, 0, 1920, 420));
    ASSERT_TRUE(WaitForPage());
    view->m_others = {&industry, &closes};
    ShowShanghaiA(industry, CRect(0, 420, 1920, 840));
    industry.BuildIndustryMenu();
    ASSERT_EQ(industry.OnContextCommand(CMD_MENU_INDUSTRY), 1);
    ASSERT_GT(industry.m_group.m_arCodes.size(), 60u) << "the industry sector is listed";
    ShowShanghaiA(closes, CRect(0, 840, 1920, 1080));
    closes.m_group.m_nSortField = FIELD_PRECLOSE;
    closes.m_group.m_nSortDir = -1;
    closes.AddData();
    view->m_pList = &market;
    ASSERT_TRUE(PumpUntil([&] { return !industry.IsPageDue() && !closes.IsPageDue(); }, 10000));

    // The page is sorted by the change in percent; the columns show the
    // change in yuan (to the fen, so percents a hair apart may tie).
    int nChangeCol = -1;
    for (size_t j = 0; j < market.m_fields.size(); ++j)
        if (market.m_fields[j]->m_nFieldId == FIELD_CHANGE) nChangeCol = static_cast<int>(j);
    ASSERT_GE(nChangeCol, 0);
    auto percent = [&](const CQuoteRow* pRow) {
        return pRow->m_fPreClose > 0 ? pRow->m_fValues[nChangeCol] / pRow->m_fPreClose * 100 : 0.0f;
    };
    auto preClose = [](const CQuoteRow* pRow) { return pRow->m_fPreClose; };
    const struct
    {
        const char* pszWhat;
        CStockListBlock& list;
        BOOL bSector;
        std::function<float(const CQuoteRow*)> order;  // falls from row to row
        float fTie;
    } cases[] = {{"the Shanghai A list", market, FALSE, percent, 0.05f},
                 {"a sector of listed codes", industry, TRUE, percent, 0.05f},
                 {"a list in an order the open keeps", closes, FALSE, preClose, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ASSERT_GT(c.list.m_nRowsPerPage, 5);
        // The pages came before the open: not one row has a price yet.
        for (int i = 0; i < c.list.m_nRowsPerPage; ++i)
            ASSERT_EQ(c.list.GetRow(i)->m_fValues[2], 0.0f) << "row " << i + 1 << " before the open";
    }
    clock.Release();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CStockListBlock& list = c.list;
        const int nRows = list.m_nRowsPerPage;
        // Every row on screen fills as the market trades, no key pressed.
        auto unfilled = [&] {
            int n = nRows - static_cast<int>(list.m_visibleRows.size());
            for (const CQuoteRow* pRow : list.m_visibleRows) n += pRow->m_fValues[2] <= 0;
            return n;
        };
        EXPECT_TRUE(PumpUntil([&] { return unfilled() == 0; }, 15000))
            << unfilled() << " of " << nRows << " rows still without a price";
        // The rows on screen are the server's page in its order, and each
        // row is the list's row of its index.
        ASSERT_EQ(static_cast<int>(list.m_visibleRows.size()), nRows);
        for (int i = 0; i < nRows; ++i) {
            const CQuoteRow* pRow = list.m_visibleRows[static_cast<size_t>(i)];
            EXPECT_FALSE(pRow->GetName().IsEmpty()) << "row " << i + 1;
            EXPECT_EQ(pRow->m_nFullCode, list.GetRow(i)->m_nFullCode) << "row " << i + 1;
            if (i > 0) {
                EXPECT_GE(c.order(list.m_visibleRows[static_cast<size_t>(i - 1)]) + c.fTie, c.order(pRow))
                    << "row " << i + 1;
            }
            if (c.bSector) {
                EXPECT_NE(std::find(sector.begin(), sector.end(), static_cast<DWORD>(pRow->m_nFullCode)), sector.end())
                    << "row " << i + 1 << ": " << pRow->m_nFullCode;
            }
        }
    }
    host->SaveImage("quote_list_sim_after_the_open.png");
    for (CStockListBlock* pList : {&market, &industry, &closes}) pList->RemoveData();
    view->m_pList = nullptr;
    view->m_others.clear();
}

}  // namespace
