// Keyboard codes in the running view: the two code parsers, the keyword
// table in its order, the short path of a block that claims a code, the long
// stock path, and the F-keys.
#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ShellOpenRecorder.h"
#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "app/StockApp.h"
#include "blocks/RankTableBlock.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "pages/PicBlock.h"
#include "app/MainFrame.h"
#include "level2/BigTradeListBlock.h"
#include "level2/L2RankBlock.h"
#include "level2/tick/AlertBlocks.h"
#include "net/AppSession.h"
#include "pages/CompositePage.h"
#include "pages/IndexTrendPage.h"
#include "pages/MultiStockBlock.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/StockPickBlock.h"
#include "app/SubsystemHooks.h"
#include "charts/history/HisPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "data/DataTables.h"
#include "dialogs/KeyWizardDlg.h"
#include "formula/FormulaList.h"
#include "news/NewsHome.h"
#include "news/TxtBlock.h"
#include "platform/Menu.h"
#include "platform/Shell.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

using namespace shelltest;

// The toolkit's own entry for a key from the window system (its test
// library declares it the same way): a window that a modal dialog blocks
// drops such a key, as it drops a real one.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace {

// A block that records the codes offered to it and claims those it is told.
class CodeBlock : public RecordingBlock
{
public:
    int OnKeyCode(CString strCode) override
    {
        m_codes.push_back(strCode);
        return strCode == m_strClaim;
    }
    std::vector<CString> m_codes;
    CString m_strClaim;
};

class KeyCodes : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        for (int nCode : {600000, 600001, 601398, 1000001, 1300005, 1399001})
            testsupport::AddStock(nCode, nCode == 1399001 ? "深证成指" : "测试股");
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); })) << "the login dialog of the start, cancelled";
    }
    template <class T>
    T* Current()
    {
        return dynamic_cast<T*>(View()->m_pBlock);
    }
};

TEST_F(KeyCodes, ParsersReadSevenDigitStocksAndIndexCodes)
{
    CChildView* v = View();
    EXPECT_EQ(v->ParseStockCode("0600000"), 600000);
    EXPECT_EQ(v->ParseStockCode("1399001"), 1399001);
    for (const char* bad : {"600000", "06000000", "0600002", "0600a00", "", " 600000"})
        EXPECT_EQ(v->ParseStockCode(bad), -1) << bad;

    struct Row
    {
        const char* code;
        int nType, nHisType;
    };
    const Row rows[] = {{"03", 2, 2},       {"04", 12, 12},     {"1A0001", 1, 51}, {"1A0003", 4, 53},
                        {"1B0001", 8, 54},  {"1B0006", 8, 59},  {"1B0007", 0, 60}, {"2A02", 12, 82},
                        {"2B07", 17, 93},   {"2C01", 9, 90},    {"2C03", -1, 92},  {"9Z", -1, -1}};
    for (const Row& r : rows) {
        v->m_bHisMode = FALSE;
        EXPECT_EQ(v->GetIndexListType(r.code), r.nType) << r.code;
        v->m_bHisMode = TRUE;
        EXPECT_EQ(v->GetIndexListType(r.code), r.nHisType) << r.code;
    }
    v->m_bHisMode = FALSE;
}

TEST_F(KeyCodes, StockCodesOpenChartOrIndexPages)
{
    CChildView* v = View();
    v->RunKeyCommand("0600000");
    auto* pPage = Current<CPicBlock>();
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, 600000);
    EXPECT_EQ(pPage->m_nChartMode, 0);
    EXPECT_EQ(pPage->m_groupSH.m_strClass, SYSTEM_GROUP_CLASS) << "a Shanghai stock walks its kind's sector";
    EXPECT_EQ(v->m_nScreen, SCREEN_STOCK_PAGE);
    EXPECT_EQ(v->m_nLastScreen, SCREEN_STOCK_PAGE);

    // An index opens the market-index page; the K-line mode of the last
    // chart page carries over.
    v->m_bHisMode = TRUE;
    v->RunKeyCommand("1399001");
    auto* pIndex = Current<CIndexTrendBlock>();
    ASSERT_NE(pIndex, nullptr);
    EXPECT_EQ(pIndex->m_nPageKind, -2);
    EXPECT_EQ(v->m_nScreen, SCREEN_INDEX_PAGE);
    EXPECT_TRUE(v->m_bHisMode) << "showing clears the K-line mode, the K-line index page sets it again";
    ASSERT_NE(dynamic_cast<CHisPic*>(pIndex->GetMainChart()), nullptr);

    // The long path makes 1300005 a growth-board stock.
    v->RunKeyCommand("1300005");
    ASSERT_NE(Current<CPicBlock>(), nullptr);
    EXPECT_EQ(theApp.FindStock(1300005)->m_cKind, 14);
    EXPECT_EQ(Current<CPicBlock>()->m_groupSZ.m_strName, "创业板");

    // Sector-index numbers open the index page; others and six-digit stock
    // codes open nothing.
    v->RunKeyCommand("992000");
    ASSERT_NE(Current<CIndexTrendBlock>(), nullptr);
    EXPECT_EQ(Current<CIndexTrendBlock>()->m_nStockId, 992000);
    CBlockBase* pBefore = v->m_pBlock;
    for (const char* none : {"994000", "600000", "1B0007", "67", "0699999"}) {
        v->RunKeyCommand(none);
        EXPECT_EQ(v->m_pBlock, pBefore) << none;
    }
    v->RunKeyCommand("1A0002");
    ASSERT_NE(Current<CIndexTrendBlock>(), nullptr);
    EXPECT_EQ(Current<CIndexTrendBlock>()->m_nPageKind, 3);
}

TEST_F(KeyCodes, ListCodesOpenTheirListPages)
{
    CChildView* v = View();
    struct Row
    {
        const char* code;
        short nGroup;
        int nSource;
        const char* pszTab;  // the tab that names the sector, NULL for none
    };
    const Row rows[] = {{"1", 1, 0, nullptr},       {"9", 9, 0, nullptr},       {"61", 1, 1, "沪Ａ股"},
                        {"63", 3, 2, "深Ａ股"},     {"65", 5, 1, "沪债券"},     {"69", 9, 2, "中小板"},
                        {"612", 14, 1, "创业板"}};
    for (const Row& r : rows) {
        v->RunKeyCommand(r.code);
        auto* pList = Current<CStockListBlock>();
        ASSERT_NE(pList, nullptr) << r.code;
        EXPECT_EQ(pList->m_nSystemGroup, r.nGroup) << r.code;
        EXPECT_EQ(pList->m_nListSource, r.nSource) << r.code;
        EXPECT_EQ(pList->m_nSortType, 0) << r.code;
        if (r.pszTab) {
            EXPECT_EQ(pList->m_tabNames[static_cast<size_t>(r.nSource)], r.pszTab) << r.code;
        }
        EXPECT_EQ(v->m_nScreen, SCREEN_STOCK_LIST) << r.code;
    }
    v->RunKeyCommand("06");
    ASSERT_NE(Current<CStockListBlock>(), nullptr);
    EXPECT_EQ(Current<CStockListBlock>()->m_group.m_strClass, SELF_GROUP_CLASS);
    EXPECT_EQ(Current<CStockListBlock>()->m_group.m_strName, "自选股");
    EXPECT_EQ(Current<CStockListBlock>()->m_nListSource, 10) << "its tab is lit";

    v->RunKeyCommand("60");
    ASSERT_NE(Current<CStockListBlock>(), nullptr);
    EXPECT_EQ(Current<CStockListBlock>()->m_group.m_strName, "沪深股票");
    EXPECT_EQ(Current<CStockListBlock>()->m_tabNames[0], "沪深股票");
    EXPECT_EQ(Current<CStockListBlock>()->m_group.m_nTypeMask, GetCategoryMask("沪深股票"));

    // The user's sectors by number: a number beyond them opens nothing.
    ASSERT_TRUE(CreateGroupClass(SELF_GROUP_CLASS));
    ASSERT_TRUE(CreateGroupFile(SELF_GROUP_CLASS, "甲组"));
    ASSERT_TRUE(CreateGroupFile(SELF_GROUP_CLASS, "乙组"));
    std::vector<CString> sectors;
    ListGroups(SELF_GROUP_CLASS, sectors);
    ASSERT_EQ(sectors.size(), 2u);
    v->RunKeyCommand("061");
    ASSERT_NE(Current<CStockListBlock>(), nullptr);
    EXPECT_EQ(Current<CStockListBlock>()->m_group.m_strName, sectors[1]);
    EXPECT_EQ(Current<CStockListBlock>()->m_nListSource, 10);
    EXPECT_EQ(Current<CStockListBlock>()->m_tabNames[10], sectors[1]);
    CBlockBase* pBefore = v->m_pBlock;
    v->RunKeyCommand("065");
    EXPECT_EQ(v->m_pBlock, pBefore);

    // The ranking tables.
    v->RunKeyCommand("83");
    ASSERT_NE(Current<CRankTableBlock>(), nullptr);
    EXPECT_EQ(Current<CRankTableBlock>()->m_group.m_strName, "深Ａ股");
    EXPECT_EQ(v->m_nScreen, SCREEN_RANK_TABLE);
    v->RunKeyCommand("812");
    EXPECT_EQ(Current<CRankTableBlock>()->m_group.m_strName, "创业板");

    // "SHOW" + a number opens the sector file whose title holds it.
    testsupport::WriteFileBytes(m_dir.file(testsupport::U8(CString("Group/001行业板块/005银行991005.BLK"))),
                                std::string("\x01\x00\x00\x00\xC0\x27\x09\x00", 8));
    v->RunKeyCommand("SHOW991005");
    auto* pList = Current<CStockListBlock>();
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_nListSource, 5);
    EXPECT_EQ(pList->m_group.m_strClass, "Group\\001行业板块");
    EXPECT_EQ(pList->m_group.m_strName, "银行") << "named after the file";
    ASSERT_EQ(pList->m_group.m_arCodes.size(), 1u) << "the file's stock";
    EXPECT_EQ(pList->m_group.m_arCodes[0], 600000u);
}

