// The controls the screen blocks and the frame embed: the owner-drawn menu
// (records, measuring, drawing, keeping in step with its popup), the picture
// button, the multi-line tip's placement and the connection-status block.
#include <gtest/gtest.h>

#include <QImage>

#include "BlockTestHost.h"
#include "blocks/ConnStateBlock.h"
#include "blocks/ImageButton.h"
#include "blocks/LineTipWnd.h"
#include "blocks/MenuEx.h"
#include "net/AppSession.h"
#include "platform/BackingImage.h"
#include "platform/Dc.h"
#include "platform/Menu.h"
#include "platform/Wnd.h"
#include "platform/Picture.h"

namespace {

// A popup of three commands, a separator and a popup, converted.
void MakeMenu(CMenuEx& menu)
{
    // The positions matter to the tests below: 0 is command 101, 1 the separator, 2 command 102
    // with an accelerator after the tab, and 3 the popup, which holds command 201. The fatal
    // assertions here return from this helper only, so a caller runs on even when the load failed.
    CMenu source;
    ASSERT_TRUE(source.CreatePopupMenu());
    source.AppendMenu(MF_STRING, 101, "一");
    source.AppendMenu(MF_SEPARATOR, 0, nullptr);
    source.AppendMenu(MF_STRING, 102, "数据下载\tAlt+F8");
    CMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, 201, "子项");
    // Detach gives the handle up, so that the destructor of sub does not destroy a popup that now
    // hangs in source. The load below takes source's handle the same way.
    source.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "子菜单");
    ASSERT_TRUE(menu.LoadFromHandle(source.Detach(), TRUE));
}

// The drawing record of an item of the menu on a 200 x 24 device context.
DRAWITEMSTRUCT ItemRecord(CMenuEx& menu, int nItem, CDC* pDC, UINT nState = 0)
{
    // The record starts zeroed, and the item travels in itemData as the address GetItem returned.
    // It must therefore be used while the menu still keeps that item.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.pDC = pDC;
    dis.rcItem = CRect(0, 0, 200, 24);
    dis.itemState = nState;
    dis.itemData = reinterpret_cast<DWORD_PTR>(menu.GetItem(nItem));
    return dis;
}

CSize Measure(const CMenuExItem* pItem)
{
    // MeasureMenuItem is static: it needs no menu, only the item's address in itemData, and it
    // writes the size back into the same structure.
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemData = reinterpret_cast<DWORD_PTR>(pItem);
    CMenuEx::MeasureMenuItem(&mis);
    return CSize(static_cast<int>(mis.itemWidth), static_cast<int>(mis.itemHeight));
}

TEST(MenuEx, RecordsMeasureAsThePartsSay)
{
    blocktest::EnsureApp();
    CMenuEx menu;
    MakeMenu(menu);
    // The popup counts as one record; command 201 inside it belongs to the submenu and is not
    // counted here.
    ASSERT_EQ(menu.GetRecordCount(), 4);
    EXPECT_EQ(Measure(menu.GetItem(1)), CSize(0, 10)) << "a separator: no width, 10 high";
    const CSize one = Measure(menu.GetItem(0));
    EXPECT_EQ(one.cx, CMenuEx::MeasureText("一") + 10 + 20) << "without an image list 20 more";
    EXPECT_EQ(one.cy, 2 + 20);
    // A popup adds 25 to its text where a command adds 10, so with equal text it is 15 wider.
    EXPECT_EQ(Measure(menu.GetItem(3)).cx, CMenuEx::MeasureText("子菜单") + 25 + 20) << "a popup";
    // The accelerator after the tab is measured where it is drawn.
    EXPECT_GT(CMenuEx::MeasureText("数据下载\tAlt+F8"),
              CMenuEx::MeasureText("数据下载") + CMenuEx::MeasureText("Alt+F8"));

    // With an image list the images' size replaces the 20.
    CImageList images;
    images.Create(16, 16);
    CPicture strip;
    // The list's cells are 16 x 16, so the 20 in both formulas becomes 16: the height falls from
    // 22 to 2 + 16 = 18.
    ASSERT_TRUE(strip.LoadResource(558));
    images.Add(strip);
    menu.SetItemImageList(&images);
    EXPECT_EQ(Measure(menu.GetItem(0)), CSize(CMenuEx::MeasureText("一") + 10 + 16, 2 + 16));
    EXPECT_EQ(menu.FindCommand(201)->m_pImageList, &images) << "the popups' records too";
    // The records hold the address of images, which is declared after menu and so destroyed before
    // it. This call comes while the list still lives.
    menu.DestroyOwnerDrawMenu();
}

