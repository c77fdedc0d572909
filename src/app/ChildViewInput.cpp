// Input routing: screen blocks are not windows, so the view takes every key,
// character, mouse and wheel message and hands it to the current block (or
// the start screen when there is none), to the toolbar and the ticker when
// the pointer is over them, and to a capture block that has taken the input
// while the user drags a drawing tool.
#include "app/ChildView.h"
#include "app/StartMenuBlock.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "blocks/BlockBase.h"
#include "blocks/LineTipWnd.h"
#include "blocks/MenuEx.h"
#include "blocks/QuoteListBlock.h"
#include "blocks/StockPages.h"
#include "pages/PicBlock.h"
#include "platform/ScrollBar.h"

CBlockBase* CChildView::InputBlock() const
{
    return m_pBlock ? m_pBlock : m_startMenuBlock.get();
}

BOOL CChildView::IsFrameWindowOver(BOOL bOnlineToo) const
{
    if (HasNewsWindow() || HasRadarWindow()) return TRUE;
    return bOnlineToo && g_pMainFrame && g_pMainFrame->IsContentWindowOpen();
}

// -- keys and characters

void CChildView::KeyDown(UINT nChar)
{
    if (nChar == VK_ESCAPE && theApp.m_bHomeMode) {
        m_bHomeReload = FALSE;
        if (HasNewsWindow()) {
            // The start menu's news window lies over the home page: Escape
            // closes it and the page shows again.
            CloseNewsWindow();
            if (auto* pStart = dynamic_cast<CStartMenuBlock*>(m_startMenuBlock.get())) pStart->ShowHomeWindow(TRUE);
            return;
        }
        OnBack();
        return;
    }
    if (nChar == VK_ESCAPE) {
        // A window laid over a screen block (金股扫描, 专家在线, 我的资讯) is
        // the screen Esc leaves: the block under it shows again.
        const BOOL bOverBlock = m_pBlock && m_nBlockScreen >= 0 && m_nBlockScreen < SCREEN_HOME &&
                                (HasRadarWindow() || IsConsultWindowShown() || HasWebDeskWindow());
        CloseNewsWindow();
        if (HasRadarWindow()) {
            theApp.SetHomeMode();
            CloseRadarWindow();
        }
        if (g_pMainFrame) g_pMainFrame->CloseContentWindows();
        SetFocus();
        if (bOverBlock) {
            ReturnToBlock();
            return;
        }
    } else if (nChar >= VK_F1 && nChar <= VK_F10) {
        CString strCode;
        strCode.Format("%02d", static_cast<int>(nChar - VK_F1 + 1) + (GetKeyState(VK_SHIFT) < 0 ? 10 : 0));
        RunKeyCommand(strCode);
        return;
    }
    if (IsFrameWindowOver(FALSE)) return;
    BOOL bHandled = FALSE;
    if (m_nLastScreen <= SCREEN_HOME) {
        if (m_pBlock) {
            bHandled = m_pBlock->KeyDown(nChar) != 0;
        } else if (theApp.m_bHomeMode) {
            if (m_startMenuBlock) m_startMenuBlock->KeyDown(nChar);
            bHandled = TRUE;
        }
    }
    if (bHandled) return;
    if (nChar == VK_ESCAPE)
        CloseScreen(FALSE);
    else if (nChar == VK_SUBTRACT)
        m_bAutoPage = !m_bAutoPage;
}

void CChildView::CharInput(UINT nChar)
{
    if (m_pBlock && m_pBlock->m_nPageKind == PAGE_KIND_TEXT_INPUT) {
        m_pBlock->Char(nChar);
        return;
    }
    if (!m_pBlock && m_nLastScreen == SCREEN_WEB && theApp.m_bWebKeyInput) return;
    const BOOL bAlnum = (nChar >= '0' && nChar <= '9') || (nChar >= 'A' && nChar <= 'Z') || (nChar >= 'a' && nChar <= 'z');
    if (!bAlnum) return;
    CString strCode;
    if (!RunKeyWizard(this, nChar, 2 * m_sizeChar.cy, strCode) || strCode.IsEmpty()) return;
    m_bCodeTyped = TRUE;
    RunKeyCommand(strCode);
    m_bCodeTyped = FALSE;
}

