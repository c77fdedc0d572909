/*
 * Lays out, paints and runs a row of picture buttons that is driven by one fixed table. A button
 * is known by its table index, and its command is that index plus one, which RunButton turns back
 * into a row to reach the view, the frame or a keyboard code. Init loads the pictures and SetRect
 * places the rectangles that painting, hit tests and tips all read, so both have to run before the
 * bar is used. The mouse handlers draw the button faces directly, and the timer restores a face
 * once the pointer has left the bar.
 */
#include "app/ToolBarBlock.h"

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "blocks/BlockHost.h"
#include "dialogs/SmallDlgs.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"

namespace {

// A row normally fills one of the three targets and leaves the others 0 or nullptr. RunButton
// tries the keyboard code first, then the view's command, then the frame's.
struct ButtonEntry
{
    const char* pszTip;
    UINT nViewCommand;   // a command of the view, or
    UINT nFrameCommand;  // one of the frame, or
    const char* pszCode; // a keyboard code
};

// The position of a row matters: the pictures in Init, the indexes in IsHidden, the separator
// places in SetRect and EXIT_BUTTON all count on it. A row put in the middle shifts all of them.
const ButtonEntry kButtons[TOOLBAR_BUTTON_COUNT] = {
    {"回退上一个画面", 32893, 0, nullptr}, {"向前翻页(列表)", 32894, 0, nullptr},
    {"向后翻页(列表)", 32895, 0, nullptr}, {"我的首页", 0, 32914, nullptr},
    {"自选股(F6)", 0, 0, "06"},            {"连接主站", 0, 33806, nullptr},
    {"即时分析(F5)", 32859, 0, nullptr},   {"技术分析(F5)", 32857, 0, nullptr},
    {"画面组合(K线)", 32858, 0, nullptr},  {"分析周期", 32860, 0, nullptr},
    {"财经资讯(F9)", 0, 32827, nullptr},   {"个股资料(F10)", 32826, 0, nullptr},
    {"价格复权", 32861, 0, nullptr},       {"NULL", 32979, 0, nullptr},
    {"Orlesk专区", 32979, 0, nullptr},     {"教学案例", 0, 32891, nullptr},
    {"帮助手册", 0, 32787, nullptr},       {"退出系统", 0, 0, nullptr}, // the exit question
    {nullptr, 0, 0, nullptr},              {nullptr, 0, 0, nullptr},
};

}  // namespace

// This is a table index, not a command: the button's command number is 18.
constexpr int EXIT_BUTTON = 17;

CToolBarBlock::CToolBarBlock() = default;
CToolBarBlock::~CToolBarBlock() = default;

BOOL CToolBarBlock::IsHidden(int nIndex)
{
    // A hidden button keeps its table row and pictures but gets no place, drawing, click or tip.
    // Index 0 must stay visible, as SetRect places it without asking.
    return nIndex == 13 || nIndex == 17 || nIndex == 18 || nIndex == 19;
}

const char* CToolBarBlock::TipOf(int nIndex)
{
    return nIndex >= 0 && nIndex < TOOLBAR_BUTTON_COUNT ? kButtons[nIndex].pszTip : nullptr;
}

void CToolBarBlock::Init()
{
    for (int i = 0; i < TOOLBAR_BUTTON_COUNT; ++i) {
        CImageButton& b = m_buttons[i];
        // Each button has three pictures in a row, so button 4 starts at the first face plus 12.
        // States 2 and 3 share the third picture.
        const UINT nBase = PNG_TOOLBAR_FIRST_FACE + 3 * static_cast<UINT>(i);
        b.SetImage(nBase, 0);
        b.SetImage(nBase + 1, 1);
        b.SetImage(nBase + 2, 2);
        b.SetImage(nBase + 2, 3);
        b.m_nCommand = i + 1;
    }
    m_imgBack.LoadResource(PNG_TOOLBAR_BACK);
    m_imgSeparator.LoadResource(PNG_TOOLBAR_SEPARATOR);
    CBlockBase::Init();
}

void CToolBarBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    // The buttons are squares with this side. With left and top 0 and bottom 40, button 0 spans 0
    // to 40 and button 4 spans 160 to 200. Button 5 would start at 200, but a separator goes to
    // 202 and the button moves to 204.
    const int w = bottom;
    int nLeft = left;
    m_buttons[0].SetRect(nLeft, top, nLeft + w, w);
    int nSeparator = 0;
    for (int i = 1; i < TOOLBAR_BUTTON_COUNT; ++i) {
        // Hidden buttons are skipped before nLeft advances, so they leave no gap in the row.
        if (IsHidden(i)) continue;
        nLeft += w;
        int nRight = nLeft + w;
        if (i == 5 || i == 6 || i == 14) {
            if (nSeparator < 3) m_rcSeparators[nSeparator++] = CRect(nLeft + 2, 0, nRight, w);
            nLeft += 4;
            nRight += 4;
        }
        m_buttons[i].SetRect(nLeft, top, nRight, w);
    }
}

void CToolBarBlock::Draw(CDC* pDC, BOOL)
{
    if (!pDC) return;
    pDC->SetBkMode(TRANSPARENT);
    // The fill starts one pixel above the bar and also covers whatever the background picture,
    // drawn at its own height, does not reach.
    pDC->FillSolidRect(m_rect.left, m_rect.top - 1, m_rect.Width(), m_rect.Height() + 1, RGB(76, 76, 76));
    if (m_imgBack.IsValid())
        m_imgBack.Draw(pDC, CRect(m_rect.left, m_rect.top, m_rect.right, m_rect.top + m_imgBack.GetHeight()));
    for (const CRect& rc : m_rcSeparators) m_imgSeparator.Draw(pDC, rc.left, rc.top);
    for (int i = 0; i < TOOLBAR_BUTTON_COUNT; ++i)
        if (!IsHidden(i)) m_buttons[i].Draw(pDC);
}

