/*
 * Runs the modal sector chooser, where the mode set before opening decides which buttons stay, how
 * the tree is filled and what OK collects. OnInitDialog shapes the window first and fills the tree
 * last. The button handlers start name edits in the tree and disable the editing buttons, which
 * come back when WM_GROUP_EDIT_DONE arrives or Esc drops the edit. OnOK finishes a pending edit,
 * rebuilds m_items from the selection and closes only when the mode's condition is met. The dialog
 * owns the items, so a caller has to read them while the dialog object still exists.
 */
#include "dialogs/SelectGroupDlg.h"

#include "data/StockGroup.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"

namespace {

constexpr char kCaption[] = "信息提示";
// The row of the hidden buttons that the tree takes over.
constexpr int kFreedRow = 24;

void Inform(const char* pszText)
{
    MessageBox(pszText, kCaption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

CSelectGroupDlg::CSelectGroupDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // Copied once, at construction: a later change to the tree's default class does not reach the
    // proposal made in OnProposeName.
    m_strDefaultClass = m_tree.m_strDefaultClass;
}

CSelectGroupDlg::~CSelectGroupDlg()
{
    ClearItems();
}

// Only stores the number and refills nothing, so it has to be set before OnInitDialog calls
// FillGroups.
void CSelectGroupDlg::SetStock(int nFullCode)
{
    m_tree.m_stockFilter = nFullCode;
}

void CSelectGroupDlg::ClearItems()
{
    // The vector holds plain pointers made with new, so clearing it alone would leak every item.
    for (SelectedGroupItem* pItem : m_items) delete pItem;
    m_items.clear();
}

BOOL CSelectGroupDlg::CreateControls()
{
    SetCaption("选择板块");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(157, 185);
    AddGroupBox(static_cast<UINT>(-1), "板块目录", 5, 5, 145, 130, &m_groupBox);
    // TVS_EDITLABELS lets names be typed in place, and TVS_SHOWSELALWAYS keeps the choice visible
    // when the focus moves to a button.
    const DWORD dwTree = WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS |
                         TVS_SHOWSELALWAYS | TVS_NOTOOLTIPS;
    if (!AddTreeCtrl(IDC_GROUP_TREE, 10, 15, 135, 115, dwTree, &m_tree)) return FALSE;
    AddButton(IDC_NEW_GROUP, "新建板块", 5, 140, 45, 14, 0, &m_btnNewGroup);
    AddButton(IDC_NEW_CLASS, "新建板块类", 55, 140, 45, 14, 0, &m_btnNewClass);
    AddButton(IDC_RENAME, "重命名", 5, 160, 45, 14, 0, &m_btnRename);
    AddButton(IDC_DELETE_GROUP, "删  除", 105, 140, 45, 14, 0, &m_btnDelete);
    AddButton(IDOK, "确  定", 55, 160, 45, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取 消", 105, 160, 45, 14);
    return TRUE;
}

// Adds height below and keeps the top left corner and the width. GetWindowRect gives screen
// coordinates while MoveWindow takes the dialog's client coordinates, hence the conversion. The
// amount is in pixels, not dialog units.
void CSelectGroupDlg::Grow(CWnd& wnd, int nPixels)
{
    CRect rc;
    wnd.GetWindowRect(&rc);
    ScreenToClient(&rc);
    wnd.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height() + nPixels);
}

BOOL CSelectGroupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    switch (m_nMode) {
    case SELGROUP_MODE_RESULT: SetWindowText("编辑自选股板块"); break;
    case SELGROUP_MODE_ASSOCIATE:
        SetWindowText("板块联想");
        m_btnRename.ShowWindow(SW_HIDE);
        break;
    case SELGROUP_MODE_CLASS: SetWindowText("请选择目标板块类"); break;
    default: SetWindowText("选择板块"); break;
    }

    if (m_nMode == SELGROUP_MODE_CLASS) {
        // Has to be set before FillGroups below. In this mode new class, rename and delete stay
        // usable, so the tree is not enlarged.
        m_tree.m_fillSectors = FALSE;
    } else if (m_nMode != SELGROUP_MODE_RESULT) {
        // These three buttons share the row at 140. Rename, OK and Cancel stand at 160 and stay,
        // so the tree and its frame may grow only over the freed row.
        m_btnNewGroup.ShowWindow(SW_HIDE);
        m_btnNewClass.ShowWindow(SW_HIDE);
        m_btnDelete.ShowWindow(SW_HIDE);
        Grow(m_groupBox, kFreedRow);
        Grow(m_tree, kFreedRow);
    }
    // Covers the class mode too, which the branch above leaves with this button showing.
    if (m_nMode != SELGROUP_MODE_RESULT) m_btnNewGroup.ShowWindow(SW_HIDE);
    if (m_nMode != SELGROUP_MODE_MULTI) m_tree.SetMultiSelectMode(FALSE);

    // Posted rather than called: the handler needs the filled tree, and the message is handled
    // only after this method has returned.
    if (m_nMode == SELGROUP_MODE_RESULT && !m_strNewName.IsEmpty()) PostMessage(WM_GROUP_PROPOSE_NAME);

    m_tree.FillGroups();
    if (m_nMode == SELGROUP_MODE_ASSOCIATE) m_tree.FillIndexGroups();
    return TRUE;
}

// A sector that already has its file is only selected. Otherwise a new node is opened under the
// default class with the proposed name, and the buttons go off only if the tree accepted it.
LRESULT CSelectGroupDlg::OnProposeName()
{
    if (GroupFileExists(m_strDefaultClass, m_strNewName)) {
        m_tree.SelectGroup(m_strDefaultClass, m_strNewName);
    } else if (m_tree.AddNewGroup(m_strDefaultClass, m_strNewName)) {
        EnableButtons(FALSE);
    }
    return 0;
}

void CSelectGroupDlg::EnableButtons(BOOL bEnable)
{
    if (m_nMode != SELGROUP_MODE_CLASS) m_btnNewGroup.EnableWindow(bEnable);
    m_btnNewClass.EnableWindow(bEnable);
    m_btnDelete.EnableWindow(bEnable);
}

HTREEITEM CSelectGroupDlg::FocusedSelected() const
{
    const HTREEITEM hItem = m_tree.GetSelectedItem();
    // The focus alone is not enough: a focused node that is not selected counts as no choice.
    return hItem && m_tree.IsItemSelected(hItem) ? hItem : nullptr;
}

// Copies both texts at once, so the item no longer depends on the tree. The caller must pass a
// sector node, because the class is taken from its parent. m_items becomes the owner.
void CSelectGroupDlg::AddSectorItem(HTREEITEM hItem)
{
    auto* pItem = new SelectedGroupItem;
    pItem->m_strClass = m_tree.GetItemText(m_tree.GetParentItem(hItem));
    pItem->m_strGroup = m_tree.GetItemText(hItem);
    m_items.push_back(pItem);
}

void CSelectGroupDlg::OnOK()
{
    // Enter while a name is being typed finishes the name, not the dialog.
    if (!m_tree.EndLabelEditNow()) return;

    const HTREEITEM hItem = FocusedSelected();
    // Emptied before the checks, so an OK that is refused leaves no item of an earlier attempt
    // behind.
    ClearItems();
    switch (m_nMode) {
    case SELGROUP_MODE_RESULT: {
        if (!hItem || m_tree.GetItemData(hItem) == GROUP_ITEM_CLASS) {
            Inform("请选择结果板块！");
            return;
        }
        const CString strClass = m_tree.GetItemText(m_tree.GetParentItem(hItem));
        const CString strGroup = m_tree.GetItemText(hItem);
        // The question appears only when asking is on and the sector holds something. Any answer
        // but Yes keeps the dialog open with m_items empty.
        if (m_bAskOverwrite && !IsGroupFileEmpty(strClass, strGroup) &&
            MessageBox("是否覆盖原有板块内容？", kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        AddSectorItem(hItem);
        EndDialog(IDOK);
        return;
    }
    case SELGROUP_MODE_MULTI: {
        // Starts from the selection instead of the focus, since several nodes may be chosen here.
        HTREEITEM hSel = m_tree.GetFirstSelected();
        if (!hSel || m_tree.GetItemData(hSel) == GROUP_ITEM_CLASS) {
            Inform("请选择板块！");
            return;
        }
        for (; hSel; hSel = m_tree.GetNextSelected(hSel)) AddSectorItem(hSel);
        EndDialog(IDOK);
        return;
    }
    case SELGROUP_MODE_CLASS: {
        if (!hItem) {
            Inform("请选择目标板块类！");
            return;
        }
        // Only the class is filled in: the node itself is the class, as the tree was filled
        // without sectors.
        auto* pItem = new SelectedGroupItem;
        pItem->m_strClass = m_tree.GetItemText(hItem);
        m_items.push_back(pItem);
        EndDialog(IDOK);
        return;
    }
    case SELGROUP_MODE_ASSOCIATE: {
        // A node with children is a branch and not a choice. Unlike the other modes, this one
        // returns without a message.
        if (!hItem || m_tree.ItemHasChildren(hItem)) return;
        const DWORD_PTR nKind = m_tree.GetItemData(hItem);
        // Item data from the base upwards carries a position in m_paths: base + 3 stands for
        // m_paths[3]. The size check below guards the lookup.
        if (nKind >= GROUP_ITEM_INDEX_BASE) {
            // Every file the view lists is reachable, however many there are.
            const size_t nPath = nKind - GROUP_ITEM_INDEX_BASE;
            if (nPath >= m_tree.m_paths.size()) return;
            auto* pItem = new SelectedGroupItem;
            pItem->m_strPath = m_tree.m_paths[nPath];
            m_items.push_back(pItem);
            EndDialog(IDOK);
        } else if (nKind == GROUP_ITEM_SECTOR) {
            AddSectorItem(hItem);
            // The class of the chosen sector is handed on as the default class. An index file has
            // only a path, so the branch above has none to hand on.
            CGroupTreeCtrl::WriteDefaultClass(m_items.back()->m_strClass);
            EndDialog(IDOK);
        }
        return;
    }
    default: {
        if (!hItem || m_tree.GetItemData(hItem) == GROUP_ITEM_CLASS) {
            Inform("请选择板块！");
            return;
        }
        AddSectorItem(hItem);
        CGroupTreeCtrl::WriteDefaultClass(m_items.back()->m_strClass);
        EndDialog(IDOK);
        return;
    }
    }
}

// The first Esc during an edit only drops the edit and brings the buttons back; the dialog closes
// when no edit is pending.
void CSelectGroupDlg::OnCancel()
{
    if (m_tree.CancelPendingEdit()) {
        EnableButtons(TRUE);
        return;
    }
    EndDialog(IDCANCEL);
}

// In class mode a double click on any selected node is an OK. Elsewhere only a sector or a
// childless index node is, so double-clicking a class does not bring up OnOK's message.
LRESULT CSelectGroupDlg::OnDblClkTree()
{
    const HTREEITEM hItem = FocusedSelected();
    if (!hItem) return 0;
    const DWORD_PTR nKind = m_tree.GetItemData(hItem);
    // The files of the index view are chosen like sectors.
    const BOOL bSector = nKind == GROUP_ITEM_SECTOR || (nKind >= GROUP_ITEM_INDEX_BASE && !m_tree.ItemHasChildren(hItem));
    if (m_nMode == SELGROUP_MODE_CLASS || bSector) OnOK();
    return 0;
}

// --- editing buttons

void CSelectGroupDlg::OnNewGroup()
{
    // Disabled only when the tree really began an edit, because it is the end of an edit that
    // enables the buttons again.
    if (m_tree.AddNewGroup(CString(), CString())) EnableButtons(FALSE);
}

void CSelectGroupDlg::OnNewClass()
{
    m_tree.AddNewClass();
    EnableButtons(FALSE);
}

void CSelectGroupDlg::OnRename()
{
    if (!m_tree.BeginRename()) return;
    EnableButtons(FALSE);
    m_bChanged = TRUE;
}

void CSelectGroupDlg::OnDeleteGroup()
{
    if (m_tree.DeleteSelected()) m_bChanged = TRUE;
}

LRESULT CSelectGroupDlg::OnEditDone(WPARAM wParam)
{
    // 1 reports the name of a new sector. The node stays only if its file exists or can be created
    // now; otherwise it is removed, so the tree shows no sector without a file. Other values just
    // mark a change.
    if (wParam == 1) {
        // The file of the new sector is made again when the tree could not
        // make it; a sector that has its file keeps its stocks.
        const HTREEITEM hItem = m_tree.GetSelectedItem();
        const CString strClass = m_tree.GetItemText(m_tree.GetParentItem(hItem));
        const CString strGroup = m_tree.GetItemText(hItem);
        if (hItem && (GroupFileExists(strClass, strGroup) || CreateGroupFile(strClass, strGroup)))
            m_bChanged = TRUE;
        else if (hItem)
            m_tree.DeleteItem(hItem);
    } else {
        m_bChanged = TRUE;
    }
    // Reached on every path, whether the node was kept or removed, so the buttons cannot stay
    // disabled.
    EnableButtons(TRUE);
    return 0;
}

// --- routing

BOOL CSelectGroupDlg::PreTranslateMessage(MSG* pMsg)
{
    // Applies only while the tree has an edit control open; at other times both keys take the base
    // class's usual way. TRUE keeps the key from being handled a second time.
    if (pMsg && pMsg->message == WM_KEYDOWN && m_tree.GetEditControl() &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
        if (pMsg->wParam == VK_RETURN) OnOK();
        else OnCancel();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CSelectGroupDlg::OnCommand(UINT nID, UINT nCode)
{
    switch (nID) {
    case IDC_NEW_GROUP: OnNewGroup(); return TRUE;
    case IDC_NEW_CLASS: OnNewClass(); return TRUE;
    case IDC_RENAME: OnRename(); return TRUE;
    case IDC_DELETE_GROUP: OnDeleteGroup(); return TRUE;
    default: return CDialog::OnCommand(nID, nCode);
    }
}

BOOL CSelectGroupDlg::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    if (nID == IDC_GROUP_TREE && pHdr && pHdr->code == NM_DBLCLK) {
        *pResult = OnDblClkTree();
        return TRUE;
    }
    return CDialog::OnNotify(nID, pHdr, pResult);
}

LRESULT CSelectGroupDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GROUP_EDIT_DONE: return OnEditDone(wParam);
    case WM_GROUP_PROPOSE_NAME: return OnProposeName();
    default: return CDialog::OnMessage(message, wParam, lParam);
    }
}
