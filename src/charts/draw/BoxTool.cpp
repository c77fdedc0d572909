/*
 * Implements the drag trackers, the base tool with its rectangle figure, and the factories that
 * make a tool from a name or a command. A tool holds its two points twice: as screen points in
 * m_rect, and as data keys and prices that ScreenToData and DataToScreen convert to and from. A
 * drag runs BeginTrack, TrackMove and EndTrack, and the figure is drawn in XOR, so a second
 * drawing at the same points erases it. A new tool tracks its own drag, while CXorTracker drags
 * one that exists. The owner must be set before a drag starts, because the clipping and the
 * conversions come from it.
 */
#include "charts/draw/BoxTool.h"

#include <cmath>
#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "charts/draw/DrawToolBlock.h"
#include "controls/ColorTable.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/IntRange.h"

namespace {

// Colour-table entry of the drawing lines.
constexpr int COLOR_DRAW_LINE = 23;

COLORREF DrawLineColor()
{
    return g_colorTable[COLOR_DRAW_LINE];
}

// The copy goes through memcpy because p may be unaligned; the bytes are in the machine's own
// order, and GetInt reads them the same way.
void PutInt(BYTE* p, int32_t v)
{
    std::memcpy(p, &v, 4);
}

int32_t GetInt(const BYTE* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The 7 x 7 handle square of a point.
CRect HandleSquare(CPoint pt)
{
    // The right and bottom edges of a rectangle are exclusive, hence +4: a point at 10 covers
    // pixels 7 to 13.
    return CRect(pt.x - 3, pt.y - 3, pt.x + 4, pt.y + 4);
}

void SelectClip(CDC* pDC, const CRect& rc)
{
    CRgn rgn;
    rgn.CreateRectRgnIndirect(&rc);
    // GDI copies the region into the device context, so the local one may be destroyed on return.
    pDC->SelectClipRgn(&rgn);
}

}  // namespace

// Projects P on the line through the segment and measures to that foot (fx, fy) when it lies
// within the segment, otherwise to the nearer end. For (0,0)-(10,0) and P (5,3) the foot is (5,0)
// and the result 3; for P (13,4) the foot (13,0) is outside, and the end (10,0) gives 5.
float SegmentDistance(float x1, float y1, float x2, float y2, float px, float py)
{
    // Both ends in one place would make q zero and the division below meaningless.
    if (x1 == x2 && y1 == y2) return std::sqrt((px - x1) * (px - x1) + (py - y1) * (py - y1));
    const float u = y2 - y1;
    const float d = x2 - x1;
    const float v = x1 * y2 - x2 * y1;
    const float w = d * px + u * py;
    const float q = u * u + d * d;
    const float fx = (u * v + d * w) / q;
    const float fy = (u * w - d * v) / q;
    // A product is zero or negative when the foot lies between the ends on that axis, the ends
    // included. Both axes are tested because on an upright segment the x test says nothing.
    if ((fx - x2) * (fx - x1) <= 0 && (fy - y2) * (fy - y1) <= 0)
        return std::sqrt((px - fx) * (px - fx) + (py - fy) * (py - fy));
    const float a = std::sqrt((px - x1) * (px - x1) + (py - y1) * (py - y1));
    const float b = std::sqrt((px - x2) * (px - x2) + (py - y2) * (py - y2));
    return a < b ? a : b;
}

BOOL IsNearSegment(int x1, int y1, int x2, int y2, int px, int py)
{
    return SegmentDistance(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                           static_cast<float>(y2), static_cast<float>(px), static_cast<float>(py)) <= 2.0f;
}

// Leaves a normalised for the caller, while b is a copy. Rectangles that merely touch, or an empty
// one, do not overlap.
BOOL RectsOverlap(CRect* a, CRect b)
{
    if (a->left > a->right) std::swap(a->left, a->right);
    if (a->top > a->bottom) std::swap(a->top, a->bottom);
    b.NormalizeRect();
    CRect rc;
    return rc.IntersectRect(a, &b);
}

// Walks from the start, because a trail byte can have the value of a lead byte and a cut cannot be
// judged from its place alone. One single-byte and two double-byte characters cut to 4 bytes give
// 3, since the last character would end at 5. A lead byte at the very end counts as one byte.
CString CutOnCharBoundary(const CString& str, int nBytes)
{
    const int n = str.GetLength();
    if (n <= nBytes) return str;
    const BYTE* p = reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(str));
    int i = 0;
    while (i < nBytes) {
        const int step = (p[i] >= 0x81 && p[i] <= 0xFE && i + 1 < n) ? 2 : 1;
        if (i + step > nBytes) break;
        i += step;
    }
    return str.Left(i);
}

