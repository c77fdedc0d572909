// The four radar dock bars on the test host: request, pages, captions,
// sorting, selection and the keys they pass to the view; the radar window's
// category pane and chart pane.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "Level2WireSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "TextCheck.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "level2/tick/Level2Cache.h"
#include "blocks/QuoteCell.h"
#include "level2/tick/RadarBar.h"
#include "level2/tick/RadarList.h"
#include "level2/tick/RadarWnd.h"
#include "blocks/ChartFactory.h"
#include "blocks/StockPages.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"

using namespace l2test;

namespace {

class RadarBarTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        data_testing::ResetTables();
        DefaultColorScheme(g_colorTable);
        GetDataTables().m_nTradeDate = 20261211;
        ASSERT_TRUE(frame.CreateEx(0, "frame", WS_POPUP, CRect(0, 0, 1000, 700), nullptr, 0));
    }
    void TearDown() override
    {
        frame.DestroyWindow();
        AppFolderTest::TearDown();
    }
    // Makes the bar of setup n (1-4) and shows it.
    std::unique_ptr<CRadarBar> ShownBar(int n)
    {
        const RadarBarSetup* pSetup = GetRadarBarSetup(n);
        auto pBar = std::make_unique<CRadarBar>(pSetup->nCategory);
        EXPECT_TRUE(pBar->CreateBar(&frame, *pSetup, TRUE));
        EXPECT_FALSE(pBar->IsWindowVisible()) << "made hidden";
        pBar->ShowBar(TRUE);
        return pBar;
    }
    std::unique_ptr<CRadarBar> ShownBarOfThree();
    void Reply(const CRadarBar& bar, const std::vector<BYTE>& body)
    {
        CSockData* p = host.m_pSocket->GetSockData(static_cast<DWORD>(bar.m_dwDataID));
        ASSERT_NE(p, nullptr);
        p->OnReply(body.data(), static_cast<short>(body.size()));
    }
    blocktest::TestHost host{1280, 800};
    CWnd frame;
};

// A page head: category, total, continuation flag, first index, count, and
// the category's summary values.
std::vector<BYTE> Head(short nCategory, int nTotal, BYTE byMore, int nFirst, int nCount, std::vector<int> summary = {})
{
    std::vector<BYTE> b;
    Be16(b, static_cast<WORD>(nCategory)), Be16(b, static_cast<WORD>(nTotal));
    b.push_back(byMore);
    Be16(b, static_cast<WORD>(nFirst)), Be16(b, static_cast<WORD>(nCount));
    for (int v : summary) Be32(b, static_cast<DWORD>(v));
    return b;
}

void RowStart(std::vector<BYTE>& b, int nCode, const char* pszName)
{
    Be32(b, static_cast<DWORD>(nCode)), Be32(b, 77);
    char name[8] = {};
    for (int i = 0; i < 8 && pszName[i]; ++i) name[i] = pszName[i];
    b.insert(b.end(), name, name + 8);
}

void Row101(std::vector<BYTE>& b, int nCode, int nPrice, int nPercent)
{
    RowStart(b, nCode, "STOCK");
    Be32(b, static_cast<DWORD>(nPrice)), Be32(b, static_cast<DWORD>(nPercent));
    Be16(b, 3), Be16(b, 1005);
    Be32(b, 9000), Be32(b, 150), Be32(b, 275);
}

}  // namespace

// The first bar shown with a page of three stocks: 600000 (+1.50%), 600001
// (-0.80%) and 1000001 (+9.90%).
std::unique_ptr<CRadarBar> RadarBarTest::ShownBarOfThree()
{
    auto pBar = ShownBar(1);
    std::vector<BYTE> b = Head(101, 3, 0, 0, 3);
    Row101(b, 600000, 10000, 150);
    Row101(b, 600001, 10000, -80);
    Row101(b, 1000001, 10000, 990);
    Reply(*pBar, b);
    pBar->ProcessData();
    return pBar;
}

