/*
 * Lets the user pick a sector by name and maintain the sector files, which are .blk files in the
 * program's folder. m_names is the central state: OnInitDialog fills it from the built-in table
 * and the folder, and FillList rebuilds the list control from it. Row numbers therefore equal
 * indexes into m_names, and the commands rely on that when they turn the selection into a name.
 * Adding and deleting change both m_names and the file, then refill the list. OnOK leaves the
 * chosen name and its category number in fields for the caller.
 */
#include "dialogs/GroupStockDlg.h"

#include <algorithm>
#include <cstdlib>

#include "data/StockGroupIo.h"
#include "platform/ControlsBasic.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

namespace {

// One built-in sector: the name as listed and the category number that CategoryOf returns for it.
struct BuiltIn
{
    const char* pszName;
    short nCategory;
};
const BuiltIn kBuiltIns[] = {
    {"商品顺序", 0}, {"上证Ａ股", 1}, {"上证Ｂ股", 2}, {"深证Ａ股", 3}, {"深证Ｂ股", 4},
    {"上证债券", 5}, {"深证债券", 6}, {"创业证券", 9}, {"全部Ａ股", 11}, {"自选股", 100},
};

}  // namespace

// ---------------------------------------------------------------------------

CCommonGroupDlg::CCommonGroupDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CCommonGroupDlg::CreateControls()
{
    SetCaption("设置为常用板块");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(127, 72);
    AddStatic(IDC_PROMPT, "将保存在第几类常用板块股(1-9)?", 5, 5, 115, 8);
    AddEdit(IDC_INPUT, 5, 20, 115, 14, ES_AUTOHSCROLL);
    AddButton(IDOK, "&K确认", 10, 45, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "&C取消", 65, 45, 50, 14);
    return TRUE;
}

BOOL CCommonGroupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    SetWindowText(m_strCaption);
    return TRUE;
}

// Carries the prompt as well as the input, so a caller sets m_strPrompt and m_strInput before
// running the dialog and the fixed prompt from CreateControls is replaced. The caption has no
// exchange and is set in OnInitDialog.
void CCommonGroupDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_INPUT, m_strInput);
    DDX_Text(pDX, IDC_PROMPT, m_strPrompt);
}

// ---------------------------------------------------------------------------

CGroupListDlg::CGroupListDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CGroupListDlg::CreateControls()
{
    SetCaption("选择板块");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(222, 135);
    // LBS_SORT orders the strings in the list box, so a row number does not tell the order in
    // which names were added.
    AddListBox(IDC_LIST, 5, 5, 140, 120, LBS_SORT | LBS_NOTIFY | WS_VSCROLL, &m_list);
    AddButton(IDC_NEW, "&N:新建", 160, 5, 50, 14);
    AddButton(IDC_DELETE, "&D:删除", 160, 30, 50, 14);
    AddButton(IDOK, "&K:确认", 160, 65, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "&C取消", 160, 90, 50, 14);
    return TRUE;
}

// ---------------------------------------------------------------------------

CGroupStockDlg::CGroupStockDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

// Exact name lookup in the built-in table: 创业证券 gives 9. A name outside the table gives 100, the
// same number as 自选股, so the number alone does not identify a sector.
short CGroupStockDlg::CategoryOf(const CString& strName)
{
    for (const BuiltIn& b : kBuiltIns)
        if (strName == b.pszName) return b.nCategory;
    return 100;
}

// Returns an empty string for a name that IsSafeName refuses. Callers must test for that before
// they touch a file.
CString CGroupStockDlg::SectorFilePath(const CString& strName)
{
    if (!stockgroup::IsSafeName(strName)) return CString();
    return GetAppFolder() + strName + ".blk";
}

BOOL CGroupStockDlg::CreateControls()
{
    SetCaption("板块股");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(217, 139);
    AddListCtrl(IDC_LIST, 10, 5, 140, 120, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, &m_list);
    AddButton(IDC_COMMON, "常用板块(&S)", 160, 5, 50, 15);
    AddButton(IDC_ADD, "新增板块(&N)", 160, 31, 50, 14);
    AddButton(IDC_DELETE, "删除板块(&D)", 160, 55, 50, 14);
    AddButton(IDOK, "确认(&K)", 160, 91, 50, 14, BS_DEFPUSHBUTTON);
    return TRUE;
}

BOOL CGroupStockDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    CRect rc;
    m_list.GetClientRect(&rc);
    // Falls back to a width of 200 when the client area has no width, so that the single column
    // stays visible.
    m_list.InsertColumn(0, "", LVCFMT_LEFT, rc.Width() > 0 ? rc.Width() : 200);
    if (m_bSystemList)
        for (const BuiltIn& b : kBuiltIns) m_names.emplace_back(b.pszName);
    for (const CString& strFile : ListFolder(GetAppFolder(), "*.blk", LIST_FILES)) {
        // Cuts the four characters of ".blk" to get the sector name.
        const CString strName = strFile.Left(strFile.GetLength() - 4);
        if (strName.IsEmpty() || strName == "自选股") continue;
        m_names.push_back(strName);
    }
    FillList(0);
    // Read-only mode turns off the three commands that change something; choosing a sector with
    // the button or a double click still works.
    if (m_bReadOnly) {
        GetDlgItem(IDC_COMMON)->EnableWindow(FALSE);
        GetDlgItem(IDC_ADD)->EnableWindow(FALSE);
        GetDlgItem(IDC_DELETE)->EnableWindow(FALSE);
    }
    return TRUE;
}

