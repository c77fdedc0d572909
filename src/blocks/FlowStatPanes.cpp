/*
 * Paints the four panes of a trade-flow view from lists held by the owning block, and converts
 * between pixels and prices or volumes for them. ComputeRange and the two ComputeMax methods set
 * the scales that the drawing and conversion methods read, so they have to run after the owner's
 * data changes and before Draw. The grid, net and table panes share the owner's slot range and
 * SlotToX, which keeps their columns in line. Cursor lines are drawn in XOR, apart from the Draw
 * methods.
 */
#include "blocks/FlowStatPanes.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>

#include "blocks/BlockHost.h"
#include "blocks/FlowStatBlock.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

constexpr UINT kCentre = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr UINT kRight = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
constexpr UINT kLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE;

int CharWidth()
{
    CBlockHost* pHost = GetBlockHost();
    // Without a host the width falls back to 8 pixels, which makes the label column of 8
    // characters 64 pixels wide.
    return pHost ? pHost->GetCharSize(FALSE).cx : 8;
}

COLORREF Slot(int n)
{
    return g_colorTable[n];
}

// FrameRect leaves out the right and bottom edge of its rectangle, so callers pass rc.bottom + 1
// where the line has to fall on rc.bottom itself.
void Frame(CDC* pDC, const CRect& rc, COLORREF cr)
{
    CBrush brush(cr);
    pDC->FrameRect(&rc, &brush);
}

// The erase column right of a pane and the two frames the grid, net-volume
// and table panes share.
void DrawPaneFrame(CDC* pDC, const CRect& rc, const CFlowStatBlock* pOwner, BOOL bErase)
{
    const int cw = CharWidth();
    // Without an owner the block's edges collapse to the pane's own, and the erased column has no
    // width.
    const int nBlockLeft = pOwner ? pOwner->m_rect.left : rc.left;
    const int nBlockRight = pOwner ? pOwner->m_rect.right : rc.right;
    if (bErase) pDC->FillSolidRect(CRect(rc.right, rc.top, nBlockRight, rc.bottom), Slot(COLORIDX_BACKGROUND));
    Frame(pDC, CRect(nBlockLeft, rc.top, rc.right, rc.bottom + 1), Slot(COLORIDX_LIST_FRAME));
    // The second frame reaches eight characters further right and encloses the column that holds
    // the scale or row labels.
    Frame(pDC, CRect(nBlockLeft, rc.top, rc.right + 8 * cw, rc.bottom + 1), Slot(COLORIDX_LIST_FRAME));
}

void TextIn(CDC* pDC, const CString& str, const CRect& rc, UINT nFormat, COLORREF cr, int nFont)
{
    // The previous font is put back afterwards, but the text colour stays changed.
    CFont* pOld = pDC->SelectObject(GetViewFont(nFont));
    pDC->SetTextColor(cr);
    DrawBlockText(pDC, str, rc, nFormat);
    if (pOld) pDC->SelectObject(pOld);
}

CString Number(int n)
{
    CString s;
    s.Format("%d", n);
    return s;
}

// A cursor line in XOR with a 1-pixel pen.
void XorLine(CDC* pDC, COLORREF cr, int x1, int y1, int x2, int y2)
{
    // Drawing the same XOR line twice restores the pixels beneath it, so a cursor is removed by
    // drawing it again with the same position and colour.
    CPen pen(PS_SOLID, 1, cr);
    CPen* pOld = pDC->SelectObject(&pen);
    const int nOldRop = pDC->SetROP2(R2_XORPEN);
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
    // Both settings go back before the pen is destroyed: a leftover XOR mode would distort later
    // lines, and a GDI pen must not be deleted while it is selected.
    pDC->SetROP2(nOldRop);
    pDC->SelectObject(pOld);
}

}  // namespace

