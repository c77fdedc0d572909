// Command routing and the view's commands: the router's table (market and
// ranking menus as keyboard codes, the index menu, the sector menus, the
// block command ranges) answered before the view's own handlers, then the
// handlers of the menu, toolbar, accelerator and tray commands.
#include <cstdlib>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "blocks/BlockBase.h"
#include "blocks/RankTableBlock.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "pages/PicBlock.h"
#include "pages/IndexTrendPage.h"
#include "blocks/TopListBlock.h"
#include "charts/history/KLineSettings.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "dialogs/SelectGroupDlg.h"
#include "platform/CmdUI.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Shell.h"
#include "platform/SystemMetrics.h"

namespace {

// Turns command ids into screens, dialogs and actions, and answers whether each id is enabled.
// OnCmdMsg takes both kinds of call and stops at the first step that claims the id, so the order
// of the tests matters. OnViewCommand offers an id to the input block, the replay and the web
// pages, then passes it to OnChartCommand, OnChartPageCommand or OnDialogCommand, or handles it
// itself. Page commands build a block, fill in its fields and only then give it to
// ShowScreenBlock, which makes it the current screen. OnUpdateViewCommand keeps its own id lists,
// so a new command has to be entered on both sides. While m_pCaptureBlock is set, table commands
// and block commands are not run.
struct CodeCommand
{
    UINT nID;
    const char* pszCode;
};

// Menu commands that are keyboard codes.
const CodeCommand kCodeCommands[] = {
    {33007, "61"}, {33009, "62"}, {33008, "63"}, {33019, "64"}, {33020, "65"}, {33021, "66"},
    {32926, "69"}, {32927, "612"}, {33031, "81"}, {33032, "82"}, {33033, "83"}, {33034, "84"},
    {33035, "85"}, {33036, "86"}, {32928, "89"}, {32929, "812"}, {33202, "81"},
};

// The commands that the current block carries out (the drawing tools among
// them), and those whose state it answers.
BOOL IsBlockCommand(UINT nID)
{
    // These ids are scattered, so each is listed; only 33951 to 33969 form a block, both ends
    // included. An id that matches here never reaches the view's own switch unless it is 32822.
    switch (nID) {
    case 32793: case 32794: case 32795: case 32796: case 32798: case 32799: case 32800: case 32807:
    case 32808: case 32811: case 32813: case 32815: case 32819: case 32820: case 32821: case 32822:
    case 32824: case 32833:
        return TRUE;
    default:
        return nID >= 33951 && nID <= 33969;
    }
}

BOOL IsBlockUpdate(UINT nID)
{
    switch (nID) {
    // These four are block commands whose state is not asked of the block on this path. 32822 is
    // settled earlier, among the commands of named users; the others go on to the later tests of
    // OnUpdateViewCommand.
    case 32808: case 32820: case 32822: case 32824: return FALSE;
    // These are not block commands, so they run elsewhere, yet the current block still knows best
    // whether they apply. For example, 32867 is run by OnChartPageCommand but enabled by the
    // block.
    case 32900: case 32902: case 32866: case 32867: case 32868: case 32869: case 32875: case 32878: case 32904:
        return TRUE;
    default:
        return IsBlockCommand(nID);
    }
}

// The commands only named users have.
BOOL IsNamedUserCommand(UINT nID)
{
    switch (nID) {
    case 32906: case 32802: case 32803: case 32810: case 32812: case 32822:
    case 33901: case 33902: case 33903: case 33904:
        return TRUE;
    default:
        return FALSE;
    }
}

struct FocusColumn
{
    UINT nID;
    const char* pszName;
};
// The names must match the navigation list that FindNewsColumn searches, or ShowNewsColumn sets no
// filter. A new entry also needs its id in OnViewCommand's chart cases, since that list is what
// leads to OnChartCommand.
const FocusColumn kFocusColumns[] = {
    {32972, "证券要闻"}, {32973, "发行上市"}, {32974, "热点板块"},
    {32975, "实时解盘"}, {32976, "主力揭密"}, {32977, "牛人博客"},
};

}  // namespace

// ---------------------------------------------------------------------------
// Routing

BOOL CChildView::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI)
{
    // A state query for a table command ends here too, with pCmdUI untouched. While a block holds
    // the capture the table is passed over and the id goes straight to the view's handlers.
    if (!m_pCaptureBlock && RouteTableCommand(nID, nCode == CN_COMMAND)) return TRUE;
    if (nCode == CN_COMMAND) return OnViewCommand(nID);
    return pCmdUI ? OnUpdateViewCommand(nID, pCmdUI) : FALSE;
}

