/*
 * Keeps a QPainter open across drawing calls and lets one device context at a time paint on a
 * bitmap. Painter() ends the painter of the context named in the bitmap's pPainting, begins its
 * own and stores itself there; EndPainter() undoes both, so it must run before the bitmap is
 * replaced. Clip and origin live in attr and are copied to the painter, so changes to them have to
 * be followed by ClipChanged() or OriginChanged(). Drawn areas gather as one device rectangle
 * until TakeTouched() collects it.
 */
#include "platform/DcState.h"
#include "platform/TextRecord.h"

#include <QTransform>

namespace gdi_detail {

void BitmapData::StopPainting()
{
    if (pPainting) pPainting->EndPainter();
}

DcState::DcState(CDC* owner, std::shared_ptr<BitmapData> surface, CGdiObject* pBitmapObj, bool memory)
    : pOwner(owner), bMemory(memory)
{
    attr.pen = StockData(BLACK_PEN);
    attr.pPenObj = StockObject(BLACK_PEN);
    attr.brush = StockData(WHITE_BRUSH);
    attr.pBrushObj = StockObject(WHITE_BRUSH);
    attr.font = StockData(SYSTEM_FONT);
    attr.pFontObj = StockObject(SYSTEM_FONT);
    attr.bitmap = std::move(surface);
    attr.pBitmapObj = pBitmapObj;
}

DcState::~DcState()
{
    // Also clears pPainting; the bitmap is shared and may outlive this context, which would leave
    // it with a dangling pointer.
    EndPainter();
}

QPainter* DcState::Painter()
{
    if (attr.hasClip && attr.clip.isEmpty()) return nullptr;
    BitmapData& surface = Surface();
    if (surface.image.isNull()) return nullptr;
    if (!m_painter.isActive()) {
        // Another context with the same bitmap selected may still hold its painter open, and
        // QPainter allows one active painter per image.
        if (surface.pPainting && surface.pPainting != this) surface.pPainting->EndPainter();
        if (!m_painter.begin(&surface.image)) return nullptr;
        surface.pPainting = this;
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setRenderHint(QPainter::TextAntialiasing, true);
        // begin() starts from default settings, so clip and origin are applied anew each time.
        ApplyClipAndOrigin();
    }
    return &m_painter;
}

void DcState::EndPainter()
{
    if (m_painter.isActive()) m_painter.end();
    if (attr.bitmap && Surface().pPainting == this) Surface().pPainting = nullptr;
}

void DcState::ApplyClipAndOrigin()
{
    // The clip is in device pixels but setClipRegion() reads logical ones, so the old translation
    // must go first and the new one come last.
    m_painter.resetTransform();
    if (attr.hasClip) m_painter.setClipRegion(attr.clip);
    else m_painter.setClipping(false);
    const QPoint o = Offset();
    if (!o.isNull()) m_painter.setTransform(QTransform::fromTranslate(o.x(), o.y()));
}

void DcState::ClipChanged()
{
    if (m_painter.isActive()) {
        // With an empty clip the painter is closed, and Painter() returns null until the clip has
        // area again.
        if (attr.hasClip && attr.clip.isEmpty()) EndPainter();
        else ApplyClipAndOrigin();
    }
}

void DcState::OriginChanged()
{
    if (m_painter.isActive()) ApplyClipAndOrigin();
}

QRegion DcState::VisibleRegion() const
{
    QRegion r(Image().rect());
    return attr.hasClip ? r.intersected(attr.clip) : r;
}

bool DcState::DevicePointVisible(const QPoint& pt) const
{
    return Image().rect().contains(pt) && (!attr.hasClip || attr.clip.contains(pt));
}

void DcState::Touch(const QRect& deviceRect)
{
    QRect r = deviceRect.intersected(Image().rect());
    // Uses the clip's bounding box, so for a clip of several rectangles the recorded area can
    // exceed what was drawn.
    if (attr.hasClip) r = r.intersected(attr.clip.boundingRect());
    if (!r.isEmpty()) m_touched = m_touched.united(r);
}

QRect DcState::TakeTouched()
{
    QRect r = m_touched;
    m_touched = QRect();
    return r;
}

void DcState::FillPlain(const QRect& logicalRect, const QColor& colour, QPainter::CompositionMode mode)
{
    if (logicalRect.isEmpty()) return;
    QPainter* p = Painter();
    if (!p) return;
    // The mode stays set on the shared painter, so later drawing must set its own, as BeginText()
    // does.
    p->setCompositionMode(mode);
    p->fillRect(logicalRect, colour);
    TouchLogical(logicalRect);
    // A solid fill covers the texts under it; a raster operation does not.
    if (text_record::detail::g_bOn && colour.alpha() == 255 &&
        (mode == QPainter::CompositionMode_SourceOver || mode == QPainter::CompositionMode_Source))
        text_record::detail::Fill(*this, logicalRect, RGB(colour.red(), colour.green(), colour.blue()));
}

bool DcState::ApplyRop2(QPainter& p, QColor& colour) const
{
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    switch (attr.rop2) {
    case R2_BLACK: colour = QColor(0, 0, 0); break;
    case R2_WHITE: colour = QColor(255, 255, 255); break;
    // Returns before the painter is touched.
    case R2_NOP: return false;
    case R2_NOTMERGEPEN: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case R2_MASKNOTPEN: mode = QPainter::RasterOp_NotSourceAndDestination; break;
    case R2_NOTCOPYPEN: mode = QPainter::RasterOp_NotSource; break;
    case R2_MASKPENNOT: mode = QPainter::RasterOp_SourceAndNotDestination; break;
    case R2_NOT: mode = QPainter::RasterOp_NotDestination; break;
    // White over (10, 20, 30) gives (245, 235, 225), and a second pass restores it.
    case R2_XORPEN: mode = QPainter::RasterOp_SourceXorDestination; break;
    case R2_NOTMASKPEN: mode = QPainter::RasterOp_NotSourceOrNotDestination; break;
    case R2_MASKPEN: mode = QPainter::RasterOp_SourceAndDestination; break;
    case R2_NOTXORPEN: mode = QPainter::RasterOp_NotSourceXorDestination; break;
    case R2_MERGENOTPEN: mode = QPainter::RasterOp_NotSourceOrDestination; break;
    case R2_MERGEPENNOT: mode = QPainter::RasterOp_SourceOrNotDestination; break;
    case R2_MERGEPEN: mode = QPainter::RasterOp_SourceOrDestination; break;
    default: break;  // R2_COPYPEN
    }
    p.setCompositionMode(mode);
    return true;
}

}  // namespace gdi_detail