void DrawDashedLine(CDC* pDC, int nDash, int nGap, int x1, int y1, int x2, int y2)
{
    // A positive dash and a gap of at least zero keep the step above zero, without which the loops
    // would never end.
    if (!pDC || nDash <= 0 || nGap < 0) return;
    if (y1 == y2) {
        // LineTo stops short of its end point, so a dash covers exactly nDash pixels, and the last
        // one is cut at the far end: from 0 to 8 with 3 and 3, pixels 0-2 and 6-7 are drawn. A
        // slanted line matches neither branch and draws nothing.
        for (int x = std::min(x1, x2); x < std::max(x1, x2); x += nDash + nGap) {
            pDC->MoveTo(x, y1);
            pDC->LineTo(std::min(x + nDash, std::max(x1, x2)), y1);
        }
    } else if (x1 == x2) {
        for (int y = std::min(y1, y2); y < std::max(y1, y2); y += nDash + nGap) {
            pDC->MoveTo(x1, y);
            pDC->LineTo(x1, std::min(y + nDash, std::max(y1, y2)));
        }
    }
}

// -- grid pane

CFlowGridPane::CFlowGridPane()
    : m_crBuy{RGB(0xFF, 0xBF, 0xCC), RGB(0xFF, 0x80, 0x9A), RGB(0xFF, 0x40, 0x66), RGB(0xFF, 0x1A, 0x48)},
      m_crSell{RGB(0xBF, 0xCC, 0xF2), RGB(0x80, 0x9A, 0xE6), RGB(0x40, 0x66, 0xD9), RGB(0x1A, 0x48, 0xD2)}
{
}

CFlowGridPane::~CFlowGridPane() = default;

void CFlowGridPane::ComputeRange()
{
    // With no trades the previous range stays in place.
    if (!m_pOwner || m_pOwner->m_ticks.empty()) return;
    // Both ends start at the first price, so a later price can pass only one of them and the
    // else-if below misses nothing.
    m_fHigh = m_fLow = m_pOwner->m_ticks.front().fPrice;
    for (const FlowTick& t : m_pOwner->m_ticks) {
        if (t.fPrice > m_fHigh) m_fHigh = t.fPrice;
        else if (t.fPrice < m_fLow) m_fLow = t.fPrice;
    }
    const int nBins = std::max(m_pOwner->m_nBins, 1);
    const float fStep = (m_fHigh - m_fLow) / static_cast<float>(nBins);
    // All trades at one price would give a range of zero, by which PriceToBin could not divide. A
    // lone price of 10.00 becomes the range 9.90 to 10.10.
    if (fStep == 0) {
        m_fHigh += 0.1f;
        m_fLow -= 0.1f;
    } else if (fStep < 0.001f) {
        // Very fine steps are widened by 100 steps on each side: 10.00 to 10.01 in 20 bins has a
        // step of 0.0005 and becomes 9.95 to 10.06. The other methods work out their step anew
        // from the widened range.
        m_fHigh += 100 * fStep;
        m_fLow -= 100 * fStep;
    } else if (fStep < 0.01f && m_fHigh < 10) {
        // Below a price of 10 a step under 0.01 is widened by 10 steps on each side: 5.00 to 5.10
        // in 20 bins becomes 4.95 to 5.15.
        m_fHigh += 10 * fStep;
        m_fLow -= 10 * fStep;
    }
}

int CFlowGridPane::PriceToBin(float fPrice) const
{
    const int nBins = m_pOwner ? m_pOwner->m_nBins : 0;
    if (nBins <= 0 || m_fHigh <= m_fLow) return 0;
    const float fStep = (m_fHigh - m_fLow) / static_cast<float>(nBins);
    // For a range of 10 to 20 in 10 bins the step is 1: a price of 12.5 gives bin 1, and 20 gives
    // the top bin, 9. Prices in the two lowest steps both end in bin 0, because the cast cuts
    // toward zero and max lifts what is left below it. Only the low end is limited, so the price
    // must not exceed m_fHigh.
    const int b = static_cast<int>((fPrice - m_fLow) / fStep - 1);
    return std::max(b, 0);
}

float CFlowGridPane::YToPrice(int y) const
{
    const int nBins = m_pOwner ? m_pOwner->m_nBins : 0;
    if (nBins <= 0) return m_fHigh;
    const float fStep = (m_fHigh - m_fLow) / static_cast<float>(nBins);
    // Integer division gives all pixels of one bin row the same price, and each row further down
    // is one step lower than m_fHigh.
    return m_fHigh - static_cast<float>((y - m_rect.top - 1) / FLOW_BIN_HEIGHT) * fStep;
}

