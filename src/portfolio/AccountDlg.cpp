/*
 * Runs the dialogs that open, create, upgrade and delete password-protected account files, and
 * those that check a new account's data or a password change. In each dialog CreateControls lays
 * out the fields, OnInitDialog fills them, and OnOK pulls them into the public members with
 * UpdateData(TRUE) before checking them. A failed check tells the user and returns without
 * EndDialog, so the dialog stays open for another try. CAccountDlg writes and deletes account
 * files itself; CAccountEditDlg and CChangePasswordDlg only check, and leave the accepted values
 * in their members for the caller. Paths are built from m_strAppDir, which OnInitDialog first
 * makes end in a backslash.
 */
#include "portfolio/AccountDlg.h"

#include <cstring>
#include <string>

#include "platform/Controls.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "portfolio/AccountFile.h"

namespace {

constexpr char kInfoCaption[] = "信息提示";
constexpr char kEnterName[] = "请选择或输入用户名！";
constexpr char kNameTooLong[] = "用户名不超过16个字符!";
constexpr char kPasswordTooLong[] = "密码不超过14个字符!";
constexpr char kWrongPassword[] = "密码不正确!";
constexpr char kMismatch[] = "密码与确认密码不一致.请重新输入!";
constexpr char kNoPasswordQuestion[] = "没有输入密码,帐户将不设密码,任何人都能打开它。确认不设密码吗?";

void Tell(const char* pszText)
{
    AfxMessageBox(pszText, MB_OK);
}

void Focus(CDialog* pDlg, int nID)
{
    // An id without a control is passed over silently, and the focus stays where it is.
    if (CWnd* pCtrl = pDlg->GetDlgItem(nID)) pDlg->GotoDlgCtrl(pCtrl);
}

CComboBox* Combo(const CDialog* pDlg, int nID)
{
    // Null when the id has no control or the control is no combo box; ListAccounts and
    // FillCurrencyList accept that null and do nothing.
    return dynamic_cast<CComboBox*>(pDlg->GetDlgItem(nID));
}

// A typed account name: at most 16 bytes and nothing that would leave the
// account folder. FALSE (told, focus on the name) when it fails.
BOOL CheckNameText(CDialog* pDlg, const CString& strName, int nNameID)
{
    // The length is tested first, so a name that is both too long and badly spelled gets the
    // length message.
    const char* pszError = IsNameTooLong(strName)          ? kNameTooLong
                           : !IsValidAccountName(strName) ? kAccountNameCharsText
                                                          : nullptr;
    if (!pszError) return TRUE;
    Tell(pszError);
    Focus(pDlg, nNameID);
    return FALSE;
}

// A new password and its confirmation. FALSE (told) when it fails; the
// focus goes to the password (when an id is given) or the confirmation.
BOOL CheckPasswordPair(CDialog* pDlg, const CString& strPassword, const CString& strConfirm, int nPasswordID,
                       int nConfirmID)
{
    // Only the first password needs the length test: a confirmation that passes the comparison
    // below has the same length. With nPasswordID 0 the focus is not moved.
    if (IsPasswordTooLong(strPassword)) {
        Tell(kPasswordTooLong);
        if (nPasswordID) Focus(pDlg, nPasswordID);
        return FALSE;
    }
    if (strConfirm != strPassword) {
        MessageBox(kMismatch, kInfoCaption, MB_OK | MB_ICONERROR);
        Focus(pDlg, nConfirmID);
        return FALSE;
    }
    return TRUE;
}

// An empty password leaves the account open to anyone: the user says so,
// with No the default, so no Enter meant to move on removes a password.
// TRUE to go on; FALSE puts the focus on the password.
BOOL ConfirmNoPassword(CDialog* pDlg, const CString& strPassword, int nPasswordID)
{
    if (!strPassword.IsEmpty()) return TRUE;
    if (MessageBox(kNoPasswordQuestion, kInfoCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) return TRUE;
    Focus(pDlg, nPasswordID);
    return FALSE;
}

CString WithBackslash(CString folder)
{
    // Callers append names directly, as in strFolder + "user", so "D:\app" has to become
    // "D:\app\"; a folder that already ends in a backslash is unchanged.
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\') folder += '\\';
    return folder;
}

}  // namespace

BOOL IsNameTooLong(const CString& strName)
{
    // The length counts bytes, not characters. A Chinese character takes two bytes in GBK, so
    // eight of them fill the 16 bytes and a ninth makes the name too long.
    return strName.GetLength() > ACCOUNT_NAME_MAX;
}

BOOL IsPasswordTooLong(const CString& strPassword)
{
    return strPassword.GetLength() > ACCOUNT_PASSWORD_MAX;
}

// strFolder must end in a backslash, because "user" is appended to it as it stands. The box is
// emptied first, so a repeated call does not double the names.
void ListAccounts(const CString& strFolder, CComboBox* pBox, const CString& strLeaveOut)
{
    if (!pBox) return;
    pBox->ResetContent();
    const CString strAccounts = AccountFolder(strFolder);
    if (!FolderExists(strAccounts)) {
        // The parent folder is made before the account folder inside it. A folder that was missing
        // has no accounts to list, so the box stays empty and nothing is preselected.
        CreateDirectory(strFolder + "user");
        CreateDirectory(strAccounts);
        return;
    }
    for (const CString& strFile : ListFolder(strAccounts, "HH*.DAT", LIST_FILES)) {
        const int dot = strFile.ReverseFind('.');
        // The extension goes first, then the two letters of the prefix: "HHwang.DAT" has its dot
        // at 6, Left(6) gives "HHwang" and Mid(2) gives "wang". A file named just "HH.DAT" leaves
        // an empty name and is skipped.
        const CString strName = (dot >= 0 ? strFile.Left(dot) : strFile).Mid(2);
        if (strName.IsEmpty() || strName == strLeaveOut) continue;
        pBox->AddString(strName);
    }
    const CString strCurrent = GetProfileText("GPGL", "CurrentAccount", "", "TVORK.ini");
    if (!strCurrent.IsEmpty()) pBox->SelectString(0, strCurrent);
}

void FillCurrencyList(CComboBox* pBox)
{
    if (!pBox) return;
    pBox->ResetContent();
    // The position in the list is the currency index itself: DDX_CBIndex puts it into m_nCurrency,
    // which is then stored in or compared with the account header. The box must therefore stay
    // unsorted; CBS_SORT would give the texts other indexes.
    for (int i = 0; i < ACCOUNT_CURRENCY_COUNT; ++i) pBox->AddString(CurrencyListText(i));
    pBox->SetCurSel(0);
}

// ---------------------------------------------------------------------------
// CAccountDlg

CAccountDlg::CAccountDlg(CWnd* pParent) : CDialog(IDD, pParent), m_strAppDir(PortfolioFolder()) {}

BOOL CAccountDlg::CreateControls()
{
    SetCaption("多账户管理");
    SetDialogStyle(DS_MODALFRAME | DS_CENTER | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(200, 110);
    AddStatic(0xFFFF, "币    种", 14, 12, 40, 10);
    AddComboBox(IDC_CURRENCY, 60, 10, 126, 80, CBS_DROPDOWNLIST);
    AddStatic(0xFFFF, "用 户 名", 14, 32, 40, 10);
    // An editable box, unlike the currency list, because a name not in the list is how a new
    // account is started. The labels share the id 0xFFFF, as nothing here looks them up.
    AddComboBox(IDC_NAME, 60, 30, 126, 100, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL);
    AddStatic(0xFFFF, "密    码", 14, 52, 40, 10);
    AddEdit(IDC_PASSWORD, 60, 50, 126, 13, WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "(用户名和密码不超过14个字符)", 14, 70, 172, 10);
    AddButton(IDOK, "确定", 20, 88, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDC_DELETE, "删除", 75, 88, 50, 14);
    AddButton(IDCANCEL, "取消", 130, 88, 50, 14);
    return TRUE;
}

// With UpdateData(TRUE) this copies the controls into the members. The name is taken as text, not
// as a list index, so a typed name counts as much as a chosen one.
void CAccountDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_CURRENCY, m_nCurrency);
    DDX_CBString(pDX, IDC_NAME, m_strUserName);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
}

