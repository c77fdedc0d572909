// The main view under the offscreen platform: layout and fonts, painting,
// its timers and messages driven by the Qt event loop, the back history and
// the tag file.
#include <QImage>

#include "BlockTestHost.h"
#include "ShellTestSupport.h"
#include "app/StockApp.h"
#include "blocks/BlockHost.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/IndexTickerBlock.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "platform/BackingImage.h"
#include "platform/Dc.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

using namespace shelltest;

namespace {

class MainView : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_NE(MakeFrame(), nullptr);
        // The connection start finds no saved login and opens the login
        // dialog, which the fixture cancels.
        ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
        RecordingBlock::s_nDeleted = 0;
    }
    // Shows a new recording block as the screen with id nScreen.
    RecordingBlock* Show(int nTag, BOOL bKeep, int nScreen = 1)
    {
        auto* p = new RecordingBlock(nTag, &m_log);
        View()->m_nScreen = nScreen;
        View()->ShowBlock(p, bKeep);
        View()->m_nLastScreen = nScreen;
        return p;
    }
    std::vector<std::string> m_log;
};

TEST_F(MainView, SizeClassesFollowTheBlockAreaHeight)
{
    struct Row
    {
        int height, cls, s;
    };
    for (const Row& r : {Row{300, 1, 9}, Row{508, 1, 9}, Row{509, 2, 10}, Row{628, 2, 10}, Row{629, 3, 15},
                         Row{796, 3, 15}, Row{797, 4, 17}, Row{988, 4, 17}, Row{989, 5, 24}}) {
        int s, b, l, cls;
        CChildView::SizeClassOf(r.height, s, b, l, cls);
        EXPECT_EQ(cls, r.cls) << r.height;
        EXPECT_EQ(s, r.s) << r.height;
    }
}

TEST_F(MainView, FontsAreRebuiltOnlyWhenTheSizeClassChanges)
{
    CChildView* v = View();
    v->MoveWindow(0, 0, 800, TOOLBAR_HEIGHT + 600);
    ASSERT_TRUE(Pump([&] { return v->m_rcClient.Height() == 600; }));
    EXPECT_EQ(v->m_nSizeClass, 2);
    const void* before = v->m_fonts[0].GetSafeHandle();
    ASSERT_NE(before, nullptr);
    LOGFONT lfBefore{};
    v->m_fonts[0].GetLogFont(&lfBefore);
    EXPECT_EQ(v->m_fonts[11].GetSafeHandle(), nullptr) << "index 11 has no font";
    v->MoveWindow(0, 0, 800, TOOLBAR_HEIGHT + 620);
    ASSERT_TRUE(Pump([&] { return v->m_rcClient.Height() == 620; }));
    EXPECT_EQ(v->m_fonts[0].GetSafeHandle(), before) << "same class, same fonts";
    v->MoveWindow(0, 0, 800, TOOLBAR_HEIGHT + 700);
    ASSERT_TRUE(Pump([&] { return v->m_rcClient.Height() == 700; }));
    EXPECT_EQ(v->m_nSizeClass, 3);
    // A new font of another height (its handle may reuse the old address).
    LOGFONT lfAfter{};
    v->m_fonts[0].GetLogFont(&lfAfter);
    EXPECT_NE(lfAfter.lfHeight, lfBefore.lfHeight);
    EXPECT_GT(v->m_sizeChar.cx, 0);
    EXPECT_GT(v->m_sizeChar.cy, 0);
    EXPECT_GT(v->m_sizeBigChar.cy, v->m_sizeChar.cy) << "the alternative set is the larger one";
    // The block area lies between the toolbar strip and the ticker strip.
    EXPECT_EQ(v->m_rcBlock.top, TOOLBAR_HEIGHT);
    EXPECT_EQ(v->m_rcBlock.bottom, TOOLBAR_HEIGHT + 700 - v->m_nTickerHeight);
}