COLORREF CFlowGridPane::NetColor(int nNet) const
{
    // The thresholds must ascend, and reaching one already selects the stronger shade. With 100,
    // 200 and 300, a net of 99 takes shade 0, 100 takes shade 1 and 300 takes shade 3; -100 takes
    // sell shade 1, and 0 the palest sell shade.
    if (nNet > 0) return m_crBuy[nNet < m_t1 ? 0 : nNet < m_t2 ? 1 : nNet < m_t3 ? 2 : 3];
    return m_crSell[nNet > -m_t1 ? 0 : nNet > -m_t2 ? 1 : nNet > -m_t3 ? 2 : 3];
}

void CFlowGridPane::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    DrawPaneFrame(pDC, m_rect, m_pOwner, bErase);
    const int nBins = m_pOwner ? m_pOwner->m_nBins : 0;
    const int l = m_rect.left, t = m_rect.top, r = m_rect.right;
    CPen pen(PS_SOLID, 1, Slot(COLORIDX_LIST_FRAME));
    CPen* pOld = pDC->SelectObject(&pen);
    // A dashed line marks every fifth bin boundary; the top edge needs none because the frame is
    // there.
    for (int j = 5; j < nBins; j += 5) DrawDashedLine(pDC, 3, 3, l, t + 15 * j + 2, r, t + 15 * j + 2);
    pDC->SelectObject(pOld);
    // A range that was never computed is still 0 at both ends, and then no price labels are
    // written.
    if (m_fHigh > 0.01f && m_fLow > 0.01f) {
        const int cw = CharWidth();
        // A label takes 30 pixels, the height of two bins, so only every second bin gets one.
        for (int j = 0; j < nBins; j += 2) {
            const int y = t + 15 * j + 2;
            DrawPriceWithMark(pDC, YToPrice(y), CRect(r, y, r + 8 * cw - 5, y + 30), Slot(54), GetViewFont(16),
                              GetViewFont(16), TRUE, FALSE, FALSE, CString());
        }
    }
    if (m_pOwner && !m_pOwner->m_slots.empty()) DrawCells(pDC);
}

// The owner is used without a test here, so callers check it first, as Draw does.
void CFlowGridPane::DrawCells(CDC* pDC)
{
    const CFlowStatBlock& o = *m_pOwner;
    const int u = o.Unit(), b = m_rect.bottom;
    CBrush frame(Slot(COLORIDX_BACKGROUND));
    // The shown range is also held to the number of slots, since m_nEndSlot may lie beyond the
    // last one.
    for (int i = o.m_nFirstSlot; i < o.m_nEndSlot && i < static_cast<int>(o.m_slots.size()); ++i) {
        const FlowSlot& s = o.m_slots[i];
        const int x = o.SlotToX(i);
        for (int j = 0; j < static_cast<int>(s.fPrice.size()); ++j) {
            // A price of 0 marks a bin to leave blank in this slot.
            if (s.fPrice[j] == 0) continue;
            // The net is divided by the unit after subtracting, while the text divides each side
            // by itself. With a unit of 100, buying 250 and selling 130 gives a net of 1 and the
            // text "2x1". Unit() must not be 0.
            const int nNet = (s.nBuyVolume[j] - s.nSellVolume[j]) / u;
            // Bins count upward from the pane's bottom edge: bin 0 is the lowest 15 pixels, and
            // bin 2 lies 30 to 45 pixels above the bottom.
            const CRect rc(x, b - 15 * (j + 1), x + FLOW_SLOT_WIDTH, b - 15 * j);
            pDC->FillSolidRect(&rc, NetColor(nNet));
            // The outline in the background colour keeps neighbouring cells apart, even when they
            // share a shade.
            pDC->FrameRect(&rc, &frame);
            CString str;
            str.Format("%dx%d", s.nBuyVolume[j] / u, s.nSellVolume[j] / u);
            TextIn(pDC, str, rc, kCentre, Slot(COLORIDX_BACKGROUND), VIEW_FONT_THIN);
        }
    }
}

void CFlowGridPane::DrawCursor(CDC* pDC)
{
    if (!m_pOwner || m_pOwner->m_nCursor < 0) return;
    // The offset of 25 puts the line in the middle of a 50-pixel column.
    const int x = m_pOwner->SlotToX(m_pOwner->m_nCursor) + 25;
    XorLine(pDC, Slot(COLORIDX_FRAME), x, m_rect.top + 1, x, m_rect.bottom - 1);
    const int y = m_pOwner->m_nCursorY;
    // The block has one cursor height for its panes, so the horizontal line appears only in a pane
    // that contains it.
    if (y > m_rect.top && y < m_rect.bottom) XorLine(pDC, Slot(COLORIDX_FRAME), m_rect.left + 1, y, m_rect.right - 1, y);
}