TEST_F(RadarBarTest, SetupsPositionsAndLayout)
{
    const RadarBarSetup* p = GetRadarBarSetup(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nCategory, 101);
    EXPECT_STREQ(p->pszLeftKey, "RadarLeft");
    EXPECT_EQ(GetRadarBarSetup(4)->nCategory, 4);
    EXPECT_EQ(GetRadarBarSetup(4)->crBack, RGB(0xC0, 0x80, 0x00));
    EXPECT_EQ(GetRadarBarSetup(0), nullptr);
    EXPECT_EQ(GetRadarBarSetup(5), nullptr);

    // Positions off the desktop fall back to 0 and 300.
    struct Case { int x, y; CPoint want; };
    for (const Case& c : {Case{10, 20, CPoint(10, 20)}, Case{-1, -5, CPoint(0, 300)}, Case{1280, 1024, CPoint(0, 300)},
                          Case{1279, 1023, CPoint(1279, 1023)}})
        EXPECT_EQ(RadarBarPosition(c.x, c.y, 1280, 1024), c.want) << c.x << "," << c.y;

    CRadarBar bar(RADAR_TRACKING);
    bar.m_sizeDocked = bar.m_sizeFloating = CSize(500, 200);
    bar.m_bResizable = TRUE;
    EXPECT_EQ(bar.CalcDynamicLayout(0, LM_HORZDOCK), CSize(500, 200));
    EXPECT_EQ(bar.CalcDynamicLayout(0, LM_HORZDOCK | LM_STRETCH | LM_HORZ), CSize(32767, 200));
    EXPECT_EQ(bar.CalcDynamicLayout(0, LM_VERTDOCK | LM_STRETCH), CSize(500, 32767));
    EXPECT_EQ(bar.CalcDynamicLayout(300, LM_LENGTHY), CSize(500, 300));
    EXPECT_EQ(bar.m_sizeDocked.cy, 300) << "a resizable bar takes the height docked too";
    EXPECT_EQ(bar.CalcDynamicLayout(640, 0), CSize(640, 300));
    EXPECT_EQ(bar.CalcDynamicLayout(0, LM_MRUWIDTH), CSize(640, 300));
}

TEST_F(RadarBarTest, ShownBarRequestsFillsPagesAndCaptions)
{
    auto pBar = ShownBar(1);
    EXPECT_EQ(pBar->m_list.GetColumnCount(), 9);
    CSockData* pData = host.m_pSocket->GetSockData(static_cast<DWORD>(pBar->m_dwDataID));
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_header.wType, 11101);
    EXPECT_EQ(pData->m_nBodyLen, 2);
    EXPECT_EQ(GetBe16(pData->m_pBody), 101);

    // A first page of 150 announced rows is read for the 100 it may hold.
    std::vector<BYTE> b = Head(101, 150, 0, 0, 150);
    for (int i = 0; i < 150; ++i) Row101(b, 600000 + i, 10000 + i, 250);
    Reply(*pBar, b);
    pBar->ProcessData();
    ASSERT_EQ(pBar->m_list.GetItemCount(), 100);
    EXPECT_EQ(pBar->GetCaption(), "黑马雷达----扫描出150支股票    2026年12月11日");
    // Name first, then the code; the columns' texts.
    const int nRow = FindRadarItem(pBar->m_list, 600000);
    ASSERT_GE(nRow, 0);
    EXPECT_EQ(pBar->m_list.GetItemText(nRow, 0), "STOCK");
    EXPECT_EQ(pBar->m_list.GetItemText(nRow, 1), "600000");
    EXPECT_EQ(pBar->m_list.GetItemText(nRow, 2), "10.00");
    EXPECT_EQ(pBar->m_list.GetItemText(nRow, 3), "2.50%");
    EXPECT_EQ(pBar->m_list.GetItemText(nRow, 4), "3");
    EXPECT_EQ(pBar->m_list.GetItemText(nRow, 5), "10:05");

    // A later page (first index 50) updates the stocks it holds and appends
    // a new one, without clearing.
    b = Head(101, 150, 0, 50, 2);
    Row101(b, 600000, 12340, 100);
    Row101(b, 1000002, 5000, 100);
    Reply(*pBar, b);
    pBar->ProcessData();
    EXPECT_EQ(pBar->m_list.GetItemCount(), 101);
    EXPECT_EQ(pBar->m_list.GetItemText(FindRadarItem(pBar->m_list, 600000), 2), "12.34");
    EXPECT_EQ(pBar->m_list.GetItemText(FindRadarItem(pBar->m_list, 1000002), 1), "000002");

    // A reply of another category changes nothing; a hidden bar reads none.
    Reply(*pBar, Head(2, 1, 0, 0, 0, {100, 200}));
    pBar->ProcessData();
    EXPECT_EQ(pBar->m_list.GetItemCount(), 101);
    pBar->ShowBar(FALSE);
    EXPECT_EQ(host.m_pSocket->GetSockData(static_cast<DWORD>(pBar->m_dwDataID))->m_header.wType, 0)
        << "hiding withdraws the request";
}

