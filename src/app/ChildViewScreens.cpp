// The main view's screens: the current block, the back history of at most
// eleven screens, and asking the shown panes for their data.
#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "blocks/BlockBase.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "level2/tick/AlertBlocks.h"
#include "level2/tick/RadarWnd.h"
#include "data/Goods.h"
#include "platform/Dc.h"

namespace {

// The provider's start page, used while the URL list has no "我的首页".
constexpr char kBuiltinHomePage[] = "http://www.tavrinorlesk.com/ork/web/default.aspx";

}  // namespace

void CChildView::ShowBlock(CBlockBase* pBlock, BOOL bKeepHistory)
{
    theApp.SetBlockMode();
    HideFloatingBars();
    m_bAutoPage = FALSE;
    m_bHisMode = FALSE;
    RemoveScreenData();
    CloseRadarWindow();
    if (g_pMainFrame) g_pMainFrame->ClosePopupWindows();

    if (m_pBlock) {
        if (bKeepHistory) {
            m_arrHistBlocks.insert(m_arrHistBlocks.begin(), m_pBlock);
            m_arrHistScreens.insert(m_arrHistScreens.begin(), m_nLastScreen);
            m_arrHistStocks.insert(m_arrHistStocks.begin(), m_nStockId);
            if (static_cast<int>(m_arrHistBlocks.size()) > MAX_HISTORY) {
                delete m_arrHistBlocks.back();
                m_arrHistBlocks.pop_back();
                m_arrHistScreens.pop_back();
                m_arrHistStocks.pop_back();
            }
        } else {
            delete m_pBlock;
        }
    }
    m_pBlock = pBlock;

    if (m_nScreen >= SCREEN_HOME) return;
    if (m_pBlock) {
        m_pBlock->Init();
        m_pBlock->SetRect(m_rcBlock.left, m_rcBlock.top, m_rcBlock.right, m_rcBlock.bottom);
        m_pBlock->AddData();
        HideStartWindows();
        if (IsWindow()) {
            CDC* pDC = CWnd::GetDC();
            if (pDC) {
                pDC->SetBkMode(TRANSPARENT);
                DrawAll(pDC);
                CWnd::ReleaseDC(pDC);
            }
        }
    }
}

void CChildView::GoBack()
{
    m_pBlock = nullptr;
    if (theApp.m_bHomeMode) m_nScreen = m_nLastScreen = SCREEN_HOME;
    if (theApp.m_bWindowMode) m_nScreen = m_nLastScreen = SCREEN_FRAME_WINDOW;
    if (!m_arrHistBlocks.empty()) {
        m_pBlock = m_arrHistBlocks.front();
        m_nScreen = m_nLastScreen = m_arrHistScreens.front();
        m_arrHistBlocks.erase(m_arrHistBlocks.begin());
        m_arrHistScreens.erase(m_arrHistScreens.begin());
        m_arrHistStocks.erase(m_arrHistStocks.begin());
    } else {
        theApp.SetHomeMode();
        m_nScreen = m_nLastScreen = SCREEN_HOME;
    }
    if (m_nScreen < SCREEN_HOME) {
        if (m_pBlock) {
            // The socket may have deleted the block's records meanwhile: it
            // withdraws and asks anew.
            m_pBlock->RemoveData();
            m_pBlock->Init();
            m_pBlock->SetRect(m_rcBlock.left, m_rcBlock.top, m_rcBlock.right, m_rcBlock.bottom);
            m_pBlock->AddData();
        } else {
            theApp.SetHomeMode();
        }
    } else if (!m_pBlock && theApp.m_bHomeMode && m_startMenuBlock) {
        m_startMenuBlock->Init();
        m_startMenuBlock->SetRect(m_rcBlock.left, m_rcBlock.top, m_rcBlock.right, m_rcBlock.bottom);
    }
    if (IsWindow()) {
        CDC* pDC = CWnd::GetDC();
        if (pDC) {
            DrawAll(pDC);
            CWnd::ReleaseDC(pDC);
        }
    }
}