BOOL CAccountDlg::OnInitDialog()
{
    // Done before ListAccounts, which needs the closing backslash. A caller may set m_strAppDir,
    // m_bDeleteMode and m_strAccountInUse before the dialog runs, since they are read here.
    m_strAppDir = WithBackslash(m_strAppDir);
    ListAccounts(m_strAppDir, Combo(this, IDC_NAME), m_bDeleteMode ? m_strAccountInUse : CString());
    FillCurrencyList(Combo(this, IDC_CURRENCY));
    // A password left in the member by the caller or an earlier run is dropped, so it has to be
    // typed each time the dialog opens.
    m_strPassword.Empty();
    SetDlgItemText(IDC_PASSWORD, "");
    // One dialog serves two purposes: delete mode hides OK, the normal mode hides the delete
    // button.
    GetDlgItem(m_bDeleteMode ? IDOK : IDC_DELETE)->ShowWindow(SW_HIDE);
    // Typing starts where the user has to type: the password of the account
    // preselected, or the name when none is (the currency list comes first in
    // the tab order, and a password typed there was lost).
    CString strName;
    if (CComboBox* pName = Combo(this, IDC_NAME)) pName->GetWindowText(strName);
    Focus(this, strName.IsEmpty() ? IDC_NAME : IDC_PASSWORD);
    // FALSE tells the dialog code that the focus has been set here, so it does not move it to the
    // first control.
    return FALSE;
}

