#include "app/StartMenuBlock.h"

#include "news/MainWebView.h"

#include <QCoreApplication>
#include <utility>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "blocks/BlockHost.h"
#include "blocks/RankTableBlock.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "pages/IndexTrendPage.h"
#include "controls/ColorTable.h"
#include "data/StockGroup.h"
#include "dialogs/SelectGroupDlg.h"
#include "formula/FormulaList.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/SystemPath.h"
#include "platform/WebBrowser.h"

namespace {

constexpr char kAppTitle[] = "TavrinOrleskLevel-2";

const char* const kMainItems[] = {" 1. 大盘分析", " 2. 报价分析", " 3. 即时分析", " 4. 技术分析", " 5. 多股同列",
                                  " 6. 特别报导", " 7. 系统工具", " 8. 公告信息", " 9. 退出系统"};
const char* const kIndexItems[] = {
    " 1. 上证１８０指数", " 2. 上证走势",       " 3. 上证领先指标",   " 4. 上证Ａ股走势",   " 5. 上证Ｂ股走势",
    " 6. 上证ＡＤＬ指标", " 7. 上证多空指标",   " 8. 上证买卖力道",   " 9. 上证分类指数走势", "10. 上证基金指数走势",
    "11. 深证综指走势",   "12. 深证成指走势",   "13. 深证领先指标",   "14. 深证Ａ股走势",   "15. 深证Ｂ股走势",
    "16. 深证ＡＤＬ指标", "17. 深证多空指标",   "18. 深证买卖力道",   "19. 深证分类指数走势", "20. 深证基金指数走势",
    "21. 沪深300走势",    "22. 沪深300领先指标", "23. 上证深证走势"};
const char* const kQuoteItems[] = {" 1. 自选股", " 2. 分类股", " 3. 板块股", " 4. 商品顺序"};
const char* const kChartItems[] = {" 1. 自选股", " 2. 指数类", " 3. 分类股", " 4. 板块股", " 5. 商品顺序"};
const char* const kRankItems[] = {" 1. 涨跌幅排名",   " 2. 成交价震幅排名", " 3. 成交量变化(量比)排名",
                                  " 4. 成交量排名",   " 5. 资金流向排名",   " 6. 买卖量差(委比)排名",
                                  " 7. 5分钟涨跌幅排名", " 8. 成交价排名",  " 9. 换手率排名",
                                  "10. 市盈率排名",   "11. 综合排名"};
const char* const kToolItems[] = {" 1. 设定板块股", " 2. 连接主机...", " 3. 设置分析指标...", " 4. 委托系统..."};
const char* const kNoticeItems[] = {" 1. 资讯信息", " 2. 个股资料"};
const char* const kClassItems[] = {" 1. 上证Ａ股", " 2. 上证Ｂ股", " 3. 深证Ａ股", " 4. 深证Ｂ股",
                                   " 5. 上证债券", " 6. 深证债券", " 7. 创业证券"};

struct ClassMenu
{
    int nMenu;
    const char* pszPrefix;
};
const ClassMenu kClassMenus[] = {
    {202, "报价分析-"},       {302, "即时分析-"},     {403, "技术分析-"},         {502, "多股同列-"},
    {601, "涨跌幅排名-"},     {602, "震幅排名-"},     {603, "量比排名-"},         {604, "成交量排名-"},
    {605, "资金流向排名-"},   {606, "委比排名-"},     {607, "5分钟涨跌幅排名-"}, {608, "成交价排名-"},
    {609, "换手率排名-"},     {610, "市盈率排名-"},   {611, "综合排名-"},
};

template <size_t N>
void Fill(std::vector<CString>& items, const char* const (&texts)[N])
{
    for (const char* p : texts) items.emplace_back(p);
}

// The system sector of an entry of the "选择分类股" menus.
short ClassGroup(int s)
{
    return s <= 5 ? static_cast<short>(s + 1) : 13;
}

}  // namespace

CStartMenuBlock::CStartMenuBlock() = default;

CStartMenuBlock::~CStartMenuBlock()
{
    // The window is a child of the view and goes with it; the browser object
    // made for it is the block's.
    if (m_pMainWebView) m_pMainWebView->Attach(nullptr);
    if (m_pHomeView) m_pHomeView->SetNavigationDone(nullptr);
    delete m_pHomeView;
    m_pShownView = m_pHomeView = nullptr;
}

