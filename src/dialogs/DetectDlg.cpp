/*
 * Runs two linked lists under a stock picker: the upper list is queried by the stock code in
 * m_strCode, and a double click on one of its rows queries the lower list by that row's first
 * column. A double click in the lower list sends a key command for the stock in that row.
 * CDetectDlgBase holds this flow, the sorting and the saved window place, while the derived
 * dialogs supply the columns and the two queries. Cancelling hides the window, so its contents
 * stay for the next show.
 */
#include "dialogs/DetectDlg.h"

#include <cstdlib>
#include <cstring>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "dialogs/RangeStat.h"
#include "platform/Database.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

namespace {
constexpr char kIni[] = "TVORK.ini";
}

// The key prefix keeps the saved places of the dialogs apart in the shared ini section, as in
// "GDWndLeft" and "ZLWndLeft".
CDetectDlgBase::CDetectDlgBase(UINT nIDTemplate, CWnd* pParent, const char* pszKeyPrefix, int nMinWidth,
                               int nMinHeight, const char* pszCaption, UINT nUpperId, UINT nLowerId)
    : CDialog(nIDTemplate, pParent), m_nUpperId(nUpperId), m_nLowerId(nLowerId), m_strKeyPrefix(pszKeyPrefix),
      m_nMinWidth(nMinWidth), m_nMinHeight(nMinHeight), m_pszCaption(pszCaption)
{
}

BOOL CDetectDlgBase::CreateControls()
{
    SetCaption(m_pszCaption);
    SetDialogStyle(WS_CAPTION | WS_SYSMENU);
    SetDialogSize(350, 270);
    // The entries begin with the code, so CBS_SORT orders the stocks by code.
    AddComboBox(1199, 5, 5, 120, 200, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, &m_stockCombo);
    AddButton(IDCANCEL, "关闭", 295, 5, 50, 14);
    AddListCtrl(m_nUpperId, 5, 25, 340, 110, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, &m_upperList);
    AddListCtrl(m_nLowerId, 5, 140, 340, 125, LVS_REPORT | LVS_SINGLESEL, &m_lowerList);
    return TRUE;
}

void CDetectDlgBase::RunFirstQuery()
{
    // Cleared before the query, so a missing database or a failed query leaves an empty list and
    // not the rows of the previous stock.
    m_upperList.DeleteAllItems();
    std::vector<DetectorRow> rows;
    if (m_pDatabase && QueryUpper(*m_pDatabase, rows)) FillList(m_upperList, rows);
}

void CDetectDlgBase::RunSecondQuery()
{
    const int nRow = m_upperList.GetNextItem(-1, LVNI_SELECTED);
    // Without a selected row the lower list keeps what it shows.
    if (nRow < 0) return;
    const CString strText = m_upperList.GetItemText(nRow, 0);
    m_lowerList.DeleteAllItems();
    std::vector<DetectorRow> rows;
    if (m_pDatabase && QueryLower(*m_pDatabase, strText, rows)) FillList(m_lowerList, rows);
}

BOOL CDetectDlgBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    const int l = static_cast<int>(GetPrivateProfileInt("Receive", m_strKeyPrefix + "WndLeft", 0, kIni));
    const int r = static_cast<int>(GetPrivateProfileInt("Receive", m_strKeyPrefix + "WndRight", 0, kIni));
    const int t = static_cast<int>(GetPrivateProfileInt("Receive", m_strKeyPrefix + "WndTop", 0, kIni));
    const int b = static_cast<int>(GetPrivateProfileInt("Receive", m_strKeyPrefix + "WndBottom", 0, kIni));
    // Keys that are not there read as 0, which makes the size 0 and leaves the window where it is.
    // The saved size must exceed the minimum in both directions to be used.
    if (r - l > m_nMinWidth && b - t > m_nMinHeight) MoveWindow(l, t, r - l, b - t, TRUE);

    if (!m_pDatabase || !m_pDatabase->IsOpen()) {
        AfxMessageBox("初始化数据库错误!");
        // The message is posted, not sent, so this method returns before the close is handled.
        // OnClose then destroys the window, as there is no open database.
        PostMessage(WM_CLOSE);
        return 0;
    }
    int w = 12;
    if (CDC* pDC = GetDC()) {
        w = pDC->GetTextExtent(CString("时")).cx;
        ReleaseDC(pDC);
    }
    // Column widths are multiples of the width of one Chinese character, with 12 pixels when it
    // can't be measured: a column of w * 5 is then 60 wide.
    BuildColumns(w > 0 ? w : 12);
    for (CGoods* pStock : GetDataTables().GetStocks()) {
        if (!pStock || pStock->IsIndex()) continue;
        // The code must come first: SelectStock and OnSelChangeStock take the first six characters
        // of the entry as the code.
        m_stockCombo.AddString(pStock->GetCodeText() + " " + pStock->GetName());
    }
    // Must run before the first query, since it puts "000001" into m_strCode when no code was
    // given.
    SelectStock(m_strCode);
    RunFirstQuery();
    return TRUE;
}