TEST_F(RadarBarTest, CategoryTextsCaptionsAndDuplicates)
{
    // Category 2: a state outside 1-8 shows "--"; the two summaries.
    auto pQuick = ShownBar(2);
    std::vector<BYTE> b = Head(2, 1, 0, 0, 1, {1234, -250});
    RowStart(b, 600036, "ZSYH");
    Be32(b, 35000), Be32(b, 120);
    b.push_back(9);
    Be16(b, 1430);
    Be32(b, 34000), Be32(b, 20261201), Be32(b, 30000), Be32(b, 1500), Be32(b, 900);
    Reply(*pQuick, b);
    pQuick->ProcessData();
    ASSERT_EQ(pQuick->m_list.GetItemCount(), 1);
    EXPECT_EQ(pQuick->m_list.GetItemText(0, 4), "--");
    EXPECT_EQ(pQuick->m_list.GetItemText(0, 5), "14:30");
    EXPECT_EQ(pQuick->m_list.GetItemText(0, 7), "12/01");
    EXPECT_EQ(pQuick->GetCaption(), "快马加鞭----1支股票    平均最大幅12.34%    平均收益-2.50%");

    // Category 3: tracking 1000 is "停止跟踪"; the caption leaves out the
    // average short move (the reply carries none).
    auto pOld = ShownBar(3);
    b = Head(3, 2, 0, 0, 2, {500});
    for (int nTrack : {1000, 7}) {
        RowStart(b, 600000 + nTrack, "OLD");
        Be32(b, 10000), Be32(b, 0), Be32(b, 20261130), Be32(b, 9000), Be32(b, -300), Be32(b, static_cast<DWORD>(nTrack));
    }
    Reply(*pOld, b);
    pOld->ProcessData();
    EXPECT_EQ(pOld->m_list.GetItemText(FindRadarItem(pOld->m_list, 601000), 7), "停止跟踪");
    EXPECT_EQ(pOld->m_list.GetItemText(FindRadarItem(pOld->m_list, 600007), 7), "");
    EXPECT_EQ(pOld->GetCaption(), "老马识途----2支股票    平均最大幅5.00%");

    // Category 4: the same stock twice makes two rows; no total, bare caption.
    auto pGold = ShownBar(4);
    b = Head(4, 0, 0, 0, 2, {0, 0});
    for (int i = 0; i < 2; ++i) {
        RowStart(b, 600000, "GOLD");
        Be32(b, 20261101), Be32(b, 9000), Be32(b, 20261110), Be32(b, 9900), Be32(b, 1100), Be32(b, 1000), Be32(b, 50);
    }
    Reply(*pGold, b);
    pGold->ProcessData();
    EXPECT_EQ(pGold->m_list.GetItemCount(), 2);
    EXPECT_EQ(pGold->m_list.GetItemText(0, 6), "0.50%") << "大盘涨幅";
    EXPECT_EQ(pGold->m_list.GetItemText(0, 7), "10.00%") << "收益";
    EXPECT_EQ(pGold->m_list.GetItemText(0, 8), "11.00%") << "最大幅";
    EXPECT_EQ(pGold->GetCaption(), "黑马金牌榜");
    // The same code twice in 101 updates one row.
    auto pScan = ShownBar(1);
    b = Head(101, 2, 0, 0, 2);
    Row101(b, 600000, 10000, 0);
    Row101(b, 600000, 11000, 0);
    Reply(*pScan, b);
    pScan->ProcessData();
    EXPECT_EQ(pScan->m_list.GetItemCount(), 1);
}

