// The menu navigation of the news home page: the provider's news columns as
// a two-level tree titled "菜单导航". A click on a group opens or closes it;
// a click on a column makes it the page's current column.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/SkinScrollBar.h"
#include "news/WebIndex.h"
#include "platform/Picture.h"

class CMenuNavBlock : public CBlockBase
{
public:
    CMenuNavBlock();
    ~CMenuNavBlock() override;

    void Init() override {}
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnTimer() override {}
    int OnContextCommand(UINT) override { return TRUE; }

    // Takes a copy of the application's navigation list (the constructor's
    // call, and the news home page's once a list comes to an empty menu).
    void LoadItems();
    // Groups, plus the children of every open group.
    int CountLines() const;

    std::vector<MenuNavItem> m_items;
    CRect m_rcList;
    CRect m_rcTitle;
    CRect m_rcScroll;
    CSkinScrollBar m_scroll;
    int m_nCharWidth = 6;
    int m_nCharHeight = 12;
    int m_nLineCount = 0;
    int m_nLinesPerPage = 0;
    int m_nFirstLine = 0;
    BOOL m_bScrolling = FALSE;
    CPicture m_minus, m_plus, m_arrow;
    // The text the last drawing showed in place of the tree (empty: none).
    CString m_strShownEmpty;

private:
    void SetScrollRange();
    void Redraw();
};
