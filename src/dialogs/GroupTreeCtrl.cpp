// The sector tree: filling, the index view, selection and deletion.
#include "dialogs/GroupTreeCtrl.h"

#include <QCoreApplication>
#include <QString>

#include "data/StockGroup.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

namespace {

constexpr char kIni[] = "TVORK.ini";
constexpr char kCaption[] = "信息提示";
// Sub-folders of an index folder are walked this deep at most, so that a
// folder that links back to itself cannot run the walk away.
constexpr int kMaxIndexDepth = 16;

// The folder of the program file, with a trailing backslash; it can differ
// from the application folder.
CString ProgramFolder()
{
    // Qt knows the program's folder only once an application object exists; without one the
    // application folder stands in.
    if (!QCoreApplication::instance()) return GetAppFolder();
    CString folder = FromRealPath(QCoreApplication::applicationDirPath().toStdString());
    // The empty test comes first, since the index would be -1 for an empty string. A root such as
    // "C:\" ends with the backslash already and gets no second one.
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\') folder += '\\';
    return folder;
}

CString LastComponent(const CString& strPath)
{
    // Without a backslash ReverseFind gives -1, so Mid(0) hands back the whole string.
    return strPath.Mid(strPath.ReverseFind('\\') + 1);
}

}  // namespace

CGroupTreeCtrl::CGroupTreeCtrl()
{
    char buffer[100] = {};
    // A missing entry yields SELF_GROUP_CLASS.
    GetPrivateProfileString("GroupSet", "DefaultClass", SELF_GROUP_CLASS, buffer, sizeof buffer, kIni);
    m_strDefaultClass = buffer;
}

void CGroupTreeCtrl::WriteDefaultClass(const CString& strClass)
{
    // Only the settings change here; callers set m_strDefaultClass themselves.
    WritePrivateProfileString("GroupSet", "DefaultClass", strClass, kIni);
}

CString CGroupTreeCtrl::ClassOf(HTREEITEM hItem) const
{
    if (!hItem) return CString();
    if (GetItemData(hItem) == GROUP_ITEM_CLASS) return GetItemText(hItem);
    // Any node that is not a class counts as a child, so only its direct parent is asked. In the
    // index view this gives the text of the enclosing folder.
    return GetItemText(GetParentItem(hItem));
}

void CGroupTreeCtrl::DeleteChildren(HTREEITEM hItem)
{
    for (HTREEITEM hChild = GetChildItem(hItem); hChild;) {
        // The sibling is fetched before the deletion, because a deleted node can no longer lead to
        // the next one.
        const HTREEITEM hNext = GetNextSiblingItem(hChild);
        DeleteItem(hChild);
        hChild = hNext;
    }
}

// --- filling

void CGroupTreeCtrl::FillGroups()
{
    // A refill takes every node away, the one being named among them.
    CancelPendingEdit();
    m_notify = FALSE;
    DeleteAllItems();
    std::vector<CString> classes;
    ListGroupClasses(classes);
    for (const CString& strClass : classes) InsertClassNode(strClass);
    // Switched on again before the default class is selected below, so that the parent hears of
    // that selection.
    m_notify = TRUE;

    // The default class named in the settings may have no folder yet; it is made here. While
    // m_stockFilter is positive, a class without a matching sector gets no node, and the calls
    // that follow then find nothing to select.
    if (!GroupClassExists(m_strDefaultClass)) {
        CreateGroupClass(m_strDefaultClass);
        InsertClassNode(m_strDefaultClass);
        RefillClass(m_strDefaultClass);
    }
    SelectClassNode(m_strDefaultClass);
}

HTREEITEM CGroupTreeCtrl::InsertClassItem(const CString& strClass)
{
    const BOOL bSystem = strClass == SYSTEM_GROUP_CLASS;
    const HTREEITEM hClass = InsertItem(strClass, TVI_ROOT, bSystem ? TVI_FIRST : TVI_SORT);
    if (hClass) SetItemData(hClass, GROUP_ITEM_CLASS);
    return hClass;
}

