// Keyboard codes: every typed code, F-key, menu code and block shortcut ends
// in RunKeyCommand, which gives the current block the first chance, then
// tries the keyword table in its order, and finally reads the code as a
// stock code.
#include <cstdlib>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "blocks/RankTableBlock.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "pages/PicBlock.h"
#include "pages/IndexTrendPage.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "platform/SystemPath.h"

namespace {

BOOL IsDigits(const CString& s)
{
    return !s.IsEmpty() && s.SpanIncluding("0123456789").GetLength() == s.GetLength();
}

struct IndexCode
{
    const char* pszCode;
    int nType;
    int nHisType;
};

// The index codes of the market-index page, in the order tried.
const IndexCode kIndexCodes[] = {
    {"03", 2, 2},        {"04", 12, 12},      {"1A0001", 1, 51},   {"1A0002", 3, 52},  {"1A0003", 4, 53},
    {"1B0001", 8, 54},   {"1B0002", 8, 55},   {"1B0003", 8, 56},   {"1B0004", 8, 57},  {"1B0005", 8, 58},
    {"1B0006", 8, 59},   {"1B0007", 0, 60},   {"2A01", 10, 81},    {"2A02", 12, 82},   {"2A03", 13, 83},
    {"2B01", 17, 84},    {"2B02", 17, 85},    {"2B03", 17, 86},    {"2B04", 17, 87},   {"2B05", 17, 88},
    {"2B06", 17, 89},    {"2B07", 17, 93},    {"2C01", 9, 90},     {"2C02", -1, 91},   {"2C03", -1, 92},
};

// The sort codes and the column titles they sort by ("21", "22": none).
struct SortCode
{
    const char* pszCode;
    const char* pszCaption;
};
const SortCode kSortCodes[] = {
    {"11", "涨跌幅"}, {"13", "总手"},   {"14", "现手"},   {"15", "量比"},   {"17", "委比"},
    {"18", "换手率"}, {"19", "市盈率"}, {"20", "成交"},   {"21", nullptr}, {"22", nullptr},
};

// The F-keys the menus show beside a command that no accelerator carries
// (MenuResources.cpp): a page that takes the key's code keeps it (the chart
// pages switch their chart on F5); everywhere else the key runs the menu's
// command, as a click on the menu item does.
struct MenuKeyCode
{
    const char* pszCode;
    UINT nCommand;
};
const MenuKeyCode kMenuKeyCodes[] = {
    {"05", 32859},  // 实时图
};

UINT MenuCommandOfKeyCode(const CString& strCode)
{
    for (const MenuKeyCode& k : kMenuKeyCodes)
        if (strCode == k.pszCode) return k.nCommand;
    return 0;
}

}  // namespace

int CChildView::ParseStockCode(const CString& strCode) const
{
    if (strCode.GetLength() != 7 || !IsDigits(strCode)) return -1;
    const int nFullCode = std::atoi(strCode.GetString());
    return theApp.FindStock(nFullCode) ? nFullCode : -1;
}

int CChildView::F10StockOfCode(const CString& strCode) const
{
    const int nFullCode = ParseStockCode(strCode);
    if (nFullCode >= 0) return nFullCode;
    // The six-digit codes the screens' own lists send read as full codes.
    if (strCode.GetLength() != 6 || !IsDigits(strCode)) return -1;
    CGoods* pStock = theApp.FindStock(std::atoi(strCode.GetString()));
    return pStock && !pStock->IsSectorIndex() ? pStock->GetFullCode() : -1;
}

int CChildView::GetIndexListType(const CString& strCode) const
{
    for (const IndexCode& c : kIndexCodes)
        if (strCode == c.pszCode) return m_bHisMode ? c.nHisType : c.nType;
    return -1;
}