BOOL CChildView::RouteTableCommand(UINT nID, BOOL bExecute)
{
    // The test claims whole ranges, wider than the ids acted on below. An id inside them with no
    // branch of its own, such as 33150, still returns TRUE at the end, so the view's handlers
    // never see it.
    const BOOL bInRange = nID == 33000 || (nID >= 33100 && nID <= 33411) || nID == 32835 ||
                          (nID >= 34000 && nID <= 37000) || nID == 32919 || (nID >= 61214 && nID <= 61221);
    const CodeCommand* pCode = nullptr;
    for (const CodeCommand& c : kCodeCommands)
        if (c.nID == nID) pCode = &c;
    if (!bInRange && !pCode) return FALSE;
    // A state query stops before anything is built or shown; only the claim on the id is reported.
    if (!bExecute) return TRUE;

    // Codes go before the ranges because 33202 is in both: it lies within 33100 to 33411 but has
    // to run the key code "81".
    if (pCode) {
        RunKeyCommand(pCode->pszCode);
        return TRUE;
    }
    if (nID == 33000) {
        CloseScreen(FALSE);
        return TRUE;
    }
    if (nID >= 33100 && nID <= 33121) {
        auto* pPage = new CIndexTrendBlock;
        // The offset from 33100 is the page kind, 0 to 21. Kinds 1 and 11 are replaced by -2 or
        // -1, depending on m_bHisMode, and get a fixed stock: 33111 gives 11 and so opens 1399001.
        const int nType = static_cast<int>(nID - 33100);
        pPage->m_nPageKind = nType;
        if (nType == 1 || nType == 11) {
            pPage->m_nPageKind = m_bHisMode ? -2 : -1;
            pPage->SetStockId(nType == 1 ? 1 : 1399001);
        }
        ShowScreenBlock(pPage, SCREEN_INDEX_PAGE);
        return TRUE;
    }
    // Goes back through OnViewCommand rather than straight to OnChartCommand, so a running replay
    // gets its chance to take the command first.
    if (nID == 33122) return OnViewCommand(32859);
    // One list page replaces another without a history entry.
    const BOOL bKeep = m_nLastScreen != SCREEN_STOCK_LIST;
    if (nID == 33200) {
        auto* pList = new CStockListBlock;
        pList->m_nSortType = 0;
        pList->m_group.m_nTypeMask = 0;
        pList->m_group.m_strClass = GetUserGroupClass();
        pList->m_group.m_strName = "自选股";
        pList->m_nSystemGroup = 12;
        // The tab of what is listed is lit, as for the user's other sectors.
        pList->m_nListSource = 10;
        ShowScreenBlock(pList, SCREEN_STOCK_LIST, bKeep);
        return TRUE;
    }
    if (nID == 33203) {
        auto* pList = new CStockListBlock;
        pList->m_nSortType = 0;
        pList->m_nSystemGroup = 0;
        pList->m_group.SetSystemGroup(0);
        ShowScreenBlock(pList, SCREEN_STOCK_LIST, bKeep);
        return TRUE;
    }
    if (nID >= 33400 && nID <= 33409) {
        CString strClass, strName;
        // A cancelled or ambiguous choice counts as handled: the id was the router's, and
        // returning FALSE would send it on to the view's handlers.
        if (!SelectSector(strClass, strName)) return TRUE;
        auto* pList = new CStockListBlock;
        // The last digit of the id is the sort type, so 33407 lists the chosen sector with sort
        // type 7. The sector is asked for first, so no list is made when the user cancels.
        pList->m_nSortType = static_cast<short>(nID - 33400);
        pList->m_group.m_strClass = strClass;
        pList->m_group.m_strName = strName;
        // Only a sector of the system class has a category mask; for a sector of the user's own
        // the mask stays 0 and class and name alone identify it.
        pList->m_group.m_nTypeMask = strClass == SYSTEM_GROUP_CLASS ? GetCategoryMask(strName) : 0;
        ShowScreenBlock(pList, SCREEN_STOCK_LIST, bKeep);
        return TRUE;
    }
    if (nID == 33410 || nID == 33411) {
        CRankTableBlock* pTable = nID == 33410 ? new CRankTableBlock : new CTopListBlock;
        pTable->m_nGroupIndex = 1;
        pTable->m_group.SetSystemGroup(1);
        ShowScreenBlock(pTable, nID == 33410 ? SCREEN_RANK_TABLE : SCREEN_TOP_LISTS);
        return TRUE;
    }
    if (nID == 32835 || (nID >= 34000 && nID <= 37000)) {
        // These ids go to the current block itself, not to InputBlock as in OnBlockCommand.
        // Without a block the command is dropped but still counts as handled.
        if (m_pBlock) m_pBlock->OnContextCommand(nID);
        return TRUE;
    }
    if (nID == 32919) {
        m_rDataSocket.SendTestRequest();
        return TRUE;
    }
    return TRUE;
}