HTREEITEM CGroupTreeCtrl::InsertClassNode(const CString& strClass)
{
    const HTREEITEM hClass = InsertClassItem(strClass);
    // A class without sectors keeps its node unless a stock filter is set. With m_fillSectors off
    // nothing is read, so the filter drops no class either. Callers must expect NULL for a dropped
    // class.
    if (hClass && m_fillSectors && !FillSectors(hClass) && m_stockFilter > 0) {
        DeleteItem(hClass);
        return nullptr;
    }
    return hClass;
}

BOOL CGroupTreeCtrl::FillSectors(HTREEITEM hClass)
{
    const CString strClass = GetItemText(hClass);
    // The categories of the system class keep their own order.
    const HTREEITEM hWhere = strClass == SYSTEM_GROUP_CLASS ? TVI_LAST : TVI_SORT;
    std::vector<CString> groups;
    ListGroups(strClass, groups);
    BOOL bAny = FALSE;
    for (const CString& strGroup : groups) {
        if (m_stockFilter > 0 && !IsStockInGroup(strClass, strGroup, m_stockFilter)) continue;
        const HTREEITEM hGroup = InsertItem(strGroup, hClass, hWhere);
        if (!hGroup) continue;
        SetItemData(hGroup, GROUP_ITEM_SECTOR);
        // Counts only sectors that passed the filter and got a node; InsertClassNode decides by it
        // whether the class stays.
        bAny = TRUE;
    }
    return bAny;
}

HTREEITEM CGroupTreeCtrl::FindClassNode(const CString& strClass) const
{
    for (HTREEITEM h = GetRootItem(); h; h = GetNextSiblingItem(h))
        if (GetItemText(h) == strClass) return h;
    return nullptr;
}

void CGroupTreeCtrl::SelectClassNode(const CString& strClass)
{
    const HTREEITEM hClass = FindClassNode(strClass);
    if (!hClass) return;
    Expand(hClass, TVE_EXPAND);
    SelectOnly(hClass);
}

HTREEITEM CGroupTreeCtrl::RefillClass(const CString& strClass)
{
    const HTREEITEM hClass = FindClassNode(strClass);
    if (!hClass) return nullptr;
    // The former value is put back rather than TRUE, so a caller that has switched notification
    // off keeps it off.
    const BOOL bNotify = m_notify;
    m_notify = FALSE;
    DeleteChildren(hClass);
    m_notify = bNotify;
    // The result is ignored: unlike in InsertClassNode, the class node stays even when the filter
    // leaves it empty, and the returned handle remains valid.
    FillSectors(hClass);
    SelectOnly(hClass);
    return hClass;
}

void CGroupTreeCtrl::SelectGroup(const CString& strClass, const CString& strGroup)
{
    HTREEITEM hGroup = nullptr;
    if (const HTREEITEM hClass = FindClassNode(strClass)) {
        Expand(hClass, TVE_EXPAND);
        for (HTREEITEM h = GetChildItem(hClass); h && !hGroup; h = GetNextSiblingItem(h))
            if (GetItemText(h) == strGroup) hGroup = h;
    }
    // hGroup is still null here when the class or the sector has no node, and the selection call
    // gets that null.
    SelectOnly(hGroup);
    if (hGroup) EnsureVisible(hGroup);
}

// --- the index view

void CGroupTreeCtrl::FillIndexGroups()
{
    CancelPendingEdit();
    m_notify = FALSE;
    DeleteAllItems();
    AddSystemClassNode();
    const CString strFolder = ProgramFolder();
    for (const char* pszFolder : {"Group\\001行业指数", "Group\\002地域指数", "Group\\003概念指数"})
        AddIndexFolder(strFolder + pszFolder, TVI_ROOT);
    m_notify = TRUE;
}

