// The alert lists, the radar list view, the inner/outer volume pane and the
// market overview's index minute chart, on the test host.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "Level2WireSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "blocks/IndexTickerBlock.h"
#include "blocks/StockPages.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/MinuteDataSet.h"
#include "level2/tick/AlertBlocks.h"
#include "level2/tick/Level2Cache.h"
#include "level2/tick/InOutVolBlock.h"
#include "level2/tick/RadarWnd.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"

using namespace l2test;

namespace {

std::vector<BYTE> Events(std::initializer_list<std::pair<DWORD, DWORD>> events)
{
    std::vector<BYTE> out;
    Be16(out, static_cast<WORD>(events.size()));
    for (auto [t, v] : events) Be32(out, t), Be32(out, v);
    return out;
}

class Level2BlocksTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        data_testing::ResetTables();
        DefaultColorScheme(g_colorTable);
        GetDataTables().m_nTradeDate = 20261211;
        testsupport::AddStock(600000, "浦发银行");
        testsupport::AddStock(1000001, "平安银行");
    }
    void Reply(DWORD dwSerial, const std::vector<BYTE>& body)
    {
        CSockData* p = host.m_pSocket->GetSockData(dwSerial);
        ASSERT_NE(p, nullptr);
        p->OnReply(body.data(), static_cast<short>(body.size()));
    }
    blocktest::TestHost host{1280, 800};
};

}  // namespace

TEST_F(Level2BlocksTest, AnomalyListKeepsNewEventsAndScrolls)
{
    CAnomalyBlock block;
    block.Init();
    block.SetRect(0, 0, 483, 345);  // 11 rows
    ASSERT_EQ(block.m_nVisibleRows, 11);
    block.AddData();
    CSockData* pData = host.m_pSocket->GetSockData(block.m_dwDataID);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_header.wType, MSG_ALERT_EVENTS);
    EXPECT_EQ(GetBe16(pData->m_pBody), 11);

    {
        blocktest::DrawnTexts drawn;
        block.Draw(host.GetDC(), TRUE);
        EXPECT_TRUE(drawn.Has(" 异动精灵"));
        EXPECT_FALSE(drawn.Has("发布时间")) << "no caption row before the first event";
    }
    Reply(block.m_dwDataID, Events({}));
    block.ProcessData();
    EXPECT_EQ(block.m_nRowCount, 0);

    // With fewer rows than a page, repeats are appended.
    Reply(block.m_dwDataID, Events({{93001, 600000u * 1000 + 109}, {93001, 600000u * 1000 + 109}}));
    block.ProcessData();
    EXPECT_EQ(block.m_nRowCount, 2);
    EXPECT_EQ(block.m_rows[0]->m_strEvent, "卖出撤单");
    EXPECT_EQ(block.m_rows[0]->m_bUp, 1);
    std::vector<BYTE> page;
    Be16(page, 11);
    for (int i = 0; i < 11; ++i) Be32(page, 93100 + i), Be32(page, 1000001u * 1000 + 119);
    Reply(block.m_dwDataID, page);
    block.ProcessData();
    EXPECT_EQ(block.m_nRowCount, 13);
    EXPECT_EQ(block.m_rows.back()->m_bUp, 1) << "119 is up in this list";
    Reply(block.m_dwDataID, page);  // the same events again: nothing new
    block.ProcessData();
    EXPECT_EQ(block.m_nRowCount, 13);
    EXPECT_EQ(block.m_nReceived, 2 + 11 + 11);
    EXPECT_EQ(block.m_scrollBar.GetPos(), 13 - 11);

    // Unknown stock and code: the row keeps its time and code text only.
    Reply(block.m_dwDataID, Events({{93500, 123456u * 1000 + 140}}));
    block.ProcessData();
    EXPECT_EQ(block.m_rows.back()->m_strCode, "123456");
    EXPECT_TRUE(block.m_rows.back()->m_strName.IsEmpty());
    EXPECT_TRUE(block.m_rows.back()->m_strEvent.IsEmpty());

    {
        blocktest::DrawnTexts drawn;
        block.m_scrollBar.SetPos(1);
        block.Draw(host.GetDC(), TRUE);
        EXPECT_TRUE(drawn.Has("发布时间"));
        EXPECT_TRUE(drawn.Has("000001")) << "a Shenzhen code without its market digit";
        EXPECT_EQ(drawn.ColourOf("打开跌停板"), 0x0000FFu);
        host.SaveImage("anomaly_list.png");
    }
    std::vector<BYTE> more;
    Be16(more, 16);
    for (int i = 0; i < 16; ++i) Be32(more, 95000 + i), Be32(more, 600000u * 1000 + 101 + i);
    Reply(block.m_dwDataID, more);
    block.ProcessData();
    ASSERT_EQ(block.m_nRowCount, 30);
    // The wheel: three rows up, four rows down.
    block.m_scrollBar.SetPos(2);
    block.MouseWheel(0, 120, CPoint(0, 0));
    EXPECT_EQ(block.m_scrollBar.GetPos(), 0);
    block.MouseWheel(0, -120, CPoint(0, 0));
    EXPECT_EQ(block.m_scrollBar.GetPos(), 4);

    // Holding the bar: events are stored but the list does not move.
    block.m_bScrollHeld = 1;
    Reply(block.m_dwDataID, Events({{94000, 600000u * 1000 + 101}}));
    block.ProcessData();
    EXPECT_EQ(block.m_nRowCount, 31);
    EXPECT_EQ(block.m_scrollBar.GetPos(), 4);

    // A click selects a row and its code; a double click opens the stock.
    block.m_bScrollHeld = 0;
    block.Draw(host.GetDC(), TRUE);
    const CRect rcRow = block.m_rows[block.m_scrollBar.GetPos()]->m_rect;
    block.LButtonDown(rcRow.CenterPoint());
    EXPECT_FALSE(block.m_strSelectedCode.IsEmpty());
    block.LButtonDblClk(rcRow.CenterPoint());
    ASSERT_EQ(host.m_screens.size(), 1u);
    EXPECT_EQ(host.m_screens[0], SCREEN_STOCK_PAGE);
}