BOOL CChildView::OnBlockCommand(UINT nID)
{
    // Refusing here makes OnViewCommand return FALSE for block commands, so a drag or drawing in
    // progress is not disturbed by a menu or accelerator.
    if (m_pCaptureBlock) return FALSE;
    CBlockBase* pBlock = InputBlock();
    const BOOL bDone = pBlock && pBlock->OnCommand(nID);
    // 32822 has a fallback for when no block takes it: the review dialog runs over the 100
    // calendar days, not trading days, that end on the trade date.
    if (!bDone && nID == 32822) {
        const CTime end = theApp.GetTradeDate();
        return RunReviewDlg(this, end - CTimeSpan(100, 0, 0, 0), end);
    }
    return bDone;
}

// ---------------------------------------------------------------------------
// The view's commands

int CChildView::GetCommandStock(BOOL bSearch) const
{
    // Two special values come before real codes: an unselected list gives -1, so callers do
    // nothing, while a screen with no stock at all falls back to 600000. Without bSearch the code
    // has to exist exactly. With it, a table holding 600000 and 600004 answers 600002 with 600004,
    // which relies on the table being sorted by full code.
    int nStart = GetCurrentStock();
    if (nStart == CURRENT_STOCK_UNSELECTED) return -1;
    if (nStart == CURRENT_STOCK_NONE) nStart = 600000;
    if (!bSearch) return theApp.FindStock(nStart) ? nStart : -1;
    // The first stock of the sorted table at or above the code; none ends
    // the search.
    for (CGoods* pGoods : theApp.GetStocks())
        if (pGoods && pGoods->GetFullCode() >= nStart) return pGoods->GetFullCode();
    return -1;
}

void CChildView::OnChartCommand(UINT nID)
{
    switch (nID) {
    case 32859:
    case 32942: {
        const int nCode = GetCommandStock(TRUE);
        CGoods* pStock = nCode >= 0 ? theApp.FindStock(nCode) : nullptr;
        // When SwitchReplayedChart takes the stock, the replay's chart has been dealt with and no
        // new page may be opened over it. The second argument is the chart mode wanted, 0 here and
        // 1 for 32857.
        if (!pStock || SwitchReplayedChart(nCode, 0)) return;
        // Only these two indexes open the index page from this command; other indexes get the
        // ordinary stock page. 32857 decides by IsIndex instead, so the two commands can open
        // different pages for the same index.
        if (pStock->GetName() != "上证指数" && nCode != 1399001) {
            auto* pPage = new CPicBlock;
            pPage->m_nChartMode = 0;
            pPage->SetStockId(nCode);
            SetPageSector(*pPage, m_pBlock);
            ShowScreenBlock(pPage, SCREEN_STOCK_PAGE);
        } else {
            auto* pPage = new CIndexTrendBlock;
            pPage->m_nPageKind = -1;
            pPage->SetStockId(nCode);
            ShowScreenBlock(pPage, SCREEN_INDEX_PAGE);
        }
        return;
    }
    case 32857: {
        const int nCode = GetCommandStock(TRUE);
        CGoods* pStock = nCode >= 0 ? theApp.FindStock(nCode) : nullptr;
        if (!pStock || SwitchReplayedChart(nCode, 1)) return;
        if (pStock->IsIndex()) {
            auto* pPage = new CIndexTrendBlock;
            pPage->m_nPageKind = -2;
            pPage->SetStockId(nCode);
            ShowScreenBlock(pPage, SCREEN_INDEX_PAGE);
            return;
        }
        auto* pPage = new CPicBlock;
        pPage->m_nChartMode = 1;
        pPage->m_bSpecial = 0;
        pPage->SetStockId(nCode);
        SetPageSector(*pPage, m_pBlock);
        ShowScreenBlock(pPage, SCREEN_STOCK_PAGE);
        return;
    }
    case 32903: {
        // Asks without the search: a code not in the table gives -1, for which NewSpecialChartPage
        // makes no page, rather than moving on to a neighbouring stock.
        ShowSpecialChartPage(GetCommandStock(FALSE), m_pBlock);
        RunKeyCommand("W");
        return;
    }
    case 32874:
        OnSpecialStockPage();
        return;
    case 32925:
    case 32862:
    case 32863: {
        const int nCode = GetCommandStock(TRUE);
        if (nCode < 0) return;
        CBlockBase* pPage = nID == 32925 ? NewStockCompositePage(nCode)
                            : nID == 32862 ? NewTradeDetail(nCode)
                                           : NewPriceTable(nCode);
        // The makers of these pages can return null, so the result is tested before it is shown.
        // The same test guards the F10, multi-stock and news pages.
        if (pPage)
            ShowScreenBlock(pPage, nID == 32925 ? SCREEN_STOCK_COMPOSITE
                                   : nID == 32862 ? SCREEN_TRADE_DETAIL
                                                  : SCREEN_PRICE_TABLE);
        return;
    }
    case 32826:
        ShowF10Page();
        return;
    case 32843: {
        const int nStock = GetCurrentStock();
        // Unlike GetCommandStock there is no fallback to 600000 and no search: without a positive
        // current code nothing opens.
        if (nStock > 0)
            if (CBlockBase* pPage = NewF10Page(nStock)) ShowScreenBlock(pPage, SCREEN_F10);
        return;
    }
    case 32922:
    case 32963:
        ShowMarketOverview();
        return;
    case 32892: {
        auto* pList = new CStockListBlock;
        ShowScreenBlock(pList, SCREEN_STOCK_LIST, m_nLastScreen != SCREEN_STOCK_LIST);
        // The comparison makes sure that the new list really became the current screen before it
        // is used. The sector-index command works on a list already shown, so it has to come after
        // ShowScreenBlock.
        if (m_pBlock == pList) pList->OnContextCommand(CMD_MENU_SECTOR_INDEX);
        return;
    }
    case 33003:
    case 33005:
    case ID_MENU_MULTI_STOCK_ALL: {
        CStockGroup group;
        if (nID == 33003) {
            group.m_strClass = GetUserGroupClass();
            group.m_strName = "自选股";
        } else if (nID == ID_MENU_MULTI_STOCK_ALL) {
            group.SetSystemGroup(0);
        } else {
            if (!SelectSector(group.m_strClass, group.m_strName)) return;
            // Same rule as in RouteTableCommand: the mask belongs to system sectors only, and a
            // user's sector keeps 0.
            group.m_nTypeMask = group.m_strClass == SYSTEM_GROUP_CLASS ? GetCategoryMask(group.m_strName) : 0;
        }
        if (CBlockBase* pPage = NewMultiStockPage(group)) ShowScreenBlock(pPage, SCREEN_MULTI_STOCK);
        return;
    }
    case 33501:
    case 33502:
    case 33503:
    case 33504: {
        // The offset gives both arguments: 33503 makes n = 2 and passes 2 and 300. The -1 stands
        // where 32876 passes a stock.
        const short n = static_cast<short>(nID - 33501);
        if (CBlockBase* pPage = NewNewsTitles(n, static_cast<short>((n + 1) * 100), -1))
            ShowScreenBlock(pPage, SCREEN_NEWS_TITLES);
        return;
    }
    case 32876: {
        const int nStock = GetCurrentStock();
        if (nStock == CURRENT_STOCK_UNSELECTED) return;
        // The stock is looked for in three steps: the current one if its code is positive, else
        // the one the current block holds, else 10 when there is no block.
        if (CBlockBase* pPage = NewNewsTitles(0, 0, nStock > 0 ? nStock : m_pBlock ? m_pBlock->m_nStockId : 10))
            ShowScreenBlock(pPage, SCREEN_NEWS_TITLES);
        return;
    }
    default:
        for (const FocusColumn& c : kFocusColumns)
            if (c.nID == nID) ShowNewsColumn(c.pszName);
        return;
    }
}