void CGroupTreeCtrl::AddSystemClassNode()
{
    // Built without InsertClassNode, so neither m_stockFilter nor m_fillSectors thins out the
    // system sectors in the index view.
    const HTREEITEM hClass = InsertClassItem(SYSTEM_GROUP_CLASS);
    if (!hClass) return;
    std::vector<CString> groups;
    ListGroups(SYSTEM_GROUP_CLASS, groups);
    for (const CString& strGroup : groups)
        if (const HTREEITEM h = InsertItem(strGroup, hClass, TVI_LAST)) SetItemData(h, GROUP_ITEM_SECTOR);
}

HTREEITEM CGroupTreeCtrl::AddIndexFolder(const CString& strPath, HTREEITEM hParent)
{
    int nDepth = 0;
    // Counts the folders above the new node: 0 below TVI_ROOT, 1 for a folder inside a top one.
    // Depths 0 to 15 are accepted and 16 ends the walk.
    for (HTREEITEM h = hParent; h && h != TVI_ROOT; h = GetParentItem(h)) ++nDepth;
    if (nDepth >= kMaxIndexDepth) return nullptr;

    const std::vector<CString> entries = ListFolder(strPath, "*", LIST_ALL);
    // A folder with no entries gets no node, while one whose entries are all of other kinds still
    // does.
    if (entries.empty()) return nullptr;
    // "001行业指数" shows as "行业指数": the order number goes.
    const HTREEITEM hFolder = InsertItem(LastComponent(strPath).Mid(3), hParent, TVI_LAST);
    if (!hFolder) return nullptr;
    SetItemData(hFolder, GROUP_ITEM_INDEX_FOLDER);
    for (const CString& strName : entries) {
        const CString strEntry = strPath + "\\" + strName;
        if (FolderExists(strEntry)) {
            AddIndexFolder(strEntry, hFolder);
        } else {
            CString strExt = strName.Right(3);
            // Upper case makes ".blk" and ".BLK" count alike.
            strExt.MakeUpper();
            if (strExt == "BLK") AddIndexSectorFile(strEntry, hFolder);
        }
    }
    return hFolder;
}

void CGroupTreeCtrl::AddIndexSectorFile(const CString& strPath, HTREEITEM hParent)
{
    // "001_银行991001.BLK" shows as "银行": order number, sector index code
    // and extension go.
    CString strName = LastComponent(strPath).Mid(3);
    // The 10 are six code digits plus ".BLK": "_银行991001.BLK" becomes "_银行", and the next line
    // takes the underscore.
    strName = strName.Left(strName.GetLength() - 10);
    if (!strName.IsEmpty() && strName[0] == '_') strName = strName.Mid(1);
    // Stored before the node is made, so the position is known for its item data. With m_paths
    // empty at first, the files get 1000, 1001 and so on. Entries must not be removed or reordered
    // while nodes refer to them.
    m_paths.push_back(strPath);
    const HTREEITEM hFile = InsertItem(strName, hParent, TVI_LAST);
    if (hFile) SetItemData(hFile, GROUP_ITEM_INDEX_BASE + (m_paths.size() - 1));
}

// --- selection

BOOL CGroupTreeCtrl::ReflectNotify(NMHDR* pHdr, LRESULT* pResult)
{
    switch (pHdr->code) {
    // A nonzero result makes the control refuse the edit.
    case TVN_BEGINLABELEDIT: *pResult = OnBeginLabelEdit(pHdr); return TRUE;
    case TVN_ENDLABELEDIT: *pResult = OnEndLabelEdit(pHdr); return TRUE;
    case TVN_SELCHANGED:
        OnSelChanged(pHdr);
        // The parent sees the change as well.
        return FALSE;
    default: return CMultiTree::ReflectNotify(pHdr, pResult);
    }
}

