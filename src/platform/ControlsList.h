// List controls over Qt widgets: combo boxes, list boxes, the report list
// and the tree. Item texts are GBK; item data is one pointer-sized number
// per item; indexes are 0-based with the system's error values.
#pragma once

#include "platform/Picture.h"
#include "platform/Wnd.h"

// Combo box styles
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
// Combo box results and notifications
constexpr int CB_OKAY = 0;
constexpr int CB_ERR = -1;
constexpr int CB_ERRSPACE = -2;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;

class CComboBox : public CWnd
{
public:
    // CBS_DROPDOWNLIST: a list only; CBS_DROPDOWN and CBS_SIMPLE: with an
    // edit field. CBS_SORT keeps AddString's items sorted.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int AddString(LPCTSTR lpszString);
    // nIndex -1 appends. Returns the index, CB_ERR for a bad index.
    int InsertString(int nIndex, LPCTSTR lpszString);
    // Returns the items left, CB_ERR for a bad index.
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // -1 clears the selection; CB_ERR for a bad index (the selection is
    // then cleared).
    int SetCurSel(int nSelect);
    void GetLBText(int nIndex, CString& rString) const;
    // The item's length in bytes, CB_ERR for a bad index.
    int GetLBTextLen(int nIndex) const;
    // The first item after nStartAfter (-1: from the start, wrapping
    // round) beginning with the text / equal to it, case-insensitive.
    int FindString(int nStartAfter, LPCTSTR lpszString) const;
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
    // Selects what FindString finds; CB_ERR when nothing.
    int SelectString(int nStartAfter, LPCTSTR lpszString);
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    DWORD_PTR GetItemData(int nIndex) const;
    BOOL LimitText(int nMaxChars);
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;
    int SetDroppedWidth(UINT nWidth);
};

// List box styles
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_STANDARD = 0x00A00003;
// List box results and notifications
constexpr int LB_OKAY = 0;
constexpr int LB_ERR = -1;
constexpr int LB_ERRSPACE = -2;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT LBN_SELCANCEL = 3;
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;

class CListBox : public CWnd
{
public:
    // LBS_MULTIPLESEL / LBS_EXTENDEDSEL allow several selected items.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int AddString(LPCTSTR lpszItem);
    int InsertString(int nIndex, LPCTSTR lpszItem);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCount() const;
    // Single selection: the selected item, LB_ERR when none; with several
    // selections: the item with the focus.
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const;
    int FindString(int nStartAfter, LPCTSTR lpszItem) const;
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
    int SelectString(int nStartAfter, LPCTSTR lpszItem);
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    DWORD_PTR GetItemData(int nIndex) const;
    // Several selections: state of one item, select one (-1: all), count.
    int GetSel(int nIndex) const;
    int SetSel(int nIndex, BOOL bSelect = TRUE);
    int GetSelCount() const;
    // Fills up to nMaxItems indexes of selected items; returns how many.
    int GetSelItems(int nMaxItems, int* rgIndex) const;
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
};

// List control styles
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
// Image lists of the list control: the report view shows the small one.
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
// Column formats
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
// Item states
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
// GetNextItem flags
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr UINT LVNI_ABOVE = 0x0100;
constexpr UINT LVNI_BELOW = 0x0200;
// List control notifications
constexpr int LVN_ITEMCHANGED = -101;
constexpr int LVN_COLUMNCLICK = -108;
constexpr int LVN_KEYDOWN = -155;

// What NM_CLICK, NM_DBLCLK, NM_RCLICK, LVN_ITEMCHANGED and LVN_COLUMNCLICK
// carry: the row (-1 for a click on no row), the column, the states.
struct NMLISTVIEW
{
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
typedef NMLISTVIEW NMITEMACTIVATE;
struct NMLVKEYDOWN
{
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

// The default colour of SetItemColor.
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

typedef struct ListPosition* POSITION;
typedef int(*PFNLVCOMPARE)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

class CListCtrl : public CWnd
{
public:
    // The report view (columns with a header) in every case.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    DWORD SetExtendedStyle(DWORD dwNewStyle);
    DWORD GetExtendedStyle() const { return m_dwExStyleList; }

    // Returns the column's index, -1 for a bad one. nWidth -1: 100 pixels.
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    int GetColumnCount() const;
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int cx);
    // The width that shows the column's caption and every row's text whole,
    // as the list draws them; 0 for a column that is not there.
    int GetColumnFitWidth(int nCol) const;