TEST_F(Level2BlocksTest, BigOrderListTextsCaptionsAndHold)
{
    CBigOrderAlertBlock block;
    block.Init();
    block.SetRect(0, 0, 180, 300);
    block.AddData();
    Reply(block.m_dwDataID, Events({{93001, 600000u * 1000 + 124}, {93002, 1000001u * 1000 + 120}}));
    {
        blocktest::DrawnTexts drawn;
        block.Data(TRUE);
        EXPECT_TRUE(drawn.Has("09:30")) << "180 pixels wide: hours and minutes";
        EXPECT_FALSE(drawn.Has("30:01")) << "never minutes and seconds, read as another hour";
        EXPECT_FALSE(drawn.Has("符号"));
        EXPECT_EQ(drawn.ColourOf("加速下跌"), 0x00FF00u);
        EXPECT_EQ(drawn.ColourOf("打开跌停板"), 0x0000FFu);
    }
    int nSide = 0;
    EXPECT_STREQ(block.GetEventText(200), "醋味十足");
    nSide = block.m_nSide;
    EXPECT_EQ(nSide, ALERT_SIDE_UP) << "an unknown code keeps the last side";

    // As wide as the stock page's side panel: the symbol's caption only
    // where it leaves the name's caption clear.
    for (int nWidth : {200, 215, 240, 260}) {
        block.SetRect(0, 0, nWidth, 300);
        blocktest::DrawnTexts drawn;
        block.Draw(host.GetDC(), TRUE);
        if (drawn.Has("符号")) {
            CRect rcBoth;
            EXPECT_FALSE(rcBoth.IntersectRect(drawn.RectOf("符号"), drawn.RectOf("名 称"))) << nWidth;
        }
    }
    block.SetRect(0, 0, 400, 300);
    {
        blocktest::DrawnTexts drawn;
        block.Draw(host.GetDC(), TRUE);
        EXPECT_TRUE(drawn.Has("符号"));
        EXPECT_TRUE(drawn.Has("09:30:01"));
    }
    host.SaveImage("big_order_list.png");

    // Held: stored, not moved; a release inside the bar lets the next reply move it.
    std::vector<BYTE> many;
    Be16(many, 40);
    for (int i = 0; i < 40; ++i) Be32(many, 93100 + i), Be32(many, 600000u * 1000 + 101);
    Reply(block.m_dwDataID, many);
    block.Data(TRUE);
    const int nPos = block.m_scrollBar.GetPos();
    EXPECT_EQ(nPos, 42 - block.m_nVisibleRows);
    const CPoint onBar = block.m_scrollBar.GetRect().CenterPoint();
    block.LButtonDown(CPoint(onBar.x, block.m_scrollBar.GetUpArrowRect().CenterPoint().y));
    EXPECT_EQ(block.m_bScrollHeld, 1);
    Reply(block.m_dwDataID, many);
    block.Data(TRUE);
    EXPECT_EQ(block.m_nEventCount, 82);
    EXPECT_LT(block.m_scrollBar.GetPos(), 82 - block.m_nVisibleRows);
    block.LButtonUp(onBar);
    EXPECT_EQ(block.m_bScrollHeld, 0);
    Reply(block.m_dwDataID, Events({{94000, 600000u * 1000 + 101}}));
    block.Data(TRUE);
    EXPECT_EQ(block.m_scrollBar.GetPos(), 83 - block.m_nVisibleRows);

    // A double click on an entry of a Shenzhen stock opens its chart page.
    block.Draw(host.GetDC(), TRUE);
    BigOrderAlertEntry* pEntry = nullptr;
    for (BigOrderAlertEntry* e : block.m_shown)
        if (e->m_nFullCode == 1000001) pEntry = e;
    if (!pEntry) {
        block.m_events.front()->m_dwValue = 1000001u * 1000 + 120;
        block.m_scrollBar.SetPos(0);
        block.Draw(host.GetDC(), TRUE);
        pEntry = block.m_shown.front();
    }
    block.LButtonDblClk(pEntry->m_rect.CenterPoint());
    ASSERT_EQ(host.m_shown.size(), 1u);
    EXPECT_EQ(host.m_shown[0]->m_nStockId, 1000001);

    block.RemoveData();
    EXPECT_TRUE(block.m_events.empty());
    EXPECT_EQ(host.m_pSocket->GetSockData(block.m_dwDataID)->m_header.wType, 0);
}