void CChildView::OnChartPageCommand(UINT nID)
{
    // Null when the current screen is not a stock page; the cases below then do nothing or choose
    // another way. It is taken once, so it must not be used after a call that may replace the
    // screen.
    auto* pPage = dynamic_cast<CPicBlock*>(m_pBlock);
    // Rebuilds the current page after a layout field changed. The data of the old layout is
    // removed first, because Init and SetRect set up the new one and AddData then asks for what it
    // needs. The page is drawn at once instead of waiting for a paint message. Callers have
    // already checked pPage, so m_pBlock is not null.
    auto reinit = [&] {
        RemoveScreenData();
        m_pBlock->Init();
        m_pBlock->SetRect(m_rcBlock.left, m_rcBlock.top, m_rcBlock.right, m_rcBlock.bottom);
        m_pBlock->AddData();
        if (CDC* pDC = IsWindow() ? CWnd::GetDC() : nullptr) {
            pDC->SetBkMode(TRANSPARENT);
            DrawAll(pDC);
            CWnd::ReleaseDC(pDC);
        }
    };
    switch (nID) {
    case 32866: case 32867: case 32868: case 32869: case 32875: {
        // Away from a stock page the two screening ids open their screens.
        if (!pPage && (nID == 32866 || nID == 32868)) OnDialogCommand(nID == 32866 ? ID_MENU_KLINE_PATTERN : ID_MENU_TECH_SHEET);
        if (!pPage) return;
        // 32866 to 32869 give panes 0 to 3 and 32875, outside that run, gives 4. Choosing the pane
        // already shown does nothing, except for 32866, which rebuilds the page even then.
        const short nPane = static_cast<short>(nID == 32875 ? 4 : nID - 32866);
        if (nID != 32866 && pPage->m_nSidePanel == nPane) return;
        pPage->m_nSidePanel = nPane;
        reinit();
        pPage->NoteSetup();
        return;
    }
    case 32878:
    case 32904: {
        if (!pPage) return;
        const short nTab = nID == 32878 ? 5 : 6;
        // Choosing the open tab again would reload the page's data for nothing.
        if (pPage->m_nTab == nTab) return;
        pPage->m_nTab = nTab;
        reinit();
        return;
    }
    case 32902:
        if (!pPage) return;
        theApp.m_bChartFocus = FALSE;
        pPage->ExpandSidePanel();
        return;
    case 32860:
        if (m_pBlock) m_pBlock->OnKeyCode("08");
        return;
    case 32858: {
        if (!pPage || pPage->m_nChartMode != 1) return;
        int n = CKLineSettings::ReadCount();
        // The count goes round from 1 to 6: a stored 3 becomes 4 and is sent as 34124, while 6
        // goes back to 1 and is sent as 34121.
        n = n < 6 ? n + 1 : 1;
        // The chart keeps the stack of n panes it builds, count and all.
        pPage->OnContextCommand(static_cast<UINT>(34120 + n));
        return;
    }
    case 32861:
        // Without a block, or on a stock page that has no chart, a special page is opened first. A
        // page in chart mode 0 is switched by the code "05" instead. Either step may change the
        // screen, so m_pBlock is read again before "CQ" is sent, and pPage is not used after it.
        if (!m_pBlock || (pPage && !pPage->GetChart())) {
            OnSpecialStockPage();
        } else if (pPage && pPage->m_nChartMode == 0) {
            m_pBlock->OnKeyCode("05");
        }
        if (m_pBlock) m_pBlock->OnKeyCode("CQ");
        return;
    case 32864:
        Invalidate(TRUE);
        return;
    default:
        return;
    }
}

