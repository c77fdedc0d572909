// What the ranking panel's sources share when they draw: the texts'
// colours, the row pitch of the view's list cells and one cell's text.
#pragma once

#include "level2/L2Common.h"
#include "blocks/QuoteCell.h"
#include "platform/Dc.h"

namespace l2rank {

constexpr COLORREF kHighlight = RGB(30, 30, 30);
constexpr COLORREF kRankText = RGB(180, 180, 180);
constexpr COLORREF kNameText = RGB(69, 180, 216);
constexpr COLORREF kValueText = RGB(255, 255, 0);
// The rows an order-queue side shows at once.
constexpr int kQueuePage = 9;

inline int LineHeight()
{
    return L2ListCellHeight();
}

inline void DrawCell(CDC* pDC, const CString& str, int l, int t, int r, int b, COLORREF cr, UINT nAlign)
{
    pDC->SetTextColor(cr);
    DrawBlockText(pDC, str, CRect(l, t, r, b), nAlign | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace l2rank
