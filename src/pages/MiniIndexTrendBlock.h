// An index minute chart of the market overview: the market-index page in its
// compact form. The compact form is the main view's flag; it is on exactly
// while a chart of the overview is initialised or requesting its data, and
// off once every such chart has withdrawn its data or is gone, so the flag
// follows the page that hosts the charts (a chart shown again from the
// history switches it on again; a chart deleted without a withdrawal does
// not leave it on for the next page).
#pragma once

#include "pages/IndexTrendPage.h"

class CMiniIndexTrendBlock : public CIndexTrendBlock
{
public:
    CMiniIndexTrendBlock() = default;
    ~CMiniIndexTrendBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void AddData() override;
    void RemoveData() override;
    void LButtonDblClk(CPoint pt) override;

    // The charts that hold the compact form on.
    static int ActiveCount();

    CRect m_rcReserved1;
    CRect m_rcReserved2;
    int m_nReserved = 0;

private:
    void SetCompact(BOOL bOn);
    BOOL m_bCompactHeld = FALSE;
};