TEST_F(MainView, TheFixedCellIsTheDigitOfFont22AtEverySizeClass)
{
    CChildView* v = View();
    CBlockHost* pHost = GetBlockHost();
    ASSERT_NE(pHost, nullptr);
    auto digitOf22 = [&] {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont* pOld = dc.SelectObject(&v->m_fonts[22]);
        const CSize size = dc.GetTextExtent("0", 1);
        dc.SelectObject(pOld);
        return size;
    };
    // Measured when first asked for, and again once the fonts change with the
    // size class (600: class 2, 12-pixel fonts; 900: class 4, 14 pixels).
    for (int h : {600, 900, 600}) {
        v->MoveWindow(0, 0, 800, TOOLBAR_HEIGHT + h);
        ASSERT_TRUE(Pump([&] { return v->m_rcClient.Height() == h; }));
        const CSize fixed = pHost->GetFixedCharSize();
        EXPECT_EQ(fixed, digitOf22()) << h;
        EXPECT_GT(fixed.cy, 0) << h;
    }
    v->MoveWindow(0, 0, 800, TOOLBAR_HEIGHT + 600);
    ASSERT_TRUE(Pump([&] { return v->m_rcClient.Height() == 600; }));
    const CSize small = pHost->GetFixedCharSize();
    v->MoveWindow(0, 0, 800, TOOLBAR_HEIGHT + 900);
    ASSERT_TRUE(Pump([&] { return v->m_rcClient.Height() == 900; }));
    EXPECT_GT(pHost->GetFixedCharSize().cy, small.cy) << "the larger class's font is measured, not the cell kept";
}

TEST_F(MainView, TheHomeScreenWithoutABrowserDrawsItsMenu)
{
    CChildView* v = View();
    EXPECT_TRUE(theApp.m_bHomeMode);
    v->Invalidate(FALSE);
    ASSERT_TRUE(Pump([&] { return v->m_nPaints > 0; }));
    const int before = v->m_nPaints;
    v->Invalidate(FALSE);
    ASSERT_TRUE(Pump([&] { return v->m_nPaints > before; }));
    ASSERT_NE(v->GetBackingImage(), nullptr);
    const QImage& image = v->GetBackingImage()->GetImage();
    // The block area is black with the numbered menu in it: the home screen
    // is never empty, even where no browser can show the start page.
    const QPoint corner(v->m_rcBlock.left + 2, v->m_rcBlock.top + 2);
    ASSERT_TRUE(image.rect().contains(corner));
    EXPECT_EQ(image.pixelColor(corner), QColor(0, 0, 0));
    int nInk = 0;
    for (int y = v->m_rcBlock.top; y < v->m_rcBlock.bottom; y += 2)
        for (int x = v->m_rcBlock.left; x < v->m_rcBlock.right; x += 2)
            if (image.pixelColor(x, y) != QColor(0, 0, 0)) ++nInk;
    EXPECT_GT(nInk, 50) << "the menu's texts";
}

TEST_F(MainView, TickerStripRunsAlongTheBottom)
{
    CChildView* v = View();
    auto* pTicker = dynamic_cast<CIndexTickerBlock*>(v->m_tickerBlock.get());
    ASSERT_NE(pTicker, nullptr);
    EXPECT_EQ(pTicker->m_nIndexCount, 300) << "without settings: 300 entries";
    v->MoveWindow(0, 0, 800, TOOLBAR_HEIGHT + 600);
    ASSERT_TRUE(Pump([&] { return v->m_rcClient.Height() == 600; }));
    EXPECT_EQ(pTicker->m_rect.bottom, v->m_rcClient.bottom);
    EXPECT_EQ(pTicker->m_rect.top, v->m_rcBlock.bottom + 1);
    EXPECT_FALSE(pTicker->m_bTall);
    v->LayoutTickerBlock(0);
    EXPECT_TRUE(pTicker->m_bTall) << "the tall strip";
    EXPECT_EQ(v->m_nTickerHeight, TICKER_TALL);
    v->Invalidate(FALSE);
    const int before = v->m_nPaints;
    ASSERT_TRUE(Pump([&] { return v->m_nPaints > before; }));
    const QImage& image = v->GetBackingImage()->GetImage();
    const QPoint p(400, pTicker->m_rect.top - 1);
    ASSERT_TRUE(image.rect().contains(p));
    EXPECT_EQ(image.pixelColor(p), QColor(0xAC, 0x00, 0x01)) << "the frame of the entry row";
}