TEST_F(RadarBarTest, SortingSelectionAndKeys)
{
    auto pBar = ShownBarOfThree();
    pBar->SortByColumn(3);
    EXPECT_EQ(pBar->m_list.GetItemText(0, 3), "9.90%") << "greatest change first";
    pBar->SortByColumn(3);
    EXPECT_EQ(pBar->m_list.GetItemText(0, 3), "-0.80%") << "a second click puts the smallest first";

    // Selecting a row opens its stock once.
    const int nRow = FindRadarItem(pBar->m_list, 1000001);
    pBar->m_list.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_FALSE(host.m_codes.empty());
    EXPECT_EQ(host.m_codes.back(), "1000001");
    EXPECT_EQ(pBar->m_nSelectedCode, 1000001);

    // The selection follows its stock through a re-sorting page.
    std::vector<BYTE> b = Head(101, 3, 1, 0, 1);
    Row101(b, 1000001, 10000, -500);
    Reply(*pBar, b);
    pBar->ProcessData();
    const int nNow = FindRadarItem(pBar->m_list, 1000001);
    EXPECT_EQ(nNow, 0) << "sorted smallest first again";
    EXPECT_EQ(pBar->m_list.GetItemState(nNow, LVIS_SELECTED), LVIS_SELECTED);
    EXPECT_EQ(host.m_codes.size(), 1u) << "re-selecting the same stock opens nothing";

    // Keys: arrows stay, digits and letters are typed (lower case), others go
    // to the view's keys.
    for (UINT nKey : {VK_DOWN, static_cast<UINT>('6'), static_cast<UINT>('A'), VK_NUMPAD0 + 3, VK_F5}) {
        NMLVKEYDOWN nm{};
        nm.hdr.code = LVN_KEYDOWN;
        nm.wVKey = static_cast<WORD>(nKey);
        pBar->m_list.NotifyParent(&nm.hdr);
    }
    EXPECT_EQ(host.m_viewChars, (std::vector<UINT>{'6', 'a', '3'}));
    EXPECT_EQ(host.m_viewKeys, (std::vector<UINT>{VK_F5}));
}

namespace {

// A chart that records its calls; m_bArrive makes its next Data an arrival.
class RecordingChart : public CBlockBase
{
public:
    explicit RecordingChart(BOOL bKLine) : m_bKLine(bKLine) {}
    void AddData() override { ++m_nAdds; }
    void RemoveData() override { ++m_nRemoves; }
    void Draw(CDC*, BOOL) override { ++m_nDraws; }
    void Data(BOOL) override
    {
        if (m_bArrive) m_bDataArrived = TRUE;
        m_bArrive = FALSE;
    }
    BOOL m_bKLine;
    BOOL m_bArrive = FALSE;
    int m_nAdds = 0;
    int m_nRemoves = 0;
    int m_nDraws = 0;
};

class RecordingFactory : public CChartFactory
{
public:
    CBlockBase* CreateStockChart(int nFullCode, BOOL bKLine) override
    {
        auto* p = new RecordingChart(bKLine);
        p->SetStockId(nFullCode);
        return p;
    }
};

// The radar window shown, its charts made by a factory that records them.
struct ShownRadarWindow
{
    ShownRadarWindow()
    {
        SetChartFactory(&factory);
        bMade = radar.CreateEx(0, "radar", WS_POPUP, CRect(0, 0, 1200, 700), nullptr, 0);
        if (bMade) radar.ShowWindow(SW_SHOW);
    }
    ~ShownRadarWindow()
    {
        if (radar.IsWindow()) radar.DestroyWindow();
        SetChartFactory(nullptr);
    }
    RecordingFactory factory;
    CRadarWnd radar;
    BOOL bMade = FALSE;
};

}  // namespace