TEST(MenuEx, ImageIndexesAndTextColoursNeedSomethingToApplyTo)
{
    blocktest::EnsureApp();
    CMenuEx menu;
    MakeMenu(menu);
    // The place in this array becomes the image index: 102 gets 0 and 201 gets 1, although 201
    // sits in the popup. Command 101 is not listed and keeps -1.
    const UINT ids[] = {102, 201};
    menu.MapImageIndexes(ids, 2);
    EXPECT_EQ(menu.FindCommand(102)->m_nImage, -1) << "no image list: nothing mapped";
    CImageList images;
    images.Create(16, 16);
    menu.SetItemImageList(&images);
    menu.MapImageIndexes(ids, 2);
    EXPECT_EQ(menu.FindCommand(102)->m_nImage, 0);
    EXPECT_EQ(menu.FindCommand(201)->m_nImage, 1);
    EXPECT_EQ(menu.FindCommand(101)->m_nImage, -1);

    // The colour is kept per menu, not per item. The search goes by text and descends into popups,
    // and the menu that directly holds the match is changed, so the parent's colour must stay
    // equal to this copy.
    const COLORREF crBefore = menu.m_crText;
    menu.SetTextColorForItem(RGB(255, 0, 0), "没有这一项");
    EXPECT_EQ(menu.m_crText, crBefore) << "no match: no change";
    menu.SetTextColorForItem(RGB(255, 0, 0), "子项");
    EXPECT_EQ(menu.m_crText, crBefore) << "the popup that holds the item takes the colour";
    EXPECT_EQ(menu.GetItem(3)->m_pSubMenu->m_crText, RGB(255, 0, 0));
    menu.DestroyOwnerDrawMenu();
}

TEST(MenuEx, RecordsFollowTheItemsOfThePopup)
{
    blocktest::EnsureApp();
    CMenuEx menu;
    MakeMenu(menu);
    // Items added and taken away as the framework does.
    menu.AppendMenu(MF_STRING, 103, "新加");
    // The popup is changed first and the records are brought into step by this call. The new item
    // must also come out owner-drawn, or it would not look like its neighbours.
    menu.SyncOwnerDrawItems();
    ASSERT_EQ(menu.GetRecordCount(), 5);
    EXPECT_EQ(menu.GetItem(4)->m_nID, 103);
    EXPECT_TRUE(menu.GetMenuState(4, MF_BYPOSITION) & MF_OWNERDRAW);
    // The last item goes first, so position 0 still means command 101 in the next call. Of five
    // items the separator, command 102 and the popup remain.
    menu.RemoveMenu(4, MF_BYPOSITION);
    menu.RemoveMenu(0, MF_BYPOSITION);
    menu.SyncOwnerDrawItems();
    EXPECT_EQ(menu.GetRecordCount(), 3);
    menu.DestroyOwnerDrawMenu();
}

TEST(MenuEx, ARetitledItemIsAsWideAsItsNewText)
{
    blocktest::EnsureApp();
    CMenuEx menu;
    MakeMenu(menu);
    // Shown once with its first text, then retitled by the framework.
    EXPECT_EQ(Measure(menu.GetItem(0)).cx, CMenuEx::MeasureText("一") + 10 + 20);
    // The measurement above comes first on purpose: a width remembered from the short text would
    // show up in the comparison after the change.
    const CString strLonger = "一个长得多的菜单项名称";
    // The command keeps its ID of 101 and changes only its text, so the record has to be compared
    // by more than the ID to notice the new title.
    menu.ModifyMenu(0, MF_BYPOSITION | MF_STRING, 101, strLonger);
    menu.SyncOwnerDrawItems();
    ASSERT_EQ(menu.GetItem(0)->m_strText, strLonger);
    EXPECT_EQ(Measure(menu.GetItem(0)).cx, CMenuEx::MeasureText(strLonger) + 10 + 20)
        << "the new text would be cut at the old width";
    menu.DestroyOwnerDrawMenu();
}