    // Inserts a row (nItem past the end appends); returns its index, -1
    // when there is no column to hold it.
    int InsertItem(int nItem, LPCTSTR lpszItem);
    // With the row's image of the small image list before its first cell.
    int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
    // The small list's images are drawn before each row's first cell (rows
    // inserted before keep their image index); returns the list set before.
    // The control keeps a copy that shares the images, so the caller's list
    // may go.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    // The row's image index, -1 for none.
    int GetItemImage(int nItem) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    // The next row after nItem (-1: from the first) with all the states
    // asked (LVNI_SELECTED, LVNI_FOCUSED), -1 when none.
    int GetNextItem(int nItem, int nFlags) const;
    int GetSelectedCount() const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    // The row last selected by the user or SetSelectionMark, -1 for none.
    int GetSelectionMark() const;
    int SetSelectionMark(int iIndex);
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    // Check boxes (LVS_EX_CHECKBOXES).
    BOOL GetCheck(int nItem) const;
    BOOL SetCheck(int nItem, BOOL fCheck = TRUE);
    // Sorts the rows by the item data with the function.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
    // Row and column at a client point (-1 when on no row).
    int HitTest(CPoint pt, int* pSubItem = nullptr) const;
    // Text colours of one row (CLR_DEFAULT restores).
    BOOL SetItemColor(int nItem, COLORREF crText);
    // The list's background and its default text colour.
    BOOL SetBkColor(COLORREF cr);
    BOOL SetTextColor(COLORREF cr);

private:
    void ShowItemImage(int nItem) const;

    DWORD m_dwExStyleList = 0;
    CImageList* m_pSmallImageList = nullptr;
    CImageList m_smallImages;
};

// Tree items
typedef struct TreeItemHandle* HTREEITEM;
HTREEITEM TreeItemSentinel(int n);
#define TVI_ROOT TreeItemSentinel(0)
#define TVI_FIRST TreeItemSentinel(1)
#define TVI_LAST TreeItemSentinel(2)
#define TVI_SORT TreeItemSentinel(3)
// Tree styles
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;  // the tree shows no tool tips in any case
constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;
// Expand codes
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVE_COLLAPSERESET = 0x8000;
// Item states. TVIS_FOCUSED marks the caret item (the one selected item the
// control moves itself); TVIS_SELECTED is a per-item bit that several items
// may carry, each drawn highlighted.
constexpr UINT TVIS_FOCUSED = 0x0001;
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
// TVITEM masks
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;
// GetNextItem / Select codes
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVGN_LASTVISIBLE = 0x000A;
// HitTest flags
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;
// What caused a selection change (NMTREEVIEW::action)
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;
// Scroll bars (GetScrollPos, ScrollLines)
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
// Tree notifications
constexpr int TVN_SELCHANGING = -401;
constexpr int TVN_SELCHANGED = -402;
constexpr int TVN_ITEMEXPANDING = -405;
constexpr int TVN_ITEMEXPANDED = -406;
constexpr int TVN_BEGINDRAG = -407;
constexpr int TVN_BEGINRDRAG = -408;
constexpr int TVN_BEGINLABELEDIT = -410;
constexpr int TVN_ENDLABELEDIT = -411;
constexpr int TVN_KEYDOWN = -412;

// One item as notifications carry it (and GetItem/SetItem take it): the
// members that mask names are valid.
struct TVITEM
{
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
typedef TVITEM* LPTVITEM;

// TVN_SELCHANGING/ED, TVN_ITEMEXPANDING/ED, TVN_BEGINDRAG/RDRAG: action is
// a TVC_* cause or a TVE_* code; itemNew is the item selected, expanded or
// dragged, itemOld the one that lost the caret.
struct NMTREEVIEW
{
    NMHDR hdr;
    UINT action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};
typedef NMTREEVIEW* LPNMTREEVIEW;

// TVN_BEGINLABELEDIT / TVN_ENDLABELEDIT: the item; in the end notification
// pszText is the typed text (GBK), NULL when the edit was cancelled.
struct NMTVDISPINFO
{
    NMHDR hdr;
    TVITEM item;
};
typedef NMTVDISPINFO TV_DISPINFO;

struct NMTVKEYDOWN
{
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

struct TVHITTESTINFO
{
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
};

class CEdit;
namespace platform_detail {
class TreeWidget;
struct TreeState;
}

// The tree control. Client coordinates are those of the area the items are
// drawn in. The mouse, key and focus handlers below are the control's own
// behaviour; a derived class overrides them and calls the base for the
// default. Notifications go to the parent through OnNotify, first offered
// to the control itself (CWnd::ReflectNotify).
class CTreeCtrl : public CWnd
{
public:
    CTreeCtrl();
    ~CTreeCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // hInsertAfter: TVI_FIRST, TVI_LAST, TVI_SORT or a child of hParent.
    HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    // Deleting the caret item moves the caret as the control would (to the
    // next sibling, else the previous one, else the parent) with the
    // selection notifications.
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();
    UINT GetCount() const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    // Walking the items; TVGN_* codes. The visible items are those whose
    // ancestors are all expanded, in the order they are drawn.
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    HTREEITEM GetFirstVisibleItem() const;  // the top row of the view
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const;
    HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const;
    HTREEITEM GetLastVisibleItem() const;
    HTREEITEM GetDropHilightItem() const;
    // The caret item.
    HTREEITEM GetSelectedItem() const;
    // Moves the caret (NULL removes it), with TVN_SELCHANGING (non-zero
    // vetoes: FALSE) and TVN_SELCHANGED; the new caret item is scrolled into
    // view. The old caret loses TVIS_SELECTED, the new one gets it.
    BOOL SelectItem(HTREEITEM hItem);
    // TVGN_CARET: SelectItem; TVGN_FIRSTVISIBLE: SelectSetFirstVisible;
    // TVGN_DROPHILITE: SelectDropTarget.
    BOOL Select(HTREEITEM hItem, UINT nCode);
    // Scrolls so that the item is the top row (as far as the view allows).
    BOOL SelectSetFirstVisible(HTREEITEM hItem);
    BOOL SelectDropTarget(HTREEITEM hItem);
    // States: TVIS_SELECTED, TVIS_EXPANDED, TVIS_BOLD, TVIS_CUT,
    // TVIS_DROPHILITED kept per item; TVIS_FOCUSED reads and moves the caret.
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    // TVIF_TEXT (up to cchTextMax bytes with the terminator), TVIF_PARAM,
    // TVIF_STATE, TVIF_CHILDREN.
    BOOL GetItem(TVITEM* pItem) const;
    BOOL SetItem(TVITEM* pItem);
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    // With TVN_ITEMEXPANDING (non-zero vetoes: FALSE) and TVN_ITEMEXPANDED
    // when the state changes. TVE_COLLAPSE | TVE_COLLAPSERESET also deletes
    // the children. A collapse that hides the caret moves it to the item.
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    BOOL EnsureVisible(HTREEITEM hItem);
    BOOL SortChildren(HTREEITEM hItem);
    // Check boxes (TVS_CHECKBOXES).
    BOOL GetCheck(HTREEITEM hItem) const;
    BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE);

