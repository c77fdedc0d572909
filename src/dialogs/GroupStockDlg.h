// The dialogs of the older sector scheme, where a sector is a ".blk" file in
// the program's folder: the sector chooser "板块股" (built-in market lists
// and sector files, common-sector numbers, add and delete), its one-line
// input "设置为常用板块", and the plain list "选择板块".
#pragma once

#include <vector>

#include "platform/ControlsList.h"
#include "platform/Dialog.h"

class CCommonGroupDlg : public CDialog
{
public:
    enum : int { IDD = 150, IDC_PROMPT = 1001, IDC_INPUT = 1031 };
    explicit CCommonGroupDlg(CWnd* pParent = nullptr);

    CString m_strInput;
    CString m_strPrompt;
    CString m_strCaption;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CGroupListDlg : public CDialog
{
public:
    enum : int { IDD = 146, IDC_LIST = 1006, IDC_NEW = 1010, IDC_DELETE = 1008 };
    explicit CGroupListDlg(CWnd* pParent = nullptr);

    CListBox m_list;

protected:
    BOOL CreateControls() override;
};

class CGroupStockDlg : public CDialog
{
public:
    enum : int { IDD = 134, IDC_LIST = 1009, IDC_ADD = 1010, IDC_DELETE = 1011, IDC_COMMON = 1012 };
    explicit CGroupStockDlg(CWnd* pParent = nullptr);

    // The category OK hands back for a name (100 for a sector file).
    static short CategoryOf(const CString& strName);
    // The ".blk" file of a sector name in the program's folder; empty for a
    // name that would leave it.
    static CString SectorFilePath(const CString& strName);

    void FillList(int nSelect);
    void OnSetCommon();
    void OnAddGroup();
    void OnDeleteGroup();

    BOOL m_bSystemList = FALSE;
    BOOL m_bReadOnly = FALSE;
    short m_nCategory = 0;
    CString m_strName;
    std::vector<CString> m_names;
    CListCtrl m_list;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;
    // Runs the one-line input (tests replace it).
    virtual int RunInput(CCommonGroupDlg& dlg);

private:
    int Selected() const;
};