TEST_F(RadarBarTest, CategoryPaneChoosesAndChartPaneFollowsTheList)
{
    ShownRadarWindow shown;
    ASSERT_TRUE(shown.bMade);
    CRadarWnd& radar = shown.radar;
    ASSERT_NE(radar.m_pListView, nullptr);
    ASSERT_NE(radar.m_pChartView, nullptr);

    // The category pane's rows after a paint: h = the view's text height.
    const int h = host.GetCharSize(FALSE).cy;
    radar.m_buttons.Invalidate();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return radar.m_buttons.m_rcToday.top == h; }));
    EXPECT_EQ(radar.m_buttons.m_rcHistory, CRect(0, 2 * h, RADAR_LEFT_WIDTH, 3 * h));
    EXPECT_STREQ(CRadarNewView::s_helpLines[11], "继续对\"今日扫描\"提");
    // Above the first row and below the last: nothing changes.
    radar.m_bFocusPending = 0;
    radar.m_buttons.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, h / 2));
    radar.m_buttons.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 3 * h + 2));
    EXPECT_EQ(radar.m_pListView->m_nCategory, RADAR_TODAY_SCAN);
    EXPECT_EQ(radar.m_bFocusPending, 0);
    radar.m_buttons.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 2 * h + 2));
    EXPECT_EQ(radar.m_pListView->m_nCategory, RADAR_TRACKING);
    EXPECT_EQ(radar.m_bFocusPending, 1);
    EXPECT_EQ(radar.m_pListView->m_list.GetColumnCount(), 11);

    // The chart pane: two charts side by side, 10 pixels short of each half.
    RadarPicView& pics = *radar.m_pChartView;
    auto* pMinute = dynamic_cast<RecordingChart*>(pics.GetChart(0));
    auto* pKLine = dynamic_cast<RecordingChart*>(pics.GetChart(1));
    ASSERT_TRUE(pMinute && pKLine);
    EXPECT_FALSE(pMinute->m_bKLine);
    EXPECT_TRUE(pKLine->m_bKLine);
    CRect rc;
    pics.GetClientRect(&rc);
    const int W = rc.Width();
    EXPECT_EQ(pMinute->m_rect, CRect(0, 0, W / 2 - 10, rc.Height()));
    EXPECT_EQ(pKLine->m_rect, CRect(W / 2, 0, W / 2 + W / 2 - 10, rc.Height()));
    // A click before any stock was chosen opens nothing.
    pics.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_TRUE(host.m_screens.empty());

    // A row chosen in the list: both charts take its stock and ask again.
    std::vector<BYTE> b = Head(2, 1, 0, 0, 1, {0, 0});
    RowStart(b, 600036, "ZSYH");
    b.resize(b.size() + 31, 0);
    CSockData* pData = host.m_pSocket->GetSockData(static_cast<DWORD>(radar.m_pListView->m_dwDataID));
    ASSERT_NE(pData, nullptr);
    pData->OnReply(b.data(), static_cast<short>(b.size()));
    const int nAdds = pKLine->m_nAdds;
    radar.ProcessData();
    ASSERT_EQ(radar.m_pListView->m_list.GetItemCount(), 1);
    radar.m_pListView->m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(pMinute->m_nStockId, 600036);
    EXPECT_EQ(pKLine->m_nStockId, 600036);
    EXPECT_EQ(pKLine->m_nAdds, nAdds + 1) << "asked again once";

    // An arrival of either chart repaints the pane (neither chart paints
    // itself); both flags are cleared; no arrival, no repaint.
    pics.UpdateWindow();
    for (RecordingChart* pArriving : {pMinute, pKLine}) {
        const int nDraws = pMinute->m_nDraws;
        pArriving->m_bArrive = TRUE;
        pics.ProcessData(TRUE);
        EXPECT_FALSE(pArriving->m_bDataArrived);
        pics.UpdateWindow();
        EXPECT_EQ(pMinute->m_nDraws, nDraws + 1) << "repainted after the arrival of " << (pArriving->m_bKLine ? "K" : "minute");
        EXPECT_EQ(pKLine->m_nDraws, pMinute->m_nDraws);
    }
    const int nDraws = pMinute->m_nDraws;
    pics.ProcessData(TRUE);
    pics.UpdateWindow();
    EXPECT_EQ(pMinute->m_nDraws, nDraws) << "nothing arrived";

    // Clicks open the single-stock page on the chart clicked.
    pics.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(W / 2 + 20, 20));
    pics.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    ASSERT_EQ(host.m_screens.size(), 2u);
    EXPECT_EQ(host.m_screens[0], SCREEN_STOCK_PAGE);
    auto* pPage = dynamic_cast<CStockPage*>(host.m_shown[0].get());
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nChartMode, 1);
    EXPECT_EQ(pPage->m_nStockId, 600036);
    EXPECT_EQ(dynamic_cast<CStockPage*>(host.m_shown[1].get())->m_nChartMode, 0);

    radar.CancelData();
    EXPECT_GE(pKLine->m_nRemoves, 1);
    radar.DestroyWindow();
}

