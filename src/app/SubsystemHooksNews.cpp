// The news subsystem's hooks: the F10 text screen, the headline list
// screens, the news-column choice and the news window over the block area.
#include <memory>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/SubsystemHooks.h"
#include "blocks/BlockHost.h"
#include "blocks/IndexTickerBlock.h"
#include "news/BroadcastBlock.h"
#include "news/NewsHome.h"
#include "news/NewsTabBlock.h"
#include "news/NewsViewDlg.h"
#include "news/NewsTextBlock.h"
#include "news/NewsTitleBlock.h"
#include "news/WebIndex.h"
#include "news/NewsWnd.h"
#include "news/SelectNewsDlg.h"
#include "news/TxtBlock.h"
#include "platform/StoreWatcher.h"
#include "platform/HandlerScope.h"
#include "platform/MessageBox.h"

namespace {

// At most one news window, made by the start screen's menu.
std::unique_ptr<CNewsWnd> g_pNewsWnd;
// The broadcast popup made last (each Alt+F9 makes a new one).
std::unique_ptr<CInfoZoomDlg> g_pZoomDlg;

}  // namespace

// This returns a bare new block and keeps no pointer to it, as the other New hooks here do, so
// whoever calls it takes over ownership.
CBlockBase* NewF10Page(long nFullCode)
{
    auto* pPage = new CTxtBlock;
    pPage->SetStockId(nFullCode);
    return pPage;
}

BOOL SwitchF10Stock(CBlockBase* pBlock, long nFullCode)
{
    // A cast of NULL gives NULL, so a missing block and a block of another type both end in FALSE
    // with nothing changed.
    auto* pPage = dynamic_cast<CTxtBlock*>(pBlock);
    if (!pPage) return FALSE;
    pPage->SwitchStock(nFullCode);
    return TRUE;
}

CBlockBase* NewNewsTitles(short nKind, short nCategory, long nFullCode)
{
    auto* pList = new CNewsTitleBlock;
    pList->m_nCategoryIndex = nKind;
    pList->m_nCategory = nCategory;
    pList->SetStockId(nFullCode);
    return pList;
}

CBlockBase* NewNewsHome()
{
    return new CNewsHomeBlock;
}

void ReloadNewsHomeColumn(CBlockBase* pNewsHome)
{
    // Only the list is loaded again, not the whole page. The load happens even without a block
    // host; just the repaint of the page's rectangle needs one.
    auto* pPage = dynamic_cast<CNewsHomeBlock*>(pNewsHome);
    if (!pPage) return;
    pPage->m_list.LoadItems();
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&pPage->m_rect);
}

BOOL FindNewsColumn(const CString& strColumn)
{
    // The result stays in a local because the loop reads through it until the end. The names must
    // match exactly, and an empty list gives FALSE.
    const auto items = GetWebLists().m_menuNav.Get();
    for (const MenuNavItem& item : *items)
        if (CString(item.szName) == strColumn) return TRUE;
    return FALSE;
}

CBlockBase* NewBroadcastPage()
{
    auto* pPage = new CInfoZoomBlock;
    pPage->m_bEnlarged = 1;
    return pPage;
}

CBlockBase* NewNewsPane(int nPane)
{
    // An unknown pane number gives NULL, so the caller has to test the result before using it as a
    // block.
    switch (nPane) {
    case PANE_BROADCAST:
        return new CLBtInfoBlock;
    case PANE_NEWS_TITLES:
        // The logo block's list: category index 5, code 500.
        return NewNewsTitles(5, 500, -1);
    case PANE_STOCK_NEWS_TAB:
        return new CNewsTabBlock;
    default:
        return nullptr;
    }
}

// The free function of the same name runs the dialog. The leading :: is needed because inside the
// class this member hides it.
void CChildView::ChooseNewsTags(BOOL bFromTicker)
{
    // Every broadcast pane (the ticker's, the enlarged page, one kept for
    // Back) follows the choice itself.
    if (!::ChooseNewsTags(this)) return;
    // The ticker block may be missing or of another type. Either way the casts give NULL and the
    // direct redraw below is skipped.
    auto* pTicker = dynamic_cast<CIndexTickerBlock*>(m_tickerBlock.get());
    if (auto* pBroadcast = pTicker ? dynamic_cast<CLBtInfoBlock*>(pTicker->m_pBroadcast) : nullptr) {
        if (bFromTicker && m_nTickerHeight == TICKER_TALL) {
            // The device context is taken only while the view has a window, and it must go back
            // through ReleaseDC on the same path.
            if (CDC* pDC = IsWindow() ? CWnd::GetDC() : nullptr) {
                pBroadcast->Draw(pDC, TRUE);
                CWnd::ReleaseDC(pDC);
            }
        }
    }
    // A choice made elsewhere than in the ticker repaints the view only when the current screen is
    // itself a broadcast block. FALSE leaves the background unerased.
    if (!bFromTicker && dynamic_cast<CLBtInfoBlock*>(m_pBlock)) Invalidate(FALSE);
}