TEST_F(KeyCodes, ChartCodesAndSortCodesActOnTheCurrentPage)
{
    CChildView* v = View();
    v->RunKeyCommand("0600001");
    v->RunKeyCommand("73");
    auto* pPage = Current<CPicBlock>();
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, 600001) << "the current block's stock";
    EXPECT_EQ(pPage->m_nSidePanel, 2);
    v->RunKeyCommand("76");
    EXPECT_EQ(Current<CPicBlock>()->m_nTab, 5);

    // Sort codes act on a list page only; the name column is no sort.
    CBlockBase* pChart = v->m_pBlock;
    v->RunKeyCommand("13");
    EXPECT_EQ(v->m_pBlock, pChart);
    v->RunKeyCommand("61");
    auto* pList = Current<CStockListBlock>();
    ASSERT_NE(pList, nullptr);
    v->RunKeyCommand("13");
    EXPECT_EQ(pList->m_group.m_nSortField, 5) << "总手";
    EXPECT_EQ(pList->m_cSortSign, 255);
    v->RunKeyCommand("13");
    EXPECT_EQ(pList->m_cSortSign, 1) << "the same column again: ascending";
    v->RunKeyCommand("21");
    v->RunKeyCommand("11");  // 涨跌幅 is not a column of the default set
    EXPECT_EQ(pList->m_group.m_nSortField, 5);
    EXPECT_EQ(pList->m_cSortSign, 1);
}

// A code typed while a chart page shows its K-line chart opens the next
// page on its K-line chart too, whichever way the page came to show it.
TEST_F(KeyCodes, CodesTypedOnAKLineChartOpenTheirPagesOnIt)
{
    CChildView* v = View();
    auto chartOf = [&](const char* pszCode) {
        v->RunKeyCommand(pszCode);
        auto* pPage = Current<CPicBlock>();
        return pPage ? static_cast<int>(pPage->m_nChartMode) : -1;
    };
    // The page's own F5 switches its chart in place.
    EXPECT_EQ(chartOf("0600000"), 0);
    v->RunKeyCommand("05");
    ASSERT_EQ(Current<CPicBlock>()->m_nChartMode, 1);
    EXPECT_TRUE(v->m_bHisMode);
    EXPECT_EQ(chartOf("1000001"), 1) << "a Shenzhen stock typed on the K-line chart";
    EXPECT_EQ(chartOf("0600000"), 1) << "and again from that page";
    EXPECT_TRUE(v->m_bHisMode);

    // Another screen and back (Escape) to the K-line page.
    v->RunKeyCommand("10");
    EXPECT_FALSE(v->m_bHisMode) << "the F10 page shows no chart";
    v->CloseScreen(FALSE);
    ASSERT_NE(Current<CPicBlock>(), nullptr);
    EXPECT_TRUE(v->m_bHisMode) << "the K-line page shown again";
    EXPECT_EQ(chartOf("1000001"), 1);

    // Back to the intraday chart in place (即时分析): codes open intraday.
    v->RunKeyCommand("05");
    ASSERT_EQ(Current<CPicBlock>()->m_nChartMode, 0);
    EXPECT_FALSE(v->m_bHisMode);
    EXPECT_EQ(chartOf("0600000"), 0);

    // The index page's K-line chart hands it on to a typed stock.
    v->RunKeyCommand("05");
    v->RunKeyCommand("1399001");
    auto* pIndex = Current<CIndexTrendBlock>();
    ASSERT_NE(pIndex, nullptr);
    EXPECT_EQ(pIndex->m_nPageKind, -2);
    EXPECT_EQ(chartOf("1000001"), 1);
}

// The chart-page codes ("71" to "76") and F10 on a list open the selected
// stock's page, and nothing while the list has no stock selected.
TEST_F(KeyCodes, ChartCodesOnAListOpenItsSelectedStockOrNothing)
{
    CChildView* v = View();
    v->RunKeyCommand("61");
    auto* pList = Current<CStockListBlock>();
    ASSERT_NE(pList, nullptr);
    ASSERT_GE(pList->m_nRowCount, 2);
    pList->KeyDown(VK_DOWN);
    const int nSelected = pList->GetSelectedStock();
    ASSERT_GT(nSelected, 0);
    EXPECT_EQ(pList->m_nStockId, -1) << "the keys select without a click";
    v->RunKeyCommand("72");
    auto* pPage = Current<CPicBlock>();
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, nSelected);
    EXPECT_EQ(pPage->m_nSidePanel, 1);

    struct Row
    {
        const char* pszScreen;  // the code that shows the list
        bool bWaiting;          // its rows' page is still on its way
    };
    const Row rows[] = {{"64", false}, {"61", true}, {"81", false}};
    for (const Row& r : rows) {
        for (const char* pszCode : {"71", "72", "76", "10"}) {
            SCOPED_TRACE(std::string(r.pszScreen) + (r.bWaiting ? " waiting, " : ", ") + pszCode);
            v->RunKeyCommand(r.pszScreen);
            if (r.bWaiting) {
                auto* pWaiting = Current<CStockListBlock>();
                ASSERT_NE(pWaiting, nullptr);
                pWaiting->m_bServerRows = TRUE;
                pWaiting->m_nHeldFirst = pWaiting->m_nHeldEnd = 0;
            }
            CBlockBase* pBefore = v->m_pBlock;
            v->RunKeyCommand(pszCode);
            EXPECT_EQ(v->m_pBlock, pBefore) << "no page of no stock";
        }
    }
}

