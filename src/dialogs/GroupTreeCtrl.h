// The tree of sector classes and their sectors that the sector dialogs show:
// classes are root nodes, sectors their children, both known by their texts.
// It creates, renames and deletes classes and sectors through the sector-file
// operations, names new ones in an in-place edit, and tells its parent window
// of finished edits and selection changes by posted messages. A second
// filling, the index view, lists the system sectors and the index sector
// files found beside the program file.
#pragma once

#include <vector>

#include "controls/MultiTree.h"
#include "platform/CString.h"

// Posted by the tree to itself: wParam is the error code of a refused name.
constexpr UINT WM_GROUP_NAME_ERROR = WM_USER + 100;
// Posted to the parent when an edit has been carried out: wParam 1 when a
// new sector was created, else 0.
constexpr UINT WM_GROUP_EDIT_DONE = WM_USER + 200;
// Posted to the parent when the selection changed: wParam is the newly
// selected node (may be none).
constexpr UINT WM_GROUP_SEL_CHANGED = WM_USER + 300;

// Item data of the nodes.
constexpr DWORD_PTR GROUP_ITEM_INDEX_FOLDER = 0;
constexpr DWORD_PTR GROUP_ITEM_CLASS = 10;
constexpr DWORD_PTR GROUP_ITEM_SECTOR = 100;
// + the position of the file's path in m_paths
constexpr DWORD_PTR GROUP_ITEM_INDEX_BASE = 1000;

class CGroupTreeCtrl : public CMultiTree
{
public:
    // Codes of WM_GROUP_NAME_ERROR.
    enum : int {
        NAME_EMPTY = 0,
        NAME_BAD_CHAR = 1,
        NAME_CLASS_TAKEN = 2,
        NAME_GROUP_TAKEN = 3,
        NAME_CLASS_NOT_CREATED = 4,
        NAME_GROUP_NOT_CREATED = 5,
        NAME_CLASS_NOT_RENAMED = 6,
        NAME_GROUP_NOT_RENAMED = 7,
    };
    // m_editMode
    enum : int { EDIT_NONE = 0, EDIT_NEW = 1, EDIT_RENAME = 2 };

    // Reads the default class from the settings.
    CGroupTreeCtrl();

    // Every class with its sectors; selects the default class.
    void FillGroups();
    // Reads one class's sectors again and selects its node; NULL when the
    // tree has no such class.
    HTREEITEM RefillClass(const CString& strClass);
    // Expands the class and makes the sector the only selection.
    void SelectGroup(const CString& strClass, const CString& strGroup);
    // Replaces the content with the system sectors and the index folders.
    void FillIndexGroups();

    // A class under a free default name, its name edited in place.
    void AddNewClass();
    // A sector in the class (empty: the selected class) under the name
    // (empty: a free default name), edited in place.
    BOOL AddNewGroup(const CString& strClass, const CString& strGroup);
    // Opens the edit of the selected class or sector.
    BOOL BeginRename();
    // Deletes the selected classes or sectors after a question; one that
    // cannot be deleted is told and ends the deletion.
    BOOL DeleteSelected();
    // Drops a pending creation or rename; TRUE when one was pending.
    BOOL CancelPendingEdit();
    // Ends a pending edit at once, the typed name processed; FALSE when one
    // was pending (the caller then stays where it is), TRUE otherwise.
    BOOL EndLabelEditNow();

    CString m_strDefaultClass;
    // The full code whose sectors alone are listed when positive.
    int m_stockFilter = 0;
    int m_editMode = EDIT_NONE;
    // FALSE lists the classes without their sectors.
    BOOL m_fillSectors = TRUE;
    // FALSE while the tree refills itself: selection changes are not handled.
    BOOL m_notify = TRUE;
    CString m_strOldText;
    HTREEITEM m_hEditItem = nullptr;
    // Full paths of the index view's sector files.
    std::vector<CString> m_paths;

    // TRUE when the name holds none of the characters a file name cannot.
    static BOOL IsValidName(const CString& strName);
    // The message of a WM_GROUP_NAME_ERROR code.
    static CString NameErrorText(int nCode);
    // Stores the class that the sector dialogs open on.
    static void WriteDefaultClass(const CString& strClass);

protected:
    BOOL ReflectNotify(NMHDR* pHdr, LRESULT* pResult) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    LRESULT OnBeginLabelEdit(NMHDR* pHdr);
    LRESULT OnEndLabelEdit(NMHDR* pHdr);
    void OnSelChanged(NMHDR* pHdr);
    void OnNameError(int nCode);

private:
    HTREEITEM InsertClassNode(const CString& strClass);
    HTREEITEM InsertClassItem(const CString& strClass);
    BOOL FillSectors(HTREEITEM hClass);
    HTREEITEM FindClassNode(const CString& strClass) const;
    void SelectClassNode(const CString& strClass);
    void AddSystemClassNode();
    HTREEITEM AddIndexFolder(const CString& strPath, HTREEITEM hParent);
    void AddIndexSectorFile(const CString& strPath, HTREEITEM hParent);
    BOOL CreateNewClass(const CString& strName);
    BOOL CreateNewSector(const CString& strName);
    BOOL RenameClass(const CString& strName);
    BOOL RenameSector(const CString& strName);

    // Processes the name typed into the edit.
    void FinishEdit(const CString& strName);
    // Ends an edit still pending before another one starts; TRUE when none
    // is left pending.
    BOOL FinishPendingEdit();
    // The class a node belongs to: its own text or its parent's.
    CString ClassOf(HTREEITEM hItem) const;
    void DeleteChildren(HTREEITEM hItem);
    void PostNameError(int nCode);

    // Set while a selection is being reduced to one class.
    BOOL m_bReducing = FALSE;
};