void CStartMenuBlock::BuildMenu(int nMenu, CString& strTitle, std::vector<CString>& items)
{
    items.clear();
    switch (nMenu) {
    case 0: strTitle = kAppTitle; Fill(items, kMainItems); return;
    case 1: strTitle = "大盘分析"; Fill(items, kIndexItems); return;
    case 2: strTitle = "报价分析"; Fill(items, kQuoteItems); return;
    case 3: strTitle = "即时分析"; Fill(items, kQuoteItems); return;
    case 4: strTitle = "技术分析"; Fill(items, kChartItems); return;
    case 5: strTitle = "多股同列"; Fill(items, kQuoteItems); return;
    case 6: strTitle = "特别报导"; Fill(items, kRankItems); return;
    case 7: strTitle = "系统工具"; Fill(items, kToolItems); return;
    case 8: strTitle = "公告信息"; Fill(items, kNoticeItems); return;
    default: break;
    }
    for (const ClassMenu& c : kClassMenus) {
        if (c.nMenu != nMenu) continue;
        strTitle = CString(c.pszPrefix) + "选择分类股";
        Fill(items, kClassItems);
        return;
    }
    strTitle = "无此功能";
}

void CStartMenuBlock::Init()
{
    BuildMenu(m_nMenu, m_strTitle, m_items);
    const int n = static_cast<int>(m_items.size());
    m_nRowsPerCol = n < 21 ? 10 : 12;
    if (m_nSel < 0 || m_nSel >= n) m_nSel = 0;
    int nMax = 20;
    for (const CString& s : m_items) nMax = std::max(nMax, s.GetLength());
    m_nMaxLen = static_cast<short>(nMax + 1);
    CBlockBase::Init();
}

CSize CStartMenuBlock::BigChar() const
{
    CBlockHost* pHost = GetBlockHost();
    CSize size = pHost ? pHost->GetCharSize(TRUE) : CSize(8, 16);
    if (size.cx <= 0) size.cx = 8;
    if (size.cy <= 0) size.cy = 16;
    return size;
}

void CStartMenuBlock::SetRect(int, int, int, int)
{
    const CRect rc = m_pWnd ? m_pWnd->m_rcBlock : m_rect;
    CBlockBase::SetRect(rc.left, rc.top, rc.right, rc.bottom);
    const CSize cell = BigChar();
    const int W = m_rect.Width(), H = m_rect.Height();
    const int n = static_cast<int>(m_items.size());
    m_nRowHeight = static_cast<short>(std::max<int>(H / (m_nRowsPerCol + 3), cell.cy));
    m_nTopMargin = static_cast<short>(2 * m_nRowHeight);
    m_nColWidth = static_cast<short>((m_nMaxLen + 4) * cell.cx);
    const int nColumns = (n + m_nRowsPerCol - 1) / m_nRowsPerCol;
    m_nLeftMargin = static_cast<short>(W > nColumns * m_nColWidth ? (W - nColumns * m_nColWidth) / (nColumns + 1) : 0);
    m_nColWidth = static_cast<short>(m_nColWidth + m_nLeftMargin);
    if (m_pShownView && m_pShownView->IsWindow()) {
        m_pShownView->MoveWindow(&m_rect, TRUE);
        m_pShownView->Invalidate(FALSE);
    }
}

CPoint CStartMenuBlock::EntryPos(int nIndex) const
{
    const int nCol = nIndex / m_nRowsPerCol, nRow = nIndex % m_nRowsPerCol;
    return CPoint(m_rect.left + m_nLeftMargin + m_nColWidth * nCol, m_rect.top + m_nTopMargin + m_nRowHeight * nRow);
}

int CStartMenuBlock::HitTest(CPoint pt) const
{
    if (m_nColWidth <= 0 || m_nRowHeight <= 0) return -1;
    const int dx = pt.x - m_rect.left - m_nLeftMargin, dy = pt.y - m_rect.top - m_nTopMargin;
    if (dx < 0 || dy < 0) return -1;
    const int nCol = dx / m_nColWidth, nRow = dy / m_nRowHeight;
    if (nRow >= m_nRowsPerCol) return -1;
    const int i = nCol * m_nRowsPerCol + nRow;
    if (i < 0 || i >= static_cast<int>(m_items.size())) return -1;
    const CSize cell = BigChar();
    const CPoint pos = EntryPos(i);
    const CRect rc(pos.x, pos.y, pos.x + cell.cx * (m_items[static_cast<size_t>(i)].GetLength() + 5), pos.y + cell.cy);
    return rc.PtInRect(pt) ? i : -1;
}