// Every command on "the current stock" of a screen takes the stock the user
// selected there, by keys or by a click, whatever the screen's block noted
// before: F10 (its key and 个股资料), the code 10, the chart-page codes, the
// chart and page commands and Alt+F10.
TEST_F(KeyCodes, EveryCommandOnTheCurrentStockTakesTheSelectedOne)
{
    CChildView* v = View();
    for (int nCode : {600002, 600004, 600005, 1000002, 1000004}) testsupport::AddStock(nCode, "测试股");
    ASSERT_TRUE(CreateGroupClass(SELF_GROUP_CLASS));
    ASSERT_TRUE(WriteGroupFile(SELF_GROUP_CLASS, "自选股", {600001, 600002, 600004, 600005}));
    QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);

    // The row of a list the keys selected.
    auto listRow = [&](int nRow) {
        auto* pList = Current<CStockListBlock>();
        if (!pList || pList->m_nSel != nRow) return -1;
        const CQuoteRow* pRow = pList->GetRow(nRow);
        return pRow ? pRow->m_nFullCode : -1;
    };
    struct Screen
    {
        const char* pszName;
        // Shows the screen and selects; the stock selected, -1 on failure.
        std::function<int()> select;
    };
    const Screen screens[] = {
        {"61, Down, Down",
         [&] {
             v->RunKeyCommand("61");
             v->KeyDown(VK_DOWN);
             v->KeyDown(VK_DOWN);
             return listRow(2);
         }},
        {"63, Down",
         [&] {
             v->RunKeyCommand("63");
             v->KeyDown(VK_DOWN);
             return listRow(1);
         }},
        {"61, a row clicked, Down",
         [&] {
             v->RunKeyCommand("61");
             auto* pList = Current<CStockListBlock>();
             if (!pList) return -1;
             const CPoint pt = pList->GetRowRect(0).CenterPoint();
             pList->LButtonDown(pt);
             pList->LButtonUp(pt);
             v->KeyDown(VK_DOWN);
             return listRow(1);
         }},
        {"81, Down, Down",
         [&] {
             v->RunKeyCommand("81");
             auto* pTable = Current<CRankTableBlock>();
             if (!pTable) return -1;
             CRankTable& t = pTable->m_tables[0];
             const int codes[] = {600001, 600004, 1000002};
             for (int i = 0; i < 3; ++i) t.m_rows[i].nFullCode = codes[i];
             t.m_nRowCount = 3;
             v->KeyDown(VK_DOWN);
             v->KeyDown(VK_DOWN);
             return pTable->m_nCurRow == 2 ? codes[2] : -1;
         }},
        {"多股同列 > 自选股, Right, Down",
         [&] {
             m_pFrame->SendCommand(33003);
             auto* pMulti = Current<CMultiStockBlock>();
             if (!pMulti) return -1;
             v->KeyDown(VK_RIGHT);
             v->KeyDown(VK_DOWN);
             return pMulti->m_nSelected == 3 ? pMulti->CellStock(3) : -1;
         }},
        {"the stock picker, Right",
         [&] {
             CStockGroup group;
             group.m_strClass = SELF_GROUP_CLASS;
             group.m_strName = "自选股";
             CBlockBase* pPage = NewStockPickPage(0, group);
             if (!pPage) return -1;
             v->ShowScreenBlock(pPage, SCREEN_STOCK_PICKER);
             auto* pPick = Current<CStockPickBlock>();
             if (!pPick || pPick->StockCount() < 2) return -1;
             v->KeyDown(VK_RIGHT);
             return pPick->m_nCursor == 1 ? pPick->m_group.m_arStocks[1]->GetFullCode() : -1;
         }},
    };
    struct Command
    {
        const char* pszName;
        std::function<void()> run;
        int nScreen;
        bool bBack = true;  // Esc returns to the screen (the history is kept)
    };
    const Command commands[] = {
        {"the key F10", [&] { QTest::keyClick(pWindow, Qt::Key_F10); }, SCREEN_F10},
        {"个股资料", [&] { m_pFrame->SendCommand(32826); }, SCREEN_F10},
        {"10", [&] { v->RunKeyCommand("10"); }, SCREEN_F10},
        {"71", [&] { v->RunKeyCommand("71"); }, SCREEN_STOCK_PAGE},
        {"76", [&] { v->RunKeyCommand("76"); }, SCREEN_STOCK_PAGE},
        {"即时分析", [&] { m_pFrame->SendCommand(32859); }, SCREEN_STOCK_PAGE},
        {"技术分析", [&] { m_pFrame->SendCommand(32857); }, SCREEN_STOCK_PAGE},
        {"个股综合分析", [&] { m_pFrame->SendCommand(32925); }, SCREEN_STOCK_COMPOSITE},
        {"成交明细", [&] { m_pFrame->SendCommand(32862); }, SCREEN_TRADE_DETAIL},
        {"分价明细", [&] { m_pFrame->SendCommand(32863); }, SCREEN_PRICE_TABLE},
        {"Alt+F10", [&] { QTest::keyClick(pWindow, Qt::Key_F10, Qt::AltModifier); }, SCREEN_NEWS_TITLES},
        {"五彩K线", [&] { m_pFrame->SendCommand(32903); }, SCREEN_STOCK_PAGE},
        {"Tavrin三绝", [&] { m_pFrame->SendCommand(32874); }, SCREEN_STOCK_PAGE, false},
    };
    // The stock the page opened shows: the composite page's own stock field
    // follows its K-line chart (the first self-selected stock), its header
    // shows the stock it was opened for.
    auto shownStock = [&]() -> int {
        if (auto* pComposite = Current<CStockPageBlock>())
            return pComposite->m_pIndexQuote ? static_cast<int>(pComposite->m_pIndexQuote->m_nStockId) : -1;
        return v->m_pBlock->m_nStockId;
    };
    for (const Screen& s : screens) {
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(s.pszName) + ", " + c.pszName);
            v->CloseScreen(TRUE);
            v->SetFocus();
            const int nSelected = s.select();
            ASSERT_GT(nSelected, 0);
            CBlockBase* pScreen = v->m_pBlock;
            c.run();
            ASSERT_NE(v->m_pBlock, nullptr);
            // (A command that empties the history frees the screen: its
            // page may take the same address.)
            if (c.bBack) {
                ASSERT_NE(v->m_pBlock, pScreen) << "a page opened";
            }
            EXPECT_EQ(v->m_nScreen, c.nScreen);
            EXPECT_EQ(shownStock(), nSelected);
            if (!c.bBack) continue;
            // Esc comes back to the screen of the selection.
            v->KeyDown(VK_ESCAPE);
            EXPECT_EQ(v->m_pBlock, pScreen);
        }
    }
}

