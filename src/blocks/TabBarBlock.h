// Tabs drawn into a block: DrawTabButton draws one horizontal tab (the quote
// list's sector strip), DrawVerticalTab one vertical tab; CTabBarBlock is a
// ready block of six vertical tabs along its right edge whose clicks send
// function keys to the main view.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"

class CTabItem
{
public:
    CRect m_rect;
    CString m_strCaption;
    int m_nIndex = 0;
    int m_bSelected = 0;
};

// One horizontal tab with its top-left corner at (x, y), sized by "留字" and
// the caption in the view's tab font, cut one pixel inside the area's right
// edge; its rectangle (empty for an empty caption). nMarkRoom pixels at the
// tab's left are kept for a mark drawn there: the caption centres right of
// them, and the tab widens until the caption, measured in the face it is
// drawn in, fits beside them with a few pixels to spare.
CRect DrawTabButton(CDC* pDC, BOOL bBold, int x, int y, const CString& strCaption, COLORREF crText,
                    const CRect& rcArea, int nFontHeight, COLORREF crFill, COLORREF crFrame, int nMarkRoom, int,
                    int);
// One vertical tab whose right edge is at x and top at y, the caption's
// characters one under the other; its rectangle.
CRect DrawVerticalTab(CDC* pDC, int x, int y, const CString& strCaption, COLORREF crText, int nFontHeight,
                      COLORREF crFill, COLORREF crFrame);

// Tab length of a vertical tab.
constexpr int VERTICAL_TAB_STEP = 87;
// The product title and the provider's address the tab bar and the logo show
// as their tip.
extern const char* const PRODUCT_TITLE_TEXT;

class CTabBarBlock : public CBlockBase
{
public:
    CTabBarBlock();
    ~CTabBarBlock() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;

public:
    std::vector<CTabItem*> m_tabs;
};
