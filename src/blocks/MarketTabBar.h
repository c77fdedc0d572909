// A one-row strip of seven trapezoid tabs naming the markets and lists of
// the quote list; a click on one of the first four asks the main frame for
// that market's list.
#pragma once

#include "blocks/BlockBase.h"

constexpr int MARKET_TAB_COUNT = 7;

class CMarketTabBar : public CBlockBase
{
public:
    CMarketTabBar() = default;
    ~CMarketTabBar() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonUp(CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;

    // The tab under a point (a 16-bit index, possibly beyond the seventh),
    // -1 above or below the bar.
    short HitTest(int x, int y) const;
    // The caption and the frame command of tab i (0 for none).
    static const char* GetCaption(int i);
    static UINT GetCommand(int i);

public:
    int m_nTabHeight = 16;
    int m_nCurTab = 0;
    float m_fTabWidth = 0;
};