// -- net-volume pane

CFlowNetBarPane::~CFlowNetBarPane() = default;

void CFlowNetBarPane::ComputeMax()
{
    m_nMax = 0;
    if (!m_pOwner) return;
    // The largest net is taken without its sign, so buying and selling bars share one scale. A
    // result of 0 makes Draw stop after the frames.
    for (size_t i = 0; i < m_pOwner->m_slotBuy.size(); ++i)
        m_nMax = std::max(m_nMax, std::abs(m_pOwner->SlotNet(i)));
}

// Positive values map to the upper half and negative ones to the lower half. With top 0, bottom
// 103, a maximum of 100 and a lower bound of 0, h is 100: 50 gives y 25, -50 gives y 79 and 0
// gives the middle, 51. The clamps keep bars off the frame and the middle line; std::clamp needs
// ordered bounds, so the pane must be at least 4 pixels high.
int CFlowNetBarPane::NetToY(int v) const
{
    const int t = m_rect.top, b = m_rect.bottom, mid = (t + b) / 2;
    const double range = m_nMax - m_nLower;
    const int h = b - t - 3;
    if (range >= -0.01 && range <= 0.01) return b;
    if (v > 0) return std::clamp(t + static_cast<int>((m_nMax - static_cast<double>(v)) / range * h / 2), t + 1, mid - 1);
    if (v < 0) return std::clamp(static_cast<int>(b - (m_nMax + static_cast<double>(v)) / range * h / 2 + 1), mid + 1, b - 1);
    return mid;
}

int CFlowNetBarPane::YToValue(int y) const
{
    const int t = m_rect.top, b = m_rect.bottom, mid = (t + b) / 2;
    const int d = (b - t - 2) / 2;
    // A pane too flat to measure in returns the middle of the scale instead of dividing by 0.
    if (d < 1) return (m_nMax + m_nLower) / 2;
    // The distance from the middle line gives the size without a sign. With top 0, bottom 102 and
    // a scale of 0 to 1000, y 26 and y 76 both give 500. The product is formed in 64 bits because
    // a large maximum times the distance could exceed an int.
    return static_cast<int>(static_cast<long long>(m_nMax - m_nLower) * std::abs(mid - y) / d);
}

void CFlowNetBarPane::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    DrawPaneFrame(pDC, m_rect, m_pOwner, bErase);
    if (!m_pOwner || m_nMax <= 0) return;
    const int t = m_rect.top, b = m_rect.bottom, r = m_rect.right, mid = (t + b) / 2;
    const int cw = CharWidth(), u = m_pOwner->Unit();
    CPen pen(PS_SOLID, 1, Slot(COLORIDX_LIST_FRAME));
    CPen* pOld = pDC->SelectObject(&pen);
    DrawDashedLine(pDC, 3, 3, m_pOwner->m_rect.left, mid, r, mid);
    pDC->SelectObject(pOld);
    TextIn(pDC, Number(m_nLower), CRect(r, mid - 10, r + 8 * cw - 5, mid + 10), kRight, Slot(COLORIDX_FRAME), 16);
    // The top and bottom labels show the same figure because the scale is symmetric about the
    // middle line.
    TextIn(pDC, Number(m_nMax / u), CRect(r, t, r + 8 * cw - 5, t + 20), kRight, Slot(40), 16);
    TextIn(pDC, Number(m_nMax / u), CRect(r, b - 20, r + 8 * cw - 5, b), kRight, Slot(41), 16);
    const CFlowStatBlock& o = *m_pOwner;
    for (int i = o.m_nFirstSlot; i < o.m_nEndSlot && i < static_cast<int>(o.m_slotBuy.size()); ++i) {
        const int x = o.SlotToX(i);
        const int nNet = o.SlotNet(static_cast<size_t>(i));
        const int y = NetToY(nNet);
        // A buying bar ends just above the middle row and a selling bar starts just below it, so
        // the dashed line stays visible. A net of 0 gets no bar.
        if (nNet > 0) pDC->FillSolidRect(CRect(x + 2, y, x + 50, mid), Slot(19));
        else if (nNet < 0) pDC->FillSolidRect(CRect(x + 2, mid + 1, x + 50, y), Slot(20));
    }
}