// Page Up and Page Down walk on from every page of one stock, whatever
// opened it: the page walks the list its stock was chosen in (a list, the
// user's sector, the page it came from), across the markets as that list
// does, or, opened where no list is (a typed code, an alert), the stock's
// market. The keys come through the frame's window as the user's do.
TEST_F(KeyCodes, PageKeysWalkOnFromEveryPageOfAStock)
{
    CChildView* v = View();
    for (int nCode : {1000002, 1000004}) testsupport::AddStock(nCode, "测试股");
    // Every record of its own kind, as the stock list gives them.
    for (CGoods* pGoods : GetDataTables().GetStocks()) pGoods->CalcKind();
    const std::vector<int> shanghai = {600000, 600001, 601398};
    const std::vector<int> shenzhen = {1000001, 1000002, 1000004};
    const std::vector<int> self = {601398, 1000002, 600000, 1000001};
    const std::vector<int> jia = {600001, 1000001, 600000};
    ASSERT_TRUE(CreateGroupClass(SELF_GROUP_CLASS));
    ASSERT_TRUE(WriteGroupFile(SELF_GROUP_CLASS, "自选股", {self.begin(), self.end()}));
    ASSERT_TRUE(WriteGroupFile(SELF_GROUP_CLASS, "甲", {jia.begin(), jia.end()}));
    std::vector<CString> sectors;
    ListGroups(GetUserGroupClass(), sectors);
    const auto jiaAt = std::find(sectors.begin(), sectors.end(), CString("甲"));
    ASSERT_NE(jiaAt, sectors.end());
    const CString strJiaCode = "06" + CString(static_cast<char>('0' + (jiaAt - sectors.begin())));
    QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);

    // The list's row of the stock, selected by the keys.
    auto selectInList = [&](int nStock) {
        auto* pList = Current<CStockListBlock>();
        for (int i = 0; pList && i < 10 && pList->GetSelectedStock() != nStock; ++i) v->KeyDown(VK_DOWN);
        return pList && pList->GetSelectedStock() == nStock;
    };
    struct Screen
    {
        const char* pszName;
        std::function<bool()> show;  // shows it with the stock selected
        int nStock;
        const std::vector<int>* pWalk;  // the list Page Down walks
        bool bList;
    };
    const Screen screens[] = {
        {"a typed code's page", [&] { v->RunKeyCommand("0600001"); return Current<CPicBlock>() != nullptr; },
         600001, &shanghai, false},
        {"a Shenzhen stock's page", [&] { v->RunKeyCommand("1000002"); return Current<CPicBlock>() != nullptr; },
         1000002, &shenzhen, false},
        {"沪Ａ股 (1)", [&] { v->RunKeyCommand("1"); return selectInList(600001); }, 600001, &shanghai, true},
        {"自选股 (06)", [&] { v->RunKeyCommand("06"); return selectInList(1000002); }, 1000002, &self, true},
        {"the user's sector 甲", [&] { v->RunKeyCommand(strJiaCode); return selectInList(1000001); }, 1000001, &jia,
         true},
    };
    struct Opener
    {
        const char* pszName;
        std::function<void()> open;
        bool bListOnly;
    };
    const Opener openers[] = {
        {"71", [&] { v->RunKeyCommand("71"); }, false},
        {"73", [&] { v->RunKeyCommand("73"); }, false},
        {"76", [&] { v->RunKeyCommand("76"); }, false},
        {"即时分析", [&] { m_pFrame->SendCommand(32859); }, false},
        {"技术分析", [&] { m_pFrame->SendCommand(32857); }, false},
        {"五彩K线", [&] { m_pFrame->SendCommand(32903); }, false},
        {"Tavrin三绝", [&] { m_pFrame->SendCommand(32874); }, false},
        {"Enter", [&] { QTest::keyClick(pWindow, Qt::Key_Return); }, true},
    };
    auto shown = [&]() -> int { return v->m_pBlock ? static_cast<int>(v->m_pBlock->m_nStockId) : -1; };
    // Page Down twice, Page Up twice: the next two stocks and back.
    auto walk = [&](const std::vector<int>& order, int nStart) {
        const auto at = std::find(order.begin(), order.end(), nStart);
        ASSERT_NE(at, order.end());
        const size_t i = static_cast<size_t>(at - order.begin()), n = order.size();
        const std::pair<Qt::Key, int> steps[] = {{Qt::Key_PageDown, order[(i + 1) % n]},
                                                 {Qt::Key_PageDown, order[(i + 2) % n]},
                                                 {Qt::Key_PageUp, order[(i + 1) % n]},
                                                 {Qt::Key_PageUp, nStart}};
        for (const auto& [key, nExpected] : steps) {
            QTest::keyClick(pWindow, key);
            ASSERT_EQ(shown(), nExpected) << (key == Qt::Key_PageDown ? "Page Down" : "Page Up");
        }
    };
    for (const Screen& s : screens) {
        for (const Opener& o : openers) {
            if (o.bListOnly && !s.bList) continue;
            SCOPED_TRACE(std::string(s.pszName) + ", " + o.pszName);
            v->CloseScreen(TRUE);
            v->SetFocus();
            ASSERT_TRUE(s.show());
            o.open();
            ASSERT_NE(Current<CPicBlock>(), nullptr);
            ASSERT_EQ(shown(), s.nStock);
            ASSERT_NO_FATAL_FAILURE(walk(*s.pWalk, s.nStock));
            EXPECT_NE(Current<CPicBlock>(), nullptr);
        }
    }

    // Pages opened where no list is: the stock's market.
    {
        SCOPED_TRACE("an alert's stock");
        v->CloseScreen(TRUE);
        v->RunKeyCommand("06");
        OpenStockChartPage(601398);
        ASSERT_NE(Current<CPicBlock>(), nullptr);
        ASSERT_NO_FATAL_FAILURE(walk(shanghai, 601398));
    }
    {
        SCOPED_TRACE("个股综合分析's intraday chart, double-clicked");
        v->CloseScreen(TRUE);
        v->RunKeyCommand("06");
        ASSERT_TRUE(selectInList(600000));
        m_pFrame->SendCommand(32925);
        auto* pComposite = Current<CStockPageBlock>();
        ASSERT_NE(pComposite, nullptr);
        ASSERT_NE(pComposite->m_pChart, nullptr);
        const int nStock = pComposite->m_pChart->m_nStockId;
        pComposite->LButtonDblClk(pComposite->m_rcChart.CenterPoint());
        ASSERT_NE(Current<CPicBlock>(), nullptr);
        ASSERT_EQ(shown(), nStock);
        // The page's list is the user's 自选股.
        ASSERT_NO_FATAL_FAILURE(walk(self, nStock));
    }
    // The company file walks the stock table; an index page the indexes.
    {
        SCOPED_TRACE("F10");
        v->CloseScreen(TRUE);
        v->RunKeyCommand("0600001");
        v->RunKeyCommand("10");
        ASSERT_NE(Current<CTxtBlock>(), nullptr);
        std::vector<int> table;
        for (const CGoods* pGoods : GetDataTables().GetStocks()) table.push_back(pGoods->GetFullCode());
        ASSERT_NO_FATAL_FAILURE(walk(table, 600001));
    }
    {
        SCOPED_TRACE("an index page");
        v->CloseScreen(TRUE);
        v->RunKeyCommand("1399001");
        ASSERT_NE(Current<CIndexTrendBlock>(), nullptr);
        std::vector<int> indexes;
        for (CGoods* pGoods : GetDataTables().GetStocks())
            if (pGoods->IsIndex()) indexes.push_back(pGoods->GetFullCode());
        ASSERT_NO_FATAL_FAILURE(walk(indexes, 1399001));
    }
}

// A screen whose selection holds no stock (an empty list, a ranking table
// before its lists came, a grid whose rows are not selected) opens nothing
// for any command on the current stock; a screen of no stock at all keeps
// the commands' own stock, the same for F10 and the code 10.
TEST_F(KeyCodes, CommandsOnAScreenWithoutASelectedStock)
{
    CChildView* v = View();
    QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    const std::function<void()> commands[] = {
        [&] { QTest::keyClick(pWindow, Qt::Key_F10); }, [&] { m_pFrame->SendCommand(32826); },
        [&] { v->RunKeyCommand("10"); },                 [&] { v->RunKeyCommand("72"); },
        [&] { m_pFrame->SendCommand(32859); },           [&] { m_pFrame->SendCommand(32857); },
        [&] { m_pFrame->SendCommand(32925); },           [&] { m_pFrame->SendCommand(32862); },
        [&] { m_pFrame->SendCommand(32863); },           [&] { m_pFrame->SendCommand(32843); },
        [&] { QTest::keyClick(pWindow, Qt::Key_F10, Qt::AltModifier); },
        [&] { m_pFrame->SendCommand(32903); },           [&] { m_pFrame->SendCommand(32874); },
    };
    for (const char* pszScreen : {"64", "81", "DDE"}) {
        for (size_t i = 0; i < std::size(commands); ++i) {
            SCOPED_TRACE(std::string(pszScreen) + ", command " + std::to_string(i));
            v->CloseScreen(TRUE);
            v->SetFocus();
            v->RunKeyCommand(pszScreen);
            CBlockBase* pScreen = v->m_pBlock;
            ASSERT_NE(pScreen, nullptr);
            // Whatever the block noted before (a row the mouse went over).
            pScreen->m_nStockId = 600001;
            commands[i]();
            EXPECT_EQ(v->m_pBlock, pScreen) << "nothing opened";
        }
    }

    // The home screen (no block) and a screen of no stock (the market
    // overview): F10, 个股资料 and 10 open one page.
    struct Row
    {
        const char* pszScreen;
        std::function<void()> show;
        int nStock;
    };
    const Row rows[] = {{"home", [] {}, 10}, {"综合看盘", [&] { m_pFrame->SendCommand(32922); }, 600000}};
    for (const Row& r : rows) {
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string(r.pszScreen) + ", command " + std::to_string(i));
            v->CloseScreen(TRUE);
            v->SetFocus();
            r.show();
            commands[i]();
            ASSERT_NE(v->m_pBlock, nullptr);
            EXPECT_EQ(v->m_nScreen, SCREEN_F10);
            EXPECT_EQ(v->m_pBlock->m_nStockId, r.nStock);
        }
    }

    // On the F10 page, F10 and 10 open the page of its stock again, not the
    // stock of full code 10.
    v->CloseScreen(TRUE);
    v->RunKeyCommand("0600001");
    v->RunKeyCommand("10");
    ASSERT_EQ(v->m_nScreen, SCREEN_F10);
    for (size_t i = 0; i < 3; ++i) {
        commands[i]();
        ASSERT_NE(v->m_pBlock, nullptr);
        EXPECT_EQ(v->m_pBlock->m_nStockId, 600001) << "command " << i;
    }
}

