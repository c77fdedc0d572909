// Block transfers between device contexts and pattern fills, with the
// raster operations realised on the pixels.
#include <algorithm>
#include <optional>

#include "platform/Dc.h"
#include "platform/DcState.h"
#include "platform/TextRecord.h"

using namespace gdi_detail;

namespace {

// The composition of an operation on source and destination; none for one
// that is not realised.
std::optional<QPainter::CompositionMode> SourceMode(DWORD dwRop)
{
    switch (dwRop) {
    case SRCCOPY: return QPainter::CompositionMode_Source;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case SRCERASE: return QPainter::RasterOp_SourceAndNotDestination;
    case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    case NOTSRCERASE: return QPainter::RasterOp_NotSourceAndNotDestination;
    case MERGEPAINT: return QPainter::RasterOp_NotSourceOrDestination;
    case MERGECOPY: return QPainter::CompositionMode_Source;  // the source is ANDed with the brush first
    default: return std::nullopt;
    }
}

bool UsesSource(DWORD dwRop)
{
    return SourceMode(dwRop).has_value();
}

// The part of the source image a transfer reads, taken out when it is the
// destination's own pixels (they change while they are drawn) or when the
// brush must be applied to it first.
QImage SourcePart(const DcState& src, const DcState& dst, const QRect& srcDevice, DWORD dwRop)
{
    QImage part = src.Image().copy(srcDevice);
    if (dwRop == MERGECOPY) {
        const BrushData& brush = dst.Brush();
        QPainter p(&part);
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p.fillRect(part.rect(), brush.style == BS_NULL ? QColor(0, 0, 0) : ToQColor(brush.color));
    }
    return part;
}

}  // namespace

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    DcState* st = State();
    if (!st) return FALSE;
    const QRect r = QRect(QPoint(std::min(x, x + nWidth), std::min(y, y + nHeight)),
                          QSize(std::abs(nWidth), std::abs(nHeight)));
    const BrushData& brush = st->Brush();
    switch (dwRop) {
    case PATCOPY:
        if (brush.style != BS_NULL) st->FillPlain(r, ToQColor(brush.color));
        return TRUE;
    case PATINVERT:
        if (brush.style != BS_NULL)
            st->FillPlain(r, ToQColor(brush.color), QPainter::RasterOp_SourceXorDestination);
        return TRUE;
    case DSTINVERT: st->FillPlain(r, QColor(0, 0, 0), QPainter::RasterOp_NotDestination); return TRUE;
    case BLACKNESS: st->FillPlain(r, QColor(0, 0, 0)); return TRUE;
    case WHITENESS: st->FillPlain(r, QColor(255, 255, 255)); return TRUE;
    default: return FALSE;
    }
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    DcState* st = State();
    if (!st || nWidth < 0 || nHeight < 0) return FALSE;
    if (!UsesSource(dwRop)) return PatBlt(x, y, nWidth, nHeight, dwRop);
    DcState* src = StateOf(pSrcDC);
    if (!src) return FALSE;
    // Only the part that lies on the source's pixels is copied.
    const QRect wanted = src->ToDevice(QRect(xSrc, ySrc, nWidth, nHeight));
    const QRect from = wanted.intersected(src->Image().rect());
    if (from.isEmpty()) return TRUE;
    const QRect to(QPoint(x, y) + (from.topLeft() - wanted.topLeft()), from.size());
    QPainter* p = st->Painter();
    if (!p) return TRUE;
    p->setCompositionMode(*SourceMode(dwRop));
    if (&src->Surface() == &st->Surface() || dwRop == MERGECOPY)
        p->drawImage(to.topLeft(), SourcePart(*src, *st, from, dwRop));
    else
        p->drawImage(to.topLeft(), src->Image(), from);
    st->TouchLogical(to);
    if (text_record::detail::g_bOn && dwRop == SRCCOPY) text_record::detail::Copy(*st, st->ToDevice(to), *src, from.topLeft());
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    DcState* st = State();
    if (!st) return FALSE;
    if (!UsesSource(dwRop)) return PatBlt(x, y, nWidth, nHeight, dwRop);
    DcState* src = StateOf(pSrcDC);
    if (!src) return FALSE;
    if (nWidth == 0 || nHeight == 0 || nSrcWidth == 0 || nSrcHeight == 0) return TRUE;
    const QRect to(QPoint(std::min(x, x + nWidth), std::min(y, y + nHeight)), QSize(std::abs(nWidth), std::abs(nHeight)));
    const QRect from = src->ToDevice(QRect(QPoint(std::min(xSrc, xSrc + nSrcWidth), std::min(ySrc, ySrc + nSrcHeight)),
                                           QSize(std::abs(nSrcWidth), std::abs(nSrcHeight))));
    // Opposite signs of the two widths (or heights) mirror the picture.
    QImage part = SourcePart(*src, *st, from, dwRop)
                      .mirrored((nWidth < 0) != (nSrcWidth < 0), (nHeight < 0) != (nSrcHeight < 0));
    QPainter* p = st->Painter();
    if (!p) return TRUE;
    p->setCompositionMode(*SourceMode(dwRop));
    p->setRenderHint(QPainter::SmoothPixmapTransform, st->attr.stretchMode == HALFTONE);
    p->drawImage(to, part);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    st->TouchLogical(to);
    if (text_record::detail::g_bOn && dwRop == SRCCOPY) text_record::detail::Picture(*st, to);
    return TRUE;
}
