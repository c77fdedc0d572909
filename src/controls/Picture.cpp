/*
 * Draws a fixed set of small pictures from lines, rectangles and polygons, chosen by a numeric id.
 * A table gives each accepted id its size; Load checks an id against it, so the stored id is
 * either 0 or one with a known size. Draw then picks the shapes for that id and places them
 * relative to the given corner. ToImage runs the same Draw on a memory bitmap, so the image and
 * the direct drawing share their shapes.
 */
#include "controls/Picture.h"

#include <QImage>

#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

// The size belonging to an id. Draw uses its own literal coordinates rather than these, so both
// must be changed together; ToImage cuts off whatever lies outside this size. A new picture needs
// a row here and a branch in Draw.
struct PictureDef
{
    int nId;
    int cx;
    int cy;
};

// Button faces of the exit panel: normal, pressed and hover of two buttons.
constexpr PictureDef kPictures[] = {
    {319, 15, 18}, {392, 15, 18}, {576, 22, 18},
    {259, 96, 24}, {400, 8, 8},   {401, 8, 8},   {663, 120, 30}, {664, 120, 30}, {665, 120, 30},
    {666, 120, 30}, {667, 120, 30}, {668, 120, 30}, {577, 11, 16}, {578, 11, 16},
};

// The pointer leads into the constant table and stays valid; an id without a row, 0 included,
// gives null.
const PictureDef* Find(int nId)
{
    for (const PictureDef& p : kPictures)
        if (p.nId == nId) return &p;
    return nullptr;
}

void Frame(CDC* pDC, const CRect& rc, COLORREF cr)
{
    CBrush brush(cr);
    pDC->FrameRect(&rc, &brush);
}

void DrawButtonFace(CDC* pDC, int x, int y, int nId)
{
    // 663/666 normal, 664/667 pressed, 665/668 hover.
    const int nState = (nId - 663) % 3;
    const COLORREF crFill = nState == 1 ? RGB(60, 60, 60) : nState == 2 ? RGB(110, 110, 110) : RGB(85, 85, 85);
    const CRect rc(x, y, x + 120, y + 30);
    pDC->FillSolidRect(&rc, crFill);
    Frame(pDC, rc, RGB(200, 200, 200));
    // A tick for the left button, a cross for the right one.
    CPen pen(PS_SOLID, 2, RGB(230, 230, 230));
    // The previous pen is kept and selected back before the local one is destroyed, as a GDI
    // object must not be deleted while a DC still uses it.
    CPen* pOld = pDC->SelectObject(&pen);
    if (nId <= 665) {
        pDC->MoveTo(x + 52, y + 15);
        pDC->LineTo(x + 58, y + 21);
        pDC->LineTo(x + 68, y + 9);
    } else {
        pDC->MoveTo(x + 54, y + 9);
        pDC->LineTo(x + 66, y + 21);
        pDC->MoveTo(x + 66, y + 9);
        pDC->LineTo(x + 54, y + 21);
    }
    pDC->SelectObject(pOld);
}

}  // namespace

void FillSolidPolygon(CDC* pDC, const POINT* pts, int n, COLORREF cr)
{
    // The outline has the fill's colour, so the edge pixels belong to the shape instead of showing
    // whatever pen the DC had.
    CPen pen(PS_SOLID, 1, cr);
    CBrush brush(cr);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    pDC->Polygon(pts, n);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}

BOOL CDrawnPicture::Load(int nId)
{
    if (!Find(nId)) return FALSE;
    m_nId = nId;
    return TRUE;
}

CSize CDrawnPicture::SizeOf(int nId)
{
    // Goes by the table alone, so a size can be asked for without loading the picture.
    const PictureDef* p = Find(nId);
    return p ? CSize(p->cx, p->cy) : CSize(0, 0);
}

int CDrawnPicture::GetWidth() const
{
    return SizeOf(m_nId).cx;
}

int CDrawnPicture::GetHeight() const
{
    return SizeOf(m_nId).cy;
}