// In the stock page's 200-pixel side panel (and narrower) every stock's name
// reads whole beside its time and its event, the longest events included.
TEST_F(Level2BlocksTest, BigOrderNamesReadWholeInTheSidePanel)
{
    CBigOrderAlertBlock block;
    block.Init();
    block.SetRect(0, 0, 200, 300);
    block.AddData();
    Reply(block.m_dwDataID, Events({{93003, 600000u * 1000 + 114}, {93004, 1000001u * 1000 + 120}}));
    block.Data(FALSE);
    for (int nWidth : {180, 200}) {
        block.SetRect(0, 0, nWidth, 300);
        blocktest::DrawnTexts drawn;
        block.Draw(host.GetDC(), TRUE);
        for (const char* pszName : {"浦发银行", "平安银行"}) {
            ASSERT_TRUE(drawn.Has(pszName)) << pszName;
            EXPECT_LE(drawn.WidthOf(pszName), drawn.RectOf(pszName).Width()) << pszName << " at " << nWidth;
        }
        EXPECT_EQ(drawn.Overlapping(), std::vector<std::string>{}) << nWidth;
    }
    host.SaveImage("big_order_side_panel.png");
}

// The side list as wide as the stock page makes it on the screens the
// program is given, in the view's faces there: every row shows its stock's
// name whole and, wherever some face fits both (all but the restored frame
// on 1024x768), a time beside it, the longest event texts included.
TEST_F(Level2BlocksTest, BigOrderSideListShowsTimesBesideWholeNames)
{
    struct Case
    {
        const char* pszScreen;
        int nWidth, nB;
        int nTime;  // 0 no room for a time, 1 hours and minutes, 2 and seconds
    } cases[] = {
        {"1024x768", 204, 14, 1},  {"758x568 on 1024x768", 152, 12, 0},   {"1366x768", 272, 14, 2},
        {"1015x568 on 1366x768", 204, 12, 1}, {"1920x1080", 264, 17, 1}, {"1280x970 on 1920x1080", 287, 14, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszScreen);
        host.UseViewFaces(c.nB);
        CBigOrderAlertBlock block;
        block.Init();
        block.SetRect(0, 0, c.nWidth, 300);
        block.AddData();
        Reply(block.m_dwDataID, Events({{104830, 600000u * 1000 + 114}, {104831, 1000001u * 1000 + 120},
                                        {104832, 600000u * 1000 + 113}}));
        blocktest::DrawnTexts drawn;
        block.Data(TRUE);
        host.SaveImage(std::string("big_order_side_") + std::to_string(c.nWidth) + "_" + std::to_string(c.nB) + ".png");
        for (const char* pszName : {"浦发银行", "平安银行"}) {
            ASSERT_TRUE(drawn.Has(pszName)) << pszName;
            EXPECT_LE(drawn.WidthOf(pszName), drawn.RectOf(pszName).Width()) << pszName;
        }
        for (const char* pszTime : {"48:30", "48:31", "48:32"}) {
            const std::string strSeconds = std::string("10:") + pszTime;
            EXPECT_TRUE(c.nTime < 1 || drawn.Has("10:48") || drawn.Has(strSeconds.c_str())) << pszTime;
            EXPECT_TRUE(c.nTime < 2 || drawn.Has(strSeconds.c_str())) << "room for the seconds: " << strSeconds;
            EXPECT_FALSE(drawn.Has(pszTime)) << "minutes and seconds read as another hour";
        }
        EXPECT_TRUE(drawn.Has("卖方委托量大"));
        EXPECT_EQ(drawn.Overlapping(), std::vector<std::string>{});
    }
}