void CChildView::ShowListPage(CBlockBase* pList)
{
    ShowScreenBlock(pList, SCREEN_STOCK_LIST);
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
    // Growth-board codes opened by a typed code walk the growth board.
    if (bLong && nFullCode > 1300000 && nFullCode < 1301000) pStock->m_cKind = 14;
    auto* pPage = new CPicBlock;
    pPage->m_nChartMode = m_bHisMode ? 1 : 0;
    pPage->SetStockId(nFullCode);
    SetPageSector(*pPage, nullptr);
    // A code typed on the stock page during a replay switches the stock
    // within the replay, as Page Up/Down do; any other way here (a radar
    // row, a list's code) is a change of screen, which ends it.
    if (m_bCodeTyped && m_bReplay && dynamic_cast<CPicBlock*>(m_pBlock)) {
        m_nScreen = SCREEN_STOCK_PAGE;
        ShowStockPageInReplay(pPage);
        m_nLastScreen = SCREEN_STOCK_PAGE;
        return;
    }
    ShowScreenBlock(pPage, SCREEN_STOCK_PAGE);
}

int CChildView::GetCurrentStock() const
{
    return m_pBlock ? m_pBlock->GetCurrentStock() : CURRENT_STOCK_NONE;
}

int CChildView::GetCodeStock() const
{
    const int nStock = GetCurrentStock();
    if (nStock != CURRENT_STOCK_NONE) return nStock;
    return m_pBlock ? 600000 : 10;
}

void CChildView::ShowF10Page()
{
    const int nStock = GetCodeStock();
    if (nStock < 0) return;
    if (CBlockBase* pPage = NewF10Page(nStock)) ShowScreenBlock(pPage, SCREEN_F10);
}

