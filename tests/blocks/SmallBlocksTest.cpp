// The small blocks: the switch block's routing, the tab scroll button's
// press and release, the tab drawing and the vertical tab bar, the picture
// blocks, the logo and the status strip's layout and settings, and the
// block scroll bar where a page or a track leaves nothing to divide by.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <vector>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "MessageBoxRecorder.h"
#include "StockTestSupport.h"
#include "blocks/MenuEx.h"
#include "blocks/PictureBlocks.h"
#include "blocks/QuoteCell.h"
#include "blocks/SkinScrollBar.h"
#include "blocks/StatusStripWnd.h"
#include "blocks/SwitchBlock.h"
#include "blocks/TabBarBlock.h"
#include "blocks/TabScrollButton.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "platform/Dc.h"
#include "platform/Profile.h"
#include "platform/Shell.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

namespace {

// A child that counts what reaches it.
class CountingBlock : public CBlockBase
{
public:
    void Draw(CDC*, BOOL) override { ++nDraws; }
    void LButtonDown(CPoint) override { ++nInput; }
    void LButtonUp(CPoint) override { ++nInput; }
    void MouseMove(CPoint) override { ++nInput; }
    void AddData() override { ++nData; }
    void RemoveData() override { ++nData; }
    void Data(BOOL) override { ++nData; }
    // The two answers 7 and 9 differ from TRUE, FALSE and 0, so a result shows whether the child
    // or the switch block itself gave it.
    int OnCommand(UINT) override { return 7; }
    int OnContextCommand(UINT) override { return 9; }
    int nDraws = 0, nInput = 0, nData = 0;
};

TEST(SwitchBlock, DrawsAllAndFeedsInputToTheSecond)
{
    blocktest::TestHost host(800, 600);
    CSwitchBlock sw;
    // The raw pointers are kept only to read the counters. They must not be used after sw.Init()
    // below, which empties the list of children.
    auto* a = new CountingBlock;
    auto* b = new CountingBlock;
    sw.m_children = {a, b};
    CDC* pDC = host.GetDC();
    sw.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    // Drawing reaches both children, but input goes to the second alone: the press and the move
    // make 2 on b and 0 on a. Data calls do reach the first.
    sw.LButtonDown(CPoint());
    sw.MouseMove(CPoint());
    sw.AddData();
    EXPECT_EQ(a->nDraws, 1);
    EXPECT_EQ(b->nDraws, 1);
    EXPECT_EQ(a->nInput, 0);
    EXPECT_EQ(b->nInput, 2);
    EXPECT_EQ(a->nData, 1);
    EXPECT_EQ(sw.OnCommand(1), 7);
    EXPECT_EQ(sw.OnContextCommand(1), 9);
    // Both codes answer TRUE instead of the child's 9, so they are handled before the child is
    // asked.
    EXPECT_EQ(sw.OnContextCommand(34000), TRUE) << "34000 and 34001 run codes, swallowed";
    EXPECT_EQ(sw.OnContextCommand(34001), TRUE);
    EXPECT_TRUE(sw.OnKeyCode("600000"));
    EXPECT_FALSE(sw.KeyDown(VK_RETURN));
    EXPECT_EQ(sw.GetHintText(), CString("Home/End切换,F5技术分析."));
    // With no child left the block must not reach for the second one; both command calls fall back
    // to 0.
    sw.Init();
    EXPECT_TRUE(sw.m_children.empty());
    EXPECT_EQ(sw.OnContextCommand(1), FALSE);
    EXPECT_EQ(sw.OnCommand(1), 0);
}

TEST(TabScrollButton, ReleaseCompletesAPressInside)
{
    CTabScrollButton btn;
    EXPECT_FALSE(btn.HitTest(CPoint(0, 0))) << "disabled until created";
    // The button is 40 x 20; 13455 is reported for its left half and 13456 for its right half.
    btn.Create(0, 0, 40, 20, 13455, 13456, nullptr);
    EXPECT_TRUE(btn.HitTest(CPoint(5, 5)));
    btn.OnButtonDown(CPoint(5, 5));
    // A release outside does not cancel the press. It stays pending, so the next release inside
    // still completes it.
    EXPECT_FALSE(btn.OnButtonUp(CPoint(50, 5))) << "outside: still pressed";
    EXPECT_TRUE(btn.m_bPressed);
    // The place of the release picks the half, not that of the press: pressed at 5 in the left
    // half, released at 30, it reports the right one.
    EXPECT_TRUE(btn.OnButtonUp(CPoint(30, 5)));
    EXPECT_EQ(btn.m_nHitId, 13456);
    EXPECT_FALSE(btn.OnButtonUp(CPoint(5, 5))) << "no press";
    btn.OnButtonDown(CPoint(5, 5));
    // Half of 40 is 20, and only columns below that count as left, so 19 is the last one that
    // gives 13455.
    EXPECT_TRUE(btn.OnButtonUp(CPoint(20, 5)));
    EXPECT_EQ(btn.m_nHitId, 13456) << "the middle line counts as right";
    btn.OnButtonDown(CPoint(5, 5));
    EXPECT_TRUE(btn.OnButtonUp(CPoint(19, 5)));
    EXPECT_EQ(btn.m_nHitId, 13455);
    // A 1-pixel button has an empty left half.
    CTabScrollButton thin;
    // Half of 1 is 0 in whole numbers, so column 0 is not below the middle and the right ID 2 is
    // reported.
    thin.Create(0, 0, 1, 10, 1, 2, nullptr);
    thin.OnButtonDown(CPoint(0, 0));
    EXPECT_TRUE(thin.OnButtonUp(CPoint(0, 0)));
    EXPECT_EQ(thin.m_nHitId, 2);
    thin.Enable(FALSE);
    EXPECT_FALSE(thin.HitTest(CPoint(0, 0)));
}

TEST(TabDrawing, HorizontalAndVerticalTabs)
{
    blocktest::TestHost host(800, 600);
    CDC* pDC = host.GetDC();
    // An empty title takes no room: the returned rectangle is empty, and a row of tabs would not
    // advance.
    EXPECT_TRUE(DrawTabButton(pDC, FALSE, 10, 10, "", 0, CRect(0, 10, 300, 30), 16, 0, 0, 0, 0, 0).IsRectEmpty());
    // Starting at 250, the long title would run past the area's right edge of 300, so the tab is
    // cut at 299. Its bottom of 31 lies one below the area's.
    const CRect rcCut = DrawTabButton(pDC, TRUE, 250, 10, "很长很长的标题文字", RGB(255, 255, 255),
                                      CRect(0, 10, 300, 30), 16, RGB(64, 64, 64), RGB(200, 200, 200), 0, 0, 0);
    EXPECT_EQ(rcCut, CRect(250, 10, 299, 31)) << "one pixel inside the area's right edge";
    // The x given is the tab's right edge: 700 - 15 = 685 is its left one.
    const CRect rcTab = DrawVerticalTab(pDC, 700, 0, "个股分析", RGB(0, 255, 255), 15, RGB(64, 128, 128), RGB(1, 2, 3));
    EXPECT_EQ(rcTab, CRect(685, 0, 700, 95)) << "four characters: 95 pixels";
    host.ReleaseDC(pDC);
}

TEST(TabBarBlock, ClicksSendFunctionKeys)
{
    blocktest::TestHost host(800, 600);
    DefaultColorScheme(g_colorTable);
    // Must exist before the click on the last tab, whose message box it records for the check
    // below.
    testsupport::MessageBoxRecorder boxes;
    CTabBarBlock bar;
    ASSERT_EQ(bar.m_tabs.size(), 6u);
    EXPECT_EQ(bar.m_tabs[0]->m_bSelected, 1);
    bar.SetRect(600, 0, 700, 600);
    CDC* pDC = host.GetDC();
    bar.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    // The rectangles are read after the bar has been drawn at its set place, and the clicks are
    // aimed by them rather than by fixed numbers.
    const CRect rc2 = bar.m_tabs[2]->m_rect;
    bar.LButtonDown(CPoint(rc2.left + 5, rc2.top + 30));
    EXPECT_EQ(host.m_viewKeys, (std::vector<UINT>{VK_F5}));
    EXPECT_EQ(bar.m_tabs[2]->m_bSelected, 1);
    EXPECT_EQ(bar.m_tabs[0]->m_bSelected, 1) << "highlights are never cleared";
    const CRect rc5 = bar.m_tabs[5]->m_rect;
    // Tab 5 has no key to send; the click ends in a message box instead.
    bar.LButtonDown(CPoint(rc5.left + 5, rc5.top + 30));
    EXPECT_TRUE(boxes.Shown("未定义"));
    std::vector<CString> tips;
    EXPECT_TRUE(bar.GetTipLines(0, 0, &tips));
    EXPECT_EQ(tips.size(), 1u);
}

TEST(PictureBlocks, CaptionColourByFaceAndThePanel)
{
    blocktest::TestHost host(800, 600);
    // Records texts and colours side by side in the order drawn, so it must live before the first
    // Draw. As hot is drawn before plain, index 0 is the hot caption and index 1 the plain one.
    blocktest::DrawnTexts drawn;
    CPictureBlock hot, plain;
    hot.m_nPngId = 353;
    hot.m_strCaption = "资讯";
    // The picture number and caption are set before Init because the item it makes takes its
    // dimming from the picture: 353 is lit, 352 is dimmed.
    hot.Init();
    plain.m_nPngId = 352;
    plain.m_strCaption = "公告";
    plain.Init();
    EXPECT_FALSE(hot.m_items[0]->m_bDimmed);
    EXPECT_TRUE(plain.m_items[0]->m_bDimmed);
    hot.SetRect(0, 0, 80, 22);
    plain.SetRect(100, 0, 180, 22);
    CDC* pDC = host.GetDC();
    hot.Draw(pDC, TRUE);
    plain.Draw(pDC, TRUE);
    CPictureButtonsBlock panel;
    panel.m_strTitle = "退出";
    panel.m_strMessage = "确定退出吗?";
    panel.Init();
    panel.SetRect(200, 200, 600, 400);
    panel.Draw(pDC, TRUE);
    // Drawn twice on purpose: a blank put into the stored title at each draw would make the second
    // text differ, and the count below would be 1.
    panel.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    ASSERT_GE(drawn.texts.size(), 2u);
    EXPECT_EQ(drawn.colours[0], RGB(255, 173, 0));
    EXPECT_EQ(drawn.colours[1], RGB(192, 192, 192));
    EXPECT_EQ(drawn.ColourOf(" 退出"), RGB(255, 255, 255));
    EXPECT_EQ(std::count(drawn.texts.begin(), drawn.texts.end(), CString(" 退出")), 2)
        << "one blank before the title, however often it is drawn";
    // Measured from the panel's upper right corner (600, 200): 2 pixels in from the right and top,
    // 22 wide and 18 high.
    EXPECT_EQ(panel.m_rcClose, CRect(576, 202, 598, 220));
    EXPECT_EQ(host.Pixel(300, 205), RGB(122, 122, 122)) << "the title band";
    // The right button sits in the lower right corner, 600 - 470 = 130 wide and 400 - 370 = 30
    // high. The move to (500, 380) falls inside it, so only its state changes.
    EXPECT_EQ(panel.m_btnRight.m_rect, CRect(470, 370, 600, 400));
    panel.MouseMove(CPoint(500, 380));
    EXPECT_EQ(panel.m_btnRight.m_nState, CPanelButton::STATE_HOVER);
    EXPECT_EQ(panel.m_btnLeft.m_nState, CPanelButton::STATE_NORMAL);
}

const char* g_pszOpened = nullptr;
std::string g_opened;
BOOL RecordOpen(const char* pszUrl)
{
    // Copies the address, so the check does not depend on the caller's string after the call. TRUE
    // reports a successful open.
    g_opened = pszUrl;
    return TRUE;
}

class StripTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, so the application folder is set up before the tables and
        // colours are reset. Both are global, and values left by an earlier test would otherwise
        // show through.
        AppFolderTest::SetUp();
        data_testing::ResetTables();
        DefaultColorScheme(g_colorTable);
    }
    blocktest::TestHost host{1280, 800};
};