void CDetectDlgBase::SelectStock(const CString& strCode)
{
    m_strCode = strCode.IsEmpty() ? CString("000001") : strCode;
    // Before the window exists only the code is stored, and OnInitDialog selects the entry later.
    if (!m_stockCombo.GetSafeHwnd()) return;
    for (int i = 0; i < m_stockCombo.GetCount(); ++i) {
        CString strText;
        m_stockCombo.GetLBText(i, strText);
        if (strText.Left(6) == m_strCode) {
            m_stockCombo.SetCurSel(i);
            return;
        }
    }
    // A code without an entry clears the selection but stays in m_strCode, so queries still use
    // it.
    m_stockCombo.SetCurSel(-1);
}

void CDetectDlgBase::OnSelChangeStock()
{
    const int n = m_stockCombo.GetCurSel();
    if (n < 0) return;
    CString strText;
    m_stockCombo.GetLBText(n, strText);
    m_strCode = strText;
    if (m_strCode.GetLength() > 6) {
        m_strCode = m_strCode.Left(6);
        RunFirstQuery();
    }
}

void CDetectDlgBase::OnDblClkStock()
{
    const int nRow = m_lowerList.GetNextItem(-1, LVNI_SELECTED);
    if (nRow < 0 || !m_runKeyCommand) return;
    // Column 1 holds the stock code in the lower list of both dialogs; a new derived dialog has to
    // keep that place.
    const CString strCode = m_lowerList.GetItemText(nRow, 1);
    const int nCode = std::atoi(strCode);
    CString strText;
    // Brings back the leading zeros that atoi dropped: "000001" becomes 1 and then "000001" again.
    strText.Format("%06d", nCode);
    CDataTables& tables = GetDataTables();
    // The number with 1000000 added is tried first. For 600000 that is 1600000, and the command is
    // "1600000"; failing that, 600000 itself is looked up and the command is "0600000".
    if (tables.FindStock(nCode + 1000000)) m_runKeyCommand("1" + strText);
    else if (tables.FindStock(nCode)) m_runKeyCommand("0" + strText);
}

void CDetectDlgBase::FillList(CListCtrl& list, const std::vector<DetectorRow>& rows)
{
    list.DeleteAllItems();
    for (size_t i = 0; i < rows.size(); ++i) {
        const DetectorRow& r = rows[i];
        const int nRow = list.InsertItem(list.GetItemCount(), r.empty() ? CString() : r[0]);
        for (size_t c = 1; c < r.size(); ++c) list.SetItemText(nRow, static_cast<int>(c), r[c]);
        // The row's index in the result identifies the item after sorting has moved it.
        // CompareRows finds its items by this number.
        list.SetItemData(nRow, static_cast<DWORD_PTR>(i));
    }
}

int CDetectDlgBase::CompareRows(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    auto* pDlg = reinterpret_cast<CDetectDlgBase*>(lParamSort);
    const int nList = pDlg->m_nSortingList;
    CListCtrl& list = nList == 0 ? pDlg->m_upperList : pDlg->m_lowerList;
    int n1 = -1, n2 = -1;
    // The sort passes item data and not positions, so the current row of each item has to be
    // searched before its text can be read.
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (static_cast<LPARAM>(list.GetItemData(i)) == lParam1) n1 = i;
        if (static_cast<LPARAM>(list.GetItemData(i)) == lParam2) n2 = i;
    }
    if (n1 < 0 || n2 < 0) return 0;
    const int nCol = pDlg->m_nSortCol[nList], nDir = pDlg->m_nSortDir[nList];
    return CompareSortTexts(list.GetItemText(n1, nCol), list.GetItemText(n2, nCol), pDlg->IsTextColumn(nList, nCol),
                            nDir);
}

void CDetectDlgBase::SortList(int nList, int nColumn)
{
    // A second click on the same column turns the direction round: 4 - 1 = 3 and 4 - 3 = 1. A
    // click on another column keeps the list's direction.
    if (nColumn == m_nSortCol[nList]) m_nSortDir[nList] = static_cast<short>(4 - m_nSortDir[nList]);
    else m_nSortCol[nList] = static_cast<short>(nColumn);
    // CompareRows is static and gets only the dialog pointer, so the list to compare in must be
    // set before the sort starts.
    m_nSortingList = nList;
    (nList == 0 ? m_upperList : m_lowerList).SortItems(&CDetectDlgBase::CompareRows, reinterpret_cast<DWORD_PTR>(this));
}