void CChildView::OnDialogCommand(UINT nID)
{
    // The main frame owns the dialogs; before it exists the view takes its place.
    CWnd* pFrame = g_pMainFrame ? static_cast<CWnd*>(g_pMainFrame) : this;
    switch (nID) {
    case 32906:
    case 32802:
    case 32803:
    case 32865:
    case 32905:
        // May ask for a download and wait for it, so it has to finish before the dialog reads the
        // day bars. It returns no result: the dialog opens even if the user declines the download
        // or stops waiting.
        PrepareHistoryData();
        RunScreeningDlg(nID, pFrame);
        return;
    case ID_MENU_KLINE_PATTERN:
    case ID_MENU_TECH_SHEET:
        // The view's own 32866/32868 switch the stock page's Level-2 pane,
        // so the menu reaches these screens under ids of their own.
        PrepareHistoryData();
        RunScreeningDlg(nID == ID_MENU_KLINE_PATTERN ? 32866 : 32868, pFrame);
        return;
    case 32810: {
        PrepareHistoryData();
        const CTime end = theApp.GetTradeDate();
        // The range runs from 1 January of the trade date's own year, not of the computer's, up to
        // the trade date.
        RunStageStatDlg(pFrame, CTime(end.GetYear(), 1, 1, 0, 0, 0), end);
        return;
    }
    case 32812:
        RunKeyCommand("03");
        return;
    case 32880: {
        CRect rc;
        GetWindowRect(&rc);
        // GetWindowRect gives screen coordinates. The dialog is kept inside the view by 2 pixels
        // on each side and 55 at the bottom: a view from (0, 0) to (1000, 800) gives (2, 0) to
        // (998, 745).
        rc.left += 2;
        rc.right -= 2;
        rc.bottom -= 55;
        ShowZoomDlg(rc);
        return;
    }
    case 32946: {
        // The window takes the right edge of the client area from a quarter
        // of its height down.
        const CRect rc(m_rcClient.right - 385, m_rcClient.bottom / 4, m_rcClient.right, m_rcClient.bottom);
        ShowAnomalyDlg(this, rc);
        return;
    }
    case 32850:
        OnTutorial();
        return;
    case 33980:
    case 33981:
        RunCalculator(nID, pFrame);
        return;
    default:
        return;
    }
}

