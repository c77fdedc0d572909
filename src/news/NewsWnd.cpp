/*
 * Runs the three-pane news window, in which a choice in one pane drives the next. A tree selection
 * reaches the list through OnNotify, the list rebuilds its rows from a copy of the host's news,
 * and an opened row asks the text block for its article and has the text pane read the local file.
 * The panes reach each other through the frame's raw pointers, which stay null until OnCreate has
 * made all three. The list's m_bFilled flag holds back selection handling and deletion while rows
 * are being rebuilt.
 */
#include "news/NewsWnd.h"

#include <algorithm>
#include <string>
#include <vector>

#include "blocks/BlockHost.h"
#include "news/NewsCategories.h"
#include "news/NewsHost.h"
#include "news/NewsTextBlock.h"
#include "news/NewsTitleBlock.h"
#include "platform/ControlColors.h"
#include "platform/File.h"
#include "platform/MessageBox.h"

namespace {

// OnNotify tells the panes apart by these child ids, so each needs its own.
constexpr UINT NEWS_TREE_ID = 1;
constexpr UINT NEWS_LIST_ID = 2;
constexpr UINT NEWS_TEXT_ID = 3;
// The view's text font.
constexpr char NEWS_FONT_FACE[] = "Times New Roman";
constexpr int NEWS_FONT_HEIGHT = 18;

// A copy of the application's news list, in its order.
std::vector<NewsTitleRecord> CopyNewsList()
{
    // Returning copies means that no pointer into the host's list is kept. Without a host the
    // result is empty.
    std::vector<NewsTitleRecord> news;
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return news;
    const int n = pHost->GetNewsCount();
    // A negative count is raised to 0 first: -1 cast to size_t would ask reserve for an enormous
    // block.
    news.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const NewsTitleRecord* p = pHost->GetNewsAt(i);
        // A record that cannot be read ends the walk.
        if (!p) break;
        news.push_back(*p);
    }
    return news;
}

}  // namespace

// ---------------------------------------------------------------------------
// The category tree

void CNewsTreeView::OnInitialUpdate()
{
    // The title block's category is set before the request is made. Without a frame or title block
    // the tree is still filled, and nothing is asked for.
    if (m_pFrame && m_pFrame->m_pTitleBlock) {
        m_pFrame->m_pTitleBlock->m_nCategoryIndex = 0;
        m_pFrame->m_pTitleBlock->m_nCategory = 100;
        m_pFrame->m_pTitleBlock->RequestNewsList();
    }
    FillCategoryTree(m_bExpand);
}

// Rebuilds the tree from nothing, so a repeated call leaves no duplicates. The old item handles,
// m_hRoot included, are replaced.
void CNewsTreeView::FillCategoryTree(BOOL bExpand)
{
    DeleteAllItems();
    if (m_pFrame) m_pFrame->ApplyStyle(this);
    m_hRoot = InsertItem(m_strRoot);
    for (const CString& strName : NewsTreeCategories()) InsertItem(strName, m_hRoot);
    // Expanding comes after the children are in, because a tree item without children has nothing
    // to expand. Only the value 1 expands, not just any nonzero one.
    if (bExpand == 1) Expand(m_hRoot, TVE_EXPAND);
}

void CNewsTreeView::OnSelectionChanged(HTREEITEM hItem)
{
    if (!hItem) return;
    const CString strItem = GetItemText(hItem);
    // These three items change nothing: the list keeps the category and rows it had.
    if (strItem == "财经资讯" || strItem == "大盘评述" || strItem == "个股评述") return;
    // An item at the top level has no parent. Its empty parent name makes ShowItem keep the root
    // it already holds.
    HTREEITEM hParent = GetParentItem(hItem);
    const CString strParent = hParent ? GetItemText(hParent) : CString();
    m_strCategory = strItem;
    if (m_pFrame && m_pFrame->m_pListView) m_pFrame->m_pListView->ShowItem(strParent, strItem);
}