// Alt+Z adds the current stock to the user's first sector: on a list the
// row selected; nothing on a list without one; an index is refused.
TEST_F(KeyCodes, AltZAddsTheSelectedStock)
{
    CChildView* v = View();
    ASSERT_TRUE(CreateGroupClass(SELF_GROUP_CLASS));
    ASSERT_TRUE(CreateGroupFile(SELF_GROUP_CLASS, "甲组"));
    std::vector<CString> sectors;
    ListGroups(SELF_GROUP_CLASS, sectors);
    ASSERT_FALSE(sectors.empty());
    const CString strFirst = sectors.front();
    QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    auto altZ = [&] {
        m_boxes.Clear();
        QTest::keyClick(pWindow, Qt::Key_Z, Qt::AltModifier);
        Pump([&] { return !m_boxes.Texts().empty(); }, 2000);
        return m_boxes.Texts();
    };

    v->RunKeyCommand("61");
    auto* pList = Current<CStockListBlock>();
    ASSERT_NE(pList, nullptr);
    v->KeyDown(VK_DOWN);
    const int nSelected = pList->GetSelectedStock();
    ASSERT_GT(nSelected, 0);
    CString strAdded;
    strAdded.Format("添加股票[%d]%s到%s成功！", nSelected, "测试股", static_cast<LPCSTR>(strFirst));
    EXPECT_EQ(altZ(), std::vector<CString>{strAdded});
    EXPECT_TRUE(IsStockInGroup(SELF_GROUP_CLASS, strFirst, nSelected));

    // The chart page adds its own stock, as before.
    v->RunKeyCommand("1000001");
    strAdded.Format("添加股票[%d]%s到%s成功！", 1000001, "测试股", static_cast<LPCSTR>(strFirst));
    EXPECT_EQ(altZ(), std::vector<CString>{strAdded});
    EXPECT_TRUE(IsStockInGroup(SELF_GROUP_CLASS, strFirst, 1000001));
    // Again: nothing is added, and that is what is said.
    CString strThere;
    strThere.Format("股票[%d]%s已在%s中！", 1000001, "测试股", static_cast<LPCSTR>(strFirst));
    EXPECT_EQ(altZ(), std::vector<CString>{strThere});

    // The user's class renamed (the default class follows): Alt+Z adds there.
    ASSERT_TRUE(RenameGroupClass(SELF_GROUP_CLASS, "Zdy2"));
    WritePrivateProfileString("GroupSet", "DefaultClass", "Zdy2", "TVORK.ini");
    ASSERT_TRUE(RemoveCodesFromGroupFile("Zdy2", strFirst, {1000001}));
    EXPECT_EQ(altZ(), std::vector<CString>{strAdded});
    EXPECT_TRUE(IsStockInGroup("Zdy2", strFirst, 1000001));
    // 06 lists the user's 自选股 of the class under its new name.
    v->RunKeyCommand("06");
    ASSERT_NE(Current<CStockListBlock>(), nullptr);
    EXPECT_EQ(Current<CStockListBlock>()->m_group.m_strClass, CString("Zdy2"));
    v->RunKeyCommand("1000001");
    ASSERT_TRUE(RenameGroupClass("Zdy2", SELF_GROUP_CLASS));
    WritePrivateProfileString("GroupSet", "DefaultClass", SELF_GROUP_CLASS, "TVORK.ini");

    // An empty list adds nothing and says nothing.
    v->RunKeyCommand("64");
    m_boxes.Clear();
    QTest::keyClick(pWindow, Qt::Key_Z, Qt::AltModifier);
    PumpFor(100);
    EXPECT_TRUE(m_boxes.Texts().empty());

    // An index is refused.
    v->RunKeyCommand("1399001");
    ASSERT_NE(Current<CIndexTrendBlock>(), nullptr);
    EXPECT_EQ(altZ(), std::vector<CString>{INDEX_NOT_ADDABLE_TEXT});
    EXPECT_FALSE(IsStockInGroup(SELF_GROUP_CLASS, strFirst, 1399001));
}

// Alt+Z while the user has made no sector of his own (a fresh folder) tells
// him to make one, on a chart page and on a list's selected row, and adds
// nothing anywhere; an index is still refused.
TEST_F(KeyCodes, AltZWithoutAUserSectorSaysHowToMakeOne)
{
    CChildView* v = View();
    std::vector<CString> sectors;
    ListGroups(SELF_GROUP_CLASS, sectors);
    ASSERT_TRUE(sectors.empty());
    QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    const struct
    {
        const char* pszCode;
        bool bDown;  // a list: its row below the first selected
        CString strText;
    } rows[] = {
        {"0600000", false, NoUserSectorText()},
        {"61", true, NoUserSectorText()},
        {"1399001", false, INDEX_NOT_ADDABLE_TEXT},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pszCode);
        v->RunKeyCommand(r.pszCode);
        if (r.bDown) v->KeyDown(VK_DOWN);
        m_boxes.Clear();
        QTest::keyClick(pWindow, Qt::Key_Z, Qt::AltModifier);
        ASSERT_TRUE(Pump([&] { return !m_boxes.Texts().empty(); }, 5000)) << "the user is told";
        EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{r.strText});
    }
    ListGroups(SELF_GROUP_CLASS, sectors);
    EXPECT_TRUE(sectors.empty()) << "no sector made behind the user's back";
    // The hint names the class and the sector F6 shows, so the sector the
    // user makes after it is the one F6 lists.
    v->RunKeyCommand("06");
    const CStockListBlock* pF6 = Current<CStockListBlock>();
    ASSERT_NE(pF6, nullptr);
    const CString strHint = NoUserSectorText();
    EXPECT_GE(strHint.Find("“" + pF6->m_group.m_strClass + "”"), 0);
    EXPECT_GE(strHint.Find("“" + pF6->m_group.m_strName + "”"), 0);
    EXPECT_GE(strHint.Find("F6"), 0);
}

