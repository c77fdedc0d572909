// The sector tree: new classes and sectors, renames and the in-place edit
// that names them.
#include <cstring>

#include "data/StockGroup.h"
#include "dialogs/GroupTreeCtrl.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"

namespace {

constexpr char kCaption[] = "信息提示";
// The characters a class or sector name cannot hold: it names a folder or a
// file.
constexpr char kForbidden[] = "\\/:*?\"<>|";

void Inform(const char* pszText)
{
    MessageBox(pszText, kCaption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

BOOL CGroupTreeCtrl::IsValidName(const CString& strName)
{
    // Byte by byte: a double-byte character whose trail byte is one of them
    // is refused as well.
    for (int i = 0; i < strName.GetLength(); ++i)
        if (std::strchr(kForbidden, strName[i]) && strName[i] != '\0') return FALSE;
    return TRUE;
}

CString CGroupTreeCtrl::NameErrorText(int nCode)
{
    switch (nCode) {
    case NAME_EMPTY: return "请输入名称！";
    case NAME_BAD_CHAR: return "名称不能包括以下字符\n\t\\ / : * ? \" < > |";
    case NAME_CLASS_TAKEN: return "该板块类已存在！";
    case NAME_GROUP_TAKEN: return "该板块已存在！";
    case NAME_CLASS_NOT_CREATED: return "创建板块类失败！";
    case NAME_GROUP_NOT_CREATED: return "创建板块失败！";
    case NAME_CLASS_NOT_RENAMED: return "重命名板块类失败！";
    case NAME_GROUP_NOT_RENAMED: return "重命名板块失败！";
    default: return CString();
    }
}

void CGroupTreeCtrl::PostNameError(int nCode)
{
    PostMessage(WM_GROUP_NAME_ERROR, static_cast<WPARAM>(nCode), 0);
}

BOOL CGroupTreeCtrl::FinishPendingEdit()
{
    if (m_editMode != EDIT_NONE) EndLabelEditNow();
    return m_editMode == EDIT_NONE;
}

// --- starting an edit

void CGroupTreeCtrl::AddNewClass()
{
    if (!FinishPendingEdit()) return;
    CString strName = "新建板块类";
    for (int n = 2; GroupClassExists(strName); ++n) strName.Format("新建板块类(%d)", n);
    const HTREEITEM hClass = InsertItem(strName, TVI_ROOT, TVI_LAST);
    if (!hClass) return;
    SetItemData(hClass, GROUP_ITEM_CLASS);
    m_hEditItem = hClass;
    m_editMode = EDIT_NEW;
    EnsureVisible(hClass);
    EditLabel(hClass);
}

BOOL CGroupTreeCtrl::AddNewGroup(const CString& strClass, const CString& strGroup)
{
    if (!FinishPendingEdit()) return FALSE;
    HTREEITEM hClass = nullptr;
    if (strClass.IsEmpty()) {
        const HTREEITEM hSel = GetSelCount() == 1 ? GetFirstSelected() : nullptr;
        if (!hSel) {
            Inform("请确定要增加的板块所在的板块类！");
            return FALSE;
        }
        hClass = GetItemData(hSel) == GROUP_ITEM_CLASS ? hSel : GetParentItem(hSel);
    } else {
        hClass = FindClassNode(strClass);
        if (!hClass || !GroupClassExists(strClass)) {
            CreateGroupClass(strClass);
            // A node the tree holds already is taken rather than doubled.
            if (!hClass) hClass = InsertClassNode(strClass);
            if (!hClass) hClass = InsertClassItem(strClass);
        }
    }
    if (!hClass) return FALSE;
    const CString strOwner = GetItemText(hClass);
    if (strOwner == SYSTEM_GROUP_CLASS) {
        Inform("不能修改系统板块类!");
        return FALSE;
    }
    Expand(hClass, TVE_EXPAND);

    CString strName = strGroup.IsEmpty() ? CString("新建板块") : strGroup;
    for (int n = 2; GroupFileExists(strOwner, strName); ++n) strName.Format("新建板块(%d)", n);
    const HTREEITEM hGroup = InsertItem(strName, hClass, TVI_LAST);
    if (!hGroup) return FALSE;
    SetItemData(hGroup, GROUP_ITEM_SECTOR);
    m_hEditItem = hGroup;
    SelectOnly(hGroup);
    m_editMode = EDIT_NEW;
    EnsureVisible(hGroup);
    EditLabel(hGroup);
    return TRUE;
}

BOOL CGroupTreeCtrl::BeginRename()
{
    if (!FinishPendingEdit()) return FALSE;
    const HTREEITEM hItem = GetSelCount() == 1 ? GetFirstSelected() : nullptr;
    if (!hItem) {
        Inform("请确定要重命名的板块或板块类！");
        return FALSE;
    }
    m_hEditItem = hItem;
    m_strOldText = GetItemText(hItem);
    const BOOL bSystemClass = GetItemData(hItem) == GROUP_ITEM_CLASS && m_strOldText == SYSTEM_GROUP_CLASS;
    if (bSystemClass || GetItemText(GetParentItem(hItem)) == SYSTEM_GROUP_CLASS) {
        Inform("不能修改系统板块类！");
        return FALSE;
    }
    m_editMode = EDIT_RENAME;
    EditLabel(hItem);
    return TRUE;
}

LRESULT CGroupTreeCtrl::OnBeginLabelEdit(NMHDR* pHdr)
{
    const HTREEITEM hItem = reinterpret_cast<const NMTVDISPINFO*>(pHdr)->item.hItem;
    if (m_editMode != EDIT_NONE) return hItem == m_hEditItem ? 0 : 1;
    // An edit opened on the control itself is a rename. The index view's
    // folders and files name no class or sector: nothing to rename there.
    const DWORD_PTR nKind = GetItemData(hItem);
    if (nKind != GROUP_ITEM_CLASS && nKind != GROUP_ITEM_SECTOR) return 1;
    m_editMode = EDIT_RENAME;
    m_strOldText = GetItemText(hItem);
    m_hEditItem = hItem;
    return 0;
}

// --- ending an edit

LRESULT CGroupTreeCtrl::OnEndLabelEdit(NMHDR* pHdr)
{
    if (m_editMode == EDIT_NONE || !m_hEditItem) return 0;
    // The text of the box itself, so that an edit the control ends by
    // cancelling is taken as if Enter had been pressed.
    CString strName;
    if (CEdit* pEdit = GetEditControl()) {
        pEdit->GetWindowText(strName);
    } else {
        const auto* pInfo = reinterpret_cast<const NMTVDISPINFO*>(pHdr);
        strName = pInfo->item.pszText ? CString(pInfo->item.pszText) : GetItemText(m_hEditItem);
    }
    FinishEdit(strName);
    // The label has been set already.
    return 0;
}

void CGroupTreeCtrl::FinishEdit(const CString& strName)
{
    SetItemText(m_hEditItem, strName);
    if (strName.IsEmpty()) {
        PostNameError(NAME_EMPTY);
        return;
    }
    if (!IsValidName(strName)) {
        PostNameError(NAME_BAD_CHAR);
        return;
    }
    const BOOL bClass = GetItemData(m_hEditItem) == GROUP_ITEM_CLASS;
    BOOL bNewSector = FALSE;
    if (m_editMode == EDIT_NEW) {
        if (!(bClass ? CreateNewClass(strName) : CreateNewSector(strName))) return;
        // A node that could not be made is gone already.
        bNewSector = !bClass && m_hEditItem;
    } else if (strName != m_strOldText) {
        if (!(bClass ? RenameClass(strName) : RenameSector(strName))) return;
    }
    m_editMode = EDIT_NONE;
    if (CWnd* pParent = GetParent()) pParent->PostMessage(WM_GROUP_EDIT_DONE, bNewSector ? 1 : 0, 0);
}

BOOL CGroupTreeCtrl::CreateNewClass(const CString& strName)
{
    SelectOnly(m_hEditItem);
    if (GroupClassExists(strName)) {
        PostNameError(NAME_CLASS_TAKEN);
        return FALSE;
    }
    if (!CreateGroupClass(strName)) {
        DeleteItem(m_hEditItem);
        m_hEditItem = nullptr;
        PostNameError(NAME_CLASS_NOT_CREATED);
    }
    return TRUE;
}

BOOL CGroupTreeCtrl::CreateNewSector(const CString& strName)
{
    const CString strClass = GetItemText(GetParentItem(m_hEditItem));
    if (GroupFileExists(strClass, strName)) {
        PostNameError(NAME_GROUP_TAKEN);
        return FALSE;
    }
    // No node stands for a sector whose file could not be made.
    if (!CreateGroupFile(strClass, strName)) {
        DeleteItem(m_hEditItem);
        m_hEditItem = nullptr;
        PostNameError(NAME_GROUP_NOT_CREATED);
    }
    return TRUE;
}

BOOL CGroupTreeCtrl::RenameClass(const CString& strName)
{
    if (GroupClassExists(strName)) {
        PostNameError(NAME_CLASS_TAKEN);
        return FALSE;
    }
    if (RenameGroupClass(m_strOldText, strName)) {
        if (m_strOldText == m_strDefaultClass) {
            m_strDefaultClass = strName;
            WriteDefaultClass(m_strDefaultClass);
        }
    } else {
        // The folder keeps its name: so does the node, and the user is told.
        SetItemText(m_hEditItem, m_strOldText);
        PostNameError(NAME_CLASS_NOT_RENAMED);
    }
    return TRUE;
}

BOOL CGroupTreeCtrl::RenameSector(const CString& strName)
{
    const CString strClass = GetItemText(GetParentItem(m_hEditItem));
    if (GroupFileExists(strClass, strName)) {
        PostNameError(NAME_GROUP_TAKEN);
        return FALSE;
    }
    if (!RenameGroupFile(strClass, m_strOldText, strName)) {
        SetItemText(m_hEditItem, m_strOldText);
        PostNameError(NAME_GROUP_NOT_RENAMED);
    }
    return TRUE;
}

LRESULT CGroupTreeCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GROUP_NAME_ERROR) {
        OnNameError(static_cast<int>(wParam));
        return 0;
    }
    return CMultiTree::OnMessage(message, wParam, lParam);
}

void CGroupTreeCtrl::OnNameError(int nCode)
{
    MessageBox(NameErrorText(nCode), kCaption, MB_OK | MB_ICONSTOP);
    // The edit opens again, so that the next end of it is examined anew; an
    // edit dropped meanwhile stays dropped.
    if (nCode <= NAME_GROUP_TAKEN && m_editMode != EDIT_NONE && m_hEditItem) EditLabel(m_hEditItem);
}

// --- pending edits

BOOL CGroupTreeCtrl::CancelPendingEdit()
{
    if (m_editMode == EDIT_NONE) return FALSE;
    const int nMode = m_editMode;
    const HTREEITEM hItem = m_hEditItem;
    // With the mode cleared first, the closing box's text is not applied.
    m_editMode = EDIT_NONE;
    m_hEditItem = nullptr;
    if (GetEditControl()) EndEditLabelNow(TRUE);
    if (hItem) {
        if (nMode == EDIT_NEW) DeleteItem(hItem);
        else SetItemText(hItem, m_strOldText);
    }
    return TRUE;
}

BOOL CGroupTreeCtrl::EndLabelEditNow()
{
    if (m_editMode == EDIT_NONE) return TRUE;
    // The box may be closed while a refused name waits for its message,
    // which opens it again.
    if (GetEditControl()) EndEditLabelNow(FALSE);
    return FALSE;
}
