/*
 * Asks for the name of a saved condition list. The caller sets m_nFolder and m_bSaveMode before
 * DoModal, since OnInitDialog reads both, and after IDOK finds the answer in m_strCondName in
 * either mode. Saving takes the typed name, loading the selected one. The second dialog here only
 * lays out its controls and reacts to nothing but cancel.
 */
#include "screening_ui/QuickCondDlg.h"

#include "platform/Controls.h"
#include "screening/ConditionFile.h"

CQuickCondDlg::CQuickCondDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CQuickCondDlg::CreateControls()
{
    SetCaption("快速选股条件");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(170, 150);
    AddGroupBox(1166, "历史条件", 5, 5, 110, 100);
    AddListBox(IDC_HISTORY, 10, 16, 100, 85, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, &m_lbHistory);
    AddStatic(IDC_NAME_LABEL, "新条件名称", 5, 110, 60, 10);
    AddEdit(IDC_NAME, 5, 122, 110, 14, WS_BORDER | ES_AUTOHSCROLL, &m_edName);
    AddButton(IDOK, "确认", 122, 10, 42, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 122, 30, 42, 14);
    AddButton(IDC_DELETE, "删除", 122, 50, 42, 14);
    return TRUE;
}

BOOL CQuickCondDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Loading takes its name from the list alone, so the name field and its label are hidden.
    if (!m_bSaveMode) {
        m_edName.ShowWindow(SW_HIDE);
        if (CWnd* pLabel = GetDlgItem(IDC_NAME_LABEL)) pLabel->ShowWindow(SW_HIDE);
    }
    for (const CString& name : ListConditionNames(m_nFolder)) m_lbHistory.AddString(name);
    return TRUE;
}

void CQuickCondDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NAME, m_strCondName);
    DDX_LBString(pDX, IDC_HISTORY, m_strHistory);
}

void CQuickCondDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (m_bSaveMode) {
        // An empty name keeps the dialog open and puts the focus where the input is missing.
        if (m_strCondName.IsEmpty()) {
            MessageBox("请输入条件名!", GetMessageBoxCaption(), MB_OK | MB_ICONINFORMATION);
            GotoDlgCtrl(&m_edName);
            return;
        }
    } else {
        if (m_strHistory.IsEmpty()) {
            MessageBox("请选择历史条件!", GetMessageBoxCaption(), MB_OK | MB_ICONINFORMATION);
            GotoDlgCtrl(&m_lbHistory);
            return;
        }
        // Must follow UpdateData, which has just filled m_strCondName from the hidden name field.
        m_strCondName = m_strHistory;
    }
    EndDialog(IDOK);
}

BOOL CQuickCondDlg::OnCommand(UINT nID, UINT nCode)
{
    if (nID == IDC_HISTORY && nCode == LBN_DBLCLK) {
        if (m_bSaveMode) {
            // The first exchange fetches the selected line, the second writes it into the name
            // field. Without the second, the UpdateData in OnOK would read the old text back over
            // the chosen name.
            UpdateData(TRUE);
            m_strCondName = m_strHistory;
            UpdateData(FALSE);
        }
        OnOK();
        return TRUE;
    }
    if (nID == IDC_DELETE) return TRUE;  // the button has no action
    return CDialog::OnCommand(nID, nCode);
}

BOOL CSuperComboShellDlg::CreateControls()
{
    SetCaption("超级组合选股");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(400, 260);
    AddTreeCtrl(1197, 5, 5, 190, 120, WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    AddGroupBox(static_cast<UINT>(-1), "条件设置", 200, 5, 195, 120);
    AddButton(1105, "切换选股范围", 205, 16, 60, 14);
    AddStatic(1180, "全部A股", 270, 18, 100, 10);
    AddListBox(1014, 205, 34, 185, 86, WS_VSCROLL | WS_BORDER);
    AddListCtrl(1029, 5, 130, 390, 100, WS_BORDER | LVS_REPORT);
    AddButton(7, "选股", 5, 238, 45, 14);
    AddButton(10, "清空", 55, 238, 45, 14);
    AddButton(9, "打开", 105, 238, 45, 14);
    AddButton(8, "保存", 155, 238, 45, 14);
    AddButton(IDCANCEL, "退出", 350, 238, 45, 14);
    return TRUE;
}

BOOL CSuperComboShellDlg::OnCommand(UINT nID, UINT nCode)
{
    // Only "退出" and the close box do anything.
    if (nID == IDCANCEL) return CDialog::OnCommand(nID, nCode);
    // Reporting the command as handled also keeps IDOK, which the Enter key can send, from
    // reaching the base class and closing the dialog.
    return TRUE;
}