// The ticker's figures as the program paints them at the sizes it gives the
// view: the frame full-screen on screens 1024, 1366 and 1920 pixels wide and
// restored (three quarters of the screen) on them and on the demo's 1280.
// No figure runs into another, none is cut by its cell, and the ends of each
// are still on the screen after the whole strip has painted (no neighbour's
// background erased them).
TEST_F(MainView, TickerFiguresNeitherOverlapNorGetCut)
{
    WriteIni("[Indexs]\r\ntotal=3\r\nIndexID1=1\r\nIndexNa1=上证指数\r\nIndexID2=1399001\r\nIndexNa2=深证成指\r\n"
             "IndexID3=10\r\nIndexNa3=上证180\r\n");
    CChildView* v = View();
    v->m_tickerBlock = std::make_unique<CIndexTickerBlock>();
    v->m_tickerBlock->Init();
    auto* pTicker = static_cast<CIndexTickerBlock*>(v->m_tickerBlock.get());
    ASSERT_EQ(pTicker->m_arIndexBlocks.size(), 3u);
    // Last, change and amount (in units of 100,000 yuan) of each entry:
    // the widest the day could bring.
    const float kValues[3][3] = {{3151.70f, 33.32f, 8645560}, {10523.45f, -123.45f, 12345670}, {8000.12f, 5.85f, 1234500}};
    for (size_t i = 0; i < 3; ++i)
        for (size_t k = 0; k < 3; ++k) {
            pTicker->m_arIndexBlocks[i]->m_arCells[k]->m_fValue = kValues[i][k];
            pTicker->m_arIndexBlocks[i]->m_arCells[k]->m_fBase = kValues[i][0] - kValues[i][1];
        }
    const struct
    {
        int nScreenWidth, nScreenHeight;
        BOOL bFull;
    } cases[] = {{1024, 768, TRUE},  {1366, 768, TRUE},  {1920, 1080, TRUE}, {1024, 768, FALSE},
                 {1366, 768, FALSE}, {1280, 1024, FALSE}, {1920, 1080, FALSE}};
    CRect rcFrameNow, rcViewNow;
    m_pFrame->GetWindowRect(&rcFrameNow);
    v->GetWindowRect(&rcViewNow);
    const int nFrameDx = rcFrameNow.Width() - rcViewNow.Width(), nFrameDy = rcFrameNow.Height() - rcViewNow.Height();
    ASSERT_GE(nFrameDy, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nScreenWidth) + (c.bFull ? " full screen" : " restored"));
        blocks_testing::SetScreenWidth(c.nScreenWidth);
        const int w = c.nScreenWidth, h = c.nScreenHeight;
        const CRect rcFrame = c.bFull ? CRect(0, 0, w, h) : CRect(w / 8, h / 9, w * 7 / 8, h * 8 / 9);
        // The view takes what the frame's bars and borders leave of it (the
        // frame places itself on the test's screen, so the view is sized here).
        v->MoveWindow(0, 0, rcFrame.Width() - nFrameDx, rcFrame.Height() - nFrameDy);
        CRect rcView;
        ASSERT_TRUE(Pump([&] {
            v->GetClientRect(&rcView);
            return rcView.Width() == rcFrame.Width() - nFrameDx && v->m_rcClient.Width() == rcView.Width();
        }));
        blocktest::DrawnTexts drawn;
        v->Invalidate(FALSE);
        v->UpdateWindow();
        const QImage& image = v->GetBackingImage()->GetImage();
        // The figures: texts of the entry row right of a name box.
        const int nRowTop = pTicker->m_rect.top, nRowBottom = nRowTop + TICKER_ROW_HEIGHT;
        blocktest::DrawnTexts figures;
        int nFigures = 0;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            const CRect& rc = drawn.rects[i];
            if (rc.top < nRowTop - 1 || rc.bottom > nRowBottom || drawn.texts[i].FindOneOf("0123456789") < 0 ||
                drawn.texts[i] == "上证180")
                continue;
            ++nFigures;
            figures.texts.push_back(drawn.texts[i]);
            figures.rects.push_back(rc);
            figures.formats.push_back(drawn.formats[i]);
            figures.widths.push_back(drawn.widths[i]);
            figures.colours.push_back(drawn.colours[i]);
            // Inside its own entry, clear of the name box and of the next
            // entry, which fills its rectangle when it draws.
            const int x0 = rc.right - drawn.widths[i], x1 = rc.right;
            size_t e = 0;
            while (e + 1 < 3 && x0 >= pTicker->m_arIndexBlocks[e + 1]->m_rect.left) ++e;
            const CRect& rcEntry = pTicker->m_arIndexBlocks[e]->m_rect;
            const int d = c.nScreenWidth > 1024 && c.nScreenWidth <= 1280 ? (c.nScreenWidth - 1024) * 30 / 216 : 10;
            EXPECT_GT(x0, rcEntry.left + 100 - d) << drawn.texts[i].str();
            if (e + 1 < 3) EXPECT_LT(x1, pTicker->m_arIndexBlocks[e + 1]->m_rect.left) << drawn.texts[i].str();
            else EXPECT_LT(x1, rcView.right) << drawn.texts[i].str();
            // The first and the last character are still inked.
            const int nChar = std::max(1, drawn.widths[i] / std::max(1, drawn.texts[i].GetLength()));
            auto inked = [&](int xFrom, int xTo) {
                for (int x = std::max(0, xFrom); x < xTo && x < image.width(); ++x)
                    for (int y = rc.top + 2; y < rc.bottom - 2 && y < image.height(); ++y)
                        if (image.pixelColor(x, y) != QColor(0x1D, 0x1D, 0x1D)) return true;
                return false;
            };
            EXPECT_TRUE(inked(x0, x0 + nChar)) << drawn.texts[i].str() << " starts erased";
            EXPECT_TRUE(inked(x1 - nChar, x1)) << drawn.texts[i].str() << " ends erased";
        }
        EXPECT_EQ(figures.CutOff(), std::vector<std::string>{});
        EXPECT_EQ(figures.Overlapping(), std::vector<std::string>{});
        // A view of 1024 pixels or more has room for all nine figures.
        if (rcView.Width() >= 1024) EXPECT_EQ(nFigures, 9);
        else EXPECT_GE(nFigures, 6);
    }
    blocks_testing::SetScreenWidth(0);
}

