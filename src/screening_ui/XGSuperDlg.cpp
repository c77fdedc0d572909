/*
 * Screens stocks by lower and upper limits on data fields, each limit pair with a base date. The
 * stock list box is the working range: OnStart turns its lines into codes in m_runRange, the
 * worker SuperScreenProc screens those codes, and the hits then replace the list, so the next run
 * narrows them further unless a new range is chosen. m_conditions and the condition list box keep
 * the same order, so a selected row is also an index into the vector. The code casts every
 * condition to CFieldRangeCond without a check, so no other kind may enter m_conditions.
 */
#include "screening_ui/XGSuperDlg.h"

#include <algorithm>

#include "controls/WorkerProgressDlg.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/Controls.h"
#include "screening/ScreeningRun.h"
#include "screening_ui/QuickCondDlg.h"
#include "screening_ui/ScreeningDlgSupport.h"

namespace {

// The text itself is stored as a condition's m_strField and looked up again in OnSelectCondition,
// so a reworded name no longer matches conditions made with the old one.
const char* const kFields[] = {"收盘价", "成交量", "成交金额", "涨跌百分比", "量变化", "市盈率", "换手率",
                               "低开",   "高开",   "收阳",     "收阴",       "红三兵", "庄股"};

}  // namespace

CXGSuperDlg::CXGSuperDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_strResultClass = SYSTEM_GROUP_CLASS;
    m_tDate = ScreeningBaseDate();
}

BOOL CXGSuperDlg::CreateControls()
{
    SetCaption("超级组合选股");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(195, 210);
    AddGroupBox(static_cast<UINT>(-1), "条件设置", 3, 2, 189, 66);
    AddButton(IDC_RANGE, "切换选股范围", 8, 12, 60, 14);
    AddStatic(IDC_RANGE_LABEL, "全部A股", 72, 15, 115, 10, 0, &m_stRange);
    AddStatic(static_cast<UINT>(-1), "指标", 8, 32, 20, 10);
    AddComboBox(IDC_FIELDS, 30, 30, 60, 120, CBS_DROPDOWNLIST | WS_VSCROLL, &m_cbFields);
    AddStatic(1030, "大于", 95, 32, 16, 10);
    AddEdit(IDC_LOW, 112, 30, 30, 12, WS_BORDER | ES_AUTOHSCROLL);
    // The label ends where its field begins (it reached a unit into it).
    AddStatic(1031, "小于", 144, 32, 16, 10);
    AddEdit(IDC_HIGH, 161, 30, 27, 12, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(1032, "日期", 8, 50, 20, 10);
    AddDateTime(IDC_DATE, 30, 48, 60, 13);
    AddButton(IDC_ADD, "添加", 95, 48, 30, 14);
    AddButton(IDC_DELETE, "删除", 127, 48, 30, 14);
    // Has the same caption as IDC_SAVE_FILE below but saves the hits into a sector; the other
    // saves the conditions.
    AddButton(IDC_SAVE_RESULT, "保存", 159, 48, 30, 14);
    AddGroupBox(IDC_STOCK_GROUP, "选出股票", 3, 70, 92, 136, &m_grpStocks);
    // LBS_NOTIFY is what makes a list box send LBN_DBLCLK and LBN_SELCHANGE, on which OnCommand
    // relies. Without LBS_SORT the stocks stay in range order.
    AddListBox(IDC_STOCKS, 7, 80, 84, 122, LBS_NOTIFY | WS_VSCROLL | WS_BORDER, &m_lbStocks);
    AddGroupBox(static_cast<UINT>(-1), "选股条件", 98, 70, 94, 100);
    AddListBox(IDC_CONDITIONS, 102, 80, 86, 86, LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER, &m_lbConditions);
    AddButton(IDC_START, "选股", 98, 174, 45, 14, BS_DEFPUSHBUTTON);
    AddButton(IDC_CLEAR, "清空", 147, 174, 45, 14);
    AddButton(IDC_OPEN_FILE, "打开", 98, 191, 30, 14);
    AddButton(IDC_SAVE_FILE, "保存", 130, 191, 30, 14);
    AddButton(IDCANCEL, "退出", 162, 191, 30, 14);
    return TRUE;
}

BOOL CXGSuperDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const char* psz : kFields) m_cbFields.AddString(psz);
    m_cbFields.SetCurSel(0);
    m_group.m_strClass = SYSTEM_GROUP_CLASS;
    m_group.m_nTypeMask = 0x2002;
    // Spelt with a full-width Ａ, unlike the label in CreateControls. Class, mask and name are set
    // before LoadGroup, and m_arStocks is read after it.
    m_group.m_strName = "全部Ａ股";
    m_group.LoadGroup();
    ShowStockList(m_group.m_strName, m_group.m_arStocks);
    return TRUE;
}

void CXGSuperDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_DateTimeCtrl(pDX, IDC_DATE, m_tDate);
    DDX_Text(pDX, IDC_LOW, m_strLow);
    DDX_Text(pDX, IDC_HIGH, m_strHigh);
    DDX_LBString(pDX, IDC_STOCKS, m_strSelStock);
}

void CXGSuperDlg::ShowStockList(const CString& strRange, const std::vector<CGoods*>& stocks)
{
    m_lbStocks.ResetContent();
    // OnStart reads the range back from these lines, so their text must stay in the form
    // RangeEntryCode takes apart.
    for (const CGoods* p : stocks)
        if (p) m_lbStocks.AddString(MakeRangeEntry(*p));
    m_stRange.SetWindowText("测试股票范围:" + strRange);
    CString s;
    s.Format("股票数: %d", static_cast<int>(stocks.size()));
    m_grpStocks.SetWindowText(s);
}

void CXGSuperDlg::RefreshConditionList()
{
    m_lbConditions.ResetContent();
    for (const auto& c : m_conditions) m_lbConditions.AddString(c->Describe());
    // Selects the last condition; an empty list gives -1, which clears the selection. Setting it
    // from code sends no LBN_SELCHANGE, so the edit fields keep their contents.
    m_lbConditions.SetCurSel(m_lbConditions.GetCount() - 1);
}

void CXGSuperDlg::OnAdd()
{
    UpdateData(TRUE);
    const int nSel = m_cbFields.GetCurSel();
    CString strField;
    if (nSel >= 0) m_cbFields.GetLBText(nSel, strField);
    if (strField.IsEmpty()) {
        AfxMessageBox("当前没有选股条件!");
        return;
    }
    CFieldRangeCond* pCond = nullptr;
    // A field has at most one condition made here: adding 收盘价 with 10 to 20 and then with 15 to 30
    // leaves a single condition, 15 to 30, in its old place.
    for (const auto& c : m_conditions) {
        auto* p = static_cast<CFieldRangeCond*>(c.get());
        if (p->m_strField == strField) pCond = p;
    }
    if (pCond == nullptr) {
        m_conditions.push_back(std::make_unique<CFieldRangeCond>());
        pCond = static_cast<CFieldRangeCond*>(m_conditions.back().get());
    }
    pCond->m_nDataPeriod = 0;
    // Packs the date as YYYYMMDD; OnSelectCondition splits it again.
    pCond->m_nBaseDate = m_tDate.GetYear() * 10000 + m_tDate.GetMonth() * 100 + m_tDate.GetDay();
    pCond->m_strField = strField;
    pCond->m_strLow = m_strLow;
    pCond->m_strHigh = m_strHigh;
    RefreshConditionList();
}

void CXGSuperDlg::OnSelectCondition()
{
    const int nSel = m_lbConditions.GetCurSel();
    if (nSel < 0 || nSel >= static_cast<int>(m_conditions.size())) return;
    const auto* p = static_cast<const CFieldRangeCond*>(m_conditions[nSel].get());
    m_cbFields.SelectString(-1, p->m_strField);
    m_strLow = p->m_strLow;
    m_strHigh = p->m_strHigh;
    // The stored date may carry a minus sign, which is dropped before splitting. With 0 the date
    // field keeps its value.
    const int d = p->m_nBaseDate < 0 ? -p->m_nBaseDate : p->m_nBaseDate;
    if (d > 0) m_tDate = CTime(d / 10000, d / 100 % 100, d % 100, 12, 0, 0);
    // The editor alone takes the condition; the stock chosen in the list
    // stays chosen (the whole exchange put back the one last opened).
    CDataExchange dx(this, FALSE);
    DDX_DateTimeCtrl(&dx, IDC_DATE, m_tDate);
    DDX_Text(&dx, IDC_LOW, m_strLow);
    DDX_Text(&dx, IDC_HIGH, m_strHigh);
}

void CXGSuperDlg::OnDelete()
{
    const int nSel = m_lbConditions.GetCurSel();
    // Covers the -1 that GetCurSel gives when nothing is selected.
    if (nSel < 0 || nSel >= static_cast<int>(m_conditions.size())) return;
    m_conditions.erase(m_conditions.begin() + nSel);
    RefreshConditionList();
}