// A stock code typed on a stock page opens the stock's page once; the page
// left behind keeps its stock and Esc returns to it, in both markets, on
// both charts and from the index page.
TEST_F(KeyCodes, TheWayBackKeepsThePagesTheUserSaw)
{
    CChildView* v = View();
    for (int nCode : {600002, 600004, 600005, 1000002}) testsupport::AddStock(nCode, "测试股");
    auto stockOf = [](CBlockBase* pBlock) { return pBlock ? pBlock->m_nStockId : -1; };
    struct Row
    {
        const char* pszName;
        std::vector<const char*> codes;  // typed one after the other
        bool bKLine;                     // the first page shows its K-line chart
    };
    const Row rows[] = {
        {"600000, 000001, 600002", {"0600000", "1000001", "0600002"}, false},
        {"600004, 600005", {"0600004", "0600005"}, false},
        {"000001, 000002, 600002", {"1000001", "1000002", "0600002"}, false},
        {"K-line: 600000, 000001, 600002", {"0600000", "1000001", "0600002"}, true},
        {"K-line: 600004, 600005", {"0600004", "0600005"}, true},
        {"the index page, 600002, 600004", {"1399001", "0600002", "0600004"}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszName);
        v->CloseScreen(TRUE);
        v->RunKeyCommand(r.codes[0]);
        if (r.bKLine) v->RunKeyCommand("05");
        std::vector<CBlockBase*> pages = {v->m_pBlock};
        for (size_t i = 1; i < r.codes.size(); ++i) {
            v->RunKeyCommand(r.codes[i]);
            ASSERT_NE(v->m_pBlock, pages.back()) << r.codes[i] << " opens a page of its own";
            pages.push_back(v->m_pBlock);
            auto* pPage = Current<CPicBlock>();
            ASSERT_NE(pPage, nullptr);
            EXPECT_EQ(pPage->m_nChartMode, r.bKLine ? 1 : 0) << "the chart the code was typed on";
        }
        for (size_t i = r.codes.size(); i-- > 0;) {
            ASSERT_EQ(v->m_pBlock, pages[i]);
            EXPECT_EQ(stockOf(v->m_pBlock), std::atoi(r.codes[i])) << "page " << i;
            EXPECT_EQ(v->GetHistoryCount(), static_cast<int>(i));
            v->KeyDown(VK_ESCAPE);
        }
    }
}

// The panes and tabs chosen on a stock page (the 大单 side panel, the
// 大单流向 lower pane, a tab, the ranking panel's tab) stay whichever way the
// next stock comes: in
// place by Page Down, or on a page of its own by a typed code or a list's
// Enter, while the page left for it keeps its stock for Esc.
TEST_F(KeyCodes, TheNextStockKeepsThePanesAndTabsTheUserChose)
{
    CChildView* v = View();
    for (int nCode : {600002, 600004}) testsupport::AddStock(nCode, "测试股");
    // A ten-level subscriber: Shanghai pages show the Level-2 panes and bars.
    struct FreeAgain
    {
        ~FreeAgain() { GetAppSession().m_bFree = TRUE; }
    } freeAgain;
    GetAppSession().m_bFree = FALSE;
    // The pane, side panel, tab and ranking tab chosen: 大单流向, 大单, tab 2,
    // 撤单排名.
    short nLayout = 10, nSide = 3, nTab = 2, nRank = 2;
    auto chosenOn = [&](int nStock) {
        auto* pPage = Current<CPicBlock>();
        if (!pPage) return ::testing::AssertionFailure() << "no stock page";
        // A negative stock: any stock but that one (the sector's next).
        if (nStock > 0 ? pPage->m_nStockId != nStock : pPage->m_nStockId == -nStock || pPage->m_nStockId <= 0)
            return ::testing::AssertionFailure() << "stock " << pPage->m_nStockId;
        auto* pChart = dynamic_cast<CMinuteChartBlock*>(pPage->GetChart());
        if (!pChart || pChart->m_nLayoutMode != nLayout) return ::testing::AssertionFailure() << "another lower pane";
        if (pPage->m_paneBar.LitSubChartLayout() != nLayout) return ::testing::AssertionFailure() << "its button unlit";
        if (pPage->m_nSidePanel != nSide || !pPage->m_pSidePanel ||
            (nSide == 3) != (dynamic_cast<CBigTradeListBlock*>(pPage->m_pSidePanel) != nullptr))
            return ::testing::AssertionFailure() << "side panel " << pPage->m_nSidePanel;
        if (!pPage->m_pSideBar || pPage->m_pSideBar->m_buttons.size() < 5 ||
            !pPage->m_pSideBar->m_buttons[static_cast<size_t>(nSide)]->current)
            return ::testing::AssertionFailure() << "its side button unlit";
        if (pPage->m_nTab != nTab) return ::testing::AssertionFailure() << "tab " << pPage->m_nTab;
        const CL2RankBlock* pRank = pPage->m_pRankPanel;
        if (!pRank || pRank->m_nCurTab != nRank) return ::testing::AssertionFailure() << "another ranking tab";
        if (pRank->m_nSelectedPos != nRank - pRank->m_nFirstTab || pRank->m_tabPictures[pRank->m_nSelectedPos].m_nPngId != 367)
            return ::testing::AssertionFailure() << "the ranking tab unlit";
        return ::testing::AssertionSuccess();
    };

    v->RunKeyCommand("0600000");
    auto* pFirst = Current<CPicBlock>();
    ASSERT_NE(pFirst, nullptr);
    ASSERT_TRUE(pFirst->IsLevel2Layout());
    ASSERT_EQ(pFirst->m_nSidePanel, 0) << "a first page shows the defaults";
    // Chosen as a click on the bars does: through the frame.
    g_pMainFrame->SendMessage(WM_FRAME_SIDE_PANEL, 3, 0);
    g_pMainFrame->SendMessage(WM_FRAME_VIEW_TAB, 2, 0);
    g_pMainFrame->SendCommand(34125);
    // The ranking tab clicked.
    ASSERT_NE(pFirst->m_pRankPanel, nullptr);
    const CRect rcRankTab = pFirst->m_pRankPanel->m_rcTabs[nRank - pFirst->m_pRankPanel->m_nFirstTab];
    ASSERT_FALSE(rcRankTab.IsRectEmpty());
    pFirst->LButtonDown(rcRankTab.CenterPoint());
    pFirst->LButtonUp(rcRankTab.CenterPoint());
    ASSERT_TRUE(chosenOn(600000));

    struct Route
    {
        const char* pszName;
        std::function<void()> go;
        int nStock;
        int nEscapes;  // the keys Esc back to the page left; 0: the page took the stock
    };
    const Route routes[] = {
        {"a typed code", [&] { v->RunKeyCommand("0600001"); }, 600001, 1},
        {"Page Down", [&] { v->KeyDown(VK_NEXT); }, -600001, 0},
        {"a list's Enter",
         [&] {
             v->RunKeyCommand("61");
             auto* pList = Current<CStockListBlock>();
             ASSERT_NE(pList, nullptr);
             for (int i = 0; i < 8 && pList->GetSelectedStock() != 600004; ++i) pList->KeyDown(VK_DOWN);
             ASSERT_EQ(pList->GetSelectedStock(), 600004);
             pList->KeyDown(VK_RETURN);
         },
         600004, 2},
        {"a typed code from the list's page", [&] { v->RunKeyCommand("0600001"); }, 600001, 1},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.pszName);
        CBlockBase* pBefore = v->m_pBlock;
        const int nBefore = pBefore ? pBefore->m_nStockId : -1;
        ASSERT_NO_FATAL_FAILURE(r.go());
        EXPECT_TRUE(chosenOn(r.nStock));
        if (r.nEscapes == 0) continue;
        ASSERT_NE(v->m_pBlock, pBefore);
        // Esc returns to the stock left, as it was set up.
        for (int i = 0; i < r.nEscapes; ++i) v->KeyDown(VK_ESCAPE);
        ASSERT_EQ(v->m_pBlock, pBefore);
        EXPECT_TRUE(chosenOn(nBefore));
        ASSERT_NO_FATAL_FAILURE(r.go());
    }

    // Chosen anew on that page (分价, 委比量比, tab 3, a ranking tab by the key
    // that walks them from the first: 委托排名): the page Esc returns to
    // follows, and keys there leave the choice as it is for the next page.
    g_pMainFrame->SendMessage(WM_FRAME_SIDE_PANEL, 1, 0);
    g_pMainFrame->SendMessage(WM_FRAME_VIEW_TAB, 3, 0);
    g_pMainFrame->SendCommand(34123);
    v->KeyDown(VK_DIVIDE);
    nLayout = 2, nSide = 1, nTab = 3, nRank = 1;
    ASSERT_TRUE(chosenOn(600001));
    v->KeyDown(VK_ESCAPE);
    EXPECT_TRUE(chosenOn(600004)) << "the page kept for Esc";
    for (UINT nKey : {UINT(VK_LEFT), UINT(VK_RIGHT), UINT(VK_ESCAPE)}) v->KeyDown(nKey);
    v->RunKeyCommand("0600000");
    EXPECT_TRUE(chosenOn(600000));
}