void CChildView::CloseScreen(BOOL bClearHistory)
{
    HideFloatingBars();
    m_bAutoPage = FALSE;
    m_bHisMode = FALSE;
    if (bClearHistory) {
        for (CBlockBase* p : m_arrHistBlocks) {
            p->RemoveData();
            delete p;
        }
        m_arrHistBlocks.clear();
        m_arrHistScreens.clear();
        m_arrHistStocks.clear();
    }
    if (m_pBlock) {
        RemoveScreenData();
        delete m_pBlock;
        m_pBlock = nullptr;
    }
    GoBack();
}

void CChildView::ClearScreens()
{
    m_bAutoPage = FALSE;
    m_bHisMode = FALSE;
    RemoveScreenData();
    for (CBlockBase* p : m_arrHistBlocks) {
        p->RemoveData();
        delete p;
    }
    m_arrHistBlocks.clear();
    m_arrHistScreens.clear();
    m_arrHistStocks.clear();
    delete m_pBlock;
    m_pBlock = nullptr;
}

void CChildView::RemoveScreenData()
{
    if (m_pBlock) m_pBlock->RemoveData();
    if (m_pRadarWnd) m_pRadarWnd->CancelData();
}

void CChildView::RequestScreenData()
{
    if (m_nScreen >= SCREEN_WEB) return;
    if (m_pBlock) m_pBlock->AddData();
    if (m_tickerBlock) m_tickerBlock->AddData();
    if (m_pRadarWnd) m_pRadarWnd->RequestData();
    if (!m_pBlock && g_pMainFrame && g_pMainFrame->IsWindowVisible() && theApp.m_bHomeMode) {
        CString strUrl = theApp.GetWebUrl("我的首页");
        if (strUrl.IsEmpty()) strUrl = kBuiltinHomePage;
        ShowHomePage(strUrl + "?UserName=" + theApp.m_strUser);
    }
}

void CChildView::OnDataArrived()
{
    if (m_nScreen >= SCREEN_WEB) return;
    if (m_tickerBlock) m_tickerBlock->Data(TRUE);
    if (m_pBlock) m_pBlock->Data(TRUE);
    // The alert list takes its events whether or not its dialog shows.
    if (m_pAnomalyDlg) m_pAnomalyDlg->m_block.ProcessData();
    if (m_pRadarWnd) m_pRadarWnd->ProcessData();
}

void CChildView::ShowAnomalyDialog()
{
    if (!m_pAnomalyDlg || !m_pAnomalyDlg->IsWindow()) return;
    CRect rcView;
    GetWindowRect(&rcView);
    CRect rcDlg;
    m_pAnomalyDlg->GetWindowRect(&rcDlg);
    m_pAnomalyDlg->MoveWindow(rcView.right - rcDlg.Width() - 20, rcView.bottom - rcDlg.Height() - m_nTickerHeight - 20,
                              rcDlg.Width(), rcDlg.Height());
    m_pAnomalyDlg->ShowWindow(SW_SHOW);
    m_pAnomalyDlg->m_block.AddData();
    m_pAnomalyDlg->m_block.m_bShown = 1;
    m_pAnomalyDlg->Invalidate();
}

void CChildView::OpenRadarWindow()
{
    CloseRadarWindow();
    m_pRadarWnd = std::make_unique<CRadarWnd>();
    if (!m_pRadarWnd->CreateEx(WS_EX_CLIENTEDGE, nullptr, WS_CHILD | WS_VISIBLE, m_rcBlock, this, 0)) {
        m_pRadarWnd.reset();
        return;
    }
    m_pRadarWnd->ShowWindow(SW_SHOW);
}

void CChildView::CloseRadarWindow()
{
    if (!m_pRadarWnd) return;
    m_pRadarWnd->CancelData();
    if (m_pRadarWnd->IsWindow()) m_pRadarWnd->DestroyWindow();
    m_pRadarWnd.reset();
}

void CChildView::ShowHomePage(const CString& strUrl)
{
    // The home web window belongs to the start screen; the address is kept
    // so that showing the same address again does not reload it.
    if (strUrl != m_strHomeUrl || m_bHomeReload) {
        HideFloatingBars();
        if (m_rDataSocket.m_bConnected) m_strHomeUrl = strUrl;
    }
    m_bHomeReload = TRUE;
}

