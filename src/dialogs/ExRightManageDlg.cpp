#include "dialogs/ExRightManageDlg.h"

#include <cctype>
#include <cstdlib>

#include "data/DataTables.h"
#include "data/StockGroup.h"
#include "dialogs/ExRightEditDlg.h"
#include "dialogs/KeyWizardDlg.h"
#include "platform/Controls.h"

namespace {

constexpr char kImportFile[] = "tvcq.txt";
constexpr char kAllStocksClass[] = "系统板块类";
constexpr char kAllStocksName[] = "全部股票";

}  // namespace

CExRightManageDlg::CExRightManageDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_records.m_nOrder = 0;  // newest first
}

int CExRightManageDlg::DoModal()
{
    GetDataTables().BeginExRightVisit();
    const int nResult = CDialog::DoModal();
    // Whatever ended it but a stored 退出 (Esc, the close box) leaves the
    // table as the files hold it; after 退出 there is no visit left to drop.
    GetDataTables().DropExRightVisit();
    return nResult;
}

CString CExRightManageDlg::FormatValue(int32_t nValue)
{
    return ExRightRecord::FormatPerTen(nValue);
}

BOOL CExRightManageDlg::CreateControls()
{
    SetCaption("除权数据管理");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(300, 204);
    CRect rcGrid(7, 7, 293, 79);
    MapDialogRect(&rcGrid);
    if (!m_stockGrid.Create(nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, rcGrid, this, IDC_STOCK_GRID)) return FALSE;
    AddStatic(IDC_STATUS, "除权除息,每十股:", 7, 84, 200, 10);
    AddListCtrl(IDC_RECORD_LIST, 7, 96, 286, 82, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, &m_recordList);
    AddButton(IDC_ADD, "新增", 7, 184, 48, 14);
    AddButton(IDC_MODIFY, "修改", 61, 184, 48, 14);
    AddButton(IDC_DELETE, "删除", 115, 184, 48, 14);
    AddButton(IDC_IMPORT, "导入", 169, 184, 48, 14);
    AddButton(IDOK, "退出", 245, 184, 48, 14, BS_DEFPUSHBUTTON);
    return TRUE;
}

void CExRightManageDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STATUS, m_strStatus);
}

BOOL CExRightManageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect rcList;
    m_recordList.GetWindowRect(&rcList);
    const int nWidth = rcList.Width();
    m_recordList.SetExtendedStyle(m_recordList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_recordList.InsertColumn(0, "除权日", LVCFMT_LEFT, nWidth / 4);
    m_recordList.InsertColumn(1, "红利", LVCFMT_LEFT, nWidth / 6);
    m_recordList.InsertColumn(2, "送股", LVCFMT_LEFT, nWidth / 6);
    m_recordList.InsertColumn(3, "配股", LVCFMT_LEFT, nWidth / 6);
    m_recordList.InsertColumn(4, "配股价", LVCFMT_LEFT, nWidth / 6);

    m_stockGrid.m_group.m_strClass = kAllStocksClass;
    m_stockGrid.m_group.m_strName = kAllStocksName;
    m_stockGrid.m_group.m_nTypeMask = GetAllStocksTypeMask();
    m_stockGrid.m_group.LoadGroup();
    m_stockGrid.m_nColumns = 3;
    m_stockGrid.m_nRows = 4;
    // The grid marks the first stock and tells it, so the dialog shows that
    // stock's records from the start and 新增 books to it; an empty sector
    // leaves 新增 waiting for a stock.
    EnableAdd();
    m_stockGrid.FillStocks(m_nStockCode);
    return TRUE;
}

void CExRightManageDlg::EnableAdd()
{
    if (CWnd* pAdd = GetDlgItem(IDC_ADD)) pAdd->EnableWindow(m_nStockCode > 0);
}

BOOL CExRightManageDlg::OnCommand(UINT nID, UINT nCode)
{
    switch (nID) {
    case IDC_STOCK_GRID:
        if (nCode == CItemListCtrl::ITEM_MARKED) OnClickStockGrid();
        return TRUE;
    case IDC_ADD: OnAdd(); return TRUE;
    case IDC_MODIFY: OnModify(); return TRUE;
    case IDC_DELETE: OnDelete(); return TRUE;
    case IDC_IMPORT: OnImport(); return TRUE;
    default: return CDialog::OnCommand(nID, nCode);
    }
}