void CGroupTreeCtrl::OnSelChanged(NMHDR* pHdr)
{
    // Changes are ignored during a refill, during a pending edit (CreateNewClass selects its node
    // in the middle of one) and while the reduction below raises changes of its own.
    if (!m_notify || m_editMode != EDIT_NONE || m_bReducing) return;
    const auto* pView = reinterpret_cast<const NMTREEVIEW*>(pHdr);
    const HTREEITEM hNew = pView->itemNew.hItem;
    // A sector losing the selection with nothing taking its place is not reported; a class losing
    // it is, with a null handle.
    if (!hNew && pView->itemOld.hItem && pView->itemOld.lParam == GROUP_ITEM_SECTOR) return;

    if (hNew) {
        // A selection holds one class or sectors only.
        BOOL bReduce = GetItemData(hNew) == GROUP_ITEM_CLASS;
        // One class anywhere in the selection is enough to reduce it, even if the new node is a
        // sector. Several sectors together are left alone.
        for (HTREEITEM h = GetFirstSelected(); h && !bReduce; h = GetNextSelected(h))
            bReduce = GetItemData(h) == GROUP_ITEM_CLASS;
        if (bReduce) {
            m_bReducing = TRUE;
            // The inner call turns multiple selection off, and its result is passed to the outer
            // call.
            SetMultiSelectMode(SetMultiSelectMode(FALSE));
            m_bReducing = FALSE;
        }
    }
    // Posted, so the parent handles it later, when the node behind the handle may already be
    // deleted.
    if (CWnd* pParent = GetParent())
        pParent->PostMessage(WM_GROUP_SEL_CHANGED, reinterpret_cast<WPARAM>(hNew), 0);
}

// --- deletion

BOOL CGroupTreeCtrl::DeleteSelected()
{
    // A name still being edited must be settled first; if the edit stays pending, nothing is
    // deleted.
    if (!FinishPendingEdit()) return FALSE;
    HTREEITEM hItem = GetFirstSelected();
    if (!hItem) return FALSE;
    if (MessageBox("是否删除所选板块类或板块?", kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;

    while (hItem) {
        // The next one is taken first; a class's own sectors go with it.
        HTREEITEM hNext = GetNextSelected(hItem);
        while (hNext && GetParentItem(hNext) == hItem) hNext = GetNextSelected(hNext);

        const DWORD_PTR nKind = GetItemData(hItem);
        const CString strClass = ClassOf(hItem);
        // ClassOf covers the system class and its sectors alike. The loop ends here, and nodes
        // handled earlier stay deleted.
        if (strClass == SYSTEM_GROUP_CLASS) {
            MessageBox("不能删除系统板块类!", kCaption, MB_OK | MB_ICONINFORMATION);
            return FALSE;
        }
        if (nKind == GROUP_ITEM_CLASS) {
            // A failed call counts as a failure only if the class is still there; one that has
            // already vanished just loses its node.
            if (!DeleteGroupClass(strClass) && GroupClassExists(strClass)) {
                // Some of its sectors may be gone with the folder left: the
                // class shows what the folder holds, and the user is told.
                RefillClass(strClass);
                MessageBox("删除板块类失败！", kCaption, MB_OK | MB_ICONSTOP);
                return TRUE;
            }
            DeleteItem(hItem);
            if (strClass == m_strDefaultClass) {
                // Both the member and the settings fall back to SELF_GROUP_CLASS; otherwise the
                // next FillGroups would create the deleted class again.
                m_strDefaultClass = SELF_GROUP_CLASS;
                WriteDefaultClass(m_strDefaultClass);
            }
        } else if (nKind == GROUP_ITEM_SECTOR) {
            const CString strGroup = GetItemText(hItem);
            if (!DeleteGroupFile(strClass, strGroup) && GroupFileExists(strClass, strGroup)) {
                MessageBox("删除板块失败！", kCaption, MB_OK | MB_ICONSTOP);
                // TRUE although this sector remains, as with a class that could not be deleted;
                // later selected nodes are not touched.
                return TRUE;
            }
            DeleteItem(hItem);
        }
        // The folders and files of the index view are no sectors of a class.
        hItem = hNext;
    }
    return TRUE;
}