BOOL CChildView::OnViewCommand(UINT nID)
{
    if (IsBlockCommand(nID)) {
        if (OnBlockCommand(nID)) return TRUE;
        // A block command nobody took ends here as unhandled. 32822 alone goes on, so the replay
        // may still take it when OnBlockCommand refuses.
        if (nID != 32822) return FALSE;
    }
    if (OnReplayCommand(nID)) return TRUE;
    if (nID == 32893) {
        OnBack();
        return TRUE;
    }
    // Web page ids are recognised by having an address, not by a list, so this test must stay
    // before the switch. OnUpdateViewCommand enables them by the same rule.
    if (!GetWebPageAddress(nID).IsEmpty()) {
        OpenWebPage(GetWebPageAddress(nID));
        return TRUE;
    }
    switch (nID) {
    case 32859: case 32942: case 32857: case 32903: case 32874: case 32925: case 32862: case 32863:
    case 32826: case 32843: case 32922: case 32963: case 32892: case 33003: case 33005: case ID_MENU_MULTI_STOCK_ALL:
    case 33501: case 33502: case 33503: case 33504: case 32876:
    case 32972: case 32973: case 32974: case 32975: case 32976: case 32977:
        OnChartCommand(nID);
        return TRUE;
    case 32866: case 32867: case 32868: case 32869: case 32875: case 32878: case 32904: case 32902:
    case 32860: case 32858: case 32861: case 32864:
        OnChartPageCommand(nID);
        return TRUE;
    case 32906: case 32802: case 32803: case 32810: case 32812: case 32880: case 32946: case 32850:
    case 32865: case 32905: case 33980: case 33981: case ID_MENU_KLINE_PATTERN: case ID_MENU_TECH_SHEET:
        OnDialogCommand(nID);
        return TRUE;
    case 33900: case 33901: case 33902: case 33903: case 33904: {
        // The name is put in capitals on a copy, so "guest" in any case matches and the stored
        // name stays as typed. The state of 33900 depends only on its subsystem, so for that id
        // this check is what turns a guest away.
        CString strUser = theApp.m_strUser;
        strUser.MakeUpper();
        if (strUser == "GUEST") {
            AfxMessageBox("您没有使用权限!");
            return FALSE;
        }
        // The offset picks the bar: 33900 is 0 and 33904 is 4.
        ToggleRadarBar(static_cast<int>(nID - 33900));
        return TRUE;
    }
    case 33010: KeyDown(VK_PRIOR); return TRUE;
    case 33011: KeyDown(VK_NEXT); return TRUE;
    case 33012: KeyDown(VK_UP); return TRUE;
    case 33013: KeyDown(VK_DOWN); return TRUE;
    case 32894: KeyDown(VK_PRIOR); return TRUE;
    case 32895: KeyDown(VK_NEXT); return TRUE;
    case 33001:
        // The separate windows close first, then one screen. With no screen open, the start menu
        // gets an Escape key instead.
        CloseNewsWindow();
        CloseRadarWindow();
        if (g_pMainFrame) g_pMainFrame->CloseContentWindows();
        if (m_pBlock)
            CloseScreen(TRUE);
        else if (m_startMenuBlock)
            m_startMenuBlock->KeyDown(VK_ESCAPE);
        return TRUE;
    case 32873: Disconnect(); return TRUE;
    // Posted rather than called, so the portal opens only after this command has returned.
    case 32920: PostMessage(WM_VIEW_PORTAL); return TRUE;
    // Switches the flag that OnAfterLogin reads before it offers an upgrade.
    case 32888: m_bNoUpgradePrompt = !m_bNoUpgradePrompt; return TRUE;
    case 32964: AfxMessageBox("交易委托正在建设中！"); return TRUE;
    case 32934: AfxMessageBox("公告通知"); return TRUE;
    case 32935:
        if (g_pMainFrame) g_pMainFrame->SendCommand(32871);
        return TRUE;
    case 32930:
        if (g_pMainFrame) {
            // SM_CYFULLSCREEN is the height inside a full-screen window without its title bar, so
            // the caption height is added to fill the space down to the taskbar.
            g_pMainFrame->MoveWindow(0, 0, GetSystemMetrics(SM_CXFULLSCREEN),
                                     GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION));
            g_pMainFrame->ShowWindow(SW_SHOW);
        }
        return TRUE;
    case 32931:
        if (g_pMainFrame) {
            const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
            // Centres the frame on three quarters of the width and seven ninths of the height: a
            // 1920 by 1080 screen gives (240, 120) to (1680, 960). Multiplying before dividing
            // keeps the rounding small.
            const CRect rc(w / 8, h / 9, 7 * w / 8, 8 * h / 9);
            g_pMainFrame->MoveWindow(&rc);
            g_pMainFrame->ShowWindow(SW_SHOW);
        }
        return TRUE;
    case 32938: ShellExecute(this, "open", "Stock.chm", nullptr, nullptr, SW_SHOWNORMAL); return TRUE;
    case 32939: ShellExecute(this, "open", theApp.GetProviderSite(FALSE), nullptr, nullptr, SW_SHOWNORMAL); return TRUE;
    case 32797: ShellExecute(this, "open", theApp.GetProviderSite(FALSE), nullptr, nullptr, SW_SHOWNORMAL); return TRUE;
    case 32940:
        if (g_pMainFrame) g_pMainFrame->ConfirmExit();
        return TRUE;
    case 32809: return TRUE;
    default: return FALSE;
    }
}