TEST(MenuEx, DrawsTheCheckSignAndNoSelectionOnAGreyedItem)
{
    blocktest::EnsureApp();
    CMenuEx menu;
    MakeMenu(menu);
    // The image has the size of the rectangle ItemRecord sets, 200 x 24, so the item covers it
    // completely.
    CBackingImage image(200, 24);
    CDC* pDC = image.GetDC();
    DRAWITEMSTRUCT dis = ItemRecord(menu, 0, pDC);
    // Counts the pixels that match a colour exactly; a blended edge pixel does not count. The
    // comparison yields 0 or 1, which is added to n.
    auto countColour = [&](COLORREF cr) {
        int n = 0;
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 24; ++y) {
                const QColor c = image.GetImage().pixelColor(x, y);
                n += c == QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
            }
        return n;
    };
    dis.itemState = ODS_SELECTED;
    menu.DrawItem(&dis);
    EXPECT_GT(countColour(menu.m_crSelectionFrame), 100) << "the selection rectangle";
    // The three states are drawn over one another on one image that is not cleared in between. A
    // count of 0 here thus also shows that DrawItem paints over the selection frame left by the
    // call before.
    dis.itemState = ODS_SELECTED | ODS_GRAYED;
    menu.DrawItem(&dis);
    EXPECT_EQ(countColour(menu.m_crSelectionFrame), 0) << "greyed: no selection";
    dis.itemState = ODS_CHECKED;
    menu.DrawItem(&dis);
    EXPECT_GT(countColour(menu.m_crSelectionFill), 50) << "the check cell";
    image.ReleaseDC(pDC);
    menu.DestroyOwnerDrawMenu();
}

// The rightmost column holding anything but the item's background.
int InkRight(const QImage& image, QColor background, int nLeft = 0)
{
    // Stays -1 when no pixel differs. The columns are walked from left to right, so the last
    // assignment is the largest column; nLeft lets a caller leave out the text at the left.
    int right = -1;
    for (int x = nLeft; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != background) right = x;
    return right;
}

TEST(MenuEx, AGreyedItemShowsItsAccessKeyUnderlinedNotTheAmpersand)
{
    blocktest::EnsureApp();
    CMenuEx menu;
    CMenu source;
    ASSERT_TRUE(source.CreatePopupMenu());
    // Two pairs, greyed at 0 and 1, enabled at 2 and 3. Within a pair the texts differ only in the
    // ampersand, so an ampersand drawn as a character would push the first one's end to the right.
    source.AppendMenu(MF_STRING | MF_GRAYED, 101, "自动升级(&U)");
    source.AppendMenu(MF_STRING | MF_GRAYED, 102, "自动升级(U)");
    source.AppendMenu(MF_STRING, 103, "自动升级(&U)");
    source.AppendMenu(MF_STRING, 104, "自动升级(U)");
    ASSERT_TRUE(menu.LoadFromHandle(source.Detach(), TRUE));
    auto draw = [&](int nItem, UINT nState) {
        // A fresh image for each call keeps the ink of one item out of the measurement of the
        // next.
        CBackingImage image(200, 24);
        CDC* pDC = image.GetDC();
        DRAWITEMSTRUCT dis = ItemRecord(menu, nItem, pDC, nState);
        menu.DrawItem(&dis);
        image.ReleaseDC(pDC);
        // The background is sampled in the last column at mid height, so the text has to end
        // before column 199 for the result to mean anything.
        return InkRight(image.GetImage(), image.GetImage().pixelColor(199, 12));
    };
    // "&" takes no room of its own: the text ends where the one without it does.
    EXPECT_LE(std::abs(draw(0, ODS_GRAYED) - draw(1, ODS_GRAYED)), 1) << "greyed";
    EXPECT_LE(std::abs(draw(2, 0) - draw(3, 0)), 1) << "enabled";
    menu.DestroyOwnerDrawMenu();
}