void CChildView::RunKeyCommand(const CString& strCode)
{
    if (m_pCaptureBlock) return;
    if (m_nScreen < SCREEN_HOME && m_pBlock && m_pBlock->OnKeyCode(strCode)) {
        const int nFullCode = ParseStockCode(strCode);
        if (nFullCode >= 0) OpenStockPage(nFullCode, FALSE);
        return;
    }
    if (const UINT nCommand = MenuCommandOfKeyCode(strCode)) {
        // The menu's own route: the frame offers it to the view first.
        if (g_pMainFrame) g_pMainFrame->SendCommand(nCommand);
        else OnCmdMsg(nCommand, CN_COMMAND, nullptr);
        return;
    }
    const int nLength = strCode.GetLength();

    if (strCode == "LO") {
        m_rDataSocket.m_bWanted = FALSE;
        m_authSocket.Disconnect();
        m_rDataSocket.Disconnect();
        m_authSocket.ConnectServer();
        return;
    }
    if (strCode == "LOGIN") {
        ShowLoginDialog();
        return;
    }
    if (strCode == "CLOSE") {
        m_rDataSocket.Disconnect();
        return;
    }
    if (strCode == "0") {
        CString strUrl = theApp.GetWebUrl("我的首页");
        if (strUrl.IsEmpty()) strUrl = theApp.GetProviderSite(FALSE) + "/web/Default.aspx";
        strUrl += "?UserName=" + theApp.m_strUser;
        m_bHomeReload = TRUE;
        ClearScreens();
        if (g_pMainFrame) g_pMainFrame->ClosePopupWindows();
        theApp.SetHomeMode();
        m_nScreen = m_nLastScreen = SCREEN_HOME;
        if (m_startMenuBlock) {
            m_startMenuBlock->Init();
            m_startMenuBlock->SetRect(m_rcBlock.left, m_rcBlock.top, m_rcBlock.right, m_rcBlock.bottom);
        }
        ShowHomePage(strUrl);
        Invalidate(FALSE);
        return;
    }
    if (strCode == "06") {
        auto* pList = new CStockListBlock;
        pList->m_nSortType = 0;
        pList->m_group.m_nTypeMask = 0;
        pList->m_group.m_strClass = GetUserGroupClass();
        pList->m_group.m_strName = "自选股";
        pList->m_nListSource = 10;
        ShowListPage(pList);
        return;
    }
    if (nLength == 1 && strCode[0] >= '1' && strCode[0] <= '9') {
        auto* pList = new CStockListBlock;
        pList->m_nSortType = 0;
        pList->m_nSystemGroup = static_cast<short>(strCode[0] - '0');
        pList->m_group.SetSystemGroup(pList->m_nSystemGroup);
        ShowListPage(pList);
        return;
    }
    if (strCode.Find("SHOW") >= 0) {
        CString strFound = strCode.Mid(4);
        if (!FindFileRecursive(theApp.m_strAppDir + "Group", strFound)) return;
        CString strClass = strFound.Mid(theApp.m_strAppDir.GetLength());
        const int nSlash = strClass.ReverseFind('\\');
        const CString strFile = nSlash >= 0 ? strClass.Mid(nSlash + 1) : strClass;
        strClass = nSlash >= 0 ? strClass.Left(nSlash) : CString();
        auto* pList = new CStockListBlock;
        pList->m_nSortType = 0;
        pList->m_group.m_nTypeMask = 0;
        pList->m_group.m_strClass = strClass;
        pList->m_group.m_strName = strFile.Left(strFile.GetLength() - 4);
        // A class that is a folder path is read from its file.
        pList->m_group.m_strPath = strFound;
        pList->m_nListSource = 5;
        ShowListPage(pList);
        return;
    }
    if (nLength == 3 && strCode.Left(2) == "06" && IsDigits(strCode)) {
        std::vector<CString> sectors;
        ListGroups(GetUserGroupClass(), sectors);
        const int nIndex = strCode[2] - '0';
        // A digit beyond the user's sectors opens nothing.
        if (nIndex >= static_cast<int>(sectors.size())) return;
        auto* pList = new CStockListBlock;
        pList->m_group.m_strClass = GetUserGroupClass();
        pList->m_nSystemGroup = static_cast<short>(nIndex);
        pList->m_group.m_strName = sectors[static_cast<size_t>(nIndex)];
        pList->m_group.m_nTypeMask = 0;
        pList->m_group.m_strPath.Empty();
        pList->m_group.LoadGroup();
        pList->m_nListSource = 10;
        pList->m_tabNames[10] = pList->m_group.m_strName;
        ShowListPage(pList);
        return;
    }
    if (nLength == 2 && strCode[0] == '6' && ((strCode[1] >= '1' && strCode[1] <= '6') || strCode[1] == '9')) {
        auto* pList = new CStockListBlock;
        pList->m_nSortType = 0;
        pList->m_nSystemGroup = static_cast<short>(strCode[1] - '0');
        pList->m_group.SetSystemGroup(pList->m_nSystemGroup);
        const short n = pList->m_nSystemGroup;
        pList->m_nListSource = n == 1 || n == 2 || n == 5 ? 1 : 2;
        pList->m_tabNames[static_cast<size_t>(pList->m_nListSource)] = pList->m_group.m_strName;
        ShowListPage(pList);
        return;
    }
    if (strCode == "612") {
        auto* pList = new CStockListBlock;
        pList->m_nSystemGroup = 14;
        pList->m_group.SetSystemGroup(14);
        pList->m_nListSource = 1;
        pList->m_tabNames[1] = pList->m_group.m_strName;
        ShowListPage(pList);
        return;
    }
    if (strCode == "DDE") {
        if (CBlockBase* pPage = NewDdeListPage()) ShowListPage(pPage);
        return;
    }
    if (strCode == "60") {
        auto* pList = new CStockListBlock;
        pList->m_nListSource = 0;
        pList->m_group.m_strClass = SYSTEM_GROUP_CLASS;
        pList->m_group.m_strName = "沪深股票";
        pList->m_group.m_nTypeMask = GetCategoryMask(pList->m_group.m_strName);
        pList->UpdateSortField();
        pList->m_group.LoadGroup();
        pList->m_tabNames[0] = pList->m_group.m_strName;
        ShowListPage(pList);
        return;
    }
    if (strCode == "31") {
        auto* pList = new CStockListBlock;
        pList->m_nSortType = 0;
        pList->m_nSystemGroup = 1;
        pList->m_nListSource = 6;
        if (!pList->m_menuSectorIndex.bBuilt || pList->m_menuSectorIndex.paths.empty())
            pList->BuildSectorIndexMenu();
        const CString strPath = pList->m_menuSectorIndex.paths.empty() ? CString()
                                                                        : pList->m_menuSectorIndex.paths.front();
        pList->m_group.m_nTypeMask = 0;
        pList->Init();
        pList->m_group.LoadFromPath(strPath);
        pList->m_strLoadPath = strPath;
        pList->m_group.m_nSortField = -1;
        pList->m_group.m_nTypeMask = 0;
        pList->m_tabNames[6] = pList->m_group.m_strName;
        pList->m_vScroll.SetPos(0);
        ShowListPage(pList);
        return;
    }
    if (strCode == "777") {
        CString strUrl = theApp.GetWebUrl("投资顾问");
        if (strUrl.IsEmpty()) strUrl = theApp.GetProviderSite(FALSE) + "/web/Consultant/Default.aspx";
        OpenWebPage(strUrl);
        return;
    }
    for (const SortCode& c : kSortCodes) {
        if (strCode != c.pszCode) continue;
        // The sort codes act only on a list page.
        if (c.pszCaption)
            if (auto* pList = dynamic_cast<CStockListBlock*>(m_pBlock)) pList->SortByColumnName(c.pszCaption);
        return;
    }
    if (nLength == 2 && strCode[0] == '7' && strCode[1] >= '1' && strCode[1] <= '6') {
        const int nStock = GetCodeStock();
        if (nStock < 0) return;
        auto* pPage = new CPicBlock;
        pPage->SetStockId(nStock);
        // The Level-2 pages walk on through the list the stock was chosen in.
        SetPageSector(*pPage, m_pBlock);
        pPage->m_nChartMode = 0;
        if (strCode[1] == '6')
            pPage->m_nTab = 5;
        else
            pPage->m_nSidePanel = static_cast<short>(strCode[1] - '1');
        ShowScreenBlock(pPage, SCREEN_STOCK_PAGE);
        // The side panel asked for by its code is the one pages open with.
        if (m_pBlock == pPage) pPage->NoteSetup();
        return;
    }
    if ((nLength == 2 && strCode[0] == '8' && strCode[1] >= '1' && strCode[1] <= '9') || strCode == "812") {
        const short nGroup = strCode == "812" ? 14 : static_cast<short>(strCode[1] - '0');
        auto* pTable = new CRankTableBlock;
        pTable->m_nGroupIndex = nGroup;
        pTable->m_group.SetSystemGroup(nGroup);
        ShowScreenBlock(pTable, SCREEN_RANK_TABLE);
        return;
    }
    // A stock's code switches the F10 page to it. Any other code (an
    // indicator's name, an F-key's, "10", a sector index's) does there what
    // it does elsewhere: read as a number it named the stock of code 0, 1 or
    // 10.
    if (m_nLastScreen == SCREEN_F10) {
        const int nStock = F10StockOfCode(strCode);
        if (nStock >= 0 && SwitchF10Stock(m_pBlock, nStock)) return;
    }
    if (strCode == "10") {
        ShowF10Page();
        return;
    }

    // The long stock path.
    const int nFullCode = ParseStockCode(strCode);
    if (nFullCode >= 0) {
        OpenStockPage(nFullCode, TRUE);
        return;
    }
    const int nListType = GetIndexListType(strCode);
    if (nListType > 0) {
        auto* pPage = new CIndexTrendBlock;
        pPage->m_nPageKind = nListType;
        ShowScreenBlock(pPage, SCREEN_INDEX_PAGE);
        return;
    }
    const long nNumber = IsDigits(strCode) ? std::atol(strCode.GetString()) : 0;
    if (nNumber >= 991000 && nNumber <= 993999) {
        auto* pPage = new CIndexTrendBlock;
        pPage->m_nPageKind = -1;
        pPage->SetStockId(nNumber);
        ShowScreenBlock(pPage, SCREEN_INDEX_PAGE);
    }
}