TEST_F(StripTest, IndexChoiceComesFromAndGoesToTheSettings)
{
    const CString strIni = GetAppFolder() + "TVORK.ini";
    {
        // The inner block ends the strip before the settings are read back at the bottom.
        CMyStateWnd strip;
        EXPECT_EQ(strip.m_index1.m_nStockId, 1);
        EXPECT_EQ(strip.m_index2.m_nStockId, 1399001);
        EXPECT_EQ(strip.m_index3.m_nStockId, 300);
        // A third of 1000 is 333 in whole numbers: the first two indexes end at 333 and 666, and
        // the third stops at 997.
        strip.Layout(1000, 60);
        EXPECT_EQ(strip.m_index1.m_rect.right, 333);
        EXPECT_EQ(strip.m_index2.m_rect, CRect(333, 0, 666, 25));
        EXPECT_EQ(strip.m_index3.m_rect.right, 997);
        EXPECT_EQ(strip.HitMenu(CPoint(5, 5)), 1);
        EXPECT_EQ(strip.HitMenu(CPoint(500, 40)), 0) << "outside the menus";
        // Says which of the three indexes the next code applies to; without it SetIndexCode could
        // not know whose menu was used.
        strip.m_nMenuBlock = 2;
        strip.SetIndexCode(CMyStateWnd::MenuCodeOf(61218));
        EXPECT_EQ(strip.m_index2.m_nStockId, 10);
        // The picker's code stands for no index: it raises the request count and reaches the host,
        // while the second index keeps 10.
        strip.SetIndexCode(INDEX_CODE_PICKER);
        EXPECT_EQ(strip.m_nPickerRequests, 1);
        EXPECT_EQ(host.m_nStockPickers, 1) << "the picker is the frame's to show";
        EXPECT_EQ(strip.m_index2.m_nStockId, 10);
    }
    // Only the second index was chosen, yet the other two are found as well with their starting
    // values. A missing key would read as 0.
    EXPECT_EQ(GetPrivateProfileInt("System", "SH_Index", 0, strIni), 1u);
    EXPECT_EQ(GetPrivateProfileInt("System", "SZ_Index", 0, strIni), 10u);
    EXPECT_EQ(GetPrivateProfileInt("System", "HS_300", 0, strIni), 300u);
}