// 多股同列 left for a page of its framed cell and come back to by Esc: the
// same cells as before (none more, laid out below the screen over the index
// ticker), the same cell framed, and the next command takes its stock again.
TEST_F(KeyCodes, TheMultiStockScreenComesBackAsItWasLeft)
{
    CChildView* v = View();
    for (int nCode : {600002, 600004, 600005, 600006}) testsupport::AddStock(nCode, "测试股");
    ASSERT_TRUE(CreateGroupClass(SELF_GROUP_CLASS));
    ASSERT_TRUE(WriteGroupFile(SELF_GROUP_CLASS, "自选股", {600001, 600002, 600004, 600005, 600006}));
    m_pFrame->SendCommand(33003);
    auto* pMulti = Current<CMultiStockBlock>();
    ASSERT_NE(pMulti, nullptr);
    ASSERT_EQ(pMulti->CellCount(), 4);
    v->KeyDown(VK_RIGHT);
    v->KeyDown(VK_DOWN);
    ASSERT_EQ(pMulti->m_nSelected, 3);
    const int nFramed = pMulti->CellStock(3);
    ASSERT_EQ(nFramed, 600005);
    for (const char* pszCode : {"71", "10", "76"}) {
        SCOPED_TRACE(pszCode);
        v->RunKeyCommand(pszCode);
        ASSERT_NE(v->m_pBlock, pMulti);
        EXPECT_EQ(v->m_pBlock->m_nStockId, nFramed);
        v->KeyDown(VK_ESCAPE);
        ASSERT_EQ(v->m_pBlock, pMulti);
        EXPECT_EQ(pMulti->m_charts.size(), 4u);
        for (const auto& pChart : pMulti->m_charts)
            EXPECT_TRUE(pMulti->m_rect.PtInRect(pChart->m_rect.TopLeft())) << pChart->m_nStockId;
        EXPECT_EQ(pMulti->m_nSelected, 3);
        EXPECT_EQ(v->GetCurrentStock(), nFramed);
    }
}

TEST_F(KeyCodes, ABlockThatClaimsACodeTakesTheShortPath)
{
    CChildView* v = View();
    auto* pBlock = new CodeBlock;
    v->m_nScreen = 1;
    v->ShowBlock(pBlock, FALSE);
    v->m_nLastScreen = 1;

    // Claimed codes go to the short path: a stock code opens its page, the
    // keyword table is not tried.
    pBlock->m_strClaim = "61";
    v->RunKeyCommand("61");
    EXPECT_EQ(v->m_pBlock, pBlock) << "61 claimed: no list page";
    pBlock->m_strClaim = "0600000";
    v->RunKeyCommand("0600000");
    ASSERT_NE(Current<CPicBlock>(), nullptr);

    // A capture block makes the view ignore every code.
    CBlockBase* pBefore = v->m_pBlock;
    RecordingBlock capture;
    v->m_pCaptureBlock = &capture;
    v->RunKeyCommand("61");
    EXPECT_EQ(v->m_pBlock, pBefore);
    v->m_pCaptureBlock = nullptr;
}

TEST_F(KeyCodes, FKeysSendTheirCodesWithShiftAddingTen)
{
    CChildView* v = View();
    auto* pBlock = new CodeBlock;
    // Claimed, F5 stays the block's: unclaimed, it runs 实时图.
    pBlock->m_strClaim = "05";
    v->m_nScreen = 1;
    v->ShowBlock(pBlock, FALSE);
    v->m_nLastScreen = 1;
    v->KeyDown(VK_F5);
    v->KeyDown(VK_F10);
    ASSERT_GE(pBlock->m_codes.size(), 2u);
    EXPECT_EQ(pBlock->m_codes[0], "05");
    EXPECT_EQ(pBlock->m_codes[1], "10");
}

TEST_F(KeyCodes, EveryKeyOfAFastBurstReachesTheWizardInOrder)
{
    testsupport::AddStock(1000600, "测试乙");
    QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    CDialog* pWizard = nullptr;
    m_onDialog = [&](CDialog* pDlg) {
        if (dynamic_cast<CKeyWizardDlg*>(pDlg)) pWizard = pDlg;
        else pDlg->EndDialog(IDCANCEL);
    };
    auto press = [&](int nKey, const char* pszText) {
        const QString text = QString::fromLatin1(pszText);
        qt_handleKeyEvent(pWindow, QEvent::KeyPress, nKey, Qt::NoModifier, text, false, 1);
        qt_handleKeyEvent(pWindow, QEvent::KeyRelease, nKey, Qt::NoModifier, text, false, 1);
    };
    struct Burst
    {
        const char* pszKeys;
        std::function<bool()> shown;
    };
    const Burst bursts[] = {
        {"600000", [&] { return Current<CPicBlock>() && Current<CPicBlock>()->m_nStockId == 600000; }},
        {"81", [&] { return Current<CRankTableBlock>() != nullptr; }},
    };
    for (const Burst& b : bursts) {
        View()->CloseScreen(TRUE);
        View()->SetFocus();
        pWizard = nullptr;
        // The first key opens the wizard; the others and Return are already
        // on their way to the main window, addressed to it.
        const std::string strRest = std::string(b.pszKeys).substr(1);
        QTimer::singleShot(0, [&, strRest] {
            for (char c : strRest) press(Qt::Key_0 + (c - '0'), std::string(1, c).c_str());
            press(Qt::Key_Return, "\r");
        });
        // Should the keys be lost, the wizard would wait: it is closed then.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (pWizard && pWizard->GetSafeHwnd()) pWizard->EndDialog(IDCANCEL);
        });
        guard.start(5000);
        press(Qt::Key_0 + (b.pszKeys[0] - '0'), std::string(1, b.pszKeys[0]).c_str());
        guard.stop();
        EXPECT_NE(pWizard, nullptr) << b.pszKeys;
        EXPECT_TRUE(b.shown()) << b.pszKeys;
    }
}

TEST_F(KeyCodes, LoginWhileConnectedAsksFirst)
{
    CChildView* v = View();
    v->m_rDataSocket.m_bConnected = TRUE;
    v->m_bOffline = FALSE;
    m_boxes.Clear();
    m_boxes.QueueAnswer(IDCANCEL);
    const size_t nDialogs = m_dialogs.size();
    v->RunKeyCommand("LOGIN");
    ASSERT_EQ(m_boxes.Count(), 1);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "先断开连接？");
    EXPECT_TRUE(v->m_bOffline) << "kept connected, without the watchdog";
    EXPECT_EQ(m_dialogs.size(), nDialogs) << "no login dialog";
    v->m_rDataSocket.m_bConnected = FALSE;
}

}  // namespace