// The window that owns the menus draws their items, as the main frame does.
class MenuOwner : public CWnd
{
public:
    LRESULT OnMessage(UINT m, WPARAM w, LPARAM l) override
    {
        // For a menu item hwndItem carries the menu's handle, from which the permanent map gives
        // back the C++ object. When that is no CMenuEx nothing is drawn, but the message still
        // counts as handled.
        if (m == WM_DRAWITEM) {
            auto* pDIS = reinterpret_cast<LPDRAWITEMSTRUCT>(l);
            if (auto* pMenu = dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent(pDIS->hwndItem))) pMenu->DrawItem(pDIS);
            return TRUE;
        }
        return CWnd::OnMessage(m, w, l);
    }
};

TEST(MenuEx, APopupItemShowsTheArrowOfItsSubmenu)
{
    blocktest::EnsureApp();
    CMenuEx menu;
    MakeMenu(menu);
    MenuOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, "owner", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    // Item 3 is the popup "子菜单", item 0 the command "一": drawn the same
    // up to their right end, where only the popup has its arrow.
    const QImage popup = platform_testing::PaintMenuItem(menu.GetSafeHmenu(), 3, &owner, 160, 22, false);
    const QImage command = platform_testing::PaintMenuItem(menu.GetSafeHmenu(), 0, &owner, 160, 22, false);
    // Sampled near the top edge at column 100 of the popup's image and used for both images, so
    // the two items must share one background. The searches start at column 140, which keeps the
    // texts out of them.
    const QColor background = popup.pixelColor(100, 2);
    EXPECT_GE(InkRight(popup, background, 140), 145) << "the arrow at the right end";
    EXPECT_EQ(InkRight(command, background, 140), -1) << "a command has none";
    menu.DestroyOwnerDrawMenu();
}

TEST(ImageButton, StatesAndTheRectangleOfThePictureDrawn)
{
    blocktest::EnsureApp();
    CImageButton button;
    // States 0, 1 and 3 get a picture and state 2 is left empty for the check further down. The
    // highest valid state is 3.
    EXPECT_TRUE(button.SetImage(1581, 0));
    EXPECT_TRUE(button.SetImage(1582, 1));
    EXPECT_TRUE(button.SetImage(1583, 3));
    EXPECT_FALSE(button.SetImage(1584, 4)) << "four states only";
    // The rectangle starts without any size; only its corner counts. Drawing the 32-pixel picture
    // makes it 10 + 32 = 42 by 5 + 32 = 37.
    button.SetRect(10, 5, 10, 5);
    EXPECT_EQ(button.GetRect(), CRect(10, 5, 10, 5)) << "no picture drawn yet";
    CBackingImage image(100, 60);
    CDC* pDC = image.GetDC();
    button.DrawNormal(pDC);
    EXPECT_EQ(button.GetRect(), CRect(10, 5, 42, 37)) << "the 32-pixel face";
    // The point (0, 0) lies outside the rectangle (10, 5, 42, 37), yet the picture of state 1 is
    // loaded: the point does not stop the change. DrawHover below does the same with state 3.
    button.DrawDown(CPoint(0, 0), pDC);
    EXPECT_EQ(button.m_image.GetResourceId(), 1582u);
    // State 2 has no picture: the one drawn last stays.
    button.m_nState = 2;
    button.Draw(pDC);
    EXPECT_EQ(button.m_image.GetResourceId(), 1582u);
    button.DrawHover(CPoint(0, 0), pDC);
    EXPECT_EQ(button.m_image.GetResourceId(), 1583u);
    image.ReleaseDC(pDC);
}