void CStartMenuBlock::DrawMarker(CDC* pDC, BOOL bShow)
{
    if (!pDC || m_items.empty()) return;
    const CSize cell = BigChar();
    const CPoint pos = EntryPos(m_nSel);
    CRect rc(pos.x, pos.y, pos.x + 3 * cell.cx, pos.y + cell.cy);
    CBlockHost* pHost = GetBlockHost();
    CFont* pOld = pHost ? pDC->SelectObject(pHost->GetFont(VIEW_FONT_ALT_NAME)) : nullptr;
    if (bShow) {
        pDC->SetTextColor(g_colorTable[3]);
        pDC->DrawText("→", &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    } else {
        pDC->FillSolidRect(&rc, g_colorTable[0]);
    }
    if (pOld) pDC->SelectObject(pOld);
}

void CStartMenuBlock::Draw(CDC* pDC, BOOL)
{
    if (!pDC) return;
    if (m_pWnd) CBlockBase::SetRect(m_pWnd->m_rcBlock.left, m_pWnd->m_rcBlock.top, m_pWnd->m_rcBlock.right,
                                    m_pWnd->m_rcBlock.bottom);
    pDC->FillSolidRect(&m_rect, RGB(0, 0, 0));
    // The news window opened from the menu lies over the home page: a
    // repaint of the view leaves it there.
    if (!m_bHide && !HasNewsWindow()) ShowHomeWindow(TRUE);
    if (m_pShownView && m_pShownView->IsWindow() && m_pShownView->IsWindowVisible()) return;
    // No browser: the menu is drawn, so that the home screen always offers
    // the way on.
    CBlockHost* pHost = GetBlockHost();
    const CSize cell = BigChar();
    CFont* pOld = pHost ? pDC->SelectObject(pHost->GetFont(VIEW_FONT_ALT_NAME)) : nullptr;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(240, 192, 64));
    CRect rcTitle(m_rect.left, m_rect.top + m_nRowHeight / 2, m_rect.right, m_rect.top + m_nTopMargin);
    pDC->DrawText(m_strTitle, &rcTitle, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        const CPoint pos = EntryPos(i);
        pDC->SetTextColor(RGB(216, 221, 227));
        pDC->TextOut(pos.x + 3 * cell.cx, pos.y, m_items[static_cast<size_t>(i)]);
    }
    if (pOld) pDC->SelectObject(pOld);
    DrawMarker(pDC, TRUE);
}

