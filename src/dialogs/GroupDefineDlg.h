// The sector definition dialog "板块定义": the sector tree, the stocks of the
// selected sector, and the commands that create, rename, delete, copy and
// move sectors, delete stocks, add a stock by typing its code, and store the
// intersection or union of several sectors as a new one.
#pragma once

#include <vector>

#include "dialogs/GroupTreeCtrl.h"
#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/Dialog.h"

class CGoods;
class CSelectGroupDlg;
class CKeyWizardDlg;

class CGroupDefineDlg : public CDialog
{
public:
    enum : int {
        IDD = 3001,
        IDC_STOCK_LIST = 1001,
        IDC_NEW_GROUP = 1002,
        IDC_NEW_CLASS = 1003,
        IDC_RENAME = 1004,
        IDC_DELETE = 1005,
        IDC_COPY_GROUP = 1006,
        IDC_MOVE_GROUP = 1007,
        IDC_INTERSECT = 1008,
        IDC_UNION = 1009,
        IDC_GROUP_TREE = 1010,
        IDC_STOCK_TITLE = 1117,
        IDC_CLOSE = 1118,
    };

    explicit CGroupDefineDlg(CWnd* pParent = nullptr);

    void EnableButtons(BOOL bEnable);
    void FillStockList();
    void DeleteSelectedStocks();
    void OnNewGroup();
    void OnNewClass();
    void OnRename();
    void OnDelete();
    void OnCopyGroup();
    void OnMoveGroup();
    void OnIntersect();
    void OnUnion();
    void OnCloseButton();
    LRESULT OnEditDone();
    LRESULT OnSelChanged(HTREEITEM hItem);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CButton m_btnDelete, m_btnRename, m_btnNewGroup, m_btnNewClass, m_btnUnion, m_btnIntersect, m_btnMove, m_btnCopy;
    CButton m_title;
    CListBox m_list;
    CGroupTreeCtrl m_tree;
    std::vector<CGoods*> m_groupStocks;
    // TRUE while the list holds the focused sector's own stocks: the stock
    // delete and the add by code write the list into that sector only then.
    BOOL m_bOwnStocks = FALSE;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Hooks for the dialogs this one opens (tests replace them).
    virtual int RunSelectGroup(CSelectGroupDlg& dlg);
    virtual int RunKeyWizard(CKeyWizardDlg& dlg);

private:
    HTREEITEM FocusedSelected() const;
    BOOL IsSector(HTREEITEM hItem) const;
    void SetTitle(const CString& strText);
    void EnableSectorButtons(BOOL bEnable);
    // Adds the codes to the sector's file as it stands (or removes them
    // from it) and lists what the file then holds; when the write fails,
    // says so. FALSE then.
    BOOL StoreSectorChange(HTREEITEM hItem, const std::vector<DWORD>& codes, BOOL bAdd);
    void Combine(BOOL bUnion);
    // Asks for the target class; FALSE (after the refill the chooser asks
    // for) when none was chosen.
    BOOL ChooseTargetClass(CString& strClass, BOOL& bChanged);
    void RefillAfterCopy(const CString& strTarget, BOOL bChanged, BOOL bAnyCopied);
};