BOOL ChooseNewsTags(CWnd* pView)
{
    auto* pChildView = dynamic_cast<CChildView*>(pView);
    if (!pChildView) return FALSE;
    CSelectNewsDlg dlg(nullptr);
    // The dialog's block gets the addresses of two members of the view, so the view has to live
    // until DoModal returns.
    dlg.m_block.m_pChosenColumns = &pChildView->m_newsColumns;
    dlg.m_block.m_pColumnsChanged = &pChildView->m_bNewsColumnsChanged;
    if (dlg.DoModal() == IDCANCEL) return FALSE;
    // The view's list is rebuilt from the tags in their own order: chosen flags 1, 0, 1 leave the
    // first and third names. This comes before the announcement, so a watcher that reads the list
    // finds the new choice.
    pChildView->m_newsColumns.clear();
    for (const F9TagItem& tag : GetF9Tags())
        if (tag.m_nChosen) pChildView->m_newsColumns.push_back(tag.m_strName);
    // The dialog's 确定 wrote the file.
    AnnounceStoreChange(STORED_NEWS_COLUMNS);
    return TRUE;
}

BOOL OpenNewsWindow(CWnd* pView, const CRect& rcBlock)
{
    // A second request while a window object exists is refused and the old window stays. The frame
    // is needed because it owns the two blocks handed over below.
    if (g_pNewsWnd || !pView || !g_pMainFrame) return FALSE;
    // The window belongs to this local until it has been created. If CreateEx fails it is freed
    // here and g_pNewsWnd stays NULL, so a later request can try again.
    auto pWnd = std::make_unique<CNewsWnd>();
    // The second headline list asks for the window's list; the text block
    // fetches the opened headline.
    pWnd->SetBlocks(g_pMainFrame->m_newsPanes.m_pTitles[1].get(), g_pMainFrame->m_newsPanes.m_pText.get());
    if (!pWnd->CreateEx(WS_EX_CLIENTEDGE, nullptr, WS_CHILD | WS_VISIBLE, rcBlock, pView, 0)) return FALSE;
    pWnd->ShowWindow(SW_SHOW);
    g_pNewsWnd = std::move(pWnd);
    return TRUE;
}

BOOL HasNewsWindow()
{
    return g_pNewsWnd != nullptr;
}

void CloseNewsWindow()
{
    if (!g_pNewsWnd) return;
    // The global is emptied before the window is destroyed. Code that runs during DestroyWindow
    // then gets FALSE from HasNewsWindow, and a nested close returns at once.
    std::unique_ptr<CNewsWnd> pWnd = std::move(g_pNewsWnd);
    if (pWnd->IsWindow()) pWnd->DestroyWindow();
    DeleteAfterHandlers(pWnd);
}

void OnNewsTextWritten()
{
    if (g_pNewsWnd && g_pNewsWnd->m_pEditView) g_pNewsWnd->m_pEditView->ShowNewsText();
}

void OnNewsTitlesStored()
{
    if (!g_pNewsWnd || !g_pNewsWnd->m_pListView) return;
    g_pNewsWnd->m_pListView->ShowItem("", "");
    g_pNewsWnd->m_pListView->ShowFirstItem();
}

void MoveNewsWindow(const CRect& rcBlock)
{
    if (!g_pNewsWnd || !g_pNewsWnd->IsWindow()) return;
    // MoveWindow takes a width and a height, not the right and bottom edges. The panes are
    // refreshed after the move, when the window has its new size.
    g_pNewsWnd->MoveWindow(rcBlock.left, rcBlock.top, rcBlock.Width(), rcBlock.Height());
    g_pNewsWnd->RefreshPanes();
}

BOOL ShowZoomDlg(const CRect& rcWindow)
{
    // The new popup is created before the old one is touched, so a failed Create leaves the old
    // one on screen.
    auto pDlg = std::make_unique<CInfoZoomDlg>(nullptr);
    if (!pDlg->Create(CInfoZoomDlg::IDD)) return FALSE;
    // Neither the show nor the placing activates the popup, so the keyboard focus stays where the
    // user is working.
    pDlg->ShowWindow(SW_SHOWNOACTIVATE);
    pDlg->SetWindowPos(nullptr, rcWindow.left, rcWindow.top, rcWindow.Width(), rcWindow.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    // The old window must be destroyed first, because the assignment below deletes the object
    // behind it.
    if (g_pZoomDlg && g_pZoomDlg->IsWindow()) g_pZoomDlg->DestroyWindow();
    g_pZoomDlg = std::move(pDlg);
    return TRUE;
}

void DestroyNewsPopups()
{
    CloseNewsViewers();
    if (g_pZoomDlg && g_pZoomDlg->IsWindow()) g_pZoomDlg->DestroyWindow();
    g_pZoomDlg.reset();
}
