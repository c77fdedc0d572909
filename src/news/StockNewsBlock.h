// The news list of the news home page: 标题, 来源 and 时间 of the items of
// the current news column, or of every item whose title holds the keyword.
// A click on a title, or Enter on the highlighted one, opens it in the news
// viewer.
#pragma once

#include <memory>
#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/SkinScrollBar.h"
#include "news/NewsHomeData.h"

class CNewsViewDlg;

class CStockNewsBlock : public CBlockBase
{
public:
    CStockNewsBlock();
    ~CStockNewsBlock() override;

    void Init() override {}
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    // The second press of a double-click: its release leaves open what the
    // first click opened.
    void LButtonDblClk(CPoint) override { m_bDoubleClick = TRUE; }
    CRect RowRect(int nRow) const override;
    void OnTimer() override {}
    int OnContextCommand(UINT) override { return TRUE; }

    // Opens the highlighted headline in the viewer (Enter); FALSE without one.
    BOOL OpenSelected();
    // Rebuilds the rows from the home page's filter, from the first row.
    void LoadItems();
    void DrawList(CDC* pDC);
    // What the list says without rows: that the headlines are on their way
    // or that the web server did not give them, while none are held; else
    // that the column or keyword has none.
    static CString EmptyListText();

    CRect m_rcList;
    CRect m_rcScroll;
    CSkinScrollBar m_scroll;
    int m_nCharHeight = 12;
    int m_nItemCount = 0;
    int m_nRowsPerPage = 0;
    int m_nHoverRow = 0;
    int m_nFirstRow = 0;
    BOOL m_bScrolling = FALSE;
    BOOL m_bDoubleClick = FALSE;
    std::unique_ptr<CNewsViewDlg> m_pViewer;
    std::vector<HomeNewsItem> m_rows;
    // The text the last painting showed in place of rows (empty: rows).
    CString m_strShownEmpty;

    // Where the columns of the rows stand across the list. The 时间 cells
    // take the widest date whole, before the scroll bar; a list too narrow
    // for that leaves the column out (nDateRight == nDateLeft).
    struct Columns
    {
        int nTitleLeft, nTitleRight, nSourceLeft, nSourceRight, nDateLeft, nDateRight;
    };
    Columns PlaceColumns(CDC* dc) const;

private:
    void OpenRow(const HomeNewsItem& row);
};