// -- trackers

CToolTracker::CToolTracker() = default;
CToolTracker::~CToolTracker() = default;

// The context must be there before OnTrackBegin, which prepares it in BeginXor. Without a host it
// stays null and the drag still moves the points, just without a band.
void CToolTracker::BeginTrack(int x, int y)
{
    CBlockHost* pHost = GetBlockHost();
    m_pTrackDC = pHost ? pHost->GetDC() : nullptr;
    if (m_pTrackDC) m_pTrackDC->SetBkMode(TRANSPARENT);
    OnTrackBegin(x, y);
}

void CToolTracker::TrackMove(int x, int y)
{
    OnTrackMove(x, y);
}

void CToolTracker::EndTrack()
{
    // OnTrackEnd comes first: it erases the band and restores the context, which must still be
    // held for that.
    OnTrackEnd();
    if (m_pTrackDC) {
        if (CBlockHost* pHost = GetBlockHost()) pHost->ReleaseDC(m_pTrackDC);
        m_pTrackDC = nullptr;
    }
}

// Saves the context's state and sets the clip, pens, brush, font and text colour for the whole
// drag. EndXor must follow before the context is released.
void CToolTracker::BeginXor(COLORREF crText)
{
    if (!m_pTrackDC) return;
    m_nSavedDC = m_pTrackDC->SaveDC();
    if (m_pOwner) {
        CRect rc;
        m_pOwner->GetPriceRect(&rc);
        SelectClip(m_pTrackDC, rc);
    }
    m_pSolid = std::make_unique<CPen>(PS_SOLID, 1, DrawLineColor());
    m_pDotted = std::make_unique<CPen>(PS_DOT, 1, DrawLineColor());
    m_pTrackDC->SelectStockObject(HOLLOW_BRUSH);
    m_pTrackDC->SelectObject(m_pSolid.get());
    if (CFont* pFont = GetViewFont(VIEW_FONT_TAB)) m_pTrackDC->SelectObject(pFont);
    m_pTrackDC->SetTextColor(crText);
}

void CToolTracker::EndXor()
{
    if (!m_pTrackDC) return;
    // Restoring first takes the pens out of the context, so they are no longer selected when they
    // are deleted below.
    if (m_nSavedDC) m_pTrackDC->RestoreDC(m_nSavedDC);
    m_nSavedDC = 0;
    m_pSolid.reset();
    m_pDotted.reset();
}

void CXorTracker::OnTrackBegin(int x, int y)
{
    if (!m_pTool) return;
    // The tracker takes over the tool's owner before BeginXor, which clips to that owner's price
    // pane.
    m_pOwner = m_pTool->m_pOwner;
    BeginXor(m_pTool->m_crColor);
    // The round trip through data puts the points where a later drawing will put them, so the band
    // starts on the chart's own positions.
    m_pTool->ScreenToData();
    m_pTool->DataToScreen();
    if (CDC* pDC = TrackDC()) {
        pDC->SetROP2(R2_XORPEN);
        m_pTool->DrawShape(pDC, SolidPen(), DottedPen(), FALSE);
        pDC->SetROP2(R2_COPYPEN);
    }
    m_ptAnchor = CPoint(x, y);
    // Taken after the round trip, as the fixed start from which a move of the whole tool is
    // measured.
    m_rcOrigin = m_pTool->m_rect;
}

