/*
 * Lets the user maintain stock sectors: the tree holds classes with their sectors, the list beside
 * it the stocks of the focused sector or of a computed set. Tree messages arrive in OnMessage and
 * load m_groupStocks, from which the list is filled; button clicks arrive in OnCommand.
 * m_bOwnStocks tells whether m_groupStocks is the focused sector's own content, and stocks are
 * deleted or added by keyboard only while it is TRUE. Such changes go to the sector's file first
 * and the list is then read back from it. While a name is being edited in the tree, the buttons
 * are disabled until the edit ends.
 */
#include "dialogs/GroupDefineDlg.h"

#include <algorithm>
#include <cstdlib>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/SectorWatcher.h"
#include "data/StockGroup.h"
#include "dialogs/GroupSetOps.h"
#include "dialogs/KeyWizardDlg.h"
#include "dialogs/SelectGroupDlg.h"
#include "platform/MessageBox.h"

namespace {

constexpr char kCaption[] = "信息提示";

// GetString is called explicitly because Format takes variable arguments and %s needs a plain
// character pointer.
CString EntryText(CGoods* pStock)
{
    CString s;
    s.Format("(%s)%s", pStock->GetCodeText().GetString(), pStock->GetName().GetString());
    return s;
}

}  // namespace

CGroupDefineDlg::CGroupDefineDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CGroupDefineDlg::CreateControls()
{
    SetCaption("板块定义");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(262, 186);
    AddGroupBox(static_cast<UINT>(-1), "板块目录", 5, 6, 101, 173);
    const DWORD dwTree = WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS |
                         TVS_SHOWSELALWAYS | TVS_NOTOOLTIPS;
    if (!AddTreeCtrl(IDC_GROUP_TREE, 13, 15, 86, 156, dwTree, &m_tree)) return FALSE;
    AddGroupBox(IDC_STOCK_TITLE, "股票", 114, 6, 92, 173, &m_title);
    // The list box is created without LBS_SORT, so line i shows m_groupStocks[i].
    // DeleteSelectedStocks relies on that match; a sorted list would make it remove the wrong
    // stocks.
    if (!AddListBox(IDC_STOCK_LIST, 116, 15, 83, 156, LBS_MULTIPLESEL | WS_VSCROLL, &m_list)) return FALSE;
    AddButton(IDC_NEW_GROUP, "新建板块", 210, 7, 45, 14, 0, &m_btnNewGroup);
    AddButton(IDC_NEW_CLASS, "新建板块类", 210, 26, 45, 14, 0, &m_btnNewClass);
    AddButton(IDC_RENAME, "重命名", 210, 45, 45, 14, 0, &m_btnRename);
    AddButton(IDC_DELETE, "删  除", 210, 64, 45, 14, 0, &m_btnDelete);
    AddButton(IDC_COPY_GROUP, "复制板块", 210, 83, 45, 14, WS_DISABLED, &m_btnCopy);
    AddButton(IDC_MOVE_GROUP, "移动板块", 210, 102, 45, 14, WS_DISABLED, &m_btnMove);
    AddButton(IDC_INTERSECT, "板块交集", 210, 121, 45, 14, WS_DISABLED, &m_btnIntersect);
    AddButton(IDC_UNION, "板块并集", 210, 140, 45, 14, WS_DISABLED, &m_btnUnion);
    AddButton(IDC_CLOSE, "确  定", 210, 159, 45, 14);
    return TRUE;
}

BOOL CGroupDefineDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Multiple selection is what the set operations and the copying or moving of several sectors
    // build on.
    m_tree.SetMultiSelectMode(TRUE);
    EnableSectorButtons(FALSE);
    m_tree.FillGroups();
    return TRUE;
}

// The caller sets the mode beforehand and reads the chosen items and m_bChanged from the same
// object afterwards.
int CGroupDefineDlg::RunSelectGroup(CSelectGroupDlg& dlg)
{
    return dlg.DoModal();
}

int CGroupDefineDlg::RunKeyWizard(CKeyWizardDlg& dlg)
{
    return dlg.DoModal();
}