TEST_F(MainView, TimersRunFromTheEventLoop)
{
    CChildView* v = View();
    auto* bars = new RecordingBlock;
    v->m_toolBarBlock.reset(bars);
    RecordingBlock* current = Show(1, FALSE);
    theApp.m_nLocalTime = -1;
    // A loaded machine delays timers (and drops the ticks it missed): wait
    // for the ticks rather than for a time.
    Pump([&] { return bars->m_nTicks >= 4 && current->m_nTicks >= 1 && theApp.m_nLocalTime != -1; });
    EXPECT_GE(bars->m_nTicks, 4) << "timer 1000 every 200 ms";
    EXPECT_GE(current->m_nTicks, 1) << "timer 1001 every second";
    EXPECT_NE(theApp.m_nLocalTime, -1) << "timer 3 keeps the local time";
    EXPECT_FALSE(v->IsTimerRunning(TIMER_WATCHDOG)) << "the watchdog does not run from start-up";
    EXPECT_TRUE(v->IsTimerRunning(TIMER_RING));
}

TEST_F(MainView, MessagesReachTheView)
{
    CChildView* v = View();
    RecordingBlock* current = Show(1, FALSE);
    // A block of the kind that takes typed text gets the character.
    current->m_nPageKind = PAGE_KIND_TEXT_INPUT;
    v->PostMessage(WM_VIEW_CHAR, 'A');
    ASSERT_TRUE(Pump([&] { return !current->m_chars.empty(); }));
    EXPECT_EQ(current->m_chars[0], static_cast<UINT>('A'));
    // A block command goes to the frame, which offers it to the view and so
    // to its block first.
    current->m_nCommand = 32793;
    m_pFrame->SendCommand(32793);
    EXPECT_TRUE(Pump([&] { return current->Count("OnCommand") == 1; }));
    // 0x75E asks the first-login question once and clears the setting.
    theApp.m_bIsFirstRun = 1;
    m_boxes.Clear();
    m_boxes.QueueAnswer(IDNO);
    v->PostMessage(WM_VIEW_FIRST_RUN);
    ASSERT_TRUE(Pump([&] { return m_boxes.Count() > 0; }));
    EXPECT_EQ(m_boxes.Boxes()[0].caption, "修改密码提示");
    EXPECT_EQ(theApp.m_bIsFirstRun, 0);
    EXPECT_EQ(GetProfileText("System", "IsFirstRun", "", "TVORK.ini"), "0");
}