void CChildView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!m_pCaptureBlock) KeyDown(nChar);
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CChildView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!m_pCaptureBlock) CharInput(nChar);
    CWnd::OnChar(nChar, nRepCnt, nFlags);
}

// -- buttons

void CChildView::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    if (m_pCaptureBlock) return;
    if (g_pMainFrame && g_pMainFrame->IsConsultWindowShown()) return;
    if (m_tickerBlock && m_tickerBlock->m_rect.PtInRect(point)) m_tickerBlock->LButtonDown(point);
    if (m_toolBarBlock && m_toolBarBlock->m_rect.PtInRect(point)) m_toolBarBlock->LButtonDown(point);
    m_pPressedBlock = InputBlock();
    if (CBlockBase* pBlock = InputBlock()) pBlock->LButtonDown(point);
    CWnd::OnLButtonDown(nFlags, point);
}

void CChildView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_pCaptureBlock) {
        m_pCaptureBlock->LButtonUp(point);
    } else if (!IsFrameWindowOver(FALSE) && !(g_pMainFrame && g_pMainFrame->IsConsultWindowShown())) {
        if (CBlockBase* pBlock = InputBlock(); pBlock && pBlock == m_pPressedBlock) pBlock->LButtonUp(point);
    }
    if (!m_pCaptureBlock) {
        if (m_tickerBlock && m_tickerBlock->m_rect.PtInRect(point)) m_tickerBlock->LButtonUp(point);
        if (m_toolBarBlock && m_toolBarBlock->m_rect.PtInRect(point)) m_toolBarBlock->LButtonUp(point);
    }
    CWnd::OnLButtonUp(nFlags, point);
}

void CChildView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (!m_pCaptureBlock) {
        // The pair's first click opened the screen now shown (a 多股同列
        // cell opens its page on the release): its second press belongs to
        // that click, not to the new screen, and neither it nor its release
        // goes to the new screen's blocks.
        CBlockBase* pBlock = InputBlock();
        if (pBlock != m_pPressedBlock) pBlock = nullptr;
        m_pPressedBlock = pBlock;
        if (pBlock) pBlock->LButtonDblClk(point);
    }
    if (m_tickerBlock && m_tickerBlock->m_rect.PtInRect(point))
        m_tickerBlock->LButtonDblClk(point);
    else if (!m_tickerBlock && m_connStateBlock.m_rect.PtInRect(point))
        m_connStateBlock.LButtonDblClk(point);
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CChildView::OnRButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    if (m_pCaptureBlock) return;
    if (m_pBlock)
        m_pBlock->RButtonDown(point);
    else if (m_startMenuBlock)
        m_startMenuBlock->LButtonDown(point);
    // The block may have taken the input (a drawing tool) meanwhile.
    if (theApp.m_bPanelFocus != 1 && theApp.m_bChartFocus == 1 && !m_pCaptureBlock) ShowContextMenu(point);
    CWnd::OnRButtonDown(nFlags, point);
}

void CChildView::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (m_pCaptureBlock) {
        m_pCaptureBlock->RButtonUp(point);
        if (m_bMenuOnRButtonUp) {
            ShowContextMenu(point);
            m_bMenuOnRButtonUp = FALSE;
        }
    }
    CWnd::OnRButtonUp(nFlags, point);
}

void CChildView::ShowContextMenu(CPoint pt)
{
    CMenuEx menu;
    if (!menu.CreatePopupMenu()) return;
    if (CBlockBase* pBlock = InputBlock()) pBlock->AppendContextMenu(&menu, pt);
    if (menu.GetMenuItemCount() > 0) {
        CPoint ptScreen = pt;
        ClientToScreen(&ptScreen);
        CWnd* pOwner = g_pMainFrame && g_pMainFrame->IsWindow() ? static_cast<CWnd*>(g_pMainFrame) : this;
        menu.TrackPopupMenu(TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, pOwner);
    }
    menu.DestroyOwnerDrawMenu();
    UpdateWindow();
}