// In a multiple selection the item with the focus need not be selected itself. Such an item counts
// as none here, so nothing is done to a sector the user has deselected.
HTREEITEM CGroupDefineDlg::FocusedSelected() const
{
    const HTREEITEM hItem = m_tree.GetSelectedItem();
    return hItem && m_tree.IsItemSelected(hItem) ? hItem : nullptr;
}

// A null item is no sector, so the result of FocusedSelected can be passed straight in.
BOOL CGroupDefineDlg::IsSector(HTREEITEM hItem) const
{
    return hItem && m_tree.GetItemData(hItem) == GROUP_ITEM_SECTOR;
}

void CGroupDefineDlg::SetTitle(const CString& strText)
{
    m_title.SetWindowText(strText);
}

void CGroupDefineDlg::EnableSectorButtons(BOOL bEnable)
{
    m_btnCopy.EnableWindow(bEnable);
    m_btnMove.EnableWindow(bEnable);
    m_btnIntersect.EnableWindow(bEnable);
    m_btnUnion.EnableWindow(bEnable);
}

// Enabling is not the mirror of disabling: copy, move, intersection and union come back only when
// the focused selected item is a sector, while the other four always follow the argument.
void CGroupDefineDlg::EnableButtons(BOOL bEnable)
{
    m_btnNewClass.EnableWindow(bEnable);
    m_btnNewGroup.EnableWindow(bEnable);
    m_btnDelete.EnableWindow(bEnable);
    m_btnRename.EnableWindow(bEnable);
    EnableSectorButtons(bEnable && IsSector(FocusedSelected()));
}

// Redraws the list from m_groupStocks and puts the number of lines in the title. It leaves
// m_bOwnStocks alone, so whoever changes the source of the stocks must set that flag.
void CGroupDefineDlg::FillStockList()
{
    m_list.ResetContent();
    for (CGoods* pStock : m_groupStocks) m_list.AddString(EntryText(pStock));
    CString s;
    s.Format("%d支股票", m_list.GetCount());
    SetTitle(s);
}

void CGroupDefineDlg::OnOK()
{
    // Enter finishes a name being edited and never closes the dialog.
    m_tree.EndLabelEditNow();
}

// Esc works in two stages: during a name edit it only drops the edit and gives the buttons back,
// otherwise it closes the dialog.
void CGroupDefineDlg::OnCancel()
{
    if (m_tree.CancelPendingEdit()) {
        EnableButtons(TRUE);
        return;
    }
    CDialog::OnCancel();
}

void CGroupDefineDlg::OnCloseButton()
{
    // The dialog is ended directly, because OnOK here only finishes a name edit and would leave it
    // open.
    EndDialog(IDOK);
}

void CGroupDefineDlg::OnNewGroup()
{
    // When no sector was added, the list, its flag and the buttons stay as they were.
    if (!m_tree.AddNewGroup(CString(), CString())) return;
    m_list.ResetContent();
    m_groupStocks.clear();
    // The list was emptied by hand and not read from a sector, so typed codes and deletions are
    // held off until a selection message loads one.
    m_bOwnStocks = FALSE;
    SetTitle("0支股票");
    EnableButtons(FALSE);
}

void CGroupDefineDlg::OnNewClass()
{
    m_tree.AddNewClass();
    EnableButtons(FALSE);
}

void CGroupDefineDlg::OnRename()
{
    // The buttons are disabled only if the edit really began; otherwise no end-of-edit message
    // could be relied on to enable them again.
    if (m_tree.BeginRename()) EnableButtons(FALSE);
}

// Selected stocks take precedence over the tree: with even one line selected in the list, no
// sector or class is deleted, also when the stocks themselves may not be removed.
void CGroupDefineDlg::OnDelete()
{
    if (m_list.GetSelCount() > 0) DeleteSelectedStocks();
    else m_tree.DeleteSelected();
}