BOOL CExRightManageDlg::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    if (nID == IDC_RECORD_LIST && pHdr) {
        const auto* pItem = reinterpret_cast<const NMITEMACTIVATE*>(pHdr);
        if (pHdr->code == NM_CLICK) {
            OnClickRecordList(pItem->iItem);
            return TRUE;
        }
        if (pHdr->code == NM_DBLCLK) {
            OnModify();
            return TRUE;
        }
    }
    return CDialog::OnNotify(nID, pHdr, pResult);
}

void CExRightManageDlg::OnClickStockGrid()
{
    // The grid keeps its marked item when a click hits none; a hit (on the
    // marked item too) tells its stock.
    const int nFullCode = m_stockGrid.GetSelectedStock();
    if (nFullCode > 0) SetStock(nFullCode);
}

void CExRightManageDlg::OnClickRecordList(int nItem)
{
    if (nItem >= 0) {
        m_nSelected = nItem;
        return;
    }
    if (m_nSelected >= 0 && m_nSelected < m_recordList.GetItemCount())
        m_recordList.SetItemState(m_nSelected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

BOOL CExRightManageDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_CHAR && pMsg->wParam < 0x80 && std::isalnum(static_cast<int>(pMsg->wParam))) {
        CString strItem;
        if (RunKeyWizard(static_cast<UINT>(pMsg->wParam), strItem)) OnKeyWizardChoice(strItem);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CExRightManageDlg::RunKeyWizard(UINT nChar, CString& strItemText)
{
    strItemText.Empty();
    CKeyWizardDlg wizard(this);
    wizard.m_bStockOnly = TRUE;
    // Only what the grid holds: a code typed names its stock, not an index
    // of the same digits.
    wizard.m_nTypeMask = m_stockGrid.m_group.m_nTypeMask;
    wizard.StartWithTypedKey(static_cast<int>(nChar));
    if (wizard.DoModal() != IDOK || !wizard.m_pSelEntry) return FALSE;
    // The entry's code is the stock's full code.
    strItemText = wizard.m_pSelEntry->m_strCode;
    return TRUE;
}

void CExRightManageDlg::OnKeyWizardChoice(const CString& strItemText)
{
    const int nFullCode = std::atoi(strItemText);
    if (m_stockGrid.SelectStock(nFullCode)) SetStock(nFullCode);
}

void CExRightManageDlg::WriteBack()
{
    if (!m_bModified) return;
    // Records of no stock are never booked (code 0 names none).
    if (m_nStockCode > 0) GetDataTables().SetStockExRights(m_records, m_nStockCode, m_shown);
    m_shown = m_records;
    m_bModified = FALSE;
}

void CExRightManageDlg::SetStock(int nFullCode)
{
    WriteBack();
    m_records.RemoveAll();
    m_nStockCode = nFullCode;
    m_nSelected = 0;
    GetDataTables().GetStockExRights(m_records, nFullCode);
    m_shown = m_records;
    FillRecordList();
    EnableAdd();
}

void CExRightManageDlg::FillRecordList()
{
    m_recordList.DeleteAllItems();
    const int nSize = m_records.GetSize();
    if (m_nSelected >= nSize) m_nSelected = nSize - 1;
    if (m_nSelected < 0) m_nSelected = 0;
    for (int i = 0; i < nSize; ++i) {
        const ExRightRecord* p = m_records.ElementAt(i);
        CString strDate;
        strDate.Format("%04ld/%02ld/%02ld", static_cast<long>(p->m_nDate / 10000),
                       static_cast<long>(p->m_nDate / 100 % 100), static_cast<long>(p->m_nDate % 100));
        const int nRow = m_recordList.InsertItem(i, strDate);
        if (nRow < 0) continue;
        m_recordList.SetItemText(nRow, 1, FormatValue(p->m_nDividend * 10));
        m_recordList.SetItemText(nRow, 2, FormatValue(p->m_nBonusShares * 10));
        m_recordList.SetItemText(nRow, 3, FormatValue(p->m_nRightsShares * 10));
        m_recordList.SetItemText(nRow, 4, FormatValue(p->m_nRightsPrice));
    }
    if (m_nSelected < nSize)
        m_recordList.SetItemState(m_nSelected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CExRightManageDlg::OnAdd()
{
    // The record is the stock's that was shown when the user asked for it,
    // whatever the dialog shows once the record dialog ends.
    const int nStockCode = m_nStockCode;
    if (nStockCode <= 0) return;  // no stock shown: nothing to book the record to
    CExRightEditDlg dlg(this);
    dlg.m_time = GetDataTables().GetTradeDate();
    if (dlg.DoModal() != IDOK) return;
    ShowStockAgain(nStockCode);
    ExRightRecord rec = dlg.ToRecord();
    rec.m_nCode = nStockCode % 1000000;
    const int nIndex = m_records.InsertSorted(rec);
    if (nIndex < 0) {
        TellDateTaken(rec.m_nDate, TRUE);
        return;
    }
    m_nSelected = nIndex;
    FillRecordList();
    m_bModified = TRUE;
}

void CExRightManageDlg::OnModify()
{
    if (m_nSelected < 0 || m_nSelected >= m_records.GetSize()) return;
    const int nStockCode = m_nStockCode;
    const ExRightRecord old = *m_records.ElementAt(m_nSelected);
    CExRightEditDlg dlg(this);
    dlg.SetFromRecord(old);
    if (dlg.DoModal() != IDOK) return;
    // The change is the record's that was opened, of the stock it belongs to.
    if (ShowStockAgain(nStockCode)) {
        m_nSelected = m_records.Find(old);
        if (m_nSelected < 0) return;
    }
    ExRightRecord rec = dlg.ToRecord();
    rec.m_nCode = old.m_nCode;
    // Another record of the stock on the new date refuses the change.
    const int nOther = m_records.Find(rec);
    if (nOther >= 0 && nOther != m_nSelected) {
        TellDateTaken(rec.m_nDate, FALSE);
        return;
    }
    m_records.RemoveAt(m_nSelected);
    const int nIndex = m_records.InsertSorted(rec);
    if (nIndex >= 0) m_nSelected = nIndex;
    FillRecordList();
    m_bModified = TRUE;
}

void CExRightManageDlg::TellDateTaken(int nDate, BOOL bAdd)
{
    CString strText;
    strText.Format("该股票%04d/%02d/%02d已有除权数据,%s\n要更改这一天的数据,请选中它后按“修改”。", nDate / 10000,
                   nDate / 100 % 100, nDate % 100, bAdd ? "新增的数据没有存入。" : "修改后的数据没有存入。");
    ::MessageBox(strText, "警告", MB_OK | MB_ICONEXCLAMATION);
}

BOOL CExRightManageDlg::ShowStockAgain(int nFullCode)
{
    if (m_nStockCode == nFullCode) return FALSE;
    m_stockGrid.SelectStock(nFullCode);
    SetStock(nFullCode);
    return TRUE;
}

void CExRightManageDlg::OnDelete()
{
    if (m_nSelected < 0 || m_nSelected >= m_records.GetSize()) return;
    m_records.RemoveAt(m_nSelected);
    FillRecordList();
    m_bModified = TRUE;
}

void CExRightManageDlg::OnImport()
{
    UpdateData(TRUE);
    m_strStatus = "正在引入除权数据...";
    UpdateData(FALSE);
    UpdateWindow();

    // The file is read into a table of its own: the application's table is
    // replaced only when the file gave records, so a bad file loses nothing.
    // What the user did here stays over the file's events, as over a
    // download's.
    CExRightArray imported;
    const int nInserted = ImportExRightText(kImportFile, imported, FALSE);
    if (nInserted < 0) {
        ::MessageBox("引入文本除权文件不可读!", "警告", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (nInserted > 0) {
        // What the user did to the stock on show is noted before the file's
        // events come, then the stock shows the list they give at once: an
        // edit made next works on that list, not on the one before.
        WriteBack();
        GetDataTables().ImportExRights(imported);
        if (m_nStockCode > 0) SetStock(m_nStockCode);
    }
    m_strStatus = nInserted > 0 ? "引入完毕!" : "引入失败!";
    UpdateData(FALSE);
}

void CExRightManageDlg::OnOK()
{
    WriteBack();
    if (GetDataTables().KeepExRightVisit()) {
        EndDialog(IDOK);
        return;
    }
    // Every file stays as it was and the dialog with what the user left, for
    // another try (or Esc, which drops it).
    ReportSaveFailure("除权文件");
}