    // Geometry in client coordinates: the item's whole row, or with
    // bTextOnly its label; FALSE when the item is not visible (a collapsed
    // ancestor). Rows scrolled out of view have rectangles outside the
    // client area.
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    int GetItemHeight() const;
    // How many whole rows the client area shows.
    UINT GetVisibleCount() const;
    UINT GetIndent() const;
    // The item at the point and where on it (TVHT_* flags), NULL when none.
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const;

    // Scrolling: SB_VERT counts rows (the index of the top visible row),
    // SB_HORZ pixels. ScrollLines moves by whole rows (vertical) or by a
    // row height (horizontal); negative moves up or left. FALSE when the
    // view could not move.
    int GetScrollPos(int nBar) const;
    BOOL ScrollLines(int nBar, int nLines);

    // In-place label editing: a single-line edit over the item's label,
    // after TVN_BEGINLABELEDIT (non-zero refuses it: NULL). Enter or losing
    // the focus ends it, Escape cancels; TVN_ENDLABELEDIT then goes out and
    // a non-zero answer makes the typed text the label. Escape puts the
    // box's first text back and, in a dialog, is the dialog's IDCANCEL
    // before the edit ends cancelled. The style needs no TVS_EDITLABELS for
    // EditLabel; the mouse opens an edit only with it.
    CEdit* EditLabel(HTREEITEM hItem);
    // The edit box while an edit is open (also during TVN_ENDLABELEDIT).
    CEdit* GetEditControl() const;
    // Ends an open edit now, TVN_ENDLABELEDIT included; FALSE when none.
    BOOL EndEditLabelNow(BOOL bCancel);

protected:
    // The control's own handling of the input.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnCaptureChanged(CWnd* pWnd) override;

    // Sends a selection notification (TVN_SELCHANGING, TVN_SELCHANGED) for
    // the items; the parent's answer.
    LRESULT NotifySelection(int nCode, UINT nAction, HTREEITEM hOld, HTREEITEM hNew);
    // Repaints the item's row (bTextOnly: its label) now or on the next
    // paint.
    void InvalidateItem(HTREEITEM hItem, BOOL bTextOnly = FALSE);
    // Whether the handle is an item of this tree now.
    BOOL IsItem(HTREEITEM hItem) const;

private:
    // Moves the caret with the selection notifications; bVetoable lets a
    // non-zero TVN_SELCHANGING keep it where it is.
    BOOL MoveCaret(HTREEITEM hItem, UINT nAction, BOOL bVetoable);
    // The control's own press (1 left, 2 right) and click.
    void PressButton(int nButton, CPoint point);
    void ClickItem(int nButton);
    void StartLabelEditTimer(HTREEITEM hItem);

    friend class platform_detail::TreeWidget;
    // The control's state lives in its widget, so that it goes along when
    // the widget is handed to another window object (DDX_Control).
    platform_detail::TreeState* State() const;
};