void CChildView::HideStartWindows()
{
    // The start screen's two windows (the home page and its second window)
    // are made by the start screen; without it there is nothing to hide.
}

CString CChildView::GetScreenHint()
{
    return m_pBlock ? m_pBlock->GetHintText() : CString();
}

// ---------------------------------------------------------------------------
// Keyboard codes that open screens, and the view's own keys

void CChildView::ShowScreenBlock(CBlockBase* pBlock, int nScreen)
{
    m_nScreen = nScreen;
    ShowBlock(pBlock, TRUE);
    m_nLastScreen = nScreen;
}

void CChildView::ShowSystemGroupList(short nSystemGroup, int nCategory)
{
    auto* pList = new CStockListBlock;
    pList->m_nSystemGroup = nSystemGroup;
    pList->m_group.SetSystemGroup(nSystemGroup);
    if (nCategory >= 0 && nCategory < static_cast<int>(pList->m_arCategories.size())) {
        // The market tab shows the sector it stands for now.
        pList->m_nCategory = nCategory;
        pList->m_arCategories[static_cast<size_t>(nCategory)] = pList->m_group.m_strName;
    }
    ShowScreenBlock(pList, SCREEN_STOCK_LIST);
}

int CChildView::ParseStockCode(const CString& strCode) const
{
    if (strCode.GetLength() != 7) return -1;
    for (int i = 0; i < 7; ++i)
        if (strCode[i] < '0' || strCode[i] > '9') return -1;
    const int nFullCode = std::atoi(strCode.GetString());
    return theApp.FindStock(nFullCode) ? nFullCode : -1;
}

void CChildView::OpenStockPage(int nFullCode, BOOL bLong)
{
    CGoods* pStock = theApp.FindStock(nFullCode);
    if (!pStock) return;
    if (pStock->IsIndex()) {
        auto* pPage = new CIndexTrendBlock;
        pPage->m_nPageKind = m_bHisMode ? -2 : -1;
        pPage->SetStockId(nFullCode);
        ShowScreenBlock(pPage, SCREEN_INDEX_PAGE);
        return;
    }
    // Growth-board codes of the Shenzhen market walk the growth board.
    if (bLong && nFullCode > 1300000 && nFullCode < 1301000) pStock->m_cKind = 14;
    auto* pPage = new CPicBlock;
    CStockGroup& group = nFullCode > 999999 ? pPage->m_groupSZ : pPage->m_groupSH;
    group.SetSystemGroup(pStock->m_cKind);
    pPage->SetStockId(nFullCode);
    ShowScreenBlock(pPage, SCREEN_STOCK_PAGE);
}

void CChildView::RunKeyCommand(const CString& strCode)
{
    if (m_pCaptureBlock) return;
    if (m_nScreen < SCREEN_HOME && m_pBlock && m_pBlock->OnKeyCode(strCode)) {
        const int nFullCode = ParseStockCode(strCode);
        if (nFullCode >= 0) OpenStockPage(nFullCode, FALSE);
        return;
    }
    const int nLength = strCode.GetLength();
    const BOOL bDigits = nLength > 0 && strCode.SpanIncluding("0123456789").GetLength() == nLength;
    if (bDigits && nLength == 1 && strCode != "0") {
        // "1" to "9": the system sector of that number.
        ShowSystemGroupList(static_cast<short>(strCode[0] - '0'), -1);
        return;
    }
    if (strCode == "612") {
        ShowSystemGroupList(14, 1);
        return;
    }
    if (nLength == 2 && strCode[0] == '6' && ((strCode[1] >= '1' && strCode[1] <= '6') || strCode[1] == '9')) {
        // "61" to "66", "69": a Shanghai sector takes the 沪市 tab, the
        // others the 深市 tab.
        const short nGroup = static_cast<short>(strCode[1] - '0');
        ShowSystemGroupList(nGroup, nGroup == 1 || nGroup == 2 || nGroup == 5 ? 1 : 2);
        return;
    }
    const int nFullCode = ParseStockCode(strCode);
    if (nFullCode >= 0) OpenStockPage(nFullCode, TRUE);
}