// ---------------------------------------------------------------------------
// The headline list

void CNewsListView::OnInitialUpdate()
{
    // The extended style sets the list's own style sheet: colours after it.
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // The columns must exist before ShowItem fills them, and the rows before ShowFirstItem can
    // open one. The two empty names keep the default root and category.
    if (m_pFrame) m_pFrame->ApplyStyle(this);
    InsertColumn(0, "时间", LVCFMT_LEFT, 100);
    InsertColumn(1, "标题", LVCFMT_LEFT, 900);
    ShowItem("", "");
    ShowFirstItem();
}

void CNewsListView::ShowItem(const CString& strParent, const CString& strCategory)
{
    if (!strParent.IsEmpty()) m_strRoot = strParent;
    if (!strCategory.IsEmpty()) m_strCategory = strCategory;
    // Item changes while the rows are rebuilt open nothing.
    const BOOL bFilled = m_bFilled;
    // The old value is kept so that a failed listing can put it back.
    m_bFilled = FALSE;
    DeleteAllItems();
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    if (m_pFrame) m_pFrame->ApplyStyle(this);
    std::vector<NewsListRow> rows;
    // The old rows are already gone when the listing fails. Restoring the flag keeps a list that
    // was never filled closed to ShowFirstItem, OnItemChanged and DeleteSelected.
    if (!ListNewsCategory(CopyNewsList(), m_strCategory, rows)) {
        m_bFilled = bFilled;
        return;
    }
    int nRow = 0;
    for (const NewsListRow& row : rows) {
        CString strDate;
        strDate.Format("%d", row.nDate);
        const int nItem = InsertItem(nRow, strDate);
        // A refused row ends the filling, but the rows already in stay usable, since the flag is
        // still set below.
        if (nItem < 0) break;
        SetItemText(nItem, 1, row.strTitle);
        // The id passes through DWORD so that a negative one is not sign-extended to 64 bits: -1
        // is stored as 0xFFFFFFFF, and the readers' cast to int gives -1 again.
        SetItemData(nItem, static_cast<DWORD_PTR>(static_cast<DWORD>(row.nNewsId)));
        ++nRow;
    }
    m_bFilled = TRUE;
}

void CNewsListView::ShowFirstItem()
{
    if (m_bFilled && GetItemCount() > 0) OpenRow(0);
}

// Opens a row by its index, selected or not. The row itself carries what is needed: the id in its
// item data and the date as the text of column 0, so a row showing 20240105 gives the number
// 20240105. DeleteSelected reads both back in the same way.
void CNewsListView::OpenRow(int nRow)
{
    if (nRow < 0 || nRow >= GetItemCount()) return;
    const long nId = static_cast<long>(static_cast<int>(GetItemData(nRow)));
    const long nDate = std::atol(GetItemText(nRow, 0).GetString());
    if (m_pFrame && m_pFrame->m_pTextBlock) {
        CNewsTextBlock* pText = m_pFrame->m_pTextBlock;
        pText->SetNews(nId, nDate, "");
        pText->SetStockId(-1);
        pText->SetWanted(2000);
        pText->AddData();
    }
    // The pane gets the id first, because ShowNewsText derives the file path from it. If the file
    // cannot be read yet, the waiting text shows.
    if (m_pFrame && m_pFrame->m_pEditView) {
        m_pFrame->m_pEditView->m_nNewsId = nId;
        m_pFrame->m_pEditView->ShowNewsText();
    }
}

void CNewsListView::OnItemChanged()
{
    if (!m_bFilled) return;
    // The search starts before row 0, so it finds the first selected row, or -1 when there is
    // none.
    const int nRow = GetNextItem(-1, LVNI_SELECTED);
    if (nRow >= 0) OpenRow(nRow);
}

