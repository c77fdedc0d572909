// An index minute chart of the market overview: the market-index page in its
// compact form. The compact form is the main view's flag, set while the
// chart is initialised and cleared when its data are withdrawn, so the
// blocks of the page that share it lay themselves out small.
#pragma once

#include "blocks/StockPages.h"

class CMiniIndexTrendBlock : public CIndexTrendBlock
{
public:
    CMiniIndexTrendBlock() = default;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void RemoveData() override;
    void LButtonDblClk(CPoint pt) override;

    CRect m_rcReserved1;
    CRect m_rcReserved2;
    int m_nReserved = 0;
};
