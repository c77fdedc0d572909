// What a device context handle stands for: the pixels it draws on, its
// attributes and selected objects, its saved states and the QPainter it
// draws with. Shared by the drawing sources of the platform layer only.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <memory>
#include <vector>

#include "platform/Dc.h"
#include "platform/GdiData.h"

namespace gdi_detail {

struct DcAttributes
{
    // Selected objects: the data (kept alive while selected) and the object
    // a later SelectObject hands back.
    std::shared_ptr<ObjectData> pen;
    std::shared_ptr<ObjectData> brush;
    std::shared_ptr<ObjectData> font;
    std::shared_ptr<ObjectData> bitmap;
    CGdiObject* pPenObj = nullptr;
    CGdiObject* pBrushObj = nullptr;
    CGdiObject* pFontObj = nullptr;
    CGdiObject* pBitmapObj = nullptr;

    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    QPoint currentPos;
    QPoint windowOrg;
    QPoint viewportOrg;
    bool hasClip = false;
    QRegion clip;  // device pixels
};

class DcState
{
public:
    DcState(CDC* pOwner, std::shared_ptr<BitmapData> surface, CGdiObject* pBitmapObj, bool bMemory);
    ~DcState();
    DcState(const DcState&) = delete;
    DcState& operator=(const DcState&) = delete;

    CDC* pOwner;
    const bool bMemory;
    DcAttributes attr;
    std::vector<DcAttributes> saved;

    BitmapData& Surface() const { return static_cast<BitmapData&>(*attr.bitmap); }
    const QImage& Image() const { return Surface().image; }
    const PenData& Pen() const { return static_cast<const PenData&>(*attr.pen); }
    const BrushData& Brush() const { return static_cast<const BrushData&>(*attr.brush); }
    const FontData& Font() const { return static_cast<const FontData&>(*attr.font); }

    // The painter on the surface, begun on first use with the clip region
    // and the origin applied; NULL when nothing can be drawn (an empty clip
    // region or no pixels).
    QPainter* Painter();
    void EndPainter();
    // Attribute changes that the active painter must follow.
    void ClipChanged();
    void OriginChanged();
    // Before the surface (the selected bitmap) or all attributes change.
    void BeforeSurfaceChange() { EndPainter(); }

    // Logical to device pixels.
    QPoint Offset() const { return attr.viewportOrg - attr.windowOrg; }
    QRect ToDevice(const QRect& r) const { return r.translated(Offset()); }
    QRect ToLogical(const QRect& r) const { return r.translated(-Offset()); }
    // What can be drawn, in device pixels.
    QRegion VisibleRegion() const;
    bool DevicePointVisible(const QPoint& pt) const;

    // Records device pixels as drawn (clipped to what can be drawn).
    void Touch(const QRect& deviceRect);
    void TouchLogical(const QRect& logicalRect) { Touch(ToDevice(logicalRect)); }
    // The drawn area since the last call, then forgets it.
    QRect TakeTouched();

    // A fill that the drawing mode does not change, in logical pixels.
    void FillPlain(const QRect& logicalRect, const QColor& colour,
                   QPainter::CompositionMode mode = QPainter::CompositionMode_Source);

    // Sets the composition that realises the drawing mode with the colour;
    // false for R2_NOP (draw nothing). The colour may change (R2_BLACK,
    // R2_WHITE).
    bool ApplyRop2(QPainter& p, QColor& colour) const;

private:
    void ApplyClipAndOrigin();

    QPainter m_painter;
    QRect m_touched;
};

// The surface of a context handle, or NULL.
inline DcState* StateOf(const CDC* pDC) { return pDC ? pDC->GetSafeHdc() : nullptr; }

}  // namespace gdi_detail