void CFlowNetBarPane::DrawCursor(CDC* pDC)
{
    if (!m_pOwner || m_pOwner->m_nCursor < 0) return;
    const int x = m_pOwner->SlotToX(m_pOwner->m_nCursor) + 25;
    XorLine(pDC, RGB(0x82, 0x82, 0x82), x, m_rect.top + 1, x, m_rect.bottom - 1);
    const int y = m_pOwner->m_nCursorY;
    if (y > m_rect.top && y < m_rect.bottom)
        XorLine(pDC, RGB(0x82, 0x82, 0x82), m_rect.left + 1, y, m_rect.right - 1, y);
}

// -- table pane

CFlowTablePane::~CFlowTablePane() = default;

void CFlowTablePane::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    // Pixels left over by the division stay below the last row: a height of 103 in 5 rows gives 20
    // each and 3 spare. Draw lays out five rows, so this height fits only while m_nRows is 5.
    m_nRowHeight = m_nRows > 0 ? m_rect.Height() / m_nRows : 0;
}

CString CFlowTablePane::CellText(int k, int nBuy, int nSell, int nBuyCount, int nSellCount, int nUnit)
{
    CString s;
    // Wide sums: the volumes come from the peer and may each be near the limit.
    const long long nSum = static_cast<long long>(nBuy) + nSell;
    switch (k) {
    case 0:
        // An empty slot shows "0" in both percentage rows, which also avoids dividing by 0.
        if (nSum <= 0) return "0";
        s.Format("%d", static_cast<int>(static_cast<long long>(nBuy) * 100 / nSum));
        return s;
    case 1:
        if (nSum <= 0) return "0";
        // Subtracting the truncated buy share from 100 makes the two rows add up to 100: buying 1
        // and selling 2 shows 33 and 67.
        s.Format("%d", 100 - static_cast<int>(static_cast<long long>(nBuy) * 100 / nSum));
        return s;
    case 2: s.Format("%lld", nSum / nUnit); return s;
    // Division cuts toward zero, so a net of -150 with a unit of 100 shows -1. The unit must not
    // be 0.
    case 3: s.Format("%lld", (static_cast<long long>(nBuy) - nSell) / nUnit); return s;
    default: s.Format("%dx%d", nBuyCount, nSellCount); return s;
    }
}

void CFlowTablePane::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    DrawPaneFrame(pDC, m_rect, m_pOwner, bErase);
    const int l = m_rect.left, t = m_rect.top, r = m_rect.right, rh = m_nRowHeight, cw = CharWidth();
    static const char* const kLabels[5] = {"多%", "空%", "总", "差", "笔"};
    CPen pen(PS_SOLID, 1, Slot(COLORIDX_LIST_FRAME));
    for (int k = 0; k < 5; ++k) {
        TextIn(pDC, kLabels[k], CRect(r, t + k * rh, r + 8 * cw, t + (k + 1) * rh), kCentre, Slot(COLORIDX_FRAME), 21);
        // Four rules separate five rows; the last row is closed by the frame.
        if (k < 4) {
            CPen* pOld = pDC->SelectObject(&pen);
            pDC->MoveTo(l, t + (k + 1) * rh);
            pDC->LineTo(r + 8 * cw, t + (k + 1) * rh);
            pDC->SelectObject(pOld);
        }
    }
    if (!m_pOwner) return;
    const CFlowStatBlock& o = *m_pOwner;
    // The length of m_slotBuy limits the loop, and the other three slot lists are read at the same
    // index, so they must be at least as long.
    for (int i = o.m_nFirstSlot; i < o.m_nEndSlot && i < static_cast<int>(o.m_slotBuy.size()); ++i) {
        const int x = o.SlotToX(i);
        for (int k = 0; k < 5; ++k)
            TextIn(pDC, CellText(k, o.m_slotBuy[i], o.m_slotSell[i], o.m_slotBuyCount[i], o.m_slotSellCount[i], o.Unit()),
                   CRect(x, t + k * rh, x + 50, t + (k + 1) * rh), kCentre, Slot(COLORIDX_FRAME), 21);
    }
}

// -- price-bar pane

CFlowPriceBarPane::~CFlowPriceBarPane() = default;