void CXorTracker::OnTrackMove(int x, int y)
{
    if (!m_pTool) return;
    CDC* pDC = TrackDC();
    if (pDC) {
        pDC->SetROP2(R2_XORPEN);
        // Erases the band at the old points, so m_rect must not change before this call.
        m_pTool->DrawShape(pDC, SolidPen(), DottedPen(), FALSE);
    }
    CRect& rc = m_pTool->m_rect;
    if (m_nPart == 1) {
        rc.left = x;
        rc.top = y;
    } else if (m_nPart == 2) {
        rc.right = x;
        rc.bottom = y;
    } else {
        // The offset is taken from the anchor and the original rectangle, not from the last move,
        // so the rounding of the round trips does not add up. Pressed at (100,50) and now at
        // (112,45), both points stand 12 right and 5 up from where they began.
        const int dx = x - m_ptAnchor.x, dy = y - m_ptAnchor.y;
        rc = CRect(m_rcOrigin.left + dx, m_rcOrigin.top + dy, m_rcOrigin.right + dx, m_rcOrigin.bottom + dy);
    }
    m_pTool->ScreenToData();
    m_pTool->DataToScreen();
    if (pDC) {
        m_pTool->DrawShape(pDC, SolidPen(), DottedPen(), FALSE);
        pDC->SetROP2(R2_COPYPEN);
    }
}

void CXorTracker::OnTrackEnd()
{
    if (!m_pTool) return;
    if (CDC* pDC = TrackDC()) {
        pDC->SetROP2(R2_XORPEN);
        // This last XOR drawing removes the band; the lasting figure is left to Draw.
        m_pTool->DrawShape(pDC, SolidPen(), DottedPen(), FALSE);
        pDC->SetROP2(R2_COPYPEN);
    }
    m_pTool->ScreenToData();
    m_pTool->DataToScreen();
    EndXor();
}

// -- the tool base

BoxTool::BoxTool() : m_rect(0, 0, 0, 0), m_crColor(DrawLineColor()) {}

// The empty rectangle returned without an owner overlaps nothing, so the handles are then neither
// drawn nor hit.
CRect BoxTool::PriceRect() const
{
    CRect rc(0, 0, 0, 0);
    if (m_pOwner) m_pOwner->GetPriceRect(&rc);
    return rc;
}

void BoxTool::OnTrackBegin(int x, int y)
{
    BeginXor(m_crColor);
    // Both points start at the click; the moves that follow set the second one.
    m_rect = CRect(x, y, x, y);
    ScreenToData();
    DataToScreen();
    if (CDC* pDC = TrackDC()) {
        pDC->SetROP2(R2_XORPEN);
        DrawShape(pDC, SolidPen(), DottedPen(), FALSE);
        pDC->SetROP2(R2_COPYPEN);
    }
}

void BoxTool::OnTrackMove(int x, int y)
{
    CDC* pDC = TrackDC();
    if (pDC) {
        pDC->SetROP2(R2_XORPEN);
        DrawShape(pDC, SolidPen(), DottedPen(), FALSE);
    }
    m_rect.right = x;
    m_rect.bottom = y;
    ScreenToData();
    DataToScreen();
    if (pDC) {
        DrawShape(pDC, SolidPen(), DottedPen(), FALSE);
        pDC->SetROP2(R2_COPYPEN);
    }
}

void BoxTool::OnTrackEnd()
{
    if (CDC* pDC = TrackDC()) {
        pDC->SetROP2(R2_XORPEN);
        DrawShape(pDC, SolidPen(), DottedPen(), FALSE);
        pDC->SetROP2(R2_COPYPEN);
    }
    ScreenToData();
    DataToScreen();
    EndXor();
}

// Draws the lasting figure, clipped to the price pane. The points are made anew from the data, so
// m_rect afterwards fits the current scroll and the handles and hit tests can use it.
void BoxTool::Draw(CDC* pDC, BOOL bSelected)
{
    if (!pDC) return;
    const int nSaved = pDC->SaveDC();
    SelectClip(pDC, PriceRect());
    // Subtracting from white inverts each colour channel: 0x0000FF becomes 0xFFFF00.
    const COLORREF c = bSelected ? 0xFFFFFF - m_crColor : m_crColor;
    CPen solid(PS_SOLID, 1, c);
    CPen dotted(PS_DOT, 1, c);
    pDC->SelectObject(&solid);
    pDC->SelectStockObject(HOLLOW_BRUSH);
    if (CFont* pFont = GetViewFont(VIEW_FONT_TAB)) pDC->SelectObject(pFont);
    pDC->SetTextColor(c);
    DataToScreen();
    DrawShape(pDC, &solid, &dotted, TRUE);
    // Must run before solid and dotted go out of scope, so that neither is deleted while selected.
    pDC->RestoreDC(nSaved);
}

