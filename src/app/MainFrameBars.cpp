// The frame's bars and menu: the main toolbar (made, never shown), the
// drawing-tools toolbar and the replay bar, floating and hidden; the
// owner-drawn menu bar with the toolbar's icons.
#include "app/MainFrame.h"

#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "platform/CmdUI.h"
#include "platform/SystemMetrics.h"

namespace {

// The main toolbar's commands; the same ids in the same order take the menu
// icons (bitmap 558).
const UINT kToolbarCommands[] = {33806, 32893, 32894, 32895, 33200, 33202, 32859, 32857, 32858,
                                 32860, 32827, 32826, 32861, 32898, 32897, 32896, 33002, 32787};
// Derived from the array (18 entries now), so the toolbar buttons and the menu icon mapping stay
// the same length when a command is added.
constexpr int kToolbarCount = static_cast<int>(sizeof(kToolbarCommands) / sizeof(kToolbarCommands[0]));
constexpr UINT IDB_DRAW_TOOLS = 140;
// Sizes the ids and the tips alike. The array of names would accept fewer than 19 entries and
// leave null pointers at its end, so change both together.
constexpr int kDrawToolCount = 19;
// The drawing tools' names, shown when the pointer rests on their buttons.
const char* const kDrawToolTips[kDrawToolCount] = {
    "选择",     "速度阻力线", "甘氏线",     "线段",     "趋势线",   "平行线",   "黄金分割",
    "波段线",   "百分比线",   "线性回归",   "线性回归带", "回归射线", "周期线",   "费波拉契线",
    "文字工具", "矩形",       "圆弧",       "费波拉契圆弧", "删除画线"};

}  // namespace

// Builds the bars in turn: the unseen main toolbar, the drawing tools, the replay bar, then the
// chart's bar windows. A drawing or replay bar that cannot be made is skipped and the rest go on.
void CMainFrame::CreateFloatingBars()
{
    // The main toolbar: one button wide, never shown.
    LoadMenuImages();
    m_wndToolBar.SetButtons(kToolbarCommands, kToolbarCount);
    m_wndToolBar.SetImageList(&m_imageList);
    for (int i = 0; i < kToolbarCount; ++i) m_wndToolBar.SetButtonStyle(i, TBBS_WRAPPED);
    m_wndToolBar.RecalcLayout();

    const int nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    if (m_wndDrawToolBar.CreateBar(this, "画线工具", 0xE800)) {
        UINT ids[kDrawToolCount];
        // Consecutive ids 33951 to 33969. Position i ties together the command, the strip image
        // and the name, so the three must keep one order.
        for (int i = 0; i < kDrawToolCount; ++i) ids[i] = 33951 + static_cast<UINT>(i);
        m_drawToolImages.Create(16, 16);
        CPicture strip;
        if (strip.LoadResource(IDB_DRAW_TOOLS)) m_drawToolImages.Add(strip);
        m_wndDrawToolBar.SetButtons(ids, kDrawToolCount);
        m_wndDrawToolBar.SetImageList(&m_drawToolImages);
        for (int i = 0; i < kDrawToolCount; ++i) m_wndDrawToolBar.SetButtonTip(i, kDrawToolTips[i]);
        m_wndDrawToolBar.SetColumns(3);
        m_wndDrawToolBar.FloatAt(nScreenWidth - 100, 50);
    }

    m_wndReplayBar.m_bHasView = TRUE;
    // Copied once here, so the bar starts at the speed the view holds when the bars are made.
    m_wndReplayBar.m_nSpeed = m_wndView.m_nReplaySpeed;
    m_wndReplayBar.m_pCommandTarget = this;
    // The bar asks for its button states through the frame's own routing, so the view answers
    // before the frame. The lambda holds the frame's pointer, which is sound because the bar is a
    // member of the frame.
    m_wndReplayBar.m_updateRoute = [this](UINT nID, CCmdUI* pCmdUI) {
        return OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, pCmdUI);
    };
    if (m_wndReplayBar.Create(this)) m_wndReplayBar.MoveWindow(nScreenWidth - 100, 50, 70, 160, FALSE);
    CreateChartBarWindows();
}

void CMainFrame::LoadMenuImages()
{
    // Both CreateFloatingBars and InstallMenu call this; the second call must not add the strip
    // twice. If the bitmap failed to load, the list is still empty and the next call tries again.
    if (m_imageList.GetImageCount() > 0) return;
    m_imageList.Create(24, 24);
    CPicture strip;
    if (strip.LoadResource(IDB_MENU_IMAGES)) m_imageList.Add(strip);
}

HMENU CMainFrame::BuildMenu()
{
    if (!m_menu.LoadOwnerDrawMenu(IDR_MAINFRAME)) return nullptr;
    m_menu.SetItemImageList(&m_imageList);
    m_menu.MapImageIndexes(kToolbarCommands, kToolbarCount);
    m_menu.SetTextColorForItem(RGB(255, 0, 0), "我的桌面");
    // The handle leaves m_menu here and the caller takes it on; InstallMenu keeps it in
    // m_hMenuBar.
    return m_menu.Detach();
}

void CMainFrame::InstallMenu()
{
    LoadMenuImages();
    HMENU hMenu = BuildMenu();
    if (!hMenu) return;
    m_hMenuBar = hMenu;
    // The period and layout popups join the fourth popup of the bar.
    CMenu bar;
    bar.Attach(hMenu);
    // Positions count from 0, so 3 is the fourth popup. If it is not an owner-drawn menu, the two
    // popups are left out and the bar is still installed.
    if (CMenuEx* pAnalysis = dynamic_cast<CMenuEx*>(bar.GetSubMenu(3))) {
        CMenu period, layout;
        period.CreatePopupMenu();
        const char* const kPeriods[] = {"日线", "周线", "月线", "季线", "年线", "5分钟线", "15分钟线", "30分钟线", "60分钟线"};
        // Ids 34101 to 34109 in the order of the names, so 月线 at index 2 is 34103.
        for (int i = 0; i < 9; ++i) period.AppendMenu(MF_STRING, 34101 + static_cast<UINT>(i), kPeriods[i]);
        layout.CreatePopupMenu();
        const char* const kLayouts[] = {"1图组合", "2图组合", "3图组合", "4图组合", "5图组合", "6图组合"};
        for (int i = 0; i < 6; ++i) layout.AppendMenu(MF_STRING, 34121 + static_cast<UINT>(i), kLayouts[i]);
        pAnalysis->InsertOwnerDrawItem(11, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(period.Detach()),
                                       "分析周期 F8");
        // Goes in after the period popup took position 11, so it lands directly behind it.
        pAnalysis->InsertOwnerDrawItem(12, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(layout.Detach()),
                                       "画面组合");
    }
    // Releases the handle from the local wrapper before it goes out of scope, as the window is
    // about to use the menu.
    bar.Detach();
    SetMenuBar(this, hMenu);
    MakeCaptionStrip();
    CRect rc;
    GetClientRect(&rc);
    // Runs the size handling by hand with the present client area, now that the menu and the
    // caption strip exist.
    OnSize(SIZE_RESTORED, rc.Width(), rc.Height());
}
