// Regions: sets of pixels made of rectangles, for clipping and window shapes.
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "platform/GdiData.h"
#include "platform/GdiObjects.h"

using namespace gdi_detail;

namespace {

// Gives the region data held by the object, or null for a null pointer, an object not created yet
// or one of another kind, such as a pen. The kind check is what makes the static_cast valid. The
// caller borrows the pointer: the object's shared handle still owns the data.
RegionData* RegionOf(const CGdiObject* pObject)
{
    const auto& d = pObject ? pObject->Data() : nullptr;
    return d && d->kind == Kind::Region ? static_cast<RegionData*>(d.get()) : nullptr;
}

}  // namespace

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    SetData(std::make_shared<RegionData>(QRegion(NormalRect(x1, y1, x2, y2))));
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
    return lpRect && CreateRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    const QRect r = NormalRect(x1, y1, x2, y2);
    // A box of no area still creates a region, an empty one, so the call succeeds and later calls
    // find data.
    SetData(std::make_shared<RegionData>(r.isEmpty() ? QRegion() : QRegion(r, QRegion::Ellipse)));
    return TRUE;
}

BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect)
{
    return lpRect && CreateEllipticRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
{
    const QRect r = NormalRect(x1, y1, x2, y2);
    if (r.isEmpty()) {
        SetData(std::make_shared<RegionData>(QRegion()));
        return TRUE;
    }
    QPainterPath path;
    // x3 and y3 are the full width and height of the corner ellipse, while Qt wants radii: 20 by
    // 10 gives radii 10 and 5. The sign is dropped.
    path.addRoundedRect(QRectF(r), std::abs(x3) / 2.0, std::abs(y3) / 2.0);
    SetData(std::make_shared<RegionData>(QRegion(path.toFillPolygon().toPolygon())));
    return TRUE;
}

BOOL CRgn::CreateFromRegion(const QRegion& region)
{
    SetData(std::make_shared<RegionData>(region));
    return TRUE;
}

void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    const QRect r = NormalRect(x1, y1, x2, y2);
    // Writing into the existing data keeps the handle, so other holders of it see the new
    // rectangle; a region not created yet gets fresh data.
    if (RegionData* d = RegionOf(this)) d->region = QRegion(r);
    else CreateRectRgn(x1, y1, x2, y2);
}

int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    const RegionData* a = RegionOf(pRgn1);
    const RegionData* b = RegionOf(pRgn2);
    // RGN_COPY reads the first source only, which lets CopyRgn pass null for the second.
    if (!a || (nCombineMode != RGN_COPY && !b)) return RGN_ERROR;
    // The result is built apart from this region, so this region may also be a source, and an
    // unknown mode leaves it unchanged.
    QRegion result;
    switch (nCombineMode) {
    case RGN_AND: result = a->region.intersected(b->region); break;
    case RGN_OR: result = a->region.united(b->region); break;
    case RGN_XOR: result = a->region.xored(b->region); break;
    case RGN_DIFF: result = a->region.subtracted(b->region); break;
    case RGN_COPY: result = a->region; break;
    default: return RGN_ERROR;
    }
    if (RegionData* d = RegionOf(this)) d->region = result;
    else SetData(std::make_shared<RegionData>(result));
    return RegionKind(result);
}

int CRgn::CopyRgn(const CRgn* pRgnSrc)
{
    return CombineRgn(pRgnSrc, nullptr, RGN_COPY);
}

// Regions not created are never equal, not even to each other; two created empty ones are.
BOOL CRgn::EqualRgn(const CRgn* pRgn) const
{
    const RegionData* a = RegionOf(this);
    const RegionData* b = RegionOf(pRgn);
    return a && b && a->region == b->region;
}

int CRgn::OffsetRgn(int x, int y)
{
    RegionData* d = RegionOf(this);
    if (!d) return RGN_ERROR;
    d->region.translate(x, y);
    return RegionKind(d->region);
}

int CRgn::GetRgnBox(LPRECT lpRect) const
{
    const RegionData* d = RegionOf(this);
    // On failure the caller's rectangle is not written.
    if (!d || !lpRect) return RGN_ERROR;
    *lpRect = d->region.isEmpty() ? CRect() : FromQRect(d->region.boundingRect());
    return RegionKind(d->region);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    const RegionData* d = RegionOf(this);
    return d && d->region.contains(QPoint(x, y));
}

BOOL CRgn::RectInRegion(LPCRECT lpRect) const
{
    const RegionData* d = RegionOf(this);
    // Any overlap is enough; the rectangle need not lie wholly inside.
    return d && lpRect && d->region.intersects(ToQRect(*lpRect));
}

QRegion CRgn::GetRegion() const
{
    const RegionData* d = RegionOf(this);
    return d ? d->region : QRegion();
}