void CToolBarBlock::LButtonDown(CPoint pt)
{
    CBlockDC dc;
    // Every other visible button is drawn normal again, so at most one looks pressed.
    for (int i = 0; i < TOOLBAR_BUTTON_COUNT; ++i) {
        if (IsHidden(i)) continue;
        if (m_buttons[i].m_rect.PtInRect(pt))
            m_buttons[i].DrawDown(pt, dc);
        else
            m_buttons[i].DrawNormal(dc);
    }
}

void CToolBarBlock::MouseMove(CPoint pt)
{
    CBlockDC dc;
    for (int i = 0; i < TOOLBAR_BUTTON_COUNT; ++i) {
        if (IsHidden(i)) continue;
        if (m_buttons[i].m_rect.PtInRect(pt))
            m_buttons[i].DrawHover(pt, dc);
        else
            m_buttons[i].DrawNormal(dc);
    }
}

void CToolBarBlock::LButtonUp(CPoint pt)
{
    // The release point alone decides which button runs, wherever the press began. -1 means none
    // was hit, and then all are just drawn normal.
    int nHit = -1;
    for (int i = 0; i < TOOLBAR_BUTTON_COUNT; ++i)
        if (!IsHidden(i) && m_buttons[i].m_rect.PtInRect(pt)) nHit = i;
    // The button's command runs first; it may change the screen.
    if (nHit >= 0) RunButton(m_buttons[nHit].m_nCommand);
    // The drawing context is opened only after the command has run, so it is not held while the
    // screen changes.
    CBlockDC dc;
    for (int i = 0; i < TOOLBAR_BUTTON_COUNT; ++i) {
        if (IsHidden(i)) continue;
        if (i == nHit)
            m_buttons[i].DrawUp(pt, dc);
        else
            m_buttons[i].DrawNormal(dc);
    }
}

void CToolBarBlock::OnTimer()
{
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return;
    POINT ptScreen;
    if (!GetCursorPos(&ptScreen)) return;
    const CPoint pt = pHost->ScreenToClient(CPoint(ptScreen.x, ptScreen.y));
    // While the pointer is over the bar, MouseMove looks after the faces. The timer handles a
    // pointer that left without another move message reaching the bar.
    if (m_rect.PtInRect(pt)) return;
    for (int i = 0; i < TOOLBAR_BUTTON_COUNT; ++i) {
        // Buttons already in state 0 are passed over, so an idle bar is not redrawn at every tick.
        if (IsHidden(i) || m_buttons[i].m_nState == 0) continue;
        if (m_buttons[i].m_rect.PtInRect(pt)) return;
        CBlockDC dc;
        m_buttons[i].DrawNormal(dc);
        pHost->HideLineTip();
    }
}

int CToolBarBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    for (int i = 0; i < TOOLBAR_BUTTON_COUNT; ++i) {
        if (IsHidden(i) || !m_buttons[i].m_rect.PtInRect(CPoint(x, y))) continue;
        // pLines may be NULL, and a row may have no tip. The result is TRUE even when no line was
        // added, so the caller has to look at the list itself.
        if (pLines && kButtons[i].pszTip) pLines->push_back(kButtons[i].pszTip);
        break;
    }
    return TRUE;
}

void CToolBarBlock::RunButton(int nCommand)
{
    // The range is checked before the number is used as an index. Commands 19 and 20, the two
    // empty rows at the end, also get the message.
    if (nCommand < 1 || nCommand > 18) {
        AfxMessageBox("未定义功能！");
        return;
    }
    // The exit row has no command of its own, so it is caught before the table lookup, which would
    // do nothing for it.
    if (nCommand - 1 == EXIT_BUTTON) {
        ShowExitConfirm();
        return;
    }
    // Command 5 reads row 4, whose code "06" goes to the view as a keyboard command.
    const ButtonEntry& e = kButtons[nCommand - 1];
    CChildView* pView = m_pWnd;
    if (e.pszCode) {
        if (pView) pView->RunKeyCommand(e.pszCode);
    } else if (e.nViewCommand) {
        if (pView) pView->OnCmdMsg(e.nViewCommand, CN_COMMAND, nullptr);
    } else if (e.nFrameCommand) {
        if (g_pMainFrame) g_pMainFrame->OnCmdMsg(e.nFrameCommand, CN_COMMAND, nullptr);
    }
}

void CToolBarBlock::ShowExitConfirm()
{
    // The dialog is kept after its first use and is built again only when its window has gone.
    if (!m_pExitDlg || !m_pExitDlg->IsWindow()) {
        m_pExitDlg = std::make_unique<CExitConfirmDlg>();
        m_pExitDlg->m_strMessage = "确定要退出系统吗？";
        m_pExitDlg->m_strCaption = "TavrinOrleskV2.0证券平台";
        m_pExitDlg->m_nMode = 0;
        // 确定 closes the frame as the answer Yes of its own exit question does.
        m_pExitDlg->m_onConfirm = [] {
            // The close is posted, not sent, so the dialog's handler can return before the frame
            // starts to go down.
            if (g_pMainFrame && g_pMainFrame->IsWindow()) g_pMainFrame->PostMessage(WM_CLOSE);
        };
        if (!m_pExitDlg->Create(CExitConfirmDlg::IDD)) {
            // Dropping the object after a failed Create lets the next click start afresh.
            m_pExitDlg.reset();
            return;
        }
    }
    m_pExitDlg->CenterWindow();
    m_pExitDlg->ShowWindow(SW_SHOW);
}
