// The condition name dialog (快速选股条件): a new name for saving a condition
// list, or one of the saved names of a condition folder for loading it.
#pragma once

#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/Dialog.h"

class CQuickCondDlg : public CDialog
{
public:
    enum : int { IDD = 187, IDC_NAME = 1007, IDC_DELETE = 1008, IDC_HISTORY = 1029, IDC_NAME_LABEL = 1039 };

    explicit CQuickCondDlg(CWnd* pParent = nullptr);

    CString m_strCondName;
    CString m_strHistory;
    short m_nFolder = 0;   // 0 quick, 1 super, 2 technical
    int m_bSaveMode = 0;   // 1: a new name may be typed

    CListBox m_lbHistory;
    CEdit m_edName;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
};

// The combination shell (超级组合选股): its template only; "退出" closes it.
class CSuperComboShellDlg : public CDialog
{
public:
    enum : int { IDD = 3008 };
    explicit CSuperComboShellDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

protected:
    BOOL CreateControls() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
};