// The category pane's help text stays inside the pane, a gap clear of the
// chart strip beside it, in the faces of every size of the view (the large
// screen's 新宋体 of 17 pixels ran its lines against the strip's labels).
TEST_F(RadarBarTest, TheHelpTextKeepsItsLinesInsideItsPane)
{
    ShownRadarWindow shown;
    ASSERT_TRUE(shown.bMade);
    CRadarWnd& radar = shown.radar;
    // The view's body faces of its five size classes.
    for (int nB : {10, 12, 14, 17}) {
        SCOPED_TRACE("body face " + std::to_string(nB));
        host.UseViewFaces(nB);
        host.m_fonts[21].DeleteObject();
        host.m_fonts[21].CreateFont(-nB, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, "新宋体");
        testsupport::TextCheck check;
        radar.m_buttons.Invalidate();
        ASSERT_TRUE(testsupport::PumpUntil([&] { return check.ShownTexts() > 14; })) << "the pane painted";
        int nLines = 0;
        for (const text_record::Event& e : check.Events()) {
            if (e.kind != text_record::EventKind::Text) continue;
            const auto* pEnd = CRadarNewView::s_helpLines + 17;
            if (std::find_if(CRadarNewView::s_helpLines, pEnd, [&](const char* p) {
                    return e.text == CString(p) && std::strlen(p) > 2;
                }) == pEnd)
                continue;
            ++nLines;
            // The glyphs' ink, a gap clear of the pane's right edge.
            EXPECT_LE(e.rect.right() + 1, RADAR_LEFT_WIDTH - CRadarNewView::HELP_RIGHT_GAP)
                << e.text.GetString() << " inked to " << e.rect.right();
            EXPECT_GE(e.cell.height(), 8) << "still a face to read";
        }
        EXPECT_EQ(nLines, 14) << "every line of the text drawn";
    }
    radar.DestroyWindow();
}

namespace {

// Opened by its hot key, a bar is worked by keyboard alone: its list has the
// keyboard, the arrows move in it, a typed code and the other keys go to the
// view and do not move the list's row.
TEST_F(RadarBarTest, AShownBarsListHasTheKeyboardAndHandsOnWhatItDoesNotUse)
{
    frame.ShowWindow(SW_SHOW);
    auto pBar = ShownBarOfThree();
    pBar->ShowBar(FALSE);
    pBar->ShowBar(TRUE);
    QWidget* list = pBar->m_list.m_hWnd;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return QApplication::focusWidget() == list; }))
        << "the list did not get the keyboard";
    host.m_viewChars.clear();
    host.m_viewKeys.clear();
    auto key = [&](int k, const QString& text = QString()) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(list, &e);
    };
    key(Qt::Key_6, QStringLiteral("6"));
    key(Qt::Key_0, QStringLiteral("0"));
    key(Qt::Key_Escape);
    key(Qt::Key_F5);
    EXPECT_EQ(host.m_viewChars, (std::vector<UINT>{'6', '0'}));
    EXPECT_EQ(host.m_viewKeys, (std::vector<UINT>{VK_ESCAPE, VK_F5}));
    EXPECT_EQ(pBar->m_list.GetNextItem(-1, LVNI_SELECTED), -1) << "a handed-on key chose a row";
    EXPECT_TRUE(host.m_codes.empty());
    // Down chooses the row after the keyboard's (the first when there is
    // none yet), which opens its stock.
    const int nCurrent = pBar->m_list.GetNextItem(-1, LVNI_FOCUSED);
    ASSERT_LE(nCurrent, 0);
    key(Qt::Key_Down);
    EXPECT_EQ(pBar->m_list.GetNextItem(-1, LVNI_SELECTED), nCurrent + 1);
    ASSERT_EQ(host.m_codes.size(), 1u);
    CString strCode;
    strCode.Format("%07d", static_cast<int>(pBar->m_list.GetItemData(nCurrent + 1)));
    EXPECT_EQ(host.m_codes[0], strCode);
    EXPECT_EQ(host.m_viewKeys.size(), 2u) << "the arrow stays with the list";

    // Enter on the chosen row opens its stock as a click does (the view
    // leaves a page of that stock as it is), and never reaches the view's
    // keys, where it would switch the page's chart.
    key(Qt::Key_Return);
    ASSERT_EQ(host.m_codes.size(), 2u);
    EXPECT_EQ(host.m_codes[1], strCode);
    EXPECT_EQ(host.m_viewKeys.size(), 2u) << "Enter went on to the view";
    // A click and a double-click on the row already chosen open it again
    // (the page may have moved on to another stock meanwhile).
    auto* pTree = qobject_cast<QTreeWidget*>(list);
    ASSERT_NE(pTree, nullptr);
    const QPoint pt = pTree->visualItemRect(pTree->topLevelItem(nCurrent + 1)).center();
    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    ASSERT_EQ(host.m_codes.size(), 3u) << "a click on the chosen row";
    EXPECT_EQ(host.m_codes[2], strCode);
    QTest::mouseDClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    ASSERT_GE(host.m_codes.size(), 4u) << "a double-click on the chosen row";
    EXPECT_EQ(host.m_codes.back(), strCode);
    EXPECT_EQ(pBar->m_list.GetNextItem(-1, LVNI_SELECTED), nCurrent + 1);
}