BOOL CChildView::OnUpdateViewCommand(UINT nID, CCmdUI* pCmdUI)
{
    // The replay comes first here as it does for running a command, so its answer outranks the
    // lists below.
    if (OnUpdateReplayCommand(pCmdUI)) return TRUE;
    if (IsNamedUserCommand(nID)) {
        BOOL bOn = IsNamedUser();
        // Being a named user is not enough: the subsystem behind the command must be built as
        // well. 32812 needs only the user, as it just runs a key code. 32822 is also enabled when
        // the current block can answer it, which matches the order tried in OnBlockCommand.
        if (nID >= 33901 && nID <= 33904) bOn = bOn && IsHookBuilt(EHook::RadarBars);
        else if (nID == 32810) bOn = bOn && IsHookBuilt(EHook::StageStat);
        else if (nID == 32822) bOn = bOn && (IsHookBuilt(EHook::Review) || (m_pBlock && m_pBlock->OnUpdateCommand(pCmdUI)));
        else if (nID != 32812) bOn = bOn && IsHookBuilt(EHook::FormulaScreening);
        pCmdUI->Enable(bOn);
        return TRUE;
    }
    if (IsBlockUpdate(nID)) {
        // During a capture the item keeps the state it has; the block is not asked.
        if (m_pCaptureBlock) return TRUE;
        CBlockBase* pBlock = InputBlock();
        // The block may set a check mark or text through pCmdUI while it answers; its return value
        // then decides whether the item is enabled. Without a block the item is disabled.
        pCmdUI->Enable(pBlock && pBlock->OnUpdateCommand(pCmdUI) != 0);
        return TRUE;
    }
    // Commands whose screen or dialog belongs to a subsystem not built.
    struct Needs
    {
        UINT nID;
        EHook hook;
    };
    static const Needs kNeeds[] = {
        {32925, EHook::StockComposite}, {32862, EHook::TradeDetail},  {32863, EHook::PriceTable},
        {32826, EHook::F10Page},        {32843, EHook::F10Page},      {32922, EHook::MarketOverview},
        {32963, EHook::MarketOverview}, {32905, EHook::FormulaScreening}, {33003, EHook::MultiStock},
        {33005, EHook::MultiStock},     {ID_MENU_MULTI_STOCK_ALL, EHook::MultiStock}, {33501, EHook::NewsTitles},   {33502, EHook::NewsTitles},
        {33503, EHook::NewsTitles},     {33504, EHook::NewsTitles},   {32876, EHook::NewsTitles},
        {32972, EHook::NewsHome},       {32973, EHook::NewsHome},     {32974, EHook::NewsHome},
        {32975, EHook::NewsHome},       {32976, EHook::NewsHome},     {32977, EHook::NewsHome},
        {32880, EHook::ZoomDlg},        {32946, EHook::AnomalyDlg},   {32850, EHook::Tutorial},
        {32865, EHook::FormulaScreening}, {ID_MENU_KLINE_PATTERN, EHook::FormulaScreening},
        {ID_MENU_TECH_SHEET, EHook::FormulaScreening}, {33980, EHook::Calculators}, {33981, EHook::Calculators},
        {33900, EHook::RadarBars},      {32935, EHook::RadarWindow},  {32920, EHook::Portal},
    };
    // The first entry with the id decides, so an id belongs in this table once. An id listed here
    // never reaches the switch below.
    for (const Needs& n : kNeeds) {
        if (n.nID != nID) continue;
        pCmdUI->Enable(IsHookBuilt(n.hook));
        return TRUE;
    }
    // The other commands of the view are enabled.
    switch (nID) {
    case 32859: case 32942: case 32857: case 32903: case 32874: case 32892: case 32860: case 32858:
    case 32861: case 32864: case 32893: case 33010: case 33011: case 33012: case 33013: case 32894:
    case 32895: case 33001: case 32873: case 32888: case 32964: case 32934: case 32930: case 32931:
    case 32938: case 32939: case 32797: case 32940: case 32809: case 32812:
        return TRUE;
    default:
        return !GetWebPageAddress(nID).IsEmpty();
    }
}

// ---------------------------------------------------------------------------
// Helpers of the commands

BOOL CChildView::SelectSector(CString& strClass, CString& strName)
{
    CSelectGroupDlg dlg(this);
    dlg.m_nMode = SELGROUP_MODE_MULTI;
    // The dialog allows several sectors to be marked, but the callers can use just one: none, two
    // or more count as a cancel. The two strings are then left unchanged, so callers must test the
    // result.
    if (dlg.DoModal() != IDOK || dlg.m_items.size() != 1) return FALSE;
    strClass = dlg.m_items[0]->m_strClass;
    strName = dlg.m_items[0]->m_strGroup;
    return TRUE;
}

void CChildView::ShowMarketOverview()
{
    if (CBlockBase* pPage = NewMarketOverview()) ShowScreenBlock(pPage, SCREEN_MARKET_OVERVIEW);
}