TEST(LineTip, PlacedBesideTheCursorAndKeptOnTheScreen)
{
    blocktest::EnsureApp();
    CLineTipWnd tip;
    // A cell given by hand makes the expected numbers independent of the installed fonts.
    tip.m_sizeChar = CSize(7, 16);
    tip.m_lines = {"abc", "abcdef"};
    // The longer line has 6 characters and one blank: 7 * 7 + 8 = 57 wide. Two lines of 16 + 1
    // make 34. The tip starts 2 to the right of the cursor and 20 below it.
    const CRect rc = tip.ComputePlace(CPoint(100, 100), 1280, 1024);
    EXPECT_EQ(rc, CRect(102, 120, 102 + 57, 120 + 34)) << "one blank before each line";
    EXPECT_EQ(tip.m_lines[0], " abc");
    // Near the right and bottom edges it goes left of and above the cursor.
    tip.m_lines = {"abc", "abcdef"};
    // To the right the tip would end at 1250 + 2 + 57 = 1309, past 1280, and below at 1000 + 20 +
    // 34 = 1054, past 1024. Both directions flip, leaving its lower right corner 2 pixels from the
    // cursor. The lines were set anew because ComputePlace writes the blank into them.
    const CRect edge = tip.ComputePlace(CPoint(1250, 1000), 1280, 1024);
    EXPECT_EQ(edge, CRect(1250 - 57 - 2, 1000 - 34 - 2, 1250 - 2, 1000 - 2));
    // Placed twice without new lines, the blanks add up.
    tip.ComputePlace(CPoint(0, 0), 1280, 1024);
    EXPECT_EQ(tip.m_lines[1], "  abcdef");
}

// A tip measures its font's character cell when it is first placed, not when
// its window is made (the program makes its tips while it starts).
TEST(LineTip, MeasuresItsCharacterCellWhenFirstPlaced)
{
    blocktest::EnsureApp();
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    CLineTipWnd tip;
    ASSERT_TRUE(tip.Create(&owner));
    // Still zero after Create; the call to ComputePlace below fills it in.
    EXPECT_EQ(tip.m_sizeChar, CSize(0, 0));
    tip.m_lines = {"abc", "abcdef"};
    const CRect rc = tip.ComputePlace(CPoint(100, 100), 1280, 1024);
    ASSERT_GT(tip.m_sizeChar.cx, 0);
    ASSERT_GT(tip.m_sizeChar.cy, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* pOld = dc.SelectObject(&tip.m_font);
    const CSize size = dc.GetTextExtent("天亿", 4);
    // The old font goes back before dc and tip end, so the tip's font is not destroyed while still
    // selected.
    dc.SelectObject(pOld);
    // The width is a quarter of the measured extent, rounded up: an extent of 30 would give (30 +
    // 3) / 4 = 8.
    EXPECT_EQ(tip.m_sizeChar, CSize((size.cx + 3) / 4, size.cy));
    // The same sums as with the fixed cell above: 7 characters plus 8 across, and one extra pixel
    // for each of the two lines.
    EXPECT_EQ(rc.Width(), 7 * tip.m_sizeChar.cx + 8);
    EXPECT_EQ(rc.Height(), 2 * (tip.m_sizeChar.cy + 1));
    tip.DestroyWindow();
    owner.DestroyWindow();
}

class ConnState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blocktest::EnsureApp();
        m_host = std::make_unique<blocktest::TestHost>(400, 40);
        SetBlockHost(m_host.get());
        m_block.SetRect(0, 0, 200, 28);
        // The session object is shared by the whole test program and the tests write to it, so
        // these five values are saved here and put back in TearDown.
        CAppSession& app = GetAppSession();
        m_bOnline = app.m_bOnline;
        m_bFree = app.m_bFree;
        m_strUser = app.m_strUser;
        m_strServer = app.m_strServer;
        m_hosts = app.m_hosts;
    }
    void TearDown() override
    {
        CAppSession& app = GetAppSession();
        app.m_bOnline = m_bOnline;
        app.m_bFree = m_bFree;
        app.m_strUser = m_strUser;
        app.m_strServer = m_strServer;
        app.m_hosts = m_hosts;
        // The host was registered by raw pointer and m_host is destroyed only after TearDown, so
        // it is taken out here before the pointer could dangle.
        SetBlockHost(nullptr);
    }
    std::unique_ptr<blocktest::TestHost> m_host;
    // As a member the block is constructed before SetUp runs, that is, before this fixture has
    // registered its host.
    CConnStateBlock m_block;
    BOOL m_bOnline = FALSE, m_bFree = FALSE;
    CString m_strUser, m_strServer;
    std::vector<CString> m_hosts;
};