void CFlowPriceBarPane::ComputeMax()
{
    m_nMax = 0;
    if (!m_pOwner) return;
    // Buying and selling of a bin are added because Draw puts both bars end to end. The sum is
    // formed in 64 bits and limited to the int range: two volumes of 2,000,000,000 give INT_MAX
    // instead of overflowing.
    for (size_t b = 0; b < m_pOwner->m_binBuy.size(); ++b)
        m_nMax = std::max(m_nMax, static_cast<int>(std::clamp<long long>(
                                      static_cast<long long>(m_pOwner->m_binBuy[b]) + m_pOwner->m_binSell[b], INT_MIN, INT_MAX)));
}

int CFlowPriceBarPane::XToValue(int x) const
{
    const int nWidth = m_rect.Width() - 1;
    if (nWidth == 0) return 0;
    // The scale runs over the width less one pixel: with left 0, width 101 and a scale of 0 to
    // 1000, x 25 gives 250.
    return static_cast<int>(static_cast<long long>(m_nMax - m_nLower) * (x - m_rect.left) / nWidth);
}

float CFlowPriceBarPane::BarLength(int nVolume) const
{
    const int range = m_nMax - m_nLower;
    if (nVolume <= 0 || range <= 0) return 0;
    // Two pixels are kept free for the frame: at width 102 and a scale of 0 to 1000, a volume of
    // 250 is 25 pixels long.
    const float f = static_cast<float>(m_rect.Width() - 2) * static_cast<float>(nVolume) / static_cast<float>(range);
    return f <= 0 ? 1.0f : f;
}

void CFlowPriceBarPane::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    const int l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom;
    if (bErase) pDC->FillSolidRect(CRect(l, t, r, b + 1), Slot(COLORIDX_BACKGROUND));
    Frame(pDC, CRect(l, t, r, b + 1), Slot(COLORIDX_LIST_FRAME));
    // The strip from the pane's bottom to the block's bottom gets its own frame and holds the two
    // scale labels.
    if (m_pOwner) Frame(pDC, CRect(l, b, m_pOwner->m_rect.right, m_pOwner->m_rect.bottom), Slot(COLORIDX_LIST_FRAME));
    if (!m_pOwner) return;
    if (m_nMax > 0) {
        TextIn(pDC, Number(m_nLower), CRect(l, b, r, b + 20), kLeft, Slot(COLORIDX_FRAME), 16);
        TextIn(pDC, Number(m_nMax / m_pOwner->Unit()), CRect(l, b, r, b + 20), kRight, Slot(COLORIDX_FRAME), 16);
    }
    const auto& buy = m_pOwner->m_binBuy;
    const auto& sell = m_pOwner->m_binSell;
    for (size_t q = 0; q < buy.size(); ++q) {
        // Bins are stacked from the bottom in rows of 15 pixels, as the grid's cells are, so a bar
        // lines up with its price when both panes share a bottom edge.
        const int yTop = b - 15 * (static_cast<int>(q) + 1), yBottom = b - 15 * static_cast<int>(q);
        const float fBuy = BarLength(buy[q]);
        const float fSell = BarLength(sell[q]);
        const int x0 = l + 1;
        const int x1 = static_cast<int>(x0 + fBuy);
        // The selling bar starts at the whole pixel where the buying bar ended, so no gap opens
        // between them: from x0 = 1, lengths 25.6 and 10.5 give x1 = 26 and x2 = 36.
        const int x2 = static_cast<int>(x1 + fSell);
        if (x1 > x0) pDC->FillSolidRect(CRect(x0, yTop, x1, yBottom), Slot(19));
        if (x2 > x1) pDC->FillSolidRect(CRect(x1, yTop, x2, yBottom), Slot(20));
    }
}

void CFlowPriceBarPane::DrawCursor(CDC* pDC)
{
    if (!m_pOwner) return;
    const int x = m_pOwner->m_nCursor, y = m_pOwner->m_nCursorY;
    if (x > m_rect.left && x < m_rect.right)
        XorLine(pDC, RGB(0x82, 0x82, 0x82), x, m_rect.top + 1, x, m_rect.bottom);
    if (y > m_rect.top && y < m_rect.bottom)
        XorLine(pDC, RGB(0x82, 0x82, 0x82), m_rect.left + 1, y, m_rect.right - 1, y);
}
