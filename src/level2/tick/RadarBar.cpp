#include "level2/tick/RadarBar.h"

#include <algorithm>
#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/BlockHost.h"
#include "data/DataTables.h"
#include "level2/tick/RadarList.h"
#include "level2/tick/ViewKeys.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/Profile.h"
#include "platform/SystemMetrics.h"

namespace {

// The template's default size of the bar.
constexpr int kDefaultWidth = 560;
constexpr int kDefaultHeight = 220;
constexpr COLORREF kListText = RGB(0xFF, 0xFF, 0x00);

const RadarBarSetup kSetups[4] = {
    {RADAR_TODAY_SCAN, "黑马雷达", "RadarLeft", "RadarTop", RGB(0x00, 0x00, 0x80)},
    {RADAR_TRACKING, "快马加鞭", "QuickHorseLeft", "QuickHorseTop", RGB(0x80, 0x00, 0x00)},
    {RADAR_RISK, "老马识途", "OldHorseLeft", "OldHorseTop", RGB(0x00, 0x80, 0x00)},
    {RADAR_HISTORY, "黑马金牌榜", "GoldMedalLeft", "GoldMedalTop", RGB(0xC0, 0x80, 0x00)},
};

}  // namespace

const RadarBarSetup* GetRadarBarSetup(int n) { return n >= 1 && n <= 4 ? &kSetups[n - 1] : nullptr; }

CPoint RadarBarPosition(int nLeft, int nTop, int cxDesktop, int cyDesktop)
{
    return CPoint(nLeft < 0 || nLeft >= cxDesktop ? 0 : nLeft, nTop < 0 || nTop >= cyDesktop ? 300 : nTop);
}

CRadarBar::CRadarBar(short nCategory) : m_nCategory(nCategory), m_dwDataID(GetDataTables().NextRequestSerial()) {}

CRadarBar::~CRadarBar() { CancelData(); }

BOOL CRadarBar::CreateBar(CWnd* pParentFrame, const RadarBarSetup& setup, BOOL bResizable)
{
    const CPoint pt = RadarBarPosition(static_cast<int>(GetPrivateProfileInt("Receive", setup.pszLeftKey, 0, "TVORK.ini")),
                                       static_cast<int>(GetPrivateProfileInt("Receive", setup.pszTopKey, 300, "TVORK.ini")),
                                       GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const CRect rc(pt.x, pt.y, pt.x + kDefaultWidth, pt.y + kDefaultHeight);
    if (!CreateEx(WS_EX_TOOLWINDOW, setup.pszCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, rc,
                  pParentFrame, RADAR_BAR_TEMPLATE))
        return FALSE;
    ShowWindow(SW_HIDE);
    m_bResizable = bResizable;
    m_sizeDocked = m_sizeFloating = CSize(kDefaultWidth, kDefaultHeight);
    m_nSortDirection = 1;
    m_strCaption = m_strCategory = setup.pszCaption;
    CRect rcClient;
    GetClientRect(&rcClient);
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, rcClient, this,
                       RADAR_BAR_LIST_ID))
        return FALSE;
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.SetBkColor(setup.crBack);
    m_list.SetTextColor(kListText);
    CDC* pDC = m_list.GetDC();
    const int w = pDC ? std::max<int>(pDC->GetTextExtent("6").cx, 1) : 8;
    if (pDC) m_list.ReleaseDC(pDC);
    int nColumn = 0;
    for (const RadarColumn& c : GetRadarBarColumns(m_nCategory))
        m_list.InsertColumn(nColumn++, c.caption, LVCFMT_CENTER, c.nWidthX * w);
    // Wide enough for every column: the template's width cut the last ones
    // in the list's font.
    GrowToColumns();
    return TRUE;
}

void CRadarBar::GrowToColumns()
{
    CRect rcClient;
    GetClientRect(&rcClient);
    const int cx = ColumnsWidth();
    if (cx <= rcClient.Width()) return;
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    const int cxWindow = rcWindow.Width() + cx - rcClient.Width();
    // Grown to the right while the screen has room there, else to the left.
    const int xLeft = std::max(0, std::min<int>(rcWindow.left, GetSystemMetrics(SM_CXSCREEN) - cxWindow));
    MoveWindow(xLeft, rcWindow.top, cxWindow, rcWindow.Height());
    m_sizeDocked.cx = m_sizeFloating.cx = cx;
}

int CRadarBar::ColumnsWidth() const
{
    int cx = 0;
    for (int i = 0; i < static_cast<int>(GetRadarBarColumns(m_nCategory).size()); ++i) cx += m_list.GetColumnWidth(i);
    // The list's border and its vertical scroll bar once the rows fill it.
    return cx + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL);
}

CSize CRadarBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) {
        if (dwMode & LM_STRETCH) return (dwMode & LM_HORZ) ? CSize(32767, m_sizeDocked.cy) : CSize(m_sizeDocked.cx, 32767);
        return m_sizeDocked;
    }
    if (dwMode & LM_MRUWIDTH) return m_sizeFloating;
    if (dwMode & LM_LENGTHY) {
        m_sizeFloating.cy = nLength;
        if (m_bResizable) m_sizeDocked.cy = nLength;
        return CSize(m_sizeFloating.cx, nLength);
    }
    m_sizeFloating.cx = nLength;
    if (m_bResizable) m_sizeDocked.cx = nLength;
    return CSize(nLength, m_sizeFloating.cy);
}

