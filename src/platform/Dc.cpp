/*
 * Gives a device context object its behaviour by forwarding nearly everything to one state block,
 * reached through State(), that holds the selected objects, colours, modes, origins and clip. A
 * context must first be created or attached; without one, calls return their failure value and
 * change nothing. The attributes sit together in one struct, so saving and restoring is a plain
 * copy on a stack. Drawing coordinates differ from surface coordinates by an offset only, and the
 * clip is kept in surface coordinates. Changes of surface, origin or clip also notify the state:
 * before the change for a surface, after it for the other two.
 */
#include "platform/Dc.h"

#include "platform/DcState.h"

using namespace gdi_detail;

// ---- CDC: creation

CDC::CDC() = default;

CDC::~CDC()
{
    DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC* /*pDC*/)
{
    // The earlier state goes first, whether owned or attached. The context argument is ignored:
    // the new one starts on the default bitmap's data whatever the source was.
    DeleteDC();
    CBitmap* pDefault = DefaultBitmap();
    m_hDC = new DcState(this, std::static_pointer_cast<BitmapData>(pDefault->Data()), pDefault, true);
    m_bOwnsState = TRUE;
    return TRUE;
}

BOOL CDC::CreateOnSurface(const std::shared_ptr<BitmapData>& surface)
{
    // This runs before the surface is checked, so a null surface returns FALSE and also leaves the
    // object without a context.
    DeleteDC();
    if (!surface) return FALSE;
    m_hDC = new DcState(this, surface, nullptr, false);
    m_bOwnsState = TRUE;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC) return FALSE;
    // Only a state created here is deleted; an attached one is merely forgotten, though the result
    // is TRUE in both cases. Clearing the handle makes a second call, such as the destructor's,
    // return FALSE without effect.
    if (m_bOwnsState) delete m_hDC;
    m_hDC = nullptr;
    m_bOwnsState = FALSE;
    return TRUE;
}

BOOL CDC::Attach(HDC hDC)
{
    if (!hDC) return FALSE;
    // Attaching the handle already held must stop here: going on would delete an owned state and
    // then store the dead pointer. The ownership flag stays as it was.
    if (hDC == m_hDC) return TRUE;
    DeleteDC();
    m_hDC = hDC;
    // The state's pOwner is not touched, so FromHandle goes on returning whichever object it named
    // before.
    m_bOwnsState = FALSE;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    // A context this object created stays alive for whoever took the handle.
    if (h && m_bOwnsState && h->pOwner == this) h->pOwner = nullptr;
    // With the handle and the flag cleared, the destructor finds nothing to delete.
    m_hDC = nullptr;
    m_bOwnsState = FALSE;
    return h;
}

CDC* CDC::FromHandle(HDC hDC)
{
    // There is no handle table: the answer is the owner recorded in the state, which is null once
    // its creator has detached it.
    return hDC ? hDC->pOwner : nullptr;
}

// ---- objects

namespace {

// Puts the object's data into the slot; returns the object it replaces, or
// NULL when the object is not created or not of the kind.
CGdiObject* SelectInto(std::shared_ptr<ObjectData>& slot, CGdiObject*& slotObj, CGdiObject* pObject, Kind kind)
{
    if (!pObject || !pObject->Data() || pObject->Data()->kind != kind) return nullptr;
    CGdiObject* prev = slotObj;
    // The slot shares ownership of the data, so the data lives on while selected even if the
    // object is destroyed. slotObj is a bare pointer that is later handed back as the previous
    // object, so the caller must keep the object itself alive until then.
    slot = pObject->Data();
    slotObj = pObject;
    return prev;
}

}  // namespace

CPen* CDC::SelectObject(CPen* pPen)
{
    DcState* st = State();
    return st ? static_cast<CPen*>(SelectInto(st->attr.pen, st->attr.pPenObj, pPen, Kind::Pen)) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    DcState* st = State();
    return st ? static_cast<CBrush*>(SelectInto(st->attr.brush, st->attr.pBrushObj, pBrush, Kind::Brush)) : nullptr;
}

CFont* CDC::SelectObject(CFont* pFont)
{
    DcState* st = State();
    return st ? static_cast<CFont*>(SelectInto(st->attr.font, st->attr.pFontObj, pFont, Kind::Font)) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    DcState* st = State();
    // Everything is checked before the state is told of a surface change, so a refused bitmap has
    // no side effect. Only a memory context can change its bitmap.
    if (!st || !st->bMemory || !pBitmap || !pBitmap->Data() || pBitmap->Data()->kind != Kind::Bitmap) return nullptr;
    // Must come before SelectInto, while the state still refers to the old bitmap.
    st->BeforeSurfaceChange();
    return static_cast<CBitmap*>(SelectInto(st->attr.bitmap, st->attr.pBitmapObj, pBitmap, Kind::Bitmap));
}