// An index chosen on one strip is in the settings at once, before any strip
// ends, and every other strip shows it; a strip that ends writes back no
// older choice, and one made later reads the choice.
TEST_F(StripTest, AnIndexChosenOnOneStripIsStoredAtOnceAndShownOnEvery)
{
    const CString strIni = GetAppFolder() + "TVORK.ini";
    auto stored = [&](const char* pszKey) { return static_cast<long>(GetPrivateProfileInt("System", pszKey, 0, strIni)); };
    // Held by pointer so that this strip can be ended in the middle of the test while second lives
    // on.
    auto first = std::make_unique<CMyStateWnd>();
    CMyStateWnd second;
    second.m_nMenuBlock = 3;
    second.SetIndexCode(CMyStateWnd::MenuCodeOf(61219));
    EXPECT_EQ(stored("HS_300"), 1399004) << "kept at once";
    EXPECT_EQ(first->m_index3.m_nStockId, 1399004) << "the other strip";
    first->m_nMenuBlock = 1;
    // The choice goes the other way now, from first to second, so neither strip is the sole
    // source.
    first->SetIndexCode(CMyStateWnd::MenuCodeOf(61216));
    EXPECT_EQ(second.m_index1.m_nStockId, 2);
    // The strip ends after second changed HS_300. Had it kept its starting value of 300, writing
    // its settings now would undo that choice.
    first.reset();
    EXPECT_EQ(stored("SH_Index"), 2);
    EXPECT_EQ(stored("HS_300"), 1399004) << "the strip that ended wrote no older choice";
    CMyStateWnd later;
    EXPECT_EQ(later.m_index1.m_nStockId, 2);
    // This index was chosen on no strip, so the later one shows the starting value.
    EXPECT_EQ(later.m_index2.m_nStockId, 1399001);
    EXPECT_EQ(later.m_index3.m_nStockId, 1399004);
}