void CRadarBar::ShowBar(BOOL bShow)
{
    if (!GetSafeHwnd()) return;
    // Shown again, the bar comes back where the user left it.
    if (!bShow && IsWindowVisible()) GetWindowRect(&m_rcLeft);
    m_bShown = bShow;
    ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    if (!bShow) {
        CancelData();
        return;
    }
    RequestData();
    // Worked by keyboard alone: the arrows move in the list at once, the
    // other keys go on to the view (OnListKey).
    // With no row chosen yet, Down chooses the first.
    SetForegroundWindow();
    m_list.SetFocus();
}

void CRadarBar::OnClose() { ShowBar(FALSE); }

void CRadarBar::OnSize(UINT, int cx, int cy)
{
    if (m_list.GetSafeHwnd()) m_list.MoveWindow(0, 0, cx, cy);
}

void CRadarBar::RequestData()
{
    if (GetBlockHost()) SendRadarRequest(static_cast<DWORD>(m_dwDataID), m_nCategory);
}

void CRadarBar::Restart()
{
    if (!GetSafeHwnd()) return;
    m_list.DeleteAllItems();
    m_strCaption = m_strCategory;
    SetWindowText(m_strCaption);
    if (m_bShown) RequestData();
}

void CRadarBar::CancelData()
{
    if (GetBlockHost()) CancelRadarRequest(static_cast<DWORD>(m_dwDataID));
}

void CRadarBar::ProcessData()
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !GetBlockHost()) return;
    CSockData* pData = TakeReply(static_cast<DWORD>(m_dwDataID));
    if (!pData) return;
    RadarReplyHeader h;
    std::vector<RadarRow> rows;
    // A reply of another category leaves the list as it was.
    if (!DecodeRadarReply(pData->m_pReply, pData->m_nReplyLen, m_nCategory, h, rows)) return;
    ApplyRadarPage(m_list, m_nCategory, h, rows, TRUE, kListText);
    // A figure wider than its column widens it, and the bar with it.
    if (FitRadarColumns(m_list)) GrowToColumns();
    m_strCaption = RadarSummaryLine(h, GetDataTables().GetTradeDateInt());
    SetWindowText(m_strCaption);
    if (m_nCategory == RADAR_TODAY_SCAN || m_nCategory == RADAR_TRACKING)
        SortRadarList(m_list, m_nCategory, m_nSortColumn, m_nSortDirection);
    RestoreSelection();
}

void CRadarBar::SortByColumn(int nColumn)
{
    if (nColumn == m_nSortColumn) m_nSortDirection = static_cast<short>(4 - m_nSortDirection);
    else m_nSortColumn = static_cast<short>(nColumn);
    SortRadarList(m_list, m_nCategory, m_nSortColumn, m_nSortDirection);
    RestoreSelection();
}

void CRadarBar::RestoreSelection()
{
    if (m_nSelectedCode != -1) m_nSelected = static_cast<short>(FindRadarItem(m_list, m_nSelectedCode));
    if (m_nSelected < 0 || m_nSelected >= m_list.GetItemCount()) return;
    m_list.SetItemState(m_nSelected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(m_nSelected, FALSE);
}

BOOL CRadarBar::OnListKey(UINT nKey)
{
    switch (nKey) {
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT: return FALSE;
    case VK_RETURN:
        // Enter opens the row's stock as a click does; it never reaches the
        // page, whose chart it would switch.
        OpenRow(m_list.GetNextItem(-1, LVNI_SELECTED));
        return TRUE;
    default: return HandKeyToView(nKey);
    }
}

void CRadarBar::OpenRow(int nItem)
{
    if (nItem < 0 || nItem >= m_list.GetItemCount()) return;
    if (CBlockHost* pHost = GetBlockHost()) pHost->OpenStockOfRow(static_cast<int>(m_list.GetItemData(nItem)));
}

BOOL CRadarBar::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    if (nID != RADAR_BAR_LIST_ID || !pHdr) return CWnd::OnNotify(nID, pHdr, pResult);
    if (pHdr->code == LVN_KEYDOWN) {
        // A key handed on is not the list's too (it would search its rows).
        const BOOL bTaken = OnListKey(reinterpret_cast<const NMLVKEYDOWN*>(pHdr)->wVKey);
        if (pResult) *pResult = bTaken;
        return TRUE;
    }
    const NMLISTVIEW* pNm = reinterpret_cast<const NMLISTVIEW*>(pHdr);
    if (pHdr->code == LVN_COLUMNCLICK) {
        SortByColumn(pNm->iSubItem);
        return TRUE;
    }
    if (pHdr->code == LVN_ITEMCHANGED && pNm->uChanged && pNm->uNewState && pNm->iItem >= 0) {
        const int nCode = static_cast<int>(m_list.GetItemData(pNm->iItem));
        if (nCode != m_nSelectedCode) {
            m_nSelected = static_cast<short>(pNm->iItem);
            m_nSelectedCode = nCode;
            OpenRow(pNm->iItem);
        }
        return TRUE;
    }
    // A click or a double-click on a row opens its stock, the row already
    // selected too (the page may have moved on to another stock since).
    if ((pHdr->code == NM_CLICK || pHdr->code == NM_DBLCLK) && pNm->iItem >= 0) {
        OpenRow(pNm->iItem);
        return TRUE;
    }
    return CWnd::OnNotify(nID, pHdr, pResult);
}