CBlockBase* CChildView::InputBlock() const
{
    return m_pBlock ? m_pBlock : m_startMenuBlock.get();
}

void CChildView::KeyDown(UINT nChar)
{
    if (nChar == VK_ESCAPE && theApp.m_bHomeMode) {
        m_bHomeReload = FALSE;
        CloseScreen(FALSE);
        return;
    }
    if (nChar >= VK_F1 && nChar <= VK_F1 + 9) {
        CString strCode;
        strCode.Format("%02d", static_cast<int>(nChar - VK_F1 + 1) + (GetKeyState(VK_SHIFT) < 0 ? 10 : 0));
        RunKeyCommand(strCode);
        return;
    }
    BOOL bHandled = FALSE;
    if (m_nLastScreen <= SCREEN_HOME) {
        if (m_pBlock)
            bHandled = m_pBlock->KeyDown(nChar) != 0;
        else if (theApp.m_bHomeMode && m_startMenuBlock)
            bHandled = m_startMenuBlock->KeyDown(nChar) != 0;
    }
    if (bHandled) return;
    if (nChar == VK_ESCAPE)
        CloseScreen(FALSE);
    else if (nChar == VK_SUBTRACT)
        m_bAutoPage = !m_bAutoPage;
}

void CChildView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!m_pCaptureBlock) KeyDown(nChar);
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CChildView::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    if (m_pCaptureBlock) return;
    if (m_tickerBlock && m_tickerBlock->m_rect.PtInRect(point)) m_tickerBlock->LButtonDown(point);
    if (m_toolBarBlock && m_toolBarBlock->m_rect.PtInRect(point)) m_toolBarBlock->LButtonDown(point);
    if (CBlockBase* pBlock = InputBlock()) pBlock->LButtonDown(point);
    CWnd::OnLButtonDown(nFlags, point);
}

void CChildView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_pCaptureBlock) {
        m_pCaptureBlock->LButtonUp(point);
    } else {
        if (CBlockBase* pBlock = InputBlock()) pBlock->LButtonUp(point);
        if (m_tickerBlock && m_tickerBlock->m_rect.PtInRect(point)) m_tickerBlock->LButtonUp(point);
        if (m_toolBarBlock && m_toolBarBlock->m_rect.PtInRect(point)) m_toolBarBlock->LButtonUp(point);
    }
    CWnd::OnLButtonUp(nFlags, point);
}

void CChildView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (!m_pCaptureBlock)
        if (CBlockBase* pBlock = InputBlock()) pBlock->LButtonDblClk(point);
    if (m_tickerBlock && m_tickerBlock->m_rect.PtInRect(point)) m_tickerBlock->LButtonDblClk(point);
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CChildView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_pCaptureBlock) {
        m_pCaptureBlock->MouseMove(point);
    } else if (point.y >= m_rcClient.top + 5) {
        if (CBlockBase* pBlock = InputBlock()) pBlock->MouseMove(point);
        if (m_tickerBlock && m_tickerBlock->m_rect.PtInRect(point)) m_tickerBlock->MouseMove(point);
        if (m_toolBarBlock && m_toolBarBlock->m_rect.PtInRect(point)) m_toolBarBlock->MouseMove(point);
    }
    CWnd::OnMouseMove(nFlags, point);
}

BOOL CChildView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    ScreenToClient(&pt);
    // Without the chart focus the wheel steps the selection like the arrow
    // keys; the start screen pages.
    if (m_pBlock) {
        m_pBlock->MouseWheel(nFlags, zDelta, pt);
        m_pBlock->KeyDown(zDelta > 0 ? VK_UP : VK_DOWN);
    } else if (m_startMenuBlock) {
        m_startMenuBlock->MouseWheel(nFlags, zDelta, pt);
        m_startMenuBlock->KeyDown(zDelta > 0 ? VK_PRIOR : VK_NEXT);
    }
    if (m_tickerBlock && m_tickerBlock->m_rect.PtInRect(pt)) m_tickerBlock->MouseWheel(nFlags, zDelta, pt);
    return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}