// On the F10 page only a stock's code switches the page: KDJ (offered as
// "KDJ     KDJ指标") read as a number showed the page of code 0, an F-key
// code or a sector index the page of that number. Any other code does there
// what it does elsewhere.
TEST_F(KeyCodes, OnTheF10PageOnlyAStocksCodeSwitchesIt)
{
    ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
    ASSERT_NE(GetDataTables().GetFormulas().FindFormula("KDJ"), nullptr);
    CChildView* v = View();
    QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    m_onDialog = [](CDialog* pDlg) {
        if (!dynamic_cast<CKeyWizardDlg*>(pDlg)) pDlg->EndDialog(IDCANCEL);
    };
    auto showF10 = [&] {
        v->CloseScreen(TRUE);
        v->SetFocus();
        v->RunKeyCommand("0600001");
        v->RunKeyCommand("10");
        return Current<CTxtBlock>();
    };

    // Typed as a user types it.
    CTxtBlock* pF10 = showF10();
    ASSERT_NE(pF10, nullptr);
    TypeIntoWizard(pWindow, "KDJ");
    EXPECT_EQ(v->m_pBlock, pF10);
    EXPECT_EQ(pF10->m_nStockId, 600001) << "the page of code 0";

    struct Row
    {
        const char* pszCode;
        long nF10Stock;         // the F10 page's stock after the code, or
        int nScreen;            // the screen the code opens instead
    };
    const Row rows[] = {
        {"KDJ", 600001, SCREEN_F10},       {"0600000", 600000, SCREEN_F10}, {"1399001", 1399001, SCREEN_F10},
        {"601398", 601398, SCREEN_F10},
        {"0600009", 600001, SCREEN_F10},   {"01", 600001, SCREEN_F10},      {"08", 600001, SCREEN_F10},
        {"992000", -1, SCREEN_INDEX_PAGE}, {"61", -1, SCREEN_STOCK_LIST},   {"10", 600001, SCREEN_F10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszCode);
        pF10 = showF10();
        ASSERT_NE(pF10, nullptr);
        v->RunKeyCommand(r.pszCode);
        EXPECT_EQ(v->m_nScreen, r.nScreen);
        if (r.nF10Stock < 0) continue;
        ASSERT_NE(Current<CTxtBlock>(), nullptr);
        EXPECT_EQ(v->m_pBlock->m_nStockId, r.nF10Stock);
    }
}

namespace {

// What a key or a command left on screen: the screen and its page, the
// dialogs and boxes that opened, the programs started.
struct Outcome
{
    CBlockBase* pBlock = nullptr;
    int nScreen = 0;
    std::string strPage;
    long nStock = 0;
    int nChartMode = -1;
    std::vector<UINT> dialogs;
    std::vector<CString> boxes;
    std::vector<std::string> programs;
    // The same outcome, whatever page object shows it.
    bool SameAs(const Outcome& o) const
    {
        return nScreen == o.nScreen && strPage == o.strPage && nStock == o.nStock && nChartMode == o.nChartMode &&
               dialogs == o.dialogs && boxes == o.boxes && programs == o.programs;
    }
    std::string Text() const
    {
        return "screen " + std::to_string(nScreen) + " " + strPage + " stock " + std::to_string(nStock) + " chart " +
               std::to_string(nChartMode) + ", " + std::to_string(dialogs.size()) + " dialogs, " +
               std::to_string(boxes.size()) + " boxes, " + std::to_string(programs.size()) + " programs";
    }
};

std::vector<std::string> g_programs;

// A key a menu item shows beside its text ("实时图\tF5"), as a keyboard sends it.
struct MenuKey
{
    UINT nCommand;
    std::string strKey;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

void CollectMenuKeys(CMenu& menu, std::vector<MenuKey>& keys)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (CMenu* pSub = menu.GetSubMenu(i)) {
            CollectMenuKeys(*pSub, keys);
            continue;
        }
        CString strText;
        menu.GetMenuString(static_cast<UINT>(i), strText, MF_BYPOSITION);
        const int nTab = strText.Find('\t');
        if (nTab < 0) continue;
        std::string strKey = strText.Mid(nTab + 1).GetString();
        MenuKey k{menu.GetMenuItemID(i), strKey, Qt::Key_unknown, Qt::NoModifier};
        for (const auto& [pszPrefix, mod] : {std::pair<const char*, Qt::KeyboardModifier>{"Alt+", Qt::AltModifier},
                                             {"Ctrl+", Qt::ControlModifier}}) {
            if (strKey.rfind(pszPrefix, 0) == 0) {
                k.mods |= mod;
                strKey = strKey.substr(std::string(pszPrefix).size());
            }
        }
        if (strKey.size() >= 2 && strKey[0] == 'F') k.key = static_cast<Qt::Key>(Qt::Key_F1 + std::stoi(strKey.substr(1)) - 1);
        else if (strKey.size() == 1) k.key = static_cast<Qt::Key>(strKey[0]);
        keys.push_back(k);
    }
}

}  // namespace

// Every key the menus show beside a command does what the command does, on
// every screen where the command does something: F5 (实时图) did nothing on
// the F10 page, the news page, a list and the home screen, where the menu's
// 实时图 and the toolbar's 即时分析(F5) opened the stock's chart. The
// frame's hot keys (Alt+Q, Alt+X, Alt+F, Alt+F8) are HotKeyTest's.
TEST_F(KeyCodes, EveryKeyTheMenusShowRunsTheirCommandOnEveryScreen)
{
    CChildView* v = View();
    QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    // The main menu as the frame loads it.
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(256));
    std::vector<MenuKey> keys;
    CollectMenuKeys(bar, keys);
    ASSERT_GE(keys.size(), 10u);
    g_programs.clear();
    const ExecProgramHook previous = SetExecProgramHook([](const char* pszPath) -> intptr_t {
        g_programs.emplace_back(pszPath);
        return 33;
    });
    testsupport::ShellOpenRecorder opened;

    struct Screen
    {
        const char* pszName;
        std::function<void()> show;
    };
    const Screen screens[] = {
        {"the home screen", [] {}},
        {"F10", [&] {
             v->RunKeyCommand("0600001");
             v->RunKeyCommand("10");
         }},
        {"the news page", [&] { m_pFrame->SendCommand(32827); }},
        {"a list", [&] {
             v->RunKeyCommand("61");
             if (auto* pList = Current<CStockListBlock>()) pList->KeyDown(VK_DOWN);
         }},
        {"综合排名", [&] { v->RunKeyCommand("81"); }},
    };
    auto outcome = [&] {
        PumpFor(30);
        Outcome o;
        o.pBlock = v->m_pBlock;
        o.nScreen = v->m_nScreen;
        o.strPage = v->m_pBlock ? typeid(*v->m_pBlock).name() : "";
        o.nStock = v->m_pBlock ? v->m_pBlock->m_nStockId : 0;
        if (auto* pPage = Current<CPicBlock>()) o.nChartMode = pPage->m_nChartMode;
        o.dialogs = m_dialogs;
        o.boxes = m_boxes.Texts();
        o.programs = g_programs;
        return o;
    };
    auto showScreen = [&](const Screen& s) {
        v->CloseScreen(TRUE);
        m_pFrame->SetForegroundWindow();
        v->SetFocus();
        s.show();
        PumpFor(30);
        m_dialogs.clear();
        m_boxes.Clear();
        g_programs.clear();
        opened.Clear();
        return outcome();
    };
    int nCompared = 0;
    for (const Screen& s : screens) {
        for (const MenuKey& k : keys) {
            if (k.mods == Qt::AltModifier && (k.key == Qt::Key_Q || k.key == Qt::Key_X || k.key == Qt::Key_F ||
                                              k.key == Qt::Key_F8))
                continue;
            SCOPED_TRACE(std::string(s.pszName) + ", " + k.strKey + " (" + std::to_string(k.nCommand) + ")");
            ASSERT_NE(k.key, Qt::Key_unknown);
            const Outcome before = showScreen(s);
            m_pFrame->SendCommand(k.nCommand);
            const Outcome byMenu = outcome();
            if (byMenu.pBlock == before.pBlock && byMenu.SameAs(before)) continue;
            showScreen(s);
            QTest::keyClick(pWindow, k.key, k.mods);
            const Outcome byKey = outcome();
            EXPECT_TRUE(byKey.SameAs(byMenu)) << "the key: " << byKey.Text() << "; the menu: " << byMenu.Text();
            ++nCompared;
        }
    }
    SetExecProgramHook(previous);
    // The broadcast popups Alt+F9 opened (they have no parent) go before
    // the fixture's frame, as the view's destruction takes them.
    DestroyNewsPopups();
    EXPECT_GT(nCompared, 20);
}