// -- moves and the wheel

void CChildView::UpdateLineTip(CPoint point)
{
    if (!m_pLineTip) return;
    m_pLineTip->m_lines.clear();
    int nShow = 0;
    if (CBlockBase* pBlock = InputBlock()) {
        pBlock->MouseMove(point);
        nShow = pBlock->GetTipLines(point.x, point.y, &m_pLineTip->m_lines);
    }
    if (m_tickerBlock && m_tickerBlock->m_rect.PtInRect(point)) {
        m_tickerBlock->MouseMove(point);
        m_pLineTip->m_lines.clear();
        nShow = m_tickerBlock->GetTipLines(point.x, point.y, &m_pLineTip->m_lines);
    } else if (!m_tickerBlock && m_connStateBlock.m_rect.PtInRect(point)) {
        m_pLineTip->m_lines.clear();
        nShow = m_connStateBlock.GetTipLines(point.x, point.y, &m_pLineTip->m_lines);
    }
    if (m_toolBarBlock && m_toolBarBlock->m_rect.PtInRect(point)) {
        m_toolBarBlock->MouseMove(point);
        m_pLineTip->m_lines.clear();
        nShow = m_toolBarBlock->GetTipLines(point.x, point.y, &m_pLineTip->m_lines);
    }
    m_pLineTip->Show(nShow != 0 && !m_pLineTip->m_lines.empty());
}

void CChildView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (IsFrameWindowOver(TRUE)) {
        CWnd::OnMouseMove(nFlags, point);
        return;
    }
    if (m_pCaptureBlock) {
        m_pCaptureBlock->MouseMove(point);
    } else {
        CRect rcClient;
        GetClientRect(&rcClient);
        if (m_pLineTip) m_pLineTip->m_lines.clear();
        if (rcClient.PtInRect(point) && point.y >= rcClient.top + 5) UpdateLineTip(point);
    }
    CWnd::OnMouseMove(nFlags, point);
}

BOOL CChildView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    ScreenToClient(&pt);
    if (IsFrameWindowOver(TRUE)) return TRUE;
    const BOOL bForward = zDelta > 0;
    if (!theApp.m_bChartFocus) {
        // The wheel acts as the arrow keys.
        if (m_pBlock) {
            m_pBlock->MouseWheel(nFlags, zDelta, pt);
            m_pBlock->KeyDown(bForward ? VK_UP : VK_DOWN);
        } else if (m_startMenuBlock) {
            m_startMenuBlock->MouseWheel(nFlags, zDelta, pt);
            m_startMenuBlock->KeyDown(bForward ? VK_PRIOR : VK_NEXT);
        }
    } else if (!m_pBlock) {
        if (m_startMenuBlock) {
            m_startMenuBlock->MouseWheel(nFlags, zDelta, pt);
            m_startMenuBlock->KeyDown(bForward ? VK_PRIOR : VK_NEXT);
        }
    } else if (m_nScreen != SCREEN_STOCK_PAGE) {
        m_pBlock->MouseWheel(nFlags, zDelta, pt);
        if (m_pBlock->m_nPageKind != PAGE_KIND_F10) m_pBlock->KeyDown(bForward ? VK_PRIOR : VK_NEXT);
    } else {
        // On the chart page the wheel stays with the main chart and the side
        // panel when the pointer is over one of them (both in client
        // coordinates).
        auto* pPage = dynamic_cast<CPicBlock*>(m_pBlock);
        const BOOL bOverPanes = pPage && pPage->GetChart() && pPage->m_pSidePanel &&
                                (pPage->GetChart()->m_rect.PtInRect(pt) || pPage->m_pSidePanel->m_rect.PtInRect(pt));
        m_pBlock->MouseWheel(nFlags, zDelta, pt);
        if (!bOverPanes) m_pBlock->KeyDown(bForward ? VK_PRIOR : VK_NEXT);
    }
    if (m_tickerBlock && m_tickerBlock->m_rect.PtInRect(pt)) m_tickerBlock->MouseWheel(nFlags, zDelta, pt);
    return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}