int CDC::SelectObject(CRgn* pRgn)
{
    // Null is refused here because SelectClipRgn takes a null region as a request to remove the
    // clipping.
    return pRgn ? SelectClipRgn(pRgn) : RGN_ERROR;
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (!pObject || !pObject->Data()) return nullptr;
    DcState* st = State();
    if (!st) return nullptr;
    switch (pObject->Data()->kind) {
    case Kind::Pen: return SelectInto(st->attr.pen, st->attr.pPenObj, pObject, Kind::Pen);
    case Kind::Brush: return SelectInto(st->attr.brush, st->attr.pBrushObj, pObject, Kind::Brush);
    case Kind::Font: return SelectInto(st->attr.font, st->attr.pFontObj, pObject, Kind::Font);
    case Kind::Bitmap:
        if (!st->bMemory) return nullptr;
        st->BeforeSurfaceChange();
        return SelectInto(st->attr.bitmap, st->attr.pBitmapObj, pObject, Kind::Bitmap);
    // A region has no slot and so no previous object: null is returned here on success too. The
    // clip gets its own copy, so later changes to the region object do not reach it.
    case Kind::Region: {
        QRegion r = static_cast<CRgn*>(pObject)->GetRegion();
        st->attr.hasClip = true;
        st->attr.clip = r;
        st->ClipChanged();
        return nullptr;
    }
    }
    return nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return SelectObject(StockObject(nIndex));
}

// The casts in these four rely on SelectInto, which lets an object into a slot only when its kind
// matches.
CPen* CDC::GetCurrentPen() const { return State() ? static_cast<CPen*>(State()->attr.pPenObj) : nullptr; }
CBrush* CDC::GetCurrentBrush() const { return State() ? static_cast<CBrush*>(State()->attr.pBrushObj) : nullptr; }
CFont* CDC::GetCurrentFont() const { return State() ? static_cast<CFont*>(State()->attr.pFontObj) : nullptr; }
CBitmap* CDC::GetCurrentBitmap() const { return State() ? static_cast<CBitmap*>(State()->attr.pBitmapObj) : nullptr; }

// ---- attributes

namespace {

// Swaps one attribute, named by a member pointer, and returns the old value. The new value is not
// checked here; setters with a limited range test it first.
template <class T>
T Exchange(DcState* st, T DcAttributes::*member, T value, T failure)
{
    if (!st) return failure;
    T prev = st->attr.*member;
    st->attr.*member = value;
    return prev;
}

template <class T>
T Read(const DcState* st, T DcAttributes::*member, T failure)
{
    return st ? st->attr.*member : failure;
}

}  // namespace