// A side list narrow enough that a short name and short event texts leave
// room for the times:
// its captions never run into each other at any width the pages give (the
// narrowest, the restored frame on 1024x768, is 152 pixels) and whichever
// form the rows take.
TEST_F(Level2BlocksTest, BigOrderSideListCaptionsStandApartAtEveryWidth)
{
    ASSERT_NE(testsupport::AddStock(600001, "邯钢"), nullptr);
    for (const int nB : {12, 14}) {
        host.UseViewFaces(nB);
        for (int nWidth = 140; nWidth <= 320; nWidth += 3) {
            SCOPED_TRACE("width " + std::to_string(nWidth) + ", face " + std::to_string(nB));
            CBigOrderAlertBlock block;
            block.Init();
            block.SetRect(0, 0, nWidth, 300);
            block.AddData();
            Reply(block.m_dwDataID, Events({{104830, 600001u * 1000 + 101}, {104831, 600001u * 1000 + 102}}));
            blocktest::DrawnTexts drawn;
            block.Data(TRUE);
            EXPECT_EQ(drawn.Overprinted(block.m_rect), std::vector<std::string>{});
            EXPECT_TRUE(drawn.Has("状 态"));
        }
    }
}

TEST_F(Level2BlocksTest, BigOrderCompactStripShowsTheNewestAtTheBottom)
{
    CBigOrderAlertBlock block;
    block.m_nMode = BIG_ORDER_COMPACT_MODE;
    block.Init();
    const int h = host.GetCharSize(FALSE).cy;
    block.SetRect(0, 600, 400, 600 + 5 * (h + 2));
    EXPECT_EQ(block.m_nVisibleRows, 108 / (h + 2));
    block.AddData();
    Reply(block.m_dwDataID, Events({{93001, 600000u * 1000 + 101}, {93002, 600000u * 1000 + 102},
                                    {93003, 600000u * 1000 + 103}}));
    {
        blocktest::DrawnTexts drawn;
        block.Data(TRUE);
        EXPECT_TRUE(drawn.Has("有大买单"));
        EXPECT_FALSE(drawn.Has("顶级买单")) << "fewer entries than rows: only the newest";
    }
    std::vector<BYTE> more;
    Be16(more, 9);
    for (int i = 0; i < 9; ++i) Be32(more, 93010 + i), Be32(more, 600000u * 1000 + 105 + i);
    Reply(block.m_dwDataID, more);
    {
        blocktest::DrawnTexts drawn;
        block.Data(TRUE);
        EXPECT_EQ(block.m_events.size(), 10u);
        EXPECT_TRUE(drawn.Has("买方委托大")) << "113, the newest";
        EXPECT_TRUE(drawn.Has("买入撤单")) << "109, the fifth newest";
        EXPECT_FALSE(drawn.Has("分单大卖")) << "108, the sixth";
    }
    host.SaveImage("big_order_strip.png");
}