TEST_F(MainView, BackHistoryKeepsElevenScreens)
{
    CChildView* v = View();
    std::vector<RecordingBlock*> shown;
    for (int i = 0; i < 12; ++i) shown.push_back(Show(i, TRUE));
    // Shown: 0 .. 11; the history holds 10 .. 0 newest first, at most 11.
    EXPECT_EQ(v->GetHistoryCount(), 11);
    EXPECT_EQ(RecordingBlock::s_nDeleted, 0);
    Show(12, TRUE);
    EXPECT_EQ(v->GetHistoryCount(), 11);
    EXPECT_EQ(RecordingBlock::s_nDeleted, 1) << "the oldest goes when the twelfth is pushed";
    EXPECT_EQ(v->m_arrHistBlocks.front(), shown[11]);
    EXPECT_EQ(v->m_arrHistBlocks.back(), shown[1]);
    EXPECT_EQ(shown[11]->m_calls.back(), "RemoveData") << "a retired screen withdraws its requests";

    // A new screen shows in the order Init, SetRect, AddData, then draws.
    RecordingBlock* last = Show(13, FALSE);
    EXPECT_EQ(RecordingBlock::s_nDeleted, 2) << "without history the outgoing block goes at once";
    ASSERT_GE(last->m_calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(last->m_calls.begin(), last->m_calls.begin() + 4),
              (std::vector<std::string>{"Init", "SetRect", "AddData", "Draw"}));

    // Going back: the newest entry withdraws, renews and draws.
    v->CloseScreen(FALSE);
    EXPECT_EQ(v->m_pBlock, shown[11]);
    EXPECT_EQ(v->m_nScreen, 1);
    const std::vector<std::string> tail(shown[11]->m_calls.end() - 5, shown[11]->m_calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"RemoveData", "Init", "SetRect", "AddData", "Draw"}));
    EXPECT_EQ(v->GetHistoryCount(), 10);

    v->CloseScreen(TRUE);
    EXPECT_EQ(v->GetHistoryCount(), 0);
    EXPECT_EQ(v->m_pBlock, nullptr);
    EXPECT_EQ(v->m_nScreen, SCREEN_HOME);
    EXPECT_TRUE(theApp.m_bHomeMode);
    EXPECT_EQ(RecordingBlock::s_nDeleted, 14);
}