TEST_F(ConnState, TheMeterFillsFiveWideSegments)
{
    // The value returned is not the last red column: 60 bytes give 64, yet column 34 + 34 = 68 is
    // checked as red below, since the last segment is drawn in full.
    EXPECT_EQ(CConnStateBlock::MeterEnd(34, 198, 60), 64);
    EXPECT_EQ(CConnStateBlock::MeterEnd(34, 198, 100), 198) << "100 bytes and more fill the bar";
    m_host->m_nSentBytes = 60;
    CDC* pDC = m_host->GetDC();
    m_block.Draw(pDC, TRUE);
    m_host->ReleaseDC(pDC);
    const int x0 = 34, y = 6;
    EXPECT_EQ(m_host->Pixel(x0 + 1, y), RGB(255, 0, 0)) << "the first segment";
    EXPECT_EQ(m_host->Pixel(x0 + 34, y), RGB(255, 0, 0)) << "the sixth segment ends at x0 + 35";
    EXPECT_NE(m_host->Pixel(x0 + 36, y), RGB(255, 0, 0));
    // Draw reads the host's count and sets it to 0, so the next draw shows only what was sent in
    // between.
    EXPECT_EQ(m_host->m_nSentBytes, 0) << "the count is taken";
}

TEST_F(ConnState, StatusTextsLightTheLampAndSetTheAccountLevel)
{
    m_block.SetStatusText("登录成功，您是十档用户");
    EXPECT_TRUE(m_block.m_bLampOn);
    EXPECT_TRUE(GetAppSession().m_bOnline);
    EXPECT_FALSE(GetAppSession().m_bFree);
    // This text names both levels, and the later one sets m_bFree to TRUE, where the single level
    // in the text before left it FALSE.
    m_block.SetStatusText("连接恢复 十档用户 五档用户");
    EXPECT_TRUE(GetAppSession().m_bFree) << "the later of the two decides";
    // A timeout puts out the lamp but leaves m_bOnline alone, so the two can differ; the lamp must
    // not be read as the session's state.
    m_block.SetStatusText("行情服务器连接超时");
    EXPECT_FALSE(m_block.m_bLampOn);
    EXPECT_TRUE(GetAppSession().m_bOnline) << "the lamp only";
}

TEST_F(ConnState, DoubleClickConnectsOnlyWhileOfflineAndTheTipSaysWhy)
{
    CDC* pDC = m_host->GetDC();
    m_block.Draw(pDC, TRUE);
    m_host->ReleaseDC(pDC);
    GetAppSession().m_bOnline = TRUE;
    m_block.LButtonDblClk(CPoint(5, 5));
    EXPECT_TRUE(m_host->m_frameCommands.empty()) << "online: nothing";
    GetAppSession().m_bOnline = FALSE;
    // Column 150 lies on the meter, which runs from 34 to 198, so even while offline nothing is
    // sent.
    m_block.LButtonDblClk(CPoint(150, 5));
    EXPECT_TRUE(m_host->m_frameCommands.empty()) << "not on the lamp";
    m_block.LButtonDblClk(CPoint(5, 5));
    // The list has collected commands since the start of the test, so a single entry also proves
    // that the two clicks before added none. The one tip hide belongs to the click that connects.
    EXPECT_EQ(m_host->m_frameCommands, std::vector<UINT>{CMD_CONNECT_HOST});
    EXPECT_EQ(m_host->m_nTipHides, 1);

    std::vector<CString> lines;
    m_block.GetTipLines(150, 5, &lines);
    EXPECT_EQ(lines, std::vector<CString>{"通信流量监控！"});
    // Emptied so that the count below covers only the lamp's tip.
    lines.clear();
    GetAppSession().m_strUser = "甲";
    GetAppSession().m_strServer = "127.0.0.1";
    // The server is stored as an address and looked up among entries of the form name(address);
    // the tip then shows the name alone.
    GetAppSession().m_hosts = {"模拟(127.0.0.1)"};
    m_block.GetTipLines(5, 5, &lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "用户名：甲");
    EXPECT_EQ(lines[1], "服务器：模拟");
    // This line appears because m_bOnline was set to FALSE before the click and the click itself
    // did not change it.
    EXPECT_EQ(lines[2], "服务器未连接,请双击连接 ...");
}

}  // namespace