// The strip at the bottom of the main view, as wide as the ticker makes it:
// each stock's name reads whole beside its time and its event, the longest
// event texts included, in the short strip (one row) and the tall one.
TEST_F(Level2BlocksTest, BigOrderTickerStripShowsNameAndEventWhole)
{
    host.m_createPane = [](int nPane) -> CBlockBase* {
        if (nPane != PANE_BIG_ORDER_ALERT) return nullptr;
        auto* p = new CBigOrderAlertBlock;
        p->m_nMode = BIG_ORDER_COMPACT_MODE;
        return p;
    };
    CIndexTickerBlock ticker;
    ticker.Init();
    auto* pStrip = dynamic_cast<CBigOrderAlertBlock*>(ticker.m_pBigOrderAlert);
    ASSERT_NE(pStrip, nullptr);
    pStrip->AddData();
    // 卖方委托量大 (114) and 打开跌停板 (120) are the longest texts; 顶级买单
    // (101) an ordinary one; an unknown code shows the default text.
    Reply(pStrip->m_dwDataID, Events({{93001, 600000u * 1000 + 101}, {93002, 1000001u * 1000 + 120},
                                      {93003, 600000u * 1000 + 200}, {93004, 1000001u * 1000 + 114}}));
    pStrip->Data(FALSE);
    for (int nHeight : {50, 133}) {
        ticker.SetShortStrip(nHeight == 50);
        ticker.SetRect(0, 800 - nHeight - 1, 1280, 800);
        blocktest::DrawnTexts drawn;
        CDC* pDC = host.GetDC();
        ticker.Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
        ASSERT_TRUE(drawn.Has("卖方委托量大")) << nHeight;
        for (const char* pszName : {"浦发银行", "平安银行"}) {
            if (!drawn.Has(pszName)) continue;
            EXPECT_LE(drawn.WidthOf(pszName), drawn.RectOf(pszName).Width()) << pszName << " at " << nHeight;
        }
        EXPECT_TRUE(drawn.Has("平安银行")) << "the newest event's stock at " << nHeight;
        // Name, icon and event text inside the strip and clear of each other.
        const CRect rcName = drawn.RectOf("平安银行");
        const CRect rcEvent = drawn.RectOf("卖方委托量大");
        EXPECT_LE(rcName.left + drawn.WidthOf("平安银行"), rcEvent.right - drawn.WidthOf("卖方委托量大")) << nHeight;
        EXPECT_LE(rcEvent.right, pStrip->m_rect.right) << nHeight;
        for (const std::string& s : drawn.Overlapping())
            EXPECT_EQ(s.find("银行"), std::string::npos) << s << " at " << nHeight;
        // The falling side's arrow between the name and the event text.
        int nArrow = 0;
        for (int x = rcName.left + drawn.WidthOf("平安银行"); x < rcEvent.right - drawn.WidthOf("卖方委托量大"); ++x)
            for (int y = rcEvent.top; y < rcEvent.bottom; ++y)
                if (host.Pixel(x, y) == RGB(0, 200, 0)) ++nArrow;
        EXPECT_GT(nArrow, 10) << nHeight;
        host.SaveImage(nHeight == 50 ? "big_order_ticker_short.png" : "big_order_ticker_tall.png");
    }
}