BOOL CDetectDlgBase::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    if (pHdr && (nID == m_nUpperId || nID == m_nLowerId)) {
        const int nList = nID == m_nUpperId ? 0 : 1;
        if (pHdr->code == LVN_COLUMNCLICK) {
            SortList(nList, reinterpret_cast<NMLISTVIEW*>(pHdr)->iSubItem);
            return TRUE;
        }
        if (pHdr->code == NM_DBLCLK) {
            if (nList == 0) RunSecondQuery();
            else OnDblClkStock();
            return TRUE;
        }
    }
    return CDialog::OnNotify(nID, pHdr, pResult);
}

BOOL CDetectDlgBase::OnCommand(UINT nID, UINT nCode)
{
    if (nID == 1199 && nCode == CBN_SELCHANGE) {
        OnSelChangeStock();
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}

void CDetectDlgBase::OnCancel()
{
    ShowWindow(SW_HIDE);
}

void CDetectDlgBase::OnClose()
{
    // Without a database the dialog closes itself for good.
    if (!m_pDatabase || !m_pDatabase->IsOpen()) {
        DestroyWindow();
        return;
    }
    ShowWindow(SW_HIDE);
}

void CDetectDlgBase::OnDestroy()
{
    CDialog::OnDestroy();
    CRect rc;
    GetWindowRect(&rc);
    // Writes under the same section and prefixed keys that OnInitDialog reads.
    auto put = [this](const char* pszKey, int n) {
        CString s;
        s.Format("%d", n);
        WritePrivateProfileString("Receive", m_strKeyPrefix + pszKey, s, kIni);
    };
    put("WndLeft", rc.left);
    put("WndRight", rc.right);
    put("WndTop", rc.top);
    put("WndBottom", rc.bottom);
}

// ---------------------------------------------------------------------------

CHolderDetectDlg::CHolderDetectDlg(CWnd* pParent)
    : CDetectDlgBase(IDD, pParent, "GD", 532, 419, "股东探测器", IDC_HOLDERS, IDC_HOLDER_STOCKS)
{
}

void CHolderDetectDlg::BuildColumns(int w)
{
    m_upperList.InsertColumn(0, "股东名称", LVCFMT_CENTER, w * 20);
    m_upperList.InsertColumn(1, "持肢数量", LVCFMT_CENTER, w * 5);
    m_upperList.InsertColumn(2, "持股比例", LVCFMT_CENTER, w * 5);
    // The order must match the fields of a row from QueryHolderStocks, because FillList puts field
    // c into column c.
    const char* const lower[] = {"股票简称", "股票代码", "历次日期", "持股数量", "持股比例"};
    for (int i = 0; i < 5; ++i) m_lowerList.InsertColumn(i, lower[i], LVCFMT_CENTER, w * 5);
}

BOOL CHolderDetectDlg::QueryUpper(CDatabase& db, std::vector<DetectorRow>& rows)
{
    return QueryStockHolders(db, m_strCode, rows);
}

BOOL CHolderDetectDlg::QueryLower(CDatabase& db, const CString& strUpperText, std::vector<DetectorRow>& rows)
{
    // The holder's name is kept in the dialog as well as passed to the query.
    m_strHolder = strUpperText;
    return QueryHolderStocks(db, m_strHolder, rows);
}

// ---------------------------------------------------------------------------

CMainForceDetectDlg::CMainForceDetectDlg(CWnd* pParent)
    : CDetectDlgBase(IDD, pParent, "ZL", 530, 413, "主力探测器", IDC_SEATS, IDC_SEAT_STOCKS)
{
}

void CMainForceDetectDlg::BuildColumns(int w)
{
    m_upperList.InsertColumn(0, "营 业 部", LVCFMT_LEFT, w * 21);
    m_upperList.InsertColumn(1, "总    额", LVCFMT_RIGHT, w * 6);
    m_upperList.InsertColumn(2, "发布时间", LVCFMT_CENTER, w * 5);
    m_lowerList.InsertColumn(0, "股票简称", LVCFMT_CENTER, w * 5);
    m_lowerList.InsertColumn(1, "股票代码", LVCFMT_CENTER, w * 5);
    m_lowerList.InsertColumn(2, "发布时间", LVCFMT_CENTER, w * 5);
    m_lowerList.InsertColumn(3, "总    额", LVCFMT_CENTER, w * 6);
}

BOOL CMainForceDetectDlg::QueryUpper(CDatabase& db, std::vector<DetectorRow>& rows)
{
    return QueryStockSeats(db, m_strCode, rows);
}

BOOL CMainForceDetectDlg::QueryLower(CDatabase& db, const CString& strUpperText, std::vector<DetectorRow>& rows)
{
    CString strSeat = strUpperText;
    // Blanks at the end of the listed text are cut before the query, on a copy because the
    // parameter is const.
    strSeat.TrimRight();
    return QuerySeatStocks(db, strSeat, rows);
}