// Every bar opens wide enough for all its columns (the last, 月涨幅 of the
// first bar, was cut).
TEST_F(RadarBarTest, EachBarOpensWideEnoughForItsColumns)
{
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        auto pBar = ShownBar(n);
        CRect rc;
        pBar->GetClientRect(&rc);
        int nColumns = 0;
        for (int i = 0; i < pBar->m_list.GetColumnCount(); ++i) nColumns += pBar->m_list.GetColumnWidth(i);
        EXPECT_GE(rc.Width(), nColumns);
        EXPECT_EQ(rc.Width(), std::max(560, pBar->ColumnsWidth()));
    }
}

}  // namespace

// A stock that has not traded today has no price and no move: the dash in
// 现价 and 涨幅 of every category that shows them, as the quote lists do.
TEST_F(RadarBarTest, AStockNotTradedTodayShowsTheDash)
{
    struct Case
    {
        int nBar;
        short nCategory;
    } cases[] = {{1, 101}, {2, 2}, {3, 3}};
    for (const Case& c : cases) {
        auto pBar = ShownBar(c.nBar);
        std::vector<BYTE> b = Head(c.nCategory, 2, 0, 0, 2, c.nCategory == 101 ? std::vector<int>{}
                                                          : c.nCategory == 3 ? std::vector<int>{0}
                                                                             : std::vector<int>{0, 0});
        for (int nPrice : {0, 12340}) {
            RowStart(b, 600000 + nPrice, "S");
            Be32(b, static_cast<DWORD>(nPrice)), Be32(b, static_cast<DWORD>(nPrice ? 250 : -10000));
            if (c.nCategory == 101) Be16(b, 1), Be16(b, 1500), Be32(b, 9000), Be32(b, 0), Be32(b, 0);
            else if (c.nCategory == 2) b.push_back(2), Be16(b, 1500), Be32(b, 9000), Be32(b, 20261201), Be32(b, 9000), Be32(b, 0), Be32(b, 0);
            else Be32(b, 20261201), Be32(b, 9000), Be32(b, 0), Be32(b, 0);
        }
        Reply(*pBar, b);
        pBar->ProcessData();
        const int nNone = FindRadarItem(pBar->m_list, 600000), nTraded = FindRadarItem(pBar->m_list, 612340);
        ASSERT_GE(nNone, 0) << c.nCategory;
        ASSERT_GE(nTraded, 0) << c.nCategory;
        EXPECT_EQ(pBar->m_list.GetItemText(nNone, 2), CString(CELL_DASH_TEXT)) << c.nCategory;
        EXPECT_EQ(pBar->m_list.GetItemText(nNone, 3), CString(CELL_DASH_TEXT)) << c.nCategory << " not -100.00%";
        EXPECT_EQ(pBar->m_list.GetItemText(nTraded, 2), CString("12.34")) << c.nCategory;
        EXPECT_EQ(pBar->m_list.GetItemText(nTraded, 3), CString("2.50%")) << c.nCategory;
    }
}