// Decides whether a finished drag counts as a figure: 5 pixels both ways is too little, 6 in one
// direction is enough.
BOOL BoxTool::HasMoved()
{
    return std::abs(m_rect.right - m_rect.left) > 5 || std::abs(m_rect.bottom - m_rect.top) > 5;
}

void BoxTool::DrawHandles(CDC* pDC)
{
    if (!pDC) return;
    const CRect rcPrice = PriceRect();
    CRect rc1 = HandleSquare(m_rect.TopLeft());
    if (RectsOverlap(&rc1, rcPrice)) pDC->InvertRect(&rc1);
    // With both points in one place a second inversion would undo the first, so a single handle is
    // drawn.
    if (m_rect.TopLeft() != m_rect.BottomRight()) {
        CRect rc2 = HandleSquare(m_rect.BottomRight());
        if (RectsOverlap(&rc2, rcPrice)) pDC->InvertRect(&rc2);
    }
}

// The first point is tested before the second and both before the figure, so an end point can be
// grabbed although it lies on the outline. The squares are 6 pixels wide because PtInRect leaves
// out the right and bottom edges.
int BoxTool::HitTestHandle(int x, int y)
{
    const CRect rcPrice = PriceRect();
    CRect rc1(m_rect.left - 3, m_rect.top - 3, m_rect.left + 3, m_rect.top + 3);
    if (rc1.PtInRect(CPoint(x, y)) && RectsOverlap(&rc1, rcPrice)) return 1;
    CRect rc2(m_rect.right - 3, m_rect.bottom - 3, m_rect.right + 3, m_rect.bottom + 3);
    if (rc2.PtInRect(CPoint(x, y)) && RectsOverlap(&rc2, rcPrice)) return 2;
    return HitTest(x, y) ? 3 : 0;
}

// Tests the four sides only: a click inside the rectangle misses it.
BOOL BoxTool::HitTest(int x, int y)
{
    const int x1 = m_rect.left, y1 = m_rect.top, x2 = m_rect.right, y2 = m_rect.bottom;
    return IsNearSegment(x1, y1, x1, y2, x, y) || IsNearSegment(x2, y1, x2, y2, x, y) ||
           IsNearSegment(x1, y1, x2, y1, x, y) || IsNearSegment(x1, y2, x2, y2, x, y);
}

