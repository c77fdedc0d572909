// The news window: a frame over the main view's block area with the
// category tree on the left, the headline list of the chosen category at the
// top right and the text of the opened headline below it. Headlines are the
// kind-100 records of the application's news list; texts come through the
// main frame's news text block into "data\news\%08ld.txt".
#pragma once

#include <memory>

#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/Wnd.h"

class CNewsTextBlock;
class CNewsTitleBlock;
class CNewsWnd;

constexpr int NEWS_TREE_WIDTH = 120;
constexpr int NEWS_LIST_HEIGHT = 200;
constexpr COLORREF NEWS_TEXT_COLOR = RGB(255, 255, 0);
constexpr char NEWS_WAITING_TEXT[] = "            正在获取资料，请稍候……";
constexpr char NEWS_DELETE_QUESTION[] = "您确定要删除该条信息吗?";

class CNewsTreeView : public CTreeCtrl
{
public:
    void OnInitialUpdate();
    void FillCategoryTree(BOOL bExpand);
    // A selection change to the item.
    void OnSelectionChanged(HTREEITEM hItem);

    CString m_strRoot = "财经资讯";
    CString m_strCategory = "特别提示";
    BOOL m_bExpand = TRUE;
    HTREEITEM m_hRoot = nullptr;
    CNewsWnd* m_pFrame = nullptr;
};

class CNewsListView : public CListCtrl
{
public:
    void OnInitialUpdate();
    // Lists the category (an empty one keeps the chosen category).
    void ShowItem(const CString& strParent, const CString& strCategory);
    // Opens row 0 without selecting it.
    void ShowFirstItem();
    // Opens the headline of a row: its text is asked for and shown.
    void OpenRow(int nRow);
    // The Delete key: the selected headline is taken out after a question.
    void DeleteSelected();
    void OnItemChanged();

    CString m_strCategory = "特别提示";
    CString m_strRoot = "财经资讯";
    BOOL m_bFilled = FALSE;
    CNewsWnd* m_pFrame = nullptr;
};

class CNewsEditView : public CEdit
{
public:
    void OnInitialUpdate();
    void ShowNewsText();

    long m_nNewsId = 0;
    CNewsWnd* m_pFrame = nullptr;
};

class CNewsWnd : public CWnd
{
public:
    CNewsWnd();
    ~CNewsWnd() override;

    // The frame's headline block that asks for the list (11300) and its
    // news text block; both live with the main frame. Set before creation.
    void SetBlocks(CNewsTitleBlock* pTitles, CNewsTextBlock* pText)
    {
        m_pTitleBlock = pTitles;
        m_pTextBlock = pText;
    }
    void RefreshPanes();
    // Font and colours of the panes.
    void ApplyStyle(CWnd* pPane);
    // The view's key handling for a key a pane hands on (Escape).
    static void PostKeyToView(UINT nChar);
    // Escape in any pane goes to the view as well; Delete in the list
    // takes the selected headline out.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CNewsTreeView* m_pTreeView = nullptr;
    CNewsListView* m_pListView = nullptr;
    CNewsEditView* m_pEditView = nullptr;
    CNewsTitleBlock* m_pTitleBlock = nullptr;
    CNewsTextBlock* m_pTextBlock = nullptr;

protected:
    int OnCreate() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint(CDC* pDC) override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;

private:
    void Layout(int cx, int cy);

    std::unique_ptr<CNewsTreeView> m_tree;
    std::unique_ptr<CNewsListView> m_list;
    std::unique_ptr<CNewsEditView> m_edit;
};
