// The tab strip under the single-stock page's quote panel: 成交, 日线 or
// 分时, 大势, 财务 and, in five-tab mode, 筹码. It keeps only the current
// tab; a click is posted to the main frame, which hands the index to the
// shown page.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"

struct CPicTabItem
{
    CRect rect;       // as last drawn; empty until the first draw
    CString caption;
    int index = 0;
    int pressed = 0;
    int spare = 0;
};

class CPicTabBlock : public CBlockBase
{
public:
    CPicTabBlock();
    ~CPicTabBlock() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void LButtonUp(CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;

    void SetCurTab(int nIndex) { m_nCurTab = nIndex; }
    void SetFiveTabs(BOOL bFive) { m_bFiveTabs = bFive; }
    // Makes 大势 current and delivers it to the page before returning.
    void SelectTrendTab();
    // The tab under a point inside the bar by its share of the width; -1
    // outside.
    int TabAt(int x, int y) const;

    int m_nCurTab = 0;
    int m_nTabCount = 4;
    BOOL m_bFiveTabs = FALSE;
    std::vector<CPicTabItem*> m_tabs;
    BOOL m_bDrawCurrent = FALSE;
};