void CDrawnPicture::Draw(CDC* pDC, int x, int y) const
{
    if (!pDC || !m_nId) return;
    switch (m_nId) {
    case PIC_ARROW_UP_RED: {
        // The head spans x + 0 to x + 14 with its tip at x + 7; the shaft, 7 wide from x + 4,
        // covers x + 4 to x + 10 and so is centred under the tip.
        const POINT head[] = {{x + 7, y + 1}, {x + 14, y + 9}, {x + 0, y + 9}};
        FillSolidPolygon(pDC, head, 3, RGB(255, 0, 0));
        pDC->FillSolidRect(x + 4, y + 9, 7, 8, RGB(255, 0, 0));
        break;
    }
    case PIC_ARROW_DOWN_GREEN: {
        pDC->FillSolidRect(x + 4, y + 1, 7, 8, RGB(0, 200, 0));
        const POINT head[] = {{x + 0, y + 9}, {x + 14, y + 9}, {x + 7, y + 17}};
        FillSolidPolygon(pDC, head, 3, RGB(0, 200, 0));
        break;
    }
    case PIC_SMALL_ARROW_UP: {
        const POINT head[] = {{x + 5, y + 1}, {x + 10, y + 8}, {x + 0, y + 8}};
        FillSolidPolygon(pDC, head, 3, RGB(255, 0, 0));
        pDC->FillSolidRect(x + 3, y + 8, 5, 7, RGB(255, 0, 0));
        break;
    }
    case PIC_SMALL_ARROW_DOWN: {
        pDC->FillSolidRect(x + 3, y + 1, 5, 7, RGB(0, 200, 0));
        const POINT head[] = {{x + 0, y + 8}, {x + 10, y + 8}, {x + 5, y + 15}};
        FillSolidPolygon(pDC, head, 3, RGB(0, 200, 0));
        break;
    }
    case PIC_CLOSE_BOX: {
        // The cross runs from (7, 5) to (15, 13), centred on (11, 9), the middle of the 22 x 18
        // box.
        const CRect rc(x, y, x + 22, y + 18);
        pDC->FillSolidRect(&rc, RGB(150, 30, 30));
        Frame(pDC, rc, RGB(255, 255, 255));
        CPen pen(PS_SOLID, 2, RGB(255, 255, 255));
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->MoveTo(x + 7, y + 5);
        pDC->LineTo(x + 15, y + 13);
        pDC->MoveTo(x + 15, y + 5);
        pDC->LineTo(x + 7, y + 13);
        pDC->SelectObject(pOld);
        break;
    }
    case PIC_LOGO: {
        const CRect rc(x, y, x + 96, y + 24);
        pDC->FillSolidRect(&rc, RGB(0, 0, 110));
        Frame(pDC, rc, RGB(255, 173, 0));
        const POINT mark[] = {{x + 6, y + 19}, {x + 13, y + 5}, {x + 20, y + 19}};
        FillSolidPolygon(pDC, mark, 3, RGB(255, 173, 0));
        pDC->FillSolidRect(x + 26, y + 11, 62, 3, RGB(255, 173, 0));
        break;
    }
    case PIC_GRID_ROW_A:
    case PIC_GRID_ROW_B:
        // One pixel is left free on each side of the 8 x 8 area; the two ids differ only in
        // colour.
        pDC->FillSolidRect(x + 1, y + 1, 6, 6, m_nId == PIC_GRID_ROW_A ? RGB(255, 0, 0) : RGB(0, 200, 0));
        break;
    default:
        // The six button faces have no named ids and are recognised by their range.
        if (m_nId >= 663 && m_nId <= 668) DrawButtonFace(pDC, x, y, m_nId);
        break;
    }
}

QImage CDrawnPicture::ToImage() const
{
    const CSize size = SizeOf(m_nId);
    if (!m_nId || size.cx <= 0 || size.cy <= 0) return QImage();
    CDC dc;
    CBitmap bitmap;
    if (!dc.CreateCompatibleDC(nullptr) || !bitmap.CreateCompatibleBitmap(&dc, size.cx, size.cy)) return QImage();
    CBitmap* pOld = dc.SelectObject(&bitmap);
    Draw(&dc, 0, 0);
    // The bitmap is taken out of the DC before its pixels are read and before it is destroyed.
    dc.SelectObject(pOld);
    const QImage* pImage = bitmap.GetImage();
    // The bitmap is local and ends with this call, so the caller gets a deep copy of the pixels.
    return pImage ? pImage->copy() : QImage();
}