TEST_F(Level2BlocksTest, RadarListFillsSortsAndDropsLateReplies)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "radar", WS_POPUP, CRect(0, 0, 900, 600), nullptr, 0));
    CRadarView view;
    ASSERT_TRUE(view.CreateView(&parent, CRect(0, 0, 900, 200)));
    view.SetCategory(RADAR_TODAY_SCAN);
    EXPECT_EQ(view.m_list.GetColumnCount(), 9);
    {
        // The list stands on the colour scheme's background, below its rows too.
        const QImage shown = view.m_list.m_hWnd->grab().toImage();
        const COLORREF cr = g_colorTable[COLORIDX_BACKGROUND];
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() - 10),
                  QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
    }
    CSockData* pData = host.m_pSocket->GetSockData(static_cast<DWORD>(view.m_dwDataID));
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(GetBe16(pData->m_pBody), 101);

    auto page101 = [](std::initializer_list<std::pair<int, int>> rows, BYTE byUpdate) {
        std::vector<BYTE> b;
        Be16(b, 101), Be16(b, static_cast<WORD>(rows.size()));
        b.push_back(byUpdate);
        Be16(b, 0), Be16(b, static_cast<WORD>(rows.size()));
        for (auto [code, price] : rows) {
            Be32(b, static_cast<DWORD>(code)), Be32(b, 0);
            b.resize(b.size() + 8, 'A');
            Be32(b, static_cast<DWORD>(price)), Be32(b, 100);
            Be16(b, 1), Be16(b, 945);
            Be32(b, 1000), Be32(b, 0), Be32(b, 0);
        }
        return b;
    };
    Reply(static_cast<DWORD>(view.m_dwDataID), page101({{600000, 9500}, {1000001, 10200}, {600036, 8000}}, 0));
    view.ProcessData();
    ASSERT_EQ(view.m_list.GetItemCount(), 3);
    EXPECT_EQ(view.m_list.GetItemText(1, 0), "000001");
    EXPECT_EQ(view.m_list.GetItemState(0, LVIS_SELECTED), LVIS_SELECTED) << "the first row selected at the first page";
    EXPECT_TRUE(view.m_strSummary.Find("扫描出3支股票") >= 0);

    // An update of a shown stock changes its row in place.
    Reply(static_cast<DWORD>(view.m_dwDataID), page101({{600000, 9900}}, 1));
    view.ProcessData();
    EXPECT_EQ(view.m_list.GetItemCount(), 3);
    EXPECT_EQ(view.m_list.GetItemText(0, 2), "9.90");

    view.SortByColumn(2);
    EXPECT_EQ(view.m_list.GetItemText(0, 2), "10.20") << "greater first";
    view.SortByColumn(2);
    EXPECT_EQ(view.m_list.GetItemText(0, 2), "8.00") << "a second click reverses";

    // Switching to category 2 while a 101 reply is under way drops it.
    view.SetCategory(RADAR_TRACKING);
    EXPECT_EQ(view.m_list.GetColumnCount(), 11);
    Reply(static_cast<DWORD>(view.m_dwDataID), page101({{600000, 9500}}, 0));
    view.ProcessData();
    EXPECT_EQ(view.m_list.GetItemCount(), 0);

    view.CancelData();
    EXPECT_EQ(host.m_pSocket->GetSockData(static_cast<DWORD>(view.m_dwDataID))->m_header.wType, 0);
    view.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(Level2BlocksTest, IndexTradeRowsKeepPriceAndWholeMarketVolumeApart)
{
    // The index page's side column is 25 characters wide; an index's trades
    // carry whole-market volumes of seven or eight digits. The price (red,
    // above the previous close) must end before the volume (yellow) starts.
    if (!GetDataTables().FindStock(1)) {
        ASSERT_NE(testsupport::AddStock(1, "上证指数"), nullptr);
    }
    CInOutVolBlock block;
    block.SetStockId(1);
    block.Init();
    ASSERT_TRUE(block.m_bIndex);
    const int cw = host.GetCharSize(FALSE).cx;
    const int h = host.GetCharSize(FALSE).cy + 1;
    block.SetRect(0, 0, 25 * cw, 8 * h + 2);
    block.AddData();
    std::vector<BYTE> b;
    Be32(b, 1), Be32(b, 3100000);
    b.push_back(0);
    const DWORD volumes[3] = {288000, 2880000, 28800000};
    Be16(b, 3);
    for (int i = 0; i < 3; ++i) {
        Be32(b, static_cast<DWORD>(104500 + i)), Be32(b, 3119870), Be32(b, volumes[i]);
        b.push_back(static_cast<BYTE>(-1));  // a green sign, apart from both texts
        Be32(b, 0);
    }
    Reply(static_cast<DWORD>(block.m_dwTradeID), b);
    block.Data(FALSE);
    ASSERT_EQ(block.m_trades.Count(), 3);
    blocktest::DrawnTexts drawn;
    block.Draw(host.GetDC(), TRUE);
    host.SaveImage("inout_index_rows.png");
    EXPECT_TRUE(drawn.Has("28800000")) << "an index's volume is shown as it comes";
    int nPriceWidth = -1;
    for (int k = 1; k <= 3; ++k) {
        const int top = k * block.m_nRowHeight + 2, bottom = top + block.m_nRowHeight - 1;
        int nPriceLeft = 1 << 20, nPriceRight = -1, nVolumeLeft = 1 << 20;
        for (int y = top; y < bottom; ++y)
            for (int x = 1; x < 25 * cw - 1; ++x) {
                const COLORREF c = host.Pixel(x, y);
                const int r = GetRValue(c), g = GetGValue(c), bl = GetBValue(c);
                if (r > 120 && g < 90 && bl < 90) {
                    nPriceLeft = std::min(nPriceLeft, x);
                    nPriceRight = std::max(nPriceRight, x);
                }
                if (r > 120 && g > 120 && bl < 90) nVolumeLeft = std::min(nVolumeLeft, x);
            }
        ASSERT_GE(nPriceRight, 0) << "row " << k << ": the price is drawn";
        ASSERT_LT(nVolumeLeft, 25 * cw) << "row " << k << ": the volume is drawn";
        EXPECT_LT(nPriceRight + 2, nVolumeLeft) << "row " << k << ": price and volume run together";
        // The same price in every row: none of it is cut off.
        if (nPriceWidth < 0) nPriceWidth = nPriceRight - nPriceLeft;
        EXPECT_EQ(nPriceRight - nPriceLeft, nPriceWidth) << "row " << k << ": the price is whole";
    }
}