void CStartMenuBlock::EnterSubmenu(BOOL bChanged)
{
    if (!bChanged) return;
    Init();
    SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

int CStartMenuBlock::KeyDown(UINT nChar)
{
    const int nOldMenu = m_nMenu;
    if (nChar == VK_RETURN) {
        if (ExecuteEntry()) return TRUE;
        m_nMenu = m_nMenu * 100 + m_nSel + 1;
        EnterSubmenu(m_nMenu != nOldMenu);
        return FALSE;
    }
    if (nChar == VK_ESCAPE) {
        if (m_nMenu > 0) m_nMenu /= 100;
        EnterSubmenu(m_nMenu != nOldMenu);
        return FALSE;
    }
    const int n = static_cast<int>(m_items.size());
    if ((nChar == VK_LEFT || nChar == VK_UP || nChar == VK_RIGHT || nChar == VK_DOWN) && n > 0) {
        const int s = m_nSel;
        int t = s;
        switch (nChar) {
        case VK_LEFT: t = s < m_nRowsPerCol ? s : s - m_nRowsPerCol; break;
        case VK_RIGHT: t = s + m_nRowsPerCol < n ? s + m_nRowsPerCol : s; break;
        case VK_UP: t = s - 1; break;
        default: t = s + 1; break;
        }
        if (t < 0) t = n - 1;
        if (t > n - 1) t = 0;
        if (t != s) {
            CBlockDC dc;
            if (!dc) return TRUE;
            DrawMarker(dc, FALSE);
            m_nSel = static_cast<short>(t);
            DrawMarker(dc, TRUE);
            return TRUE;
        }
    }
    return CBlockBase::KeyDown(nChar);
}

void CStartMenuBlock::LButtonUp(CPoint pt)
{
    const int i = HitTest(pt);
    if (i < 0) return;
    m_nSel = static_cast<short>(i);
    if (ExecuteEntry()) return;
    m_nMenu = m_nMenu * 100 + m_nSel + 1;
    EnterSubmenu(TRUE);
}

void CStartMenuBlock::MouseMove(CPoint pt)
{
    CBlockBase::MouseMove(pt);
    const int i = HitTest(pt);
    if (i < 0 || i == m_nSel) return;
    CBlockDC dc;
    if (!dc) return;
    DrawMarker(dc, FALSE);
    m_nSel = static_cast<short>(i);
    DrawMarker(dc, TRUE);
}

int CStartMenuBlock::OnContextCommand(UINT nID)
{
    return nID == 34000 ? KeyDown(VK_ESCAPE) : FALSE;
}

void CStartMenuBlock::ShowScreen(CBlockBase* pBlock, int nScreen)
{
    if (CBlockHost* pHost = GetBlockHost())
        pHost->ShowScreen(pBlock, nScreen);
    else
        delete pBlock;
}

BOOL CStartMenuBlock::SelectSector(CStockGroup& group)
{
    CSelectGroupDlg dlg(m_pWnd);
    dlg.m_nMode = SELGROUP_MODE_SELECT;
    if (dlg.DoModal() != IDOK || dlg.m_items.size() != 1) return FALSE;
    group.m_strClass = dlg.m_items[0]->m_strClass;
    group.m_strName = dlg.m_items[0]->m_strGroup;
    group.m_nTypeMask = group.m_strClass == SYSTEM_GROUP_CLASS ? GetCategoryMask(group.m_strName) : 0;
    return TRUE;
}

BOOL CStartMenuBlock::ExecuteEntry()
{
    const int m = m_nMenu, s = m_nSel;
    // The sector of the entries 自选股, 板块股 and 商品顺序; FALSE when the
    // selection dialog was cancelled.
    auto sectorOf = [&](int nEntry, CStockGroup& group, short& nSystem) -> BOOL {
        nSystem = -1;
        if (nEntry == 0) {
            group.m_strClass = GetUserGroupClass();
            group.m_strName = "自选股";
            group.m_nTypeMask = 0;
            return TRUE;
        }
        if (nEntry < 0) {
            nSystem = 0;
            group.SetSystemGroup(0);
            return TRUE;
        }
        return SelectSector(group);
    };
    auto entryKind = [&](int nSelfEntry, int nSectorEntry, int nOrderEntry) {
        return s == nSelfEntry ? 0 : s == nSectorEntry ? 1 : s == nOrderEntry ? -1 : 2;
    };

    if (m == 0 && s == 8) {
        const CString strText = CString("真的要退出") + kAppTitle + "吗?";
        if (MessageBox(strText, "警告", MB_YESNO) == IDYES) QCoreApplication::exit(0);
        m_nMenu = 0;
        return TRUE;
    }
    if (m == 1) {
        auto* pPage = new CIndexTrendBlock;
        pPage->m_nPageKind = s;
        ShowScreen(pPage, SCREEN_INDEX_PAGE);
        m_nMenu = 1;
        return TRUE;
    }
    if ((m == 2 || m == 3 || m == 5) && (s == 0 || s == 2 || s == 3)) {
        const int nKind = entryKind(0, 2, 3);
        CStockGroup group;
        short nSystem;
        const BOOL bOk = sectorOf(nKind == 1 ? 1 : (nKind == -1 ? -1 : 0), group, nSystem);
        m_nMenu = m;
        if (!bOk) return TRUE;
        if (m == 2) {
            auto* pList = new CStockListBlock;
            pList->m_nSortType = 0;
            pList->m_group = group;
            if (nSystem >= 0) pList->m_nSystemGroup = nSystem;
            ShowScreen(pList, SCREEN_STOCK_LIST);
        } else if (CBlockBase* pPage = m == 3 ? NewStockPickPage(0, group) : NewMultiStockPage(group)) {
            ShowScreen(pPage, m == 3 ? SCREEN_STOCK_PICKER : SCREEN_MULTI_STOCK);
        }
        return TRUE;
    }
    if (m == 4 && (s == 0 || s == 1 || s == 3 || s == 4)) {
        CStockGroup group;
        short nSystem = -1;
        BOOL bOk = TRUE;
        if (s == 1)
            group.SetSystemGroup(11);
        else
            bOk = sectorOf(s == 0 ? 0 : (s == 3 ? 1 : -1), group, nSystem);
        m_nMenu = 4;
        if (bOk)
            if (CBlockBase* pPage = NewStockPickPage(1, group)) ShowScreen(pPage, SCREEN_STOCK_PICKER);
        return TRUE;
    }
    if (m == 202 || m == 302 || m == 403 || m == 502) {
        CStockGroup group;
        group.SetSystemGroup(ClassGroup(s));
        if (m == 202) {
            auto* pList = new CStockListBlock;
            pList->m_nSortType = 0;
            pList->m_nSystemGroup = ClassGroup(s);
            pList->m_group.SetSystemGroup(pList->m_nSystemGroup);
            ShowScreen(pList, SCREEN_STOCK_LIST);
        } else if (CBlockBase* pPage = m == 302   ? NewStockPickPage(0, group)
                                       : m == 403 ? NewStockPickPage(1, group)
                                                  : NewMultiStockPage(group)) {
            ShowScreen(pPage, m == 502 ? SCREEN_MULTI_STOCK : SCREEN_STOCK_PICKER);
        }
        m_nMenu = m / 100;
        return TRUE;
    }
    if (m >= 601 && m <= 610) {
        auto* pList = new CStockListBlock;
        pList->m_nSortType = static_cast<short>(m - 601);
        pList->m_nSystemGroup = ClassGroup(s);
        pList->m_group.SetSystemGroup(pList->m_nSystemGroup);
        ShowScreen(pList, SCREEN_STOCK_LIST);
        m_nMenu = 6;
        return TRUE;
    }
    if (m == 611) {
        auto* pTable = new CRankTableBlock;
        pTable->m_nGroupIndex = ClassGroup(s);
        pTable->m_group.SetSystemGroup(pTable->m_nGroupIndex);
        ShowScreen(pTable, SCREEN_RANK_TABLE);
        m_nMenu = 6;
        return TRUE;
    }
    if (m == 7 && s >= 0 && s <= 3) {
        m_nMenu = 7;
        switch (s) {
        case 0: RunGroupDefineDlg(nullptr); break;
        case 1:
            if (m_pWnd) m_pWnd->ShowLoginDialog();
            break;
        case 2:
            RunFormulaPlatform(m_pWnd);
            break;
        default:
            if (ExecProgram(theApp.m_strTrade, SW_SHOWNORMAL) < 32) AfxMessageBox("无法启动" + theApp.m_strTrade);
            break;
        }
        return TRUE;
    }
    if (m == 8 && s == 0) {
        if (HasNewsWindow() || !m_pWnd || !OpenNewsWindow(m_pWnd, m_rect)) return FALSE;
        m_nMenu = 8;
        return TRUE;
    }
    if (m == 8 && s == 1) {
        if (CBlockBase* pPage = NewF10Page(10)) ShowScreen(pPage, SCREEN_F10);
        m_nMenu = 8;
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// The home web window

CString CStartMenuBlock::GetStartAddress()
{
    if (theApp.m_bOnline) return theApp.GetProviderSite(TRUE) + "/ork/web/default.aspx";
    return GetLocalStartAddress();
}

CString CStartMenuBlock::GetLocalStartAddress()
{
    CString strPath = ToRealPath(theApp.m_strAppDir + START_PAGE_PATH).c_str();
    strPath.Replace('\\', '/');
    while (!strPath.IsEmpty() && strPath[0] == '/') strPath = strPath.Mid(1);
    return "file:///" + strPath;
}

BOOL CStartMenuBlock::IsHomeAddress(const CString& strUrl)
{
    if (IsLocalAddress(strUrl)) return FALSE;
    const CString strStart = theApp.GetProviderSite(TRUE) + "/ork/web/default.aspx";
    const CString strHome = theApp.GetWebUrl("我的首页");
    return strUrl.Left(strStart.GetLength()) == strStart || strUrl.Find("web/Default.aspx") >= 0 ||
           (!strHome.IsEmpty() && strUrl.Left(strHome.GetLength()) == strHome);
}

BOOL CStartMenuBlock::IsLocalAddress(const CString& strUrl)
{
    return strUrl.Left(8) == "file:///";
}

void CStartMenuBlock::OpenHomeUrl(const CString& strUrl)
{
    if (!m_pMainWebView) return;
    m_pMainWebView->OpenUrl(strUrl);
    // Any page sent for ends the stand-in; StandInForPage starts it again.
    m_strRetryUrl.Empty();
    m_bRetryLoading = FALSE;
    if (!m_pWnd) return;
    // A page of the provider's sites is awaited: one that fails gets the
    // local page in its place.
    m_strAwaitedUrl = IsLocalAddress(strUrl) ? CString() : strUrl;
    if (IsHomeAddress(strUrl))
        m_pWnd->SetTimer(TIMER_START_PAGE, START_PAGE_WAIT_MS);
    else
        m_pWnd->KillTimer(TIMER_START_PAGE);
}

void CStartMenuBlock::OnStartPageTimer()
{
    if (m_pWnd) m_pWnd->KillTimer(TIMER_START_PAGE);
    if (!m_strRetryUrl.IsEmpty() && m_pHomeView) {
        RetryPage();
        return;
    }
    // Only the home page is given up for while on its way: a page asked for
    // from the menus replaces the one shown when it comes, and until then
    // that one stays (the start screen is never white); its failure brings
    // the local page.
    if (!IsHomeAddress(m_strAwaitedUrl) || !m_pHomeView) return;
    if (!m_pHomeView->IsNavigationPending()) {
        m_strAwaitedUrl.Empty();
        return;
    }
    // Behind another screen the page is frozen: it is given its time again
    // when the home screen comes back. A window that has never had a page
    // is hidden by the start screen itself.
    if (m_bHomePageReady && (!m_pHomeView->IsWindow() || !m_pHomeView->IsWindowVisible())) return;
    const CString strHome = m_strAwaitedUrl;
    m_strAwaitedUrl.Empty();
    // Only a page the folder holds; a missing one would show an error page
    // in place of the white one.
    if (!FileExists(theApp.m_strAppDir + START_PAGE_PATH)) return;
    // The home page is slow, not refused (a busy machine or server): it is
    // asked for again, and comes as soon as the server gives it.
    StandInForPage("wait", strHome);
}

void CStartMenuBlock::StandInForPage(const char* pszWhy, CString strPage)
{
    OpenHomeUrl(GetLocalStartAddress() + "?state=" + pszWhy);
    m_strRetryUrl = std::move(strPage);
    if (m_pWnd) m_pWnd->SetTimer(TIMER_START_PAGE, START_PAGE_RETRY_MS);
}

void CStartMenuBlock::StandInForFailedPage(CString strPage)
{
    // Only a page the folder holds; without it the browser's own error shows.
    if (!FileExists(theApp.m_strAppDir + START_PAGE_PATH)) return;
    // The home page's stand-in says the home page could not be had; any
    // other page's says the network failed.
    const char* pszWhy = IsHomeAddress(strPage) ? "fail" : "neterror";
    StandInForPage(pszWhy, std::move(strPage));
}

void CStartMenuBlock::RetryPage()
{
    // Offline the local page's own words hold: there is nothing to wait for.
    if (!theApp.m_bOnline) {
        if (FileExists(theApp.m_strAppDir + START_PAGE_PATH)) OpenHomeUrl(GetLocalStartAddress());
        m_strRetryUrl.Empty();
        return;
    }
    // A page behind another screen is frozen, and the one on its way again
    // is given the time it needs: the local page shows meanwhile.
    const BOOL bWaiting = !m_pHomeView->IsWindow() || !m_pHomeView->IsWindowVisible() ||
                          (m_bRetryLoading && m_pHomeView->IsNavigationPending());
    if (!bWaiting) {
        m_pMainWebView->OpenUrl(m_strRetryUrl);
        m_bRetryLoading = TRUE;
    }
    if (m_pWnd) m_pWnd->SetTimer(TIMER_START_PAGE, START_PAGE_RETRY_MS);
}

void CStartMenuBlock::OnHomeNavigationDone()
{
    if (!m_pHomeView || m_pHomeView->IsNavigationPending()) return;
    const CString strShown = m_pHomeView->GetLocationURL();
    const CString strErrorPage = WEB_DNSERROR_PREFIX;
    // An address that could not be reached, or a server that answered with
    // an error status (its text, "down", is no page of the site).
    const BOOL bErrorPage = strShown.Left(strErrorPage.GetLength()) == strErrorPage || m_pHomeView->HasLoadFailed();
    if (!m_strAwaitedUrl.IsEmpty()) {
        // The first answer for the page: one refused at once gets the
        // stand-in and its retries (as a slow home page does), not the
        // error page.
        const CString strPage = m_strAwaitedUrl;
        m_strAwaitedUrl.Empty();
        if (m_pWnd) m_pWnd->KillTimer(TIMER_START_PAGE);
        if (bErrorPage) StandInForFailedPage(strPage);
        return;
    }
    if (!m_bRetryLoading || m_strRetryUrl.IsEmpty()) return;
    m_bRetryLoading = FALSE;
    if (!bErrorPage && !IsLocalAddress(strShown)) {
        // The page is on show: the stand-in ends.
        m_strRetryUrl.Empty();
        if (m_pWnd) m_pWnd->KillTimer(TIMER_START_PAGE);
        return;
    }
    // Refused or unreachable: the local page says so and the next try comes.
    StandInForFailedPage(m_strRetryUrl);
}

void CStartMenuBlock::CreateHomeView()
{
    if (m_bHomeViewHeld || m_pHomeView || !m_pWnd || !m_pWnd->IsWindow()) return;
    m_pHomeView = CreateWebBrowser(m_pWnd, CRect(0, 0, 0, 0), START_VIEW_ID);
    if (!m_pHomeView) return;
    m_pMainWebView = std::make_unique<CMainWebView>();
    m_pMainWebView->Attach(m_pHomeView);
    m_pHomeView->SetNavigationDone([this] {
        OnHomeNavigationDone();
        // A home page that failed is shown as the local page standing in
        // for it, once that has loaded: never the error in between.
        if (m_bHomePageReady || m_pHomeView->IsNavigationPending()) return;
        m_bHomePageReady = TRUE;
        // The next paint shows the page in place of the menus.
        if (m_pWnd && m_pWnd->IsWindow()) m_pWnd->Invalidate(FALSE);
    });
    m_pHomeView->ShowWindow(SW_HIDE);
    OpenHomeUrl(GetStartAddress());
}

void CStartMenuBlock::ReleaseHomeView()
{
    if (!m_bHomeViewHeld) return;
    m_bHomeViewHeld = FALSE;
    const CString strHeld = m_strHeldUrl;
    m_strHeldUrl.Empty();
    CreateHomeView();
    if (!strHeld.IsEmpty()) NavigateHome(strHeld);
    // The next paint shows the window where the home screen is up.
    if (m_pWnd && m_pWnd->IsWindow()) m_pWnd->Invalidate(FALSE);
}

void CStartMenuBlock::ShowHomeWindow(BOOL bShow)
{
    if (!bShow) {
        if (m_pShownView && m_pShownView->IsWindow()) m_pShownView->ShowWindow(SW_HIDE);
        return;
    }
    CloseNewsWindow();
    CloseRadarWindow();
    if (!m_pShownView) {
        CreateHomeView();
        m_pShownView = m_pHomeView;
    }
    // Until its first page has loaded the window stays hidden and the menus
    // are drawn: a start screen is never an empty page.
    if (m_pShownView && m_pShownView->IsWindow() && m_bHomePageReady) {
        const BOOL bWasVisible = m_pShownView->IsWindowVisible();
        if (m_pWnd) m_pShownView->MoveWindow(&m_pWnd->m_rcBlock, TRUE);
        m_pShownView->ShowWindow(SW_SHOW);
        m_pShownView->Invalidate(FALSE);
        if (!bWasVisible && IsHomeAddress(m_strAwaitedUrl) && m_pWnd)
            m_pWnd->SetTimer(TIMER_START_PAGE, START_PAGE_WAIT_MS);
        // The menu is worked by keys: they go to the view, not the page.
        if (!bWasVisible && m_pWnd) m_pWnd->SetFocus();
    }
    if (m_pWnd) m_pWnd->m_nLastScreen = SCREEN_HOME;
}

void CStartMenuBlock::NavigateHome(const CString& strUrl)
{
    if (m_bHomeViewHeld) {
        m_strHeldUrl = strUrl;
        return;
    }
    CreateHomeView();
    if (!m_pShownView) m_pShownView = m_pHomeView;
    OpenHomeUrl(strUrl);
}

CString CStartMenuBlock::GetShownUrl() const
{
    return m_pHomeView ? m_pHomeView->GetLocationURL() : CString();
}