void CGroupDefineDlg::DeleteSelectedStocks()
{
    const HTREEITEM hItem = FocusedSelected();
    // Only the focused sector's own list is ever written into it.
    if (!IsSector(hItem) || !m_bOwnStocks) return;
    if (MessageBox("确认删除所选股票？", kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The codes are copied out as values first, since StoreSectorChange refills m_groupStocks, the
    // very vector they come from.
    std::vector<DWORD> removed;
    for (int i = 0; i < static_cast<int>(m_groupStocks.size()); ++i)
        if (m_list.GetSel(i) > 0) removed.push_back(static_cast<DWORD>(m_groupStocks[static_cast<size_t>(i)]->GetFullCode()));
    StoreSectorChange(hItem, removed, FALSE);
}

// The item must be a sector: its own text names the sector and its parent's text the class, which
// together identify the file. The result tells whether the file took the change; the list is
// refreshed either way.
BOOL CGroupDefineDlg::StoreSectorChange(HTREEITEM hItem, const std::vector<DWORD>& codes, BOOL bAdd)
{
    const CString strClass = m_tree.GetItemText(m_tree.GetParentItem(hItem));
    const CString strGroup = m_tree.GetItemText(hItem);
    const BOOL bStored = bAdd ? AddCodesToGroupFile(strClass, strGroup, codes)
                              : RemoveCodesFromGroupFile(strClass, strGroup, codes);
    if (!bStored) ReportSaveFailure("板块文件");
    // The list and its count show what the file holds, a change not kept
    // left out.
    ReadGroupStocks(strClass, strGroup, m_groupStocks);
    FillStockList();
    return bStored;
}

LRESULT CGroupDefineDlg::OnEditDone()
{
    EnableButtons(TRUE);
    return 0;
}

// Three cases: several selected items show no stocks, a single sector shows its own, and anything
// else empties the list and disables the sector buttons. With several items the buttons keep their
// state, so a set operation stays available once a sector had enabled them.
LRESULT CGroupDefineDlg::OnSelChanged(HTREEITEM hItem)
{
    if (m_tree.GetSelCount() >= 2) {
        m_list.ResetContent();
        // m_groupStocks still holds the earlier stocks at this point; the cleared flag is what
        // keeps them from being treated as the content of a sector.
        m_bOwnStocks = FALSE;
        SetTitle("股票");
        return 0;
    }
    if (IsSector(hItem)) {
        ReadGroupStocks(m_tree.GetItemText(m_tree.GetParentItem(hItem)), m_tree.GetItemText(hItem), m_groupStocks);
        FillStockList();
        m_bOwnStocks = TRUE;
        // A selection can change while a name is being edited. The buttons then stay disabled, and
        // OnEditDone enables them when the edit ends.
        if (m_tree.m_editMode == CGroupTreeCtrl::EDIT_NONE) EnableSectorButtons(TRUE);
        return 0;
    }
    m_list.ResetContent();
    m_bOwnStocks = FALSE;
    SetTitle("股票");
    EnableSectorButtons(FALSE);
    return 0;
}

// A letter or digit typed while one editable sector is shown opens the keyboard wizard, primed
// with that character, and the chosen stock is added to the sector. Sectors of the system class
// are excluded, and during a name edit the characters go on to the edit field.
BOOL CGroupDefineDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_CHAR && pMsg->wParam < 0x80) {
        const int nChar = static_cast<int>(pMsg->wParam);
        const bool bAlnum = (nChar >= '0' && nChar <= '9') || (nChar >= 'A' && nChar <= 'Z') ||
                            (nChar >= 'a' && nChar <= 'z');
        const HTREEITEM hItem = FocusedSelected();
        // Typed characters go on unchanged while the list is not the focused
        // sector's own (several sectors, a computed set).
        if (bAlnum && m_tree.m_editMode == CGroupTreeCtrl::EDIT_NONE && IsSector(hItem) && m_bOwnStocks &&
            m_tree.GetSelCount() == 1 && m_tree.GetItemText(m_tree.GetParentItem(hItem)) != SYSTEM_GROUP_CLASS) {
            CKeyWizardDlg wizard(&m_list);
            wizard.m_bStockOnly = TRUE;
            wizard.StartWithTypedKey(nChar);
            if (RunKeyWizard(wizard) == IDOK && wizard.m_pSelEntry && wizard.m_pSelEntry->m_nKind == 2) {
                const int nFullCode = std::atoi(wizard.m_pSelEntry->m_strCode);
                // atoi gives 0 both for text that is no number and for the real code "0000000".
                // Only that exact text is accepted as code 0; any other text yielding 0 finds no
                // stock.
                CGoods* pStock = nFullCode > 0 || wizard.m_pSelEntry->m_strCode == "0000000"
                                     ? GetDataTables().FindStock(nFullCode)
                                     : nullptr;
                // A stock already in the sector is not added a second time, and the file is then
                // not touched.
                if (pStock && std::find(m_groupStocks.begin(), m_groupStocks.end(), pStock) == m_groupStocks.end())
                    StoreSectorChange(hItem, {static_cast<DWORD>(pStock->GetFullCode())}, TRUE);
            }
            // The character is used up even when the wizard was cancelled or the stock not added,
            // so no control receives it afterwards.
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// On success the refill for bChanged is left to the caller, which still has to read the selection
// from the tree; refilling here would come before that. Without a chosen class the caller stops,
// so the tree is refilled at once.
BOOL CGroupDefineDlg::ChooseTargetClass(CString& strClass, BOOL& bChanged)
{
    CSelectGroupDlg dlg(this);
    dlg.m_nMode = SELGROUP_MODE_CLASS;
    const int nResult = RunSelectGroup(dlg);
    bChanged = dlg.m_bChanged;
    if (nResult == IDOK && dlg.m_items.size() == 1) {
        strClass = dlg.m_items.front()->m_strClass;
        return TRUE;
    }
    if (bChanged) m_tree.FillGroups();
    return FALSE;
}

// Call this last, after the selected items have been used. The full refill comes before the one of
// the target class, so that the class is expanded in the tree that finally stands.
void CGroupDefineDlg::RefillAfterCopy(const CString& strTarget, BOOL bChanged, BOOL bAnyCopied)
{
    if (bChanged) m_tree.FillGroups();
    if (bAnyCopied) {
        const HTREEITEM hClass = m_tree.RefillClass(strTarget);
        if (hClass) m_tree.Expand(hClass, TVE_EXPAND);
    }
}

void CGroupDefineDlg::OnCopyGroup()
{
    CString strTarget;
    BOOL bChanged = FALSE;
    if (!ChooseTargetClass(strTarget, bChanged)) return;
    std::vector<HTREEITEM> selected;
    m_tree.CollectSelected(selected);
    BOOL bAny = FALSE;
    for (HTREEITEM h : selected) {
        // Classes may be selected along with sectors; they are passed over.
        if (!IsSector(h)) continue;
        if (CopyGroupFileAsNew(m_tree.GetItemText(m_tree.GetParentItem(h)), strTarget, m_tree.GetItemText(h)))
            bAny = TRUE;
    }
    RefillAfterCopy(strTarget, bChanged, bAny);
}

void CGroupDefineDlg::OnMoveGroup()
{
    CString strTarget;
    BOOL bChanged = FALSE;
    if (!ChooseTargetClass(strTarget, bChanged)) return;
    std::vector<HTREEITEM> selected;
    m_tree.CollectSelected(selected);
    // Class and sector names are taken as texts before any file changes, so the loop below no
    // longer depends on tree items.
    std::vector<std::pair<CString, CString>> sectors;
    for (HTREEITEM h : selected)
        if (IsSector(h)) sectors.emplace_back(m_tree.GetItemText(m_tree.GetParentItem(h)), m_tree.GetItemText(h));
    BOOL bAny = FALSE;
    std::vector<CString> sources;
    for (const auto& s : sectors) {
        // A sector already in the target class must be skipped: source and target would be the
        // same, and the delete after the copy would remove it.
        if (s.first == strTarget) continue;
        if (!CopyGroupFile(s.first, strTarget, s.second)) continue;
        bAny = TRUE;
        // The source is deleted only after the copy succeeded, so a failed copy loses nothing. If
        // the delete fails, the sector stays in its old class as well, and no change of class is
        // announced.
        if (!DeleteGroupFile(s.first, s.second)) continue;
        // A screen that shows the sector follows it into its new class.
        AnnounceSectorChange({SECTOR_RENAMED, s.first, s.second, strTarget, s.second});
        // Each source class is noted once, so moving five sectors out of one class refills that
        // class a single time.
        if (std::find(sources.begin(), sources.end(), s.first) == sources.end()) sources.push_back(s.first);
    }
    for (const CString& strClass : sources) m_tree.RefillClass(strClass);
    RefillAfterCopy(strTarget, bChanged, bAny);
}

// Reads the stocks of the selected items, combines them into m_groupStocks and shows the result,
// then offers to store it as a sector. If the user declines, the computed set stays in the list.
void CGroupDefineDlg::Combine(BOOL bUnion)
{
    m_tree.SetFocus();
    if (m_tree.GetSelCount() <= 1) {
        MessageBox("请选择两个以上板块进行运算！", kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::vector<HTREEITEM> selected;
    m_tree.CollectSelected(selected);
    std::vector<GroupOperand> operands;
    for (HTREEITEM h : selected) {
        GroupOperand op;
        op.strName = m_tree.GetItemText(h);
        const HTREEITEM hParent = m_tree.GetParentItem(h);
        // An item without a parent is a top-level one and has no sector file to read; it goes in
        // with its name and no stocks.
        if (hParent) ReadGroupStocks(m_tree.GetItemText(hParent), op.strName, op.stocks);
        operands.push_back(std::move(op));
    }
    CString strExpression;
    CombineGroups(operands, bUnion, m_groupStocks, strExpression);
    // The list now shows a computed set while a sector may still have the focus. Clearing the flag
    // keeps a deletion or a typed code from being written into that sector.
    m_bOwnStocks = FALSE;
    FillStockList();
    if (m_groupStocks.empty()) {
        MessageBox(bUnion ? "并集为空!" : "交集为空!", kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CSelectGroupDlg dlg(this);
    dlg.m_nMode = SELGROUP_MODE_RESULT;
    // The expression built by CombineGroups is offered as the name of the new sector.
    dlg.m_strNewName = strExpression;
    if (RunSelectGroup(dlg) != IDOK || dlg.m_items.size() != 1) return;
    const CString strClass = dlg.m_items.front()->m_strClass;
    const CString strGroup = dlg.m_items.front()->m_strGroup;
    if (WriteGroupStocks(strClass, strGroup, m_groupStocks)) {
        // The tree is refilled before the selection, since the sector may be new and would not be
        // found in the old tree.
        m_tree.FillGroups();
        m_tree.SelectGroup(strClass, strGroup);
        return;
    }
    // A failed write to the system class brings no save-failure message; for other classes the
    // user is told.
    if (strClass != SYSTEM_GROUP_CLASS) ReportSaveFailure("板块文件");
    if (dlg.m_bChanged) m_tree.FillGroups();
}

void CGroupDefineDlg::OnIntersect()
{
    Combine(FALSE);
}

void CGroupDefineDlg::OnUnion()
{
    Combine(TRUE);
}

// Only clicks on the dialog's own buttons are handled; other commands and notifications go to
// CDialog.
BOOL CGroupDefineDlg::OnCommand(UINT nID, UINT nCode)
{
    if (nCode == BN_CLICKED) {
        switch (nID) {
        case IDC_CLOSE: OnCloseButton(); return TRUE;
        case IDC_NEW_GROUP: OnNewGroup(); return TRUE;
        case IDC_NEW_CLASS: OnNewClass(); return TRUE;
        case IDC_RENAME: OnRename(); return TRUE;
        case IDC_DELETE: OnDelete(); return TRUE;
        case IDC_COPY_GROUP: OnCopyGroup(); return TRUE;
        case IDC_MOVE_GROUP: OnMoveGroup(); return TRUE;
        case IDC_INTERSECT: OnIntersect(); return TRUE;
        case IDC_UNION: OnUnion(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(nID, nCode);
}

// The tree reports through these two messages: the end of a name edit, and a changed selection
// with the item in wParam.
LRESULT CGroupDefineDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GROUP_EDIT_DONE: return OnEditDone();
    case WM_GROUP_SEL_CHANGED: return OnSelChanged(reinterpret_cast<HTREEITEM>(wParam));
    default: return CDialog::OnMessage(message, wParam, lParam);
    }
}