TEST_F(Level2BlocksTest, InnerOuterVolumePaneTakesTradesVolumesAndReplay)
{
    CInOutVolBlock block;
    block.SetStockId(600000);
    block.Init();
    const int h = host.GetCharSize(FALSE).cy + 1;
    block.m_bHeading = 0;
    block.SetRect(0, 0, 300, 10 * h + 2);
    EXPECT_EQ(block.m_nVisibleRows, 10);
    block.m_bHeading = 1;
    block.SetRect(0, 0, 300, 10 * h + 2);
    EXPECT_EQ(block.m_nVisibleRows, 9);
    block.AddData();
    CSockData* pTrades = host.m_pSocket->GetSockData(static_cast<DWORD>(block.m_dwTradeID));
    ASSERT_NE(pTrades, nullptr);
    EXPECT_EQ(pTrades->m_nBodyLen, 6);
    EXPECT_EQ(host.m_pSocket->GetSockData(static_cast<DWORD>(block.m_dwVolumeID))->m_nBodyLen, 10);

    auto trades = [](int nFrom, int n, BYTE byAppend) {
        std::vector<BYTE> b;
        Be32(b, 600000), Be32(b, 10000);
        b.push_back(byAppend);
        Be16(b, static_cast<WORD>(n));
        for (int i = 0; i < n; ++i) {
            Be32(b, static_cast<DWORD>(93000 + nFrom + i)), Be32(b, 10010), Be32(b, 300);
            b.push_back(static_cast<BYTE>(i % 2 ? 1 : -1));
            Be32(b, 2);
        }
        return b;
    };
    Reply(static_cast<DWORD>(block.m_dwTradeID), trades(0, 19, 1));
    block.Data(TRUE);
    EXPECT_EQ(block.m_trades.Count(), 19);
    Reply(static_cast<DWORD>(block.m_dwTradeID), trades(19, 3, 1));
    block.Data(TRUE);
    EXPECT_EQ(block.m_trades.Count(), 20);
    EXPECT_EQ(block.m_trades.m_rows.front().m_nTime, 93002) << "the two oldest dropped";
    Reply(static_cast<DWORD>(block.m_dwTradeID), trades(0, 25, 0));
    block.Data(TRUE);
    EXPECT_EQ(block.m_trades.Count(), 0) << "append flag 0 with a bad count still empties the list";

    std::vector<BYTE> v;
    Be32(v, 600000), Be32(v, 10000), Be16(v, 2), Be32(v, 1500), Be32(v, 2500);
    Reply(static_cast<DWORD>(block.m_dwVolumeID), v);
    block.Data(TRUE);
    EXPECT_GT(block.m_innerCell.m_fValue, 0);
    EXPECT_GT(block.m_outerCell.m_fValue, block.m_innerCell.m_fValue);

    {
        blocktest::DrawnTexts drawn;
        Reply(static_cast<DWORD>(block.m_dwTradeID), trades(30, 2, 1));
        block.Data(TRUE);
        block.Draw(host.GetDC(), TRUE);
        EXPECT_TRUE(drawn.Has("外盘"));
        EXPECT_TRUE(drawn.Has("内盘"));
        EXPECT_TRUE(drawn.Has(" 09:30:31"));
        EXPECT_TRUE(drawn.Has("2")) << "the count column";
    }

    // Replay: a step back in time starts again; the heading is the newest
    // snapshot's own day volumes; a step that changes nothing draws nothing.
    const CInOutVolBlock::Snapshot snaps[3] = {
        {93000, 10.0f, 1000, 1, 0, 1000}, {93100, 10.1f, 1300, 0, 140, 1160}, {93200, 10.0f, 1500, -1, 340, 1160}};
    const struct
    {
        long nTime;
        BOOL bChanged;
        int nRows;
        float fInner, fOuter;
    } steps[] = {{93100, TRUE, 2, 140, 1160}, {93159, FALSE, 2, 140, 1160}, {93200, TRUE, 3, 340, 1160},
                 {93000, TRUE, 1, 0, 1000},   {93000, FALSE, 1, 0, 1000},   {92959, TRUE, 0, 0, 0},
                 {92959, FALSE, 0, 0, 0}};
    for (const auto& step : steps) {
        const int nMoment = NewestAtOrBefore(snaps, 3, step.nTime, [](const auto& s) { return long{s.nTime}; });
        EXPECT_EQ(block.ReplaySnapshots(snaps, 3, step.nTime, nMoment >= 0 ? snaps[nMoment].nTime : 0), step.bChanged)
            << step.nTime;
        EXPECT_EQ(block.m_trades.Count(), step.nRows) << step.nTime;
        EXPECT_FLOAT_EQ(block.m_innerCell.m_fValue, step.fInner) << step.nTime;
        EXPECT_FLOAT_EQ(block.m_outerCell.m_fValue, step.fOuter) << step.nTime;
    }
}


namespace {

// The unusual-movement window has no keys of its own but Escape, which
// closes it: a code typed while it has the keyboard reaches the view, and
// Enter goes to the view too instead of closing the window.
TEST_F(Level2BlocksTest, TheAlertWindowHandsItsKeysToTheView)
{
    CAnomalyDlg dlg(nullptr);
    ASSERT_TRUE(dlg.Create(409, nullptr));
    dlg.ShowWindow(SW_SHOW);
    auto key = [&](int k, const QString& text = QString()) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(dlg.m_hWnd, &e);
    };
    key(Qt::Key_6, QStringLiteral("6"));
    key(Qt::Key_A, QStringLiteral("a"));
    key(Qt::Key_Return, QStringLiteral("\r"));
    key(Qt::Key_F10);
    EXPECT_EQ(host.m_viewChars, (std::vector<UINT>{'6', 'a'}));
    EXPECT_EQ(host.m_viewKeys, (std::vector<UINT>{VK_RETURN, VK_F10}));
    EXPECT_TRUE(dlg.IsWindowVisible()) << "Enter closed the window";
    key(Qt::Key_Escape);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(host.m_viewKeys.size(), 2u);
    dlg.DestroyWindow();
}

}  // namespace