TEST_F(MainView, GoingBackFromTheFirstScreenReachesHome)
{
    CChildView* v = View();
    Show(1, TRUE);
    v->CloseScreen(FALSE);
    EXPECT_EQ(v->m_nScreen, SCREEN_HOME);
    EXPECT_EQ(v->m_nLastScreen, SCREEN_HOME);
    EXPECT_TRUE(theApp.m_bHomeMode);
    EXPECT_FALSE(theApp.m_bBlockMode);
}

TEST_F(MainView, WebScreensTakeNoDataAndAskForNone)
{
    CChildView* v = View();
    RecordingBlock* current = Show(1, FALSE);
    const size_t n = current->m_calls.size();
    v->m_nScreen = SCREEN_WEB;
    v->OnDataArrived();
    v->RequestScreenData();
    EXPECT_EQ(current->m_calls.size(), n);
    v->m_nScreen = 1;
    v->OnDataArrived();
    v->RequestScreenData();
    EXPECT_EQ(current->Count("Data"), 1);
    EXPECT_EQ(current->Count("AddData"), 2);
}

TEST_F(MainView, TagFileKeepsItsTextsThroughCrCrLfLines)
{
    CChildView* v = View();
    EXPECT_TRUE(v->m_newsColumns.empty()) << "no file, no tags";
    v->m_newsColumns = {"证券要闻", "个股 评述", "x"};
    ASSERT_TRUE(v->SaveTagList());
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.file("Group/DefaultTagF9.txt")),
              std::string("证券要闻\r\r\n个股 评述\r\r\nx\r\r\n"));
    v->m_newsColumns.clear();
    v->LoadTagList();
    EXPECT_EQ(v->m_newsColumns, (std::vector<CString>{"证券要闻", "个股 评述", "x"}));
    v->RemoveTextEntry("个股 评述");
    EXPECT_EQ(v->m_newsColumns, (std::vector<CString>{"证券要闻", "x"}));
    // The view writes the file when it goes.
    DestroyFrame();
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.file("Group/DefaultTagF9.txt")), std::string("证券要闻\r\r\nx\r\r\n"));
}

TEST_F(MainView, TagFileOfTheColumnChoiceKeepsWholeNames)
{
    // The column choice writes CR LF lines: no name loses its last byte.
    testsupport::WriteFileBytes(m_dir.file("Group/DefaultTagF9.txt"), "要闻\r\n宏观\r\nab\n");
    CChildView* v = View();
    v->LoadTagList();
    EXPECT_EQ(v->m_newsColumns, (std::vector<CString>{"要闻", "宏观", "ab"}));
}

TEST_F(MainView, DashLinesAreCutAtTheirEnd)
{
    CBackingImage image(40, 10);
    CDC* pDC = image.GetDC();
    pDC->FillSolidRect(0, 0, 40, 10, RGB(0, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    pDC->SelectObject(&pen);
    CChildView::DrawDashLine(pDC, 3, 2, 0, 5, 12, 5);  // dashes 0-2, 5-7, 10-11
    CChildView::DrawDashLine(pDC, 3, 2, 20, 0, 20, 7);  // dashes 0-2, 5-6
    CChildView::DrawDashLine(pDC, 3, 2, 30, 0, 35, 7);  // neither: nothing
    image.ReleaseDC(pDC);
    const QImage& img = image.GetImage();
    auto lit = [&](int x, int y) { return img.pixelColor(x, y) == QColor(255, 255, 255); };
    std::string row;
    for (int x = 0; x < 14; ++x) row += lit(x, 5) ? '#' : '.';
    EXPECT_EQ(row, "###..###..##..");
    std::string column;
    for (int y = 0; y < 9; ++y) column += lit(20, y) ? '#' : '.';
    EXPECT_EQ(column, "###..##..");
    for (int x = 28; x < 40; ++x)
        for (int y = 0; y < 10; ++y) EXPECT_FALSE(lit(x, y));
}

}  // namespace