void CGroupStockDlg::FillList(int nSelect)
{
    m_list.DeleteAllItems();
    for (const CString& strName : m_names) m_list.InsertItem(m_list.GetItemCount(), strName);
    // An index outside the list falls back to the first row. After the last of five names is
    // deleted, index 4 no longer fits the four left, so row 0 is selected.
    if (nSelect < 0 || nSelect >= static_cast<int>(m_names.size())) nSelect = 0;
    if (!m_names.empty()) {
        m_list.SetItemState(nSelect, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(nSelect, FALSE);
    }
    m_list.SetFocus();
}

int CGroupStockDlg::Selected() const
{
    return m_list.GetNextItem(-1, LVNI_SELECTED);
}

void CGroupStockDlg::OnOK()
{
    const int n = Selected();
    // Selected gives -1 when no row is selected. The dialog then still closes with IDOK, and
    // m_strName and m_nCategory keep their earlier values.
    if (n >= 0 && n < static_cast<int>(m_names.size())) {
        m_strName = m_names[static_cast<size_t>(n)];
        m_nCategory = CategoryOf(m_strName);
    }
    EndDialog(IDOK);
}

int CGroupStockDlg::RunInput(CCommonGroupDlg& dlg)
{
    return dlg.DoModal();
}

// Stores the selected sector's name in the settings file under a numbered key that the user
// chooses.
void CGroupStockDlg::OnSetCommon()
{
    const int n = Selected();
    if (n < 0 || n >= static_cast<int>(m_names.size())) return;
    const CString strName = m_names[static_cast<size_t>(n)];
    CCommonGroupDlg dlg(this);
    dlg.m_strCaption = "设置为常用板块";
    dlg.m_strPrompt = "将(" + strName + ")保存为常用板块股(1-8)?";
    dlg.m_strInput = "1";
    if (RunInput(dlg) != IDOK) return;
    long long nNumber = 0;
    // Text that is not an integer from 1 to 8 is refused before anything is written.
    if (!ParseIntegerText(dlg.m_strInput, 1, 8, nNumber)) {
        MessageBox("输入无效!", "警告", MB_OK);
        return;
    }
    CString strKey;
    // The key is the number plus 50, so the choices 1 to 8 use keys 51 to 58; entering 3 writes
    // key 53. A later sector stored under the same number replaces the earlier one.
    strKey.Format("%d", static_cast<int>(nNumber) + 50);
    if (!WritePrivateProfileString("Group", strKey, strName, "TVORK.ini")) ReportSaveFailure("设置");
}

void CGroupStockDlg::OnAddGroup()
{
    CCommonGroupDlg dlg(this);
    dlg.m_strCaption = "新增板块";
    dlg.m_strPrompt = "请输入要增加的板块名称:";
    // Cancelling and confirming an empty name both leave the list unchanged.
    if (RunInput(dlg) != IDOK || dlg.m_strInput.IsEmpty()) return;
    const CString strName = dlg.m_strInput;
    if (std::find(m_names.begin(), m_names.end(), strName) != m_names.end()) {
        MessageBox("已有(" + strName + "),新增无效!", "警告", MB_OK);
        return;
    }
    // The name becomes a file name of the program's folder and nothing else.
    const CString strPath = SectorFilePath(strName);
    if (strPath.IsEmpty()) {
        MessageBox("输入无效!", "警告", MB_OK);
        return;
    }
    m_names.push_back(strName);
    FillList(static_cast<int>(m_names.size()) - 1);
    // A file that already exists is kept, because saving the empty content over it would lose its
    // stocks.
    if (!FileExists(strPath)) SaveFileAtomically(strPath, std::string_view());
}

void CGroupStockDlg::OnDeleteGroup()
{
    const int n = Selected();
    if (n < 0 || n >= static_cast<int>(m_names.size())) return;
    const CString strName = m_names[static_cast<size_t>(n)];
    if (MessageBox("删除(" + strName + ")?", "警告", MB_YESNO) == IDYES) {
        // The name goes before FillList runs, since the list is rebuilt from m_names. With the
        // same index, the selection then lands on the name that moved up into the gap.
        m_names.erase(m_names.begin() + n);
        const CString strPath = SectorFilePath(strName);
        if (!strPath.IsEmpty()) DeleteFile(strPath);
    }
    // Also runs after a "no", where it simply selects the same row again.
    FillList(n);
}

BOOL CGroupStockDlg::OnCommand(UINT nID, UINT nCode)
{
    if (nCode == BN_CLICKED) {
        switch (nID) {
        case IDC_COMMON: OnSetCommon(); return TRUE;
        case IDC_ADD: OnAddGroup(); return TRUE;
        case IDC_DELETE: OnDeleteGroup(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(nID, nCode);
}

BOOL CGroupStockDlg::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    // A double click on the list acts like the confirm button, through the same OnOK.
    if (nID == IDC_LIST && pHdr && pHdr->code == NM_DBLCLK) {
        OnOK();
        return TRUE;
    }
    return CDialog::OnNotify(nID, pHdr, pResult);
}