void BoxTool::DrawShape(CDC* pDC, CPen* pSolid, CPen*, BOOL)
{
    pDC->SelectObject(pSolid);
    pDC->SelectStockObject(HOLLOW_BRUSH);
    pDC->Rectangle(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
}

// Prices are kept as thousandths, so 12.345 is stored as 12345. Without an owner this and
// DataToScreen leave everything as it is.
void BoxTool::ScreenToData()
{
    if (!m_pOwner) return;
    m_lKey1 = m_pOwner->XToData(m_rect.left);
    m_lKey2 = m_pOwner->XToData(m_rect.right);
    // A point dragged far beyond the pane can stand for a price past what
    // the file's 32 bits hold: it keeps the largest one.
    m_lPrice1 = SaturateToInt(m_pOwner->YToPrice(m_rect.top) * 1000.0f);
    m_lPrice2 = SaturateToInt(m_pOwner->YToPrice(m_rect.bottom) * 1000.0f);
}

void BoxTool::DataToScreen()
{
    if (!m_pOwner) return;
    m_rect.left = m_pOwner->DataToX(m_lKey1);
    m_rect.right = m_pOwner->DataToX(m_lKey2);
    m_rect.top = m_pOwner->PriceToY(static_cast<float>(m_lPrice1 / 1000.0));
    m_rect.bottom = m_pOwner->PriceToY(static_cast<float>(m_lPrice2 / 1000.0));
}

// Reads five 32-bit values in the order Save writes them: two keys, two prices, the colour. With
// fewer than 20 bytes no field is touched.
int BoxTool::Load(const BYTE* p, int nLength)
{
    if (nLength < 20) return 0;
    m_lKey1 = GetInt(p);
    m_lKey2 = GetInt(p + 4);
    m_lPrice1 = GetInt(p + 8);
    m_lPrice2 = GetInt(p + 12);
    m_crColor = static_cast<COLORREF>(GetInt(p + 16));
    return 20;
}

int BoxTool::Save(BYTE* p)
{
    PutInt(p, m_lKey1);
    PutInt(p + 4, m_lKey2);
    PutInt(p + 8, m_lPrice1);
    PutInt(p + 12, m_lPrice2);
    PutInt(p + 16, static_cast<int32_t>(m_crColor));
    return 20;
}

// Copies the points and the colour but not the owner, which the caller has to set on the copy.
void BoxTool::CopyFrom(const BoxTool* pOther)
{
    m_rect = pOther->m_rect;
    m_lKey1 = pOther->m_lKey1;
    m_lKey2 = pOther->m_lKey2;
    m_lPrice1 = pOther->m_lPrice1;
    m_lPrice2 = pOther->m_lPrice2;
    m_crColor = pOther->m_crColor;
}

void PointTool::DrawHandles(CDC* pDC)
{
    if (!pDC) return;
    CRect rc = HandleSquare(m_rect.BottomRight());
    if (RectsOverlap(&rc, PriceRect())) pDC->InvertRect(&rc);
}

int PointTool::HitTestHandle(int x, int y)
{
    CRect rc(m_rect.right - 2, m_rect.bottom - 2, m_rect.right + 2, m_rect.bottom + 2);
    // Answers 2, not 1, because the placed point is the second one and CXorTracker moves right and
    // bottom for that part.
    if (rc.PtInRect(CPoint(x, y)) && RectsOverlap(&rc, PriceRect())) return 2;
    return HitTest(x, y) ? 3 : 0;
}

// The names must match what GetName of the same class returns, since that is what the tool file
// holds. PXLineTool has no entry: the tool kept from a parallel-line drag is the copied line,
// under its own name.
std::unique_ptr<BoxTool> CreateToolByName(const char* pszName)
{
    const CString s(pszName);
    if (s == "SZTool") return std::make_unique<SZTool>();
    if (s == "GanTool") return std::make_unique<GanTool>();
    if (s == "LineTool") return std::make_unique<LineTool>();
    if (s == "QSLineTool") return std::make_unique<QSLineTool>();
    if (s == "GoldLineTool") return std::make_unique<GoldLineTool>();
    if (s == "BDLineTool") return std::make_unique<BDLineTool>();
    if (s == "BFBLineTool") return std::make_unique<BFBLineTool>();
    if (s == "XXHGLineTool") return std::make_unique<XXHGLineTool>();
    if (s == "HGDLineTool") return std::make_unique<HGDLineTool>();
    if (s == "HGSXLineTool") return std::make_unique<HGSXLineTool>();
    if (s == "PeriodLineTool") return std::make_unique<PeriodLineTool>();
    if (s == "F_PerLineTool") return std::make_unique<F_PerLineTool>();
    if (s == "TextTool") return std::make_unique<TextTool>();
    if (s == "BoxTool") return std::make_unique<BoxTool>();
    if (s == "ArcTool") return std::make_unique<ArcTool>();
    if (s == "F_ArcTool") return std::make_unique<F_ArcTool>();
    return nullptr;
}

std::unique_ptr<BoxTool> CreateToolForCommand(UINT nCmd)
{
    switch (nCmd) {
    case 33952: return std::make_unique<SZTool>();
    case 33953: return std::make_unique<GanTool>();
    case 33954: return std::make_unique<LineTool>();
    case 33955: return std::make_unique<QSLineTool>();
    case 33956: return std::make_unique<PXLineTool>();
    case 33957: return std::make_unique<GoldLineTool>();
    case 33958: return std::make_unique<BDLineTool>();
    case 33959: return std::make_unique<BFBLineTool>();
    case 33960: return std::make_unique<XXHGLineTool>();
    case 33961: return std::make_unique<HGDLineTool>();
    case 33962: return std::make_unique<HGSXLineTool>();
    case 33963: return std::make_unique<PeriodLineTool>();
    case 33964: return std::make_unique<F_PerLineTool>();
    case 33965: return std::make_unique<TextTool>();
    case 33966: return std::make_unique<BoxTool>();
    case 33967: return std::make_unique<ArcTool>();
    case 33968: return std::make_unique<F_ArcTool>();
    default: return nullptr;
    }
}