void CChildView::ShowNewsHome()
{
    // The page kind marks the news home, so a second call leaves the open page and its state
    // alone. That is why the kind is set before the page is shown.
    if (m_pBlock && m_pBlock->m_nPageKind == PAGE_KIND_TEXT_INPUT) return;
    if (CBlockBase* pPage = NewNewsHome()) {
        pPage->m_nPageKind = PAGE_KIND_TEXT_INPUT;
        ShowScreenBlock(pPage, SCREEN_F10);
    }
}

void CChildView::ShowBroadcastPage()
{
    if (CBlockBase* pPage = NewBroadcastPage()) {
        ShowScreenBlock(pPage, SCREEN_BROADCAST);
        LayoutTickerBlock(1);
        Invalidate(TRUE);
    }
    m_bBroadcastPage = TRUE;
}

void CChildView::ShowNewsColumn(const CString& strColumn)
{
    ShowNewsHome();
    // Only a column the navigation list names becomes the filter; the page
    // is reloaded and redrawn in every case.
    if (FindNewsColumn(strColumn)) {
        m_newsHome.m_strNewsColumn = strColumn;
        m_newsHome.m_strNewsKeyword.Empty();
        // The heading joins the fixed prefix and the column, for example "焦点资讯>>热点板块". The keyword
        // is emptied above so that a new column starts without an earlier search.
        m_newsHome.m_strNewsTopic = "焦点资讯>>" + strColumn;
    }
    if (m_pBlock) ReloadNewsHomeColumn(m_pBlock);
}

void CChildView::OnSpecialStockPage()
{
    const int nCode = GetCommandStock(TRUE);
    // A list without a selected stock stays as it is.
    if (nCode < 0) return;
    // Made before the screen it was chosen on closes: it walks that list.
    CPicBlock* pPage = NewSpecialChartPage(nCode, m_pBlock);
    CloseScreen(TRUE);
    if (pPage) ShowScreenBlock(pPage, SCREEN_STOCK_PAGE);
}

void CChildView::ShowSpecialChartPage(int nCode, const CBlockBase* pFrom)
{
    if (CPicBlock* pPage = NewSpecialChartPage(nCode, pFrom)) ShowScreenBlock(pPage, SCREEN_STOCK_PAGE);
}

CPicBlock* CChildView::NewSpecialChartPage(int nCode, const CBlockBase* pFrom)
{
    // Only makes the page; showing it is left to the caller. A code that is negative or not in the
    // table gives null, so every caller tests the result. OnSpecialStockPage closes the current
    // screen before showing it, while ShowSpecialChartPage does not.
    CGoods* pStock = nCode >= 0 ? theApp.FindStock(nCode) : nullptr;
    if (!pStock) return nullptr;
    auto* pPage = new CPicBlock;
    pPage->m_nChartMode = 1;
    pPage->SetStockId(nCode);
    SetPageSector(*pPage, pFrom);
    pPage->m_bSpecial = 1;
    return pPage;
}

void CChildView::HideFloatingBars(BOOL bEndReplay, BOOL bKeepDrawBar)
{
    if (bEndReplay) EndReplay();
    // With bKeepDrawBar the view hides the chart bars' windows itself; otherwise the main frame
    // hides its chart bars. The start windows are hidden only once the data connection is up.
    if (bKeepDrawBar) HideChartBarWindows();
    else if (g_pMainFrame) g_pMainFrame->HideChartBars();
    if (m_startMenuBlock && m_rDataSocket.m_bConnected) HideStartWindows();
    HideTips();
}

void CChildView::HideTips()
{
    // A tip window that has not been created yet is skipped, so this may be called at any time.
    if (m_tipWnd1.IsWindow()) m_tipWnd1.ShowWindow(SW_HIDE);
    if (m_tipWnd2.IsWindow()) m_tipWnd2.ShowWindow(SW_HIDE);
}

// ---------------------------------------------------------------------------
// The add-to-sector hot key (Alt+Z)

void CChildView::OnHotKey(UINT nHotKeyId, UINT, UINT)
{
    // The test for a block also protects OnHotKeyAddToGroup, which uses m_pBlock without testing
    // it.
    if (nHotKeyId != 1 || !m_pBlock) return;
    OnHotKeyAddToGroup();
}

void CChildView::OnHotKeyAddToGroup()
{
    if (!m_pBlock->CanAddToGroup()) {
        // A list without a selected row has nothing to add.
        if (GetCurrentStock() != CURRENT_STOCK_UNSELECTED) AfxMessageBox(INDEX_NOT_ADDABLE_TEXT);
        return;
    }
    // The first of the user's sectors, the first entry of 加入自选股.
    std::vector<CString> sectors;
    // No menu is shown for the hot key, so the order in which ListGroups returns the sectors
    // decides where the stock goes. The list can be empty, and front() may be used only after that
    // test.
    ListGroups(GetUserGroupClass(), sectors);
    if (sectors.empty()) AfxMessageBox(NoUserSectorText());
    else AddStockToSector(GetCurrentStock(), GetUserGroupClass(), sectors.front(), TRUE);
}