void CNewsListView::DeleteSelected()
{
    if (!m_bFilled) return;
    const int nRow = GetNextItem(-1, LVNI_SELECTED);
    if (nRow < 0) return;
    if (AfxMessageBox(NEWS_DELETE_QUESTION, MB_OKCANCEL) != IDOK) return;
    // The question box took the focus. The list takes it back, as PreTranslateMessage acts on
    // Delete only when the key goes to the list.
    SetFocus();
    const int nDate = std::atoi(GetItemText(nRow, 0).GetString());
    const int nId = static_cast<int>(GetItemData(nRow));
    CNewsHost* pHost = GetNewsHost();
    // The row goes only after the host has marked the record, so a refusal leaves the list as it
    // was.
    if (!pHost || !pHost->MarkNewsRemoved(nDate, nId)) return;
    DeleteItem(nRow);
    // Selecting the row above raises an item change, which opens that headline through OnNotify:
    // after row 3 is deleted, row 2 opens. After row 0 is deleted, no row is selected here.
    if (nRow > 0) SetItemState(nRow - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// ---------------------------------------------------------------------------
// The article text

void CNewsEditView::OnInitialUpdate()
{
    if (m_pFrame) m_pFrame->ApplyStyle(this);
    ShowNewsText();
}

// Shows the local file of m_nNewsId as it is now. It can be called again once the file has
// arrived, and the article then replaces the waiting text.
void CNewsEditView::ShowNewsText()
{
    const CString strPath = CNewsTextBlock::LocalPath(m_nNewsId);
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes)) {
        SetWindowText(NEWS_WAITING_TEXT);
        return;
    }
    // The article's first line is its heading and is not shown.
    const size_t nBreak = bytes.find("\r\n");
    // The 2 skips the line break itself: with "Title\r\nBody" the break is at 5 and the text
    // starts at 7. A file without a break holds only a heading, so the pane is emptied.
    SetWindowText(CString(nBreak == std::string::npos ? std::string() : bytes.substr(nBreak + 2)));
}

// ---------------------------------------------------------------------------
// The frame

CNewsWnd::CNewsWnd() = default;

// This body runs before the owning pointers destroy the panes. With the raw pointers already null,
// a notification sent during the teardown fails the tests in OnNotify.
CNewsWnd::~CNewsWnd()
{
    m_pTreeView = nullptr;
    m_pListView = nullptr;
    m_pEditView = nullptr;
}

int CNewsWnd::OnCreate()
{
    if (CWnd::OnCreate() == -1) return -1;
    CRect rc;
    GetClientRect(&rc);
    m_tree = std::make_unique<CNewsTreeView>();
    m_list = std::make_unique<CNewsListView>();
    m_edit = std::make_unique<CNewsEditView>();
    // The panes style themselves and find each other through the frame, so it is set before any of
    // them starts.
    m_tree->m_pFrame = m_list->m_pFrame = m_edit->m_pFrame = this;
    // The right-hand panes get at least one pixel each way, even when the client area is still
    // empty: a width of 0 becomes 121 against the tree's 120.
    const int cx = std::max<int>(rc.Width(), NEWS_TREE_WIDTH + 1);
    const int cy = std::max<int>(rc.Height(), NEWS_LIST_HEIGHT + 1);
    if (!m_tree->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                            TVS_SHOWSELALWAYS,
                        CRect(0, 0, NEWS_TREE_WIDTH, cy), this, NEWS_TREE_ID))
        return -1;
    if (!m_edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                        CRect(NEWS_TREE_WIDTH, NEWS_LIST_HEIGHT, cx, cy), this, NEWS_TEXT_ID))
        return -1;
    if (!m_list->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
                        CRect(NEWS_TREE_WIDTH, 0, cx, NEWS_LIST_HEIGHT), this, NEWS_LIST_ID))
        return -1;
    // Set only after all three creations succeed. Until then Layout and OnNotify skip the panes.
    m_pTreeView = m_tree.get();
    m_pListView = m_list.get();
    m_pEditView = m_edit.get();
    // Each pane starts as it is made: the tree asks for the headlines and
    // fills itself, the text shows the waiting text, the list lists the
    // first category and opens its first headline.
    m_pTreeView->OnInitialUpdate();
    m_pEditView->OnInitialUpdate();
    // The list starts last, because opening its first headline writes the news id into the text
    // pane and replaces what that pane showed.
    m_pListView->OnInitialUpdate();
    return 0;
}