// The mask drops the top byte, so 0x02FF0000 is stored as 0x00FF0000. A stored colour can
// therefore never be mistaken for CLR_INVALID.
COLORREF CDC::SetTextColor(COLORREF c) { return Exchange(State(), &DcAttributes::textColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF CDC::GetTextColor() const { return Read(State(), &DcAttributes::textColor, CLR_INVALID); }
COLORREF CDC::SetBkColor(COLORREF c) { return Exchange(State(), &DcAttributes::bkColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF CDC::GetBkColor() const { return Read(State(), &DcAttributes::bkColor, CLR_INVALID); }

int CDC::SetBkMode(int nBkMode)
{
    if (nBkMode != TRANSPARENT && nBkMode != OPAQUE) return 0;
    return Exchange(State(), &DcAttributes::bkMode, nBkMode, 0);
}
int CDC::GetBkMode() const { return Read(State(), &DcAttributes::bkMode, 0); }
// Failure is all ones rather than 0, because 0 is itself a valid alignment (left and top).
UINT CDC::SetTextAlign(UINT nFlags) { return Exchange(State(), &DcAttributes::textAlign, nFlags, static_cast<UINT>(-1)); }
UINT CDC::GetTextAlign() const { return Read(State(), &DcAttributes::textAlign, static_cast<UINT>(-1)); }

int CDC::SetROP2(int nDrawMode)
{
    // The modes are consecutive numbers above 0, so a range test is enough and 0 is free to mean
    // failure.
    if (nDrawMode < R2_BLACK || nDrawMode > R2_WHITE) return 0;
    return Exchange(State(), &DcAttributes::rop2, nDrawMode, 0);
}
int CDC::GetROP2() const { return Read(State(), &DcAttributes::rop2, 0); }

int CDC::SetStretchBltMode(int nStretchMode)
{
    if (nStretchMode < BLACKONWHITE || nStretchMode > HALFTONE) return 0;
    return Exchange(State(), &DcAttributes::stretchMode, nStretchMode, 0);
}
int CDC::GetStretchBltMode() const { return Read(State(), &DcAttributes::stretchMode, 0); }

int CDC::SetPolyFillMode(int nPolyFillMode)
{
    if (nPolyFillMode != ALTERNATE && nPolyFillMode != WINDING) return 0;
    return Exchange(State(), &DcAttributes::polyFillMode, nPolyFillMode, 0);
}
int CDC::GetPolyFillMode() const { return Read(State(), &DcAttributes::polyFillMode, 0); }

namespace {

// Sets one of the two origins; returns the one before.
CPoint ExchangeOrigin(DcState* st, QPoint DcAttributes::*origin, int x, int y)
{
    if (!st) return CPoint();
    const QPoint prev = st->attr.*origin;
    st->attr.*origin = QPoint(x, y);
    // Called once the new origin is stored, so the state works from the new value.
    st->OriginChanged();
    return CPoint(prev.x(), prev.y());
}

CPoint ReadOrigin(const DcState* st, QPoint DcAttributes::*origin)
{
    return st ? CPoint((st->attr.*origin).x(), (st->attr.*origin).y()) : CPoint();
}

}  // namespace

CPoint CDC::SetWindowOrg(int x, int y) { return ExchangeOrigin(State(), &DcAttributes::windowOrg, x, y); }
CPoint CDC::GetWindowOrg() const { return ReadOrigin(State(), &DcAttributes::windowOrg); }
CPoint CDC::SetViewportOrg(int x, int y) { return ExchangeOrigin(State(), &DcAttributes::viewportOrg, x, y); }
CPoint CDC::GetViewportOrg() const { return ReadOrigin(State(), &DcAttributes::viewportOrg); }

CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    const CPoint o = GetWindowOrg();
    // Returns the origin before the move: from (10, 20), an offset of (5, -5) stores (15, 15) and
    // returns (10, 20).
    return SetWindowOrg(o.x + nWidth, o.y + nHeight);
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    const CPoint o = GetViewportOrg();
    return SetViewportOrg(o.x + nWidth, o.y + nHeight);
}

void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const
{
    if (!State() || !lpPoints) return;
    const QPoint o = State()->Offset();
    // The mapping is a shift without scaling. With an offset of (5, 10), the point (1, 1) becomes
    // (6, 11), and DPtoLP subtracts the same offset to get (1, 1) back.
    for (int i = 0; i < nCount; ++i) { lpPoints[i].x += o.x(); lpPoints[i].y += o.y(); }
}

void CDC::LPtoDP(LPRECT lpRect) const
{
    if (State() && lpRect) ::OffsetRect(lpRect, State()->Offset().x(), State()->Offset().y());
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const
{
    if (!State() || !lpPoints) return;
    const QPoint o = State()->Offset();
    for (int i = 0; i < nCount; ++i) { lpPoints[i].x -= o.x(); lpPoints[i].y -= o.y(); }
}

void CDC::DPtoLP(LPRECT lpRect) const
{
    if (State() && lpRect) ::OffsetRect(lpRect, -State()->Offset().x(), -State()->Offset().y());
}

int CDC::GetDeviceCaps(int nIndex) const
{
    const DcState* st = State();
    if (!st) return 0;
    constexpr int kDpi = 96;
    switch (nIndex) {
    // The size is that of the context's current image, not of a screen.
    case HORZRES: return st->Image().width();
    case VERTRES: return st->Image().height();
    // Millimetres at 25.4 to the inch, scaled by ten to stay in integers: 960 pixels give 254, and
    // 100 pixels give 26, the fraction being cut off.
    case HORZSIZE: return st->Image().width() * 254 / (kDpi * 10);
    case VERTSIZE: return st->Image().height() * 254 / (kDpi * 10);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return kDpi;
    default: return 0;
    }
}

int CDC::SaveDC()
{
    DcState* st = State();
    if (!st) return 0;
    st->saved.push_back(st->attr);
    // The result is the stack depth after the push, so the first save returns 1 and 0 is left for
    // failure.
    return static_cast<int>(st->saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    DcState* st = State();
    if (!st || nSavedDC == 0) return FALSE;
    const int count = static_cast<int>(st->saved.size());
    // A negative number counts back from the newest save, a positive one is the number SaveDC
    // returned. With three saves, -1 and 3 both give index 2, and 1 gives index 0.
    const int index = nSavedDC < 0 ? count + nSavedDC : nSavedDC - 1;
    if (index < 0 || index >= count) return FALSE;
    // The saved attributes may bring back another bitmap, so the state is told while the present
    // one is still in place.
    st->BeforeSurfaceChange();
    st->attr = st->saved[index];
    // Drops the restored level and those above it: after RestoreDC(1) the stack is empty.
    st->saved.resize(index);
    return TRUE;
}

// ---- clipping

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    DcState* st = State();
    if (!st) return RGN_ERROR;
    // Converted with the offset in force now, since the clip is held in device coordinates.
    const QRect r = st->ToDevice(ToQRect(x1, y1, x2, y2));
    st->attr.clip = st->attr.hasClip ? st->attr.clip.intersected(r) : QRegion(r);
    st->attr.hasClip = true;
    st->ClipChanged();
    // The kind describes what is visible, not the clip alone.
    return RegionKind(st->VisibleRegion());
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    DcState* st = State();
    if (!st) return RGN_ERROR;
    const QRect r = st->ToDevice(ToQRect(x1, y1, x2, y2));
    // Subtracting needs something to start from: without a clip, that is the whole image.
    const QRegion base = st->attr.hasClip ? st->attr.clip : QRegion(st->Image().rect());
    st->attr.clip = base.subtracted(r);
    st->attr.hasClip = true;
    st->ClipChanged();
    return RegionKind(st->VisibleRegion());
}

int CDC::SelectClipRgn(CRgn* pRgn)
{
    return SelectClipRgn(pRgn, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    DcState* st = State();
    if (!st) return RGN_ERROR;
    if (!pRgn || !pRgn->Data()) {
        // Only a copy may go without a region: it removes the clipping.
        if (nMode != RGN_COPY) return RGN_ERROR;
        st->attr.hasClip = false;
        st->attr.clip = QRegion();
        st->ClipChanged();
        return SIMPLEREGION;
    }
    // Unlike the rectangles above, the region is taken as already in device coordinates and is not
    // shifted by the origins.
    const QRegion r = pRgn->GetRegion();
    // No clip counts as the whole image: on a 100 by 100 image, RGN_DIFF with the left half leaves
    // the right half.
    const QRegion current = st->attr.hasClip ? st->attr.clip : QRegion(st->Image().rect());
    QRegion result;
    switch (nMode) {
    case RGN_COPY: result = r; break;
    case RGN_AND: result = current.intersected(r); break;
    case RGN_OR: result = current.united(r); break;
    case RGN_XOR: result = current.xored(r); break;
    case RGN_DIFF: result = current.subtracted(r); break;
    // The result is stored only after the switch, so an unknown mode leaves the clip unchanged.
    default: return RGN_ERROR;
    }
    st->attr.clip = result;
    st->attr.hasClip = true;
    st->ClipChanged();
    return RegionKind(st->VisibleRegion());
}

int CDC::OffsetClipRgn(int x, int y)
{
    DcState* st = State();
    if (!st) return RGN_ERROR;
    if (st->attr.hasClip) {
        // The distances are device units. Without a clip there is nothing to move, and only the
        // kind is reported.
        st->attr.clip.translate(x, y);
        st->ClipChanged();
    }
    return RegionKind(st->VisibleRegion());
}

int CDC::GetClipBox(LPRECT lpRect) const
{
    const DcState* st = State();
    if (!st || !lpRect) return RGN_ERROR;
    // The box is the bounding rectangle of this region, given in logical coordinates, so it can
    // cover points that are themselves clipped out.
    const QRegion visible = st->VisibleRegion();
    *lpRect = visible.isEmpty() ? CRect() : FromQRect(st->ToLogical(visible.boundingRect()));
    return RegionKind(visible);
}

BOOL CDC::PtVisible(int x, int y) const
{
    const DcState* st = State();
    return st && st->DevicePointVisible(QPoint(x, y) + st->Offset());
}

BOOL CDC::RectVisible(LPCRECT lpRect) const
{
    const DcState* st = State();
    // Any overlap is enough; the rectangle need not be wholly visible.
    return st && lpRect && st->VisibleRegion().intersects(st->ToDevice(ToQRect(*lpRect)));
}
