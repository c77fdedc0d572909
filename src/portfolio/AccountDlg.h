// The account dialogs: choosing (and creating, upgrading, deleting) an
// account with its password and currency, confirming a new password, naming
// a new account, changing a password.
#pragma once

#include "platform/Dialog.h"

class CComboBox;

// Fills the box with the account names ("user\account\HH*.DAT" less "HH"),
// leaving one name out; creates the folders when they are missing, and
// preselects GPGL/CurrentAccount.
void ListAccounts(const CString& strFolder, CComboBox* pBox, const CString& strLeaveOut);
// Fills a currency list with its four texts and selects index 0.
void FillCurrencyList(CComboBox* pBox);
// The length, character and password checks the account dialogs share.
BOOL IsNameTooLong(const CString& strName);
BOOL IsPasswordTooLong(const CString& strPassword);

class CAccountDlg : public CDialog
{
public:
    enum : int { IDD = 339, IDC_CURRENCY = 17144, IDC_NAME = 4326, IDC_PASSWORD = 1110, IDC_DELETE = 1007 };

    explicit CAccountDlg(CWnd* pParent = nullptr);

    CString m_strUserName;
    CString m_strPassword;
    int m_nCurrency = 0;
    CString m_strAccountInUse;
    BOOL m_bDeleteMode = FALSE;
    CString m_strAppDir;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnDelete();
    // A new account: the question, the password confirmation and the file.
    // TRUE when the account now exists.
    BOOL CreateAccount();
};

class CPasswordConfirmDlg : public CDialog
{
public:
    enum : int { IDD = 340, IDC_PASSWORD = 4332, IDC_CONFIRM = 4335 };
    explicit CPasswordConfirmDlg(CWnd* pParent = nullptr);
    CString m_strPassword;
    CString m_strConfirm;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CAccountEditDlg : public CDialog
{
public:
    enum : int { IDD = 342, IDC_CURRENCY = 17144, IDC_NAME = 1007, IDC_PASSWORD = 4332, IDC_CONFIRM = 4335 };
    explicit CAccountEditDlg(CWnd* pParent = nullptr);
    int m_nCurrency = 0;
    CString m_strUserName;
    CString m_strPassword;
    CString m_strConfirm;
    CString m_strAppDir;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CChangePasswordDlg : public CDialog
{
public:
    enum : int { IDD = 377, IDC_NAME = 4326, IDC_OLD = 17165, IDC_NEW = 17166, IDC_CONFIRM = 17168 };
    explicit CChangePasswordDlg(CWnd* pParent = nullptr);
    CString m_strUserName;
    CString m_strOldPassword;
    CString m_strNewPassword;
    CString m_strConfirm;
    CString m_strAppDir;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