BOOL CAccountDlg::OnCommand(UINT nID, UINT nCode)
{
    // Only a click on the delete button is handled here; all other commands, OK and Cancel among
    // them, go on to CDialog.
    if (nID == IDC_DELETE && nCode == BN_CLICKED) {
        OnDelete();
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}

// Called from OnOK after the name and password passed their checks and no file of that name was
// found. Refusing the question, cancelling the confirmation or failing to save returns FALSE, and
// the account dialog stays open.
BOOL CAccountDlg::CreateAccount()
{
    if (MessageBox(m_strUserName + "是一个新用户名，需要建立新帐户吗?", kInfoCaption, MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return FALSE;
    CPasswordConfirmDlg confirm(this);
    // The password typed already is handed over, so the user normally types only the confirmation.
    // It can still be changed there, which is why the header is made from confirm.m_strPassword.
    confirm.m_strPassword = m_strPassword;
    if (confirm.DoModal() != IDOK) return FALSE;
    const CString strPath = AccountFilePath(m_strAppDir, m_strUserName);
    // The folder has to exist before the file can be saved; the || skips the save when it cannot
    // be made.
    if (!MakeSureDirectoryPathExists(strPath) ||
        !SaveAccountFile(strPath, MakeAccountHeader(confirm.m_strPassword, m_nCurrency), {})) {
        AfxMessageBox(kAccountSaveErrorText, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // Taken over only after the save, so the member matches the password the file was created
    // with.
    m_strPassword = confirm.m_strPassword;
    return TRUE;
}

// The steps run from cheap to lasting: field checks, then the file, then the password, and only
// then the upgrade that rewrites the file. Each check relies on those before it.
void CAccountDlg::OnOK()
{
    // The Enter key still reaches a hidden OK button: nothing to open here.
    if (m_bDeleteMode) return;
    if (!UpdateData(TRUE)) return;
    if (m_strUserName.IsEmpty()) {
        Tell(kEnterName);
        return;
    }
    // Must come before the path is built, since the name becomes part of a file name.
    if (!CheckNameText(this, m_strUserName, IDC_NAME)) return;
    if (IsPasswordTooLong(m_strPassword)) {
        Tell(kPasswordTooLong);
        Focus(this, IDC_PASSWORD);
        return;
    }
    const CString strPath = AccountFilePath(m_strAppDir, m_strUserName);
    // A name without a file is an offer to create the account, not an error. On success the dialog
    // closes at once, as the password and currency were just chosen.
    if (!FileExists(strPath)) {
        if (CreateAccount()) EndDialog(IDOK);
        return;
    }
    std::string bytes;
    AccountFileHeader header;
    // The size test guards the memcpy below, which reads ACCOUNT_HEADER_SIZE bytes whatever the
    // file holds.
    if (!ReadWholeFile(strPath, bytes) || bytes.size() < ACCOUNT_HEADER_SIZE) {
        // A file that is there but unreadable is no new account: never replace it.
        Tell(kAccountFileErrorText);
        return;
    }
    std::memcpy(&header, bytes.data(), ACCOUNT_HEADER_SIZE);
    if (GetHeaderPassword(header) != m_strPassword) {
        Tell(kWrongPassword);
        return;
    }
    // Reached only with the right password, so nobody else can convert the account. A version 1
    // file takes the currency selected in the dialog; answering No leaves the file as it was and
    // the dialog open.
    if (header.version == 1) {
        if (AfxMessageBox("您使用的是老版本文件，点击“是”升级为您选择的币种帐号", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        header.version = 2;
        SetHeaderCurrency(header, m_nCurrency);
        // The header is a copy, so it is put back over the same number of bytes; everything after
        // it is saved unchanged.
        bytes.replace(0, ACCOUNT_HEADER_SIZE, reinterpret_cast<const char*>(&header), ACCOUNT_HEADER_SIZE);
        if (!SaveFileAtomically(strPath, bytes)) {
            AfxMessageBox(kAccountSaveErrorText, MB_OK | MB_ICONERROR);
            return;
        }
    }
    // The user must pick the currency the account was made with. After an upgrade this compares
    // with the choice just stored.
    if (CurrencyIndexFromHeader(header) != m_nCurrency) {
        Tell("币种不正确!");
        return;
    }
    EndDialog(IDOK);
}

void CAccountDlg::OnDelete()
{
    if (!UpdateData(TRUE)) return;
    if (m_strUserName.IsEmpty()) {
        Tell(kEnterName);
        return;
    }
    const CString strPath = AccountFilePath(m_strAppDir, m_strUserName);
    AccountFileHeader header;
    // The name is checked first, so an invalid one is never used to open a file. A bad name, a
    // missing file and an unreadable header all get the same message.
    if (!IsValidAccountName(m_strUserName) || !ReadAccountHeader(strPath, header)) {
        Tell(kNoSuchAccountText);
        return;
    }
    // ListAccounts leaves this account out in delete mode, but its name can still be typed into
    // the editable box.
    if (m_strUserName == m_strAccountInUse) {
        Tell("此账户文件正在使用，不能删除！");
        return;
    }
    // Deleting asks for the account's password just as opening does, and the final question comes
    // only after it matched.
    if (GetHeaderPassword(header) != m_strPassword) {
        Tell(kWrongPassword);
        return;
    }
    if (MessageBox("确认删除帐户" + m_strUserName + "?", kInfoCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    if (!DeleteFile(strPath)) {
        AfxMessageBox("删除帐户文件出错，操作失败！", MB_OK | MB_ICONERROR);
        return;
    }
    // Ends as a cancel even though the deletion worked: IDOK would tell the caller that an account
    // was chosen to open.
    EndDialog(IDCANCEL);
}

// ---------------------------------------------------------------------------
// CPasswordConfirmDlg

CPasswordConfirmDlg::CPasswordConfirmDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CPasswordConfirmDlg::CreateControls()
{
    SetCaption("密码确认");
    SetDialogStyle(DS_MODALFRAME | DS_CENTER | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(180, 86);
    AddStatic(0xFFFF, "密    码", 14, 12, 40, 10);
    AddEdit(IDC_PASSWORD, 60, 10, 106, 13, WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "确认密码", 14, 30, 40, 10);
    AddEdit(IDC_CONFIRM, 60, 28, 106, 13, WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "(密码不超过14个字符)", 14, 48, 152, 10);
    AddButton(IDOK, "确定", 30, 64, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 100, 64, 50, 14);
    return TRUE;
}

// The password is filled already: the confirmation is what is typed.
BOOL CPasswordConfirmDlg::OnInitDialog()
{
    // The base call puts m_strPassword, set by the caller before DoModal, into the password field.
    CDialog::OnInitDialog();
    Focus(this, IDC_CONFIRM);
    return FALSE;
}

void CPasswordConfirmDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_CONFIRM, m_strConfirm);
}

void CPasswordConfirmDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    // The pair is checked first, so the question about having no password appears only when both
    // fields are empty. CreateAccount reads the accepted password from m_strPassword after IDOK.
    if (CheckPasswordPair(this, m_strPassword, m_strConfirm, IDC_PASSWORD, IDC_CONFIRM) &&
        ConfirmNoPassword(this, m_strPassword, IDC_PASSWORD))
        EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// CAccountEditDlg

CAccountEditDlg::CAccountEditDlg(CWnd* pParent) : CDialog(IDD, pParent), m_strAppDir(PortfolioFolder()) {}

BOOL CAccountEditDlg::CreateControls()
{
    SetCaption("修改用户名和密码");
    SetDialogStyle(DS_MODALFRAME | DS_CENTER | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(190, 126);
    AddStatic(0xFFFF, "币    种", 14, 12, 40, 10);
    AddComboBox(IDC_CURRENCY, 60, 10, 116, 80, CBS_DROPDOWNLIST);
    AddStatic(0xFFFF, "用 户 名", 14, 32, 40, 10);
    // A plain edit, not a list: the name has to be a new one, so there is nothing to choose from.
    AddEdit(IDC_NAME, 60, 30, 116, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "密    码", 14, 50, 40, 10);
    AddEdit(IDC_PASSWORD, 60, 48, 116, 13, WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "确认密码", 14, 68, 40, 10);
    AddEdit(IDC_CONFIRM, 60, 66, 116, 13, WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "(用户名密码不超过6个字符)", 14, 86, 162, 10);
    AddButton(IDOK, "确定", 35, 104, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 105, 104, 50, 14);
    return TRUE;
}

void CAccountEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_CURRENCY, m_nCurrency);
    DDX_Text(pDX, IDC_NAME, m_strUserName);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_CONFIRM, m_strConfirm);
}

BOOL CAccountEditDlg::OnInitDialog()
{
    m_strAppDir = WithBackslash(m_strAppDir);
    FillCurrencyList(Combo(this, IDC_CURRENCY));
    // Matches the first entry, which FillCurrencyList has just selected.
    m_nCurrency = 0;
    Focus(this, IDC_NAME);
    return FALSE;
}

void CAccountEditDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (m_strUserName.IsEmpty()) {
        Tell("请输入用户名！");
        return;
    }
    if (!CheckNameText(this, m_strUserName, IDC_NAME)) return;
    // The reverse of CAccountDlg, where an existing file is opened: here a name already taken is
    // refused. No file is written; the caller gets the name, password and currency from the
    // members after IDOK.
    if (FileExists(AccountFilePath(m_strAppDir, m_strUserName))) {
        Tell("该用户名已存在!");
        Focus(this, IDC_NAME);
        return;
    }
    // With 0 for the password id, a password that is too long is reported without moving the
    // focus.
    if (CheckPasswordPair(this, m_strPassword, m_strConfirm, 0, IDC_CONFIRM) &&
        ConfirmNoPassword(this, m_strPassword, IDC_PASSWORD))
        EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// CChangePasswordDlg

CChangePasswordDlg::CChangePasswordDlg(CWnd* pParent) : CDialog(IDD, pParent), m_strAppDir(PortfolioFolder()) {}

BOOL CChangePasswordDlg::CreateControls()
{
    SetCaption("多账户管理");
    SetDialogStyle(DS_MODALFRAME | DS_CENTER | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(190, 110);
    AddStatic(0xFFFF, "用 户 名", 14, 12, 44, 10);
    // Choose-only, as a password can be changed only for an account that exists.
    AddComboBox(IDC_NAME, 64, 10, 112, 100, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL);
    AddStatic(0xFFFF, "旧 密 码", 14, 30, 44, 10);
    AddEdit(IDC_OLD, 64, 28, 112, 13, WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "新 密 码", 14, 48, 44, 10);
    AddEdit(IDC_NEW, 64, 46, 112, 13, WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "新密码确认", 14, 66, 44, 10);
    AddEdit(IDC_CONFIRM, 64, 64, 112, 13, WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL);
    AddButton(IDOK, "确定", 35, 88, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 105, 88, 50, 14);
    return TRUE;
}

void CChangePasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBString(pDX, IDC_NAME, m_strUserName);
    DDX_Text(pDX, IDC_OLD, m_strOldPassword);
    DDX_Text(pDX, IDC_NEW, m_strNewPassword);
    DDX_Text(pDX, IDC_CONFIRM, m_strConfirm);
}

BOOL CChangePasswordDlg::OnInitDialog()
{
    m_strAppDir = WithBackslash(m_strAppDir);
    // Nothing is left out: the account in use may change its password too.
    ListAccounts(m_strAppDir, Combo(this, IDC_NAME), CString());
    Focus(this, IDC_OLD);
    return FALSE;
}

void CChangePasswordDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (m_strUserName.IsEmpty()) {
        Tell(kEnterName);
        return;
    }
    if (IsPasswordTooLong(m_strOldPassword) || IsPasswordTooLong(m_strNewPassword) || IsPasswordTooLong(m_strConfirm)) {
        Tell(kPasswordTooLong);
        return;
    }
    // Compared here rather than through CheckPasswordPair, because the message speaks of the new
    // password and its confirmation.
    if (m_strNewPassword != m_strConfirm) {
        MessageBox("新密码与新密码确认不一致.请重新输入!", kInfoCaption, MB_OK | MB_ICONERROR);
        Focus(this, IDC_CONFIRM);
        return;
    }
    AccountFileHeader header;
    // The header is only read, to compare the old password. Storing the new one is left to the
    // caller, which finds both passwords in the members after IDOK.
    if (!IsValidAccountName(m_strUserName) || !ReadAccountHeader(AccountFilePath(m_strAppDir, m_strUserName), header)) {
        Tell(kAccountFileErrorText);
        return;
    }
    if (GetHeaderPassword(header) != m_strOldPassword) {
        Tell(kWrongPassword);
        return;
    }
    // Asked last, so the user has to settle an empty new password only once the old one is proved
    // right.
    if (!ConfirmNoPassword(this, m_strNewPassword, IDC_NEW)) return;
    EndDialog(IDOK);
}
