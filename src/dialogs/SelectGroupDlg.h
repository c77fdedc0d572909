// The modal sector chooser: the sector tree in one of five modes, which
// decide the caption, the editing buttons, what the tree holds, whether
// several sectors may be chosen and what OK hands back in m_items.
#pragma once

#include <vector>

#include "dialogs/GroupTreeCtrl.h"
#include "data/StockGroup.h"
#include "platform/ControlsBasic.h"
#include "platform/Dialog.h"

// Posted by the dialog to itself: proposes m_strNewName once the tree is filled.
constexpr UINT WM_GROUP_PROPOSE_NAME = WM_USER + 400;

// One chosen sector: class and sector name, or the path of an index sector
// file of the index view.
class CSelectGroupDlg : public CDialog
{
public:
    enum : int {
        IDD = 3002,
        IDC_NEW_GROUP = 1002,
        IDC_NEW_CLASS = 1003,
        IDC_RENAME = 1004,
        IDC_DELETE_GROUP = 1005,
        IDC_GROUP_TREE = 1010,
    };

    explicit CSelectGroupDlg(CWnd* pParent = nullptr);
    ~CSelectGroupDlg() override;

    // Lists only the sectors that hold the stock.
    void SetStock(int nFullCode);
    // Enables the new-sector (not in mode 5), new-class and delete buttons.
    void EnableButtons(BOOL bEnable);
    void ClearItems();

    void OnNewGroup();
    void OnNewClass();
    void OnRename();
    void OnDeleteGroup();
    LRESULT OnDblClkTree();
    LRESULT OnEditDone(WPARAM wParam);
    LRESULT OnProposeName();

    // Enter and Esc in a name being edited are the dialog's OK and Cancel,
    // which finish or drop the edit.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CButton m_groupBox;
    CButton m_btnRename;
    CButton m_btnDelete;
    CButton m_btnNewGroup;
    CButton m_btnNewClass;
    CGroupTreeCtrl m_tree;
    int m_nMode = SELGROUP_MODE_SELECT;
    BOOL m_bAskOverwrite = TRUE;
    CString m_strDefaultClass;
    CString m_strNewName;
    BOOL m_bChanged = FALSE;
    std::vector<SelectedGroupItem*> m_items;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The focused node when it is selected, else NULL.
    HTREEITEM FocusedSelected() const;
    // One item of a sector node: class from its parent, sector from its text.
    void AddSectorItem(HTREEITEM hItem);
    void Grow(CWnd& wnd, int nPixels);
};