TEST_F(StripTest, LogoOpensTheSiteThroughTheDesktop)
{
    // The hook stands in for opening the desktop's browser. The old one is put back straight after
    // the click, before the fatal assertion below could leave the test early.
    const ShellOpenHook old = SetShellOpenHook(&RecordOpen);
    CLogoBlock logo;
    logo.SetRect(0, 0, 96, 24);
    // The release alone opens the site; no press has to come before it.
    logo.LButtonUp(CPoint(5, 5));
    SetShellOpenHook(old);
    EXPECT_EQ(g_opened, std::string(PROVIDER_SITE_URL));
    std::vector<CString> tips;
    EXPECT_TRUE(logo.GetTipLines(0, 0, &tips));
    ASSERT_EQ(tips.size(), 1u);
    CDC* pDC = host.GetDC();
    logo.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    EXPECT_EQ(host.Pixel(48, 1), RGB(0, 0, 110));
    (void)g_pszOpened;
}

// The block scroll bar where the Part leaves a division by zero open.
TEST(SkinScrollBarEdges, NoStepWithoutPageOrTrack)
{
    CSkinScrollBar bar;
    bar.Create(SKIN_BAR_VERTICAL, 0, 0, 20, 200);
    bar.SetRange(100, 0);
    bar.SetPos(10);
    bar.CalcThumbRect();
    // The drag is set up by hand, which fixes the anchor at 50 without a press on the thumb. The
    // release 100 pixels further on would step by pages, and a page of 0 gives none.
    bar.m_bDragging = TRUE;
    bar.m_ptDrag = CPoint(5, 50);
    EXPECT_FALSE(bar.LButtonUp(CPoint(5, 150))) << "a page of 0: no step";
    EXPECT_EQ(bar.GetPos(), 10);
    // A bar no longer than its two arrow boxes.
    CSkinScrollBar shortBar;
    // Each arrow box takes SKIN_ARROW_SIZE + 1 pixels, so this height leaves a track of 0 between
    // them.
    shortBar.Create(SKIN_BAR_VERTICAL, 0, 0, 20, 2 * (SKIN_ARROW_SIZE + 1));
    shortBar.SetRange(100, 10);
    shortBar.m_bDragging = TRUE;
    shortBar.m_ptDrag = CPoint(5, 5);
    // A drag of 25 pixels has no track to be measured against, so it counts as 0 steps and the
    // position stays.
    EXPECT_EQ(shortBar.MouseMove(CPoint(5, 30)), 0);
    EXPECT_EQ(shortBar.GetPos(), 0);
}

}  // namespace