// The tree keeps its width and the list its height; the text takes the rest. A client area of 800
// by 600 gives a tree of 120 by 600, a list of 680 by 200 and a text of 680 by 400. Sizes that
// would fall to zero or below become 1.
void CNewsWnd::Layout(int cx, int cy)
{
    const int cxRight = std::max(cx - NEWS_TREE_WIDTH, 1);
    if (m_pTreeView) m_pTreeView->MoveWindow(0, 0, NEWS_TREE_WIDTH, std::max(cy, 1));
    if (m_pListView) m_pListView->MoveWindow(NEWS_TREE_WIDTH, 0, cxRight, NEWS_LIST_HEIGHT);
    if (m_pEditView) m_pEditView->MoveWindow(NEWS_TREE_WIDTH, NEWS_LIST_HEIGHT, cxRight, std::max(cy - NEWS_LIST_HEIGHT, 1));
}

void CNewsWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    Layout(cx, cy);
}

// The panes cover the client area, so the frame draws nothing of its own.
void CNewsWnd::OnPaint(CDC*) {}

void CNewsWnd::ApplyStyle(CWnd* pPane)
{
    // A null or uncreated pane is passed over, which lets RefreshPanes hand on its pointers
    // unchecked.
    if (!pPane || !pPane->GetSafeHwnd()) return;
    pPane->SetFontFace(NEWS_FONT_FACE, NEWS_FONT_HEIGHT);
    SetControlColors(pPane, NEWS_TEXT_COLOR, RGB(0, 0, 0));
}

void CNewsWnd::RefreshPanes()
{
    ApplyStyle(m_pTreeView);
    ApplyStyle(m_pListView);
    ApplyStyle(m_pEditView);
    for (CWnd* pPane : {static_cast<CWnd*>(m_pTreeView), static_cast<CWnd*>(m_pListView), static_cast<CWnd*>(m_pEditView)}) {
        if (!pPane) continue;
        pPane->Invalidate();
        pPane->UpdateWindow();
    }
}

BOOL CNewsWnd::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    if (pHdr && nID == NEWS_TREE_ID && pHdr->code == TVN_SELCHANGED && m_pTreeView) {
        m_pTreeView->OnSelectionChanged(reinterpret_cast<NMTREEVIEW*>(pHdr)->itemNew.hItem);
        return TRUE;
    }
    if (pHdr && nID == NEWS_LIST_ID && pHdr->code == LVN_ITEMCHANGED && m_pListView) {
        const auto* pItem = reinterpret_cast<NMLISTVIEW*>(pHdr);
        // An item change also comes when a row loses its selection. Only the row that gains it
        // opens a headline.
        if (pItem->uNewState & LVIS_SELECTED) m_pListView->OnItemChanged();
        return TRUE;
    }
    return CWnd::OnNotify(nID, pHdr, pResult);
}

void CNewsWnd::PostKeyToView(UINT nChar)
{
    CBlockHost* pHost = GetBlockHost();
    CWnd* pView = pHost ? pHost->GetViewWnd() : nullptr;
    if (pView && pView->GetSafeHwnd()) pView->PostMessage(WM_KEYDOWN, nChar, 0);
}

BOOL CNewsWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN) {
        // The view goes back and deletes this window, after this message.
        if (pMsg->wParam == VK_ESCAPE) PostKeyToView(VK_ESCAPE);
        // Delete is consumed only when the list has the key; in the other panes it goes on to the
        // base class, as Escape does after being posted.
        if (pMsg->wParam == VK_DELETE && m_pListView && pMsg->hwnd == m_pListView->GetSafeHwnd()) {
            m_pListView->DeleteSelected();
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}