void CXGSuperDlg::OnStart()
{
    if (m_conditions.empty()) {
        AfxMessageBox("当前没有任何选股条件!");
        return;
    }
    if (m_lbStocks.GetCount() == 0) {
        AfxMessageBox("列表中没有任何股票!");
        return;
    }
    if (!ConditionIndicatorsFound(m_conditions)) return;
    // The codes are copied here, on the UI thread, so the worker never has to read the list box.
    m_runRange.clear();
    for (int k = 0; k < m_lbStocks.GetCount(); ++k) {
        CString line;
        m_lbStocks.GetText(k, line);
        m_runRange.push_back(RangeEntryCode(line));
    }
    CWorkerProgressDlg dlg;
    dlg.m_pfnWorker = SuperScreenProc;
    dlg.m_pOwner = this;
    // Blocks until the worker ends the dialog. This keeps dlg and its owner pointer alive for the
    // worker, and keeps the user from editing m_conditions while the run reads them.
    dlg.DoModal();
}

UINT SuperScreenProc(void* pDialog)
{
    auto* pDlg = static_cast<CWorkerProgressDlg*>(pDialog);
    if (pDlg == nullptr) return 1;
    auto* pOwner = static_cast<CXGSuperDlg*>(pDlg->m_pOwner);
    if (pOwner == nullptr) {
        // Even without an owner the dialog has to be ended, or the DoModal that started the worker
        // would not return.
        EndScreeningWorker(pDlg, IDCANCEL);
        return 1;
    }
    CScreeningRun run;
    run.m_range = pOwner->m_runRange;
    run.m_bAdjust = FALSE;  // the fields are read from the bars as loaded
    // The run borrows the conditions; the owner's list keeps them and must not change until Run
    // returns.
    for (const auto& c : pOwner->m_conditions) run.m_conditions.push_back(c.get());
    const std::vector<DWORD> hits = RunScreeningOnProgress(pDlg, run, "超级指标选股");
    // Must come before the list is refilled, which reads m_group.m_arStocks. A cancelled run takes
    // the same path, so whatever hits Run returned are stored and shown.
    StoreScreeningHits(pOwner->m_group, hits, pOwner->m_strResultClass, pOwner->m_strResultSector,
                       pOwner->m_bUnsaved);
    // List boxes and labels belong to the UI thread. Waiting ensures that the list shows the hits
    // before the progress dialog closes and the user can start again.
    RunOnUiThreadAndWait([pOwner] { pOwner->ShowStockList(pOwner->m_strResultSector, pOwner->m_group.m_arStocks); });
    // Nothing may use pDlg after this, as OnStart holds the dialog on its stack.
    EndScreeningWorker(pDlg, IDCANCEL);
    return 0;
}

void CXGSuperDlg::OnSaveFile()
{
    SaveConditionsAs(this, COND_FOLDER_SUPER, m_conditions);
}

void CXGSuperDlg::OnOpenFile()
{
    CQuickCondDlg dlg(this);
    dlg.m_nFolder = COND_FOLDER_SUPER;
    dlg.m_bSaveMode = 0;
    if (dlg.DoModal() != IDOK) return;
    ReadConditionFile(GetConditionFilePath(COND_FOLDER_SUPER, dlg.m_strCondName), COND_FOLDER_SUPER, m_conditions);
    // Rebuilds the list from whatever m_conditions holds after the read and selects its last
    // entry.
    RefreshConditionList();
}

BOOL CXGSuperDlg::OnCommand(UINT nID, UINT nCode)
{
    switch (nID) {
    case IDC_ADD: OnAdd(); return TRUE;
    case IDC_DELETE: OnDelete(); return TRUE;
    case IDC_CLEAR:
        // Only the conditions go; the stock range and the edit fields stay.
        m_conditions.clear();
        RefreshConditionList();
        return TRUE;
    case IDC_START: OnStart(); return TRUE;
    case IDC_SAVE_FILE: OnSaveFile(); return TRUE;
    case IDC_OPEN_FILE: OnOpenFile(); return TRUE;
    case IDC_SAVE_RESULT:
        // The label takes the sector's name only when the hits were written just now; otherwise it
        // keeps the old text, even if another sector was chosen.
        if (SaveHitsToChosenSector(this, m_group, m_strResultClass, m_strResultSector, m_bUnsaved))
            m_stRange.SetWindowText("测试股票范围:" + m_strResultSector);
        return TRUE;
    case IDC_RANGE: {
        std::vector<CGoods*> stocks;
        CString strName;
        // Only the list and its labels change, not m_group; that is enough, as a run takes its
        // range from the list.
        if (ChooseRangeSectors(this, stocks, strName)) ShowStockList(strName, stocks);
        return TRUE;
    }
    case IDC_CONDITIONS:
        if (nCode == LBN_SELCHANGE) OnSelectCondition();
        return TRUE;
    case IDC_STOCKS:
        if (nCode == LBN_DBLCLK) {
            // Brings the double-clicked line into m_strSelStock, which is otherwise still the
            // value of the last exchange.
            UpdateData(TRUE);
            OpenRangeEntry(m_strSelStock, m_openStock);
        }
        return TRUE;
    default: return CDialog::OnCommand(nID, nCode);
    }
}
