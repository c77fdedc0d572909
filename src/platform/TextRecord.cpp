// The record of drawn texts: events handed to the recorder set, in device
// pixels of the surface drawn on.
#include "platform/TextRecord.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Dc.h"
#include "platform/DcState.h"
#include "platform/Gbk.h"

using namespace gdi_detail;

namespace text_record {

namespace {

Recorder g_recorder;
OwnerResolver g_resolver;
unsigned g_nSerial = 0;

// The cells callers gave, innermost last: the surface and the device
// rectangle.
struct GivenCell
{
    const void* surface;
    QRect rect;
};
std::vector<GivenCell> g_cells;

const void* SurfaceOf(const DcState& st)
{
    return &st.Surface();
}

void Stamp(const DcState& st, Event& e)
{
    e.surface = SurfaceOf(st);
    e.surfaceSize = st.Image().size();
}

// The painter naming itself for what is drawn at the logical point.
void NameOwner(DcState& st, QPoint logicalPoint, Event& e)
{
    if (!g_resolver || !st.pOwner) return;
    CString strName;
    QRect rc;
    if (g_resolver(st.pOwner, logicalPoint, strName, rc)) {
        e.block = strName;
        e.blockRect = st.ToDevice(rc);
    }
}

// The device pixels of a logical area that can be drawn on.
QRegion VisibleArea(const DcState& st, const QRegion& logicalArea)
{
    QRegion r = logicalArea.translated(st.Offset()) & st.Image().rect();
    if (st.attr.hasClip) r &= st.attr.clip;
    return r;
}

// The pixels of one straight piece of a line: a run on each row it passes.
QRegion SegmentArea(QPoint a, QPoint b, int nWidth)
{
    QRegion area;
    if (a.y() == b.y() || a.x() == b.x()) {
        area = QRegion(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                             QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))));
    } else {
        if (a.y() > b.y()) std::swap(a, b);
        const double dxdy = static_cast<double>(b.x() - a.x()) / (b.y() - a.y());
        const int xMin = std::min(a.x(), b.x()), xMax = std::max(a.x(), b.x());
        std::vector<QRect> rows;
        rows.reserve(static_cast<size_t>(b.y() - a.y() + 1));
        for (int y = a.y(); y <= b.y(); ++y) {
            int x0, x1;
            if (std::abs(dxdy) <= 1.0) {
                x0 = x1 = static_cast<int>(std::lround(a.x() + dxdy * (y - a.y())));
            } else {
                const double u = a.x() + dxdy * (y - 0.5 - a.y()), v = a.x() + dxdy * (y + 0.5 - a.y());
                x0 = std::clamp(static_cast<int>(std::lround(std::min(u, v))), xMin, xMax);
                x1 = std::clamp(static_cast<int>(std::lround(std::max(u, v))) - 1, x0, xMax);
            }
            rows.push_back(QRect(QPoint(x0, y), QPoint(x1, y)));
        }
        // One run a row, in the rows' order: the region's own banding.
        area.setRects(rows.data(), static_cast<int>(rows.size()));
    }
    if (nWidth <= 1) return area;
    QRegion wide;
    const int g = nWidth / 2;
    for (const QRect& r : area) wide += r.adjusted(-g, -g, g, g);
    return wide;
}

}  // namespace

namespace detail {

bool g_bOn = false;

void Text(DcState& st, const QString& strText, QPoint baseline, int nWidth, const QRect* pClip, QPoint anchor,
          Side side, const QRect* pBox)
{
    if (!g_recorder || strText.trimmed().isEmpty()) return;
    const QFontMetrics& fm = st.Font().Metrics();
    Event e;
    e.kind = EventKind::Text;
    Stamp(st, e);
    e.text = QStringToGbk(strText);
    e.nWidth = nWidth;
    e.side = side;
    e.colour = st.attr.textColor;
    // The conversion shows a byte that is no whole character as the
    // replacement character.
    e.bBroken = strText.contains(QChar(0xFFFD));
    for (auto it = g_cells.rbegin(); it != g_cells.rend(); ++it)
        if (it->surface == e.surface) {
            e.box = it->rect;
            e.bCellGiven = true;
            break;
        }
    if (e.box.isNull() && pBox) e.box = st.ToDevice(*pBox);
    const QPoint at = st.ToDevice(QRect(baseline, QSize(1, 1))).topLeft();
    e.cell = QRect(at.x(), at.y() - fm.ascent(), nWidth, fm.height());
    // The glyphs' own ink, not their cell: a cell may reach past a row's
    // clip by its leading while every pixel of the figure shows.
    // Spaces around the text (" 序号") have no ink.
    int nLead = 0;
    while (nLead < strText.size() && strText[nLead].isSpace()) ++nLead;
    const QString strInked = strText.mid(nLead).trimmed();
    e.rect = fm.tightBoundingRect(strInked).translated(at + QPoint(fm.horizontalAdvance(strText.left(nLead)), 0));
    QRegion visible(st.Image().rect());
    if (pClip) visible &= st.ToDevice(*pClip);
    if (st.attr.hasClip) visible &= st.attr.clip;
    e.visible = visible;
    // The painter is the block at the caller's box, or at the text's
    // reference point (a text may run out of its block from there).
    const QRect cell = st.ToLogical(e.cell);
    NameOwner(st,
              pClip ? pClip->center()
                    : QPoint(std::clamp(anchor.x(), cell.left(), std::max(cell.left(), cell.right())),
                             std::clamp(anchor.y(), cell.top(), std::max(cell.top(), cell.bottom()))),
              e);
    g_recorder(e);
}

void Fill(DcState& st, const QRect& logicalRect, COLORREF colour)
{
    if (!g_recorder) return;
    Event e;
    e.kind = EventKind::Fill;
    e.colour = colour;
    Stamp(st, e);
    QRegion r(st.ToDevice(logicalRect));
    if (st.attr.hasClip) r &= st.attr.clip;
    e.rect = r.boundingRect();
    e.area = r;
    if (!e.rect.isEmpty()) g_recorder(e);
}

namespace {

// An area event of the kind where the clip lets it show.
void RecordArea(DcState& st, const QRegion& logicalArea, EventKind kind, COLORREF colour = kManyColours)
{
    if (!g_recorder) return;
    Event e;
    e.kind = kind;
    e.colour = colour;
    Stamp(st, e);
    e.area = VisibleArea(st, logicalArea);
    e.rect = e.area.boundingRect();
    if (!e.rect.isEmpty()) g_recorder(e);
}

}  // namespace

void FillArea(DcState& st, const QRegion& logicalArea, COLORREF colour)
{
    RecordArea(st, logicalArea, EventKind::Fill, colour);
}

void Mark(DcState& st, const QRegion& logicalArea) { RecordArea(st, logicalArea, EventKind::Mark); }

void Picture(DcState& st, const QRect& logicalRect) { RecordArea(st, QRegion(logicalRect), EventKind::Fill); }

QRegion LineArea(const QPolygon& points, int nWidth, bool bClose)
{
    QRegion area;
    const int n = static_cast<int>(points.size());
    for (int i = 0; i + 1 < n + (bClose && n > 2 ? 1 : 0); ++i)
        area += SegmentArea(points[i], points[(i + 1) % n], nWidth);
    return area;
}

void Shortened(DcState& st, const QString& strWhole, const QString& strShown, const QRect& logicalRoom)
{
    if (!g_recorder) return;
    Event e;
    e.kind = EventKind::Shortened;
    Stamp(st, e);
    e.text = QStringToGbk(strShown);
    e.whole = QStringToGbk(strWhole);
    e.nWidth = st.Font().Width(strShown);
    e.rect = st.ToDevice(logicalRoom);
    NameOwner(st, logicalRoom.center(), e);
    g_recorder(e);
}

void Copy(DcState& st, const QRect& deviceTo, DcState& src, const QPoint& deviceFrom)
{
    if (!g_recorder) return;
    Event e;
    e.kind = EventKind::Copy;
    Stamp(st, e);
    QRegion r(deviceTo);
    if (st.attr.hasClip) r &= st.attr.clip;
    e.rect = r.boundingRect();
    e.source = SurfaceOf(src);
    e.sourceTopLeft = deviceFrom + (e.rect.topLeft() - deviceTo.topLeft());
    if (!e.rect.isEmpty()) g_recorder(e);
}

}  // namespace detail

void SetRecorder(Recorder recorder)
{
    g_recorder = std::move(recorder);
    detail::g_bOn = static_cast<bool>(g_recorder);
    ++g_nSerial;
}

unsigned RecordingSerial()
{
    return g_nSerial;
}

bool IsRecording()
{
    return detail::g_bOn;
}

void SetOwnerResolver(OwnerResolver resolver)
{
    g_resolver = std::move(resolver);
}

void NoteLeftOut(CDC* pDC, const CString& strText, const CRect& rcRoom)
{
    if (!detail::g_bOn || !pDC || !pDC->GetSafeHdc()) return;
    DcState& st = *pDC->GetSafeHdc();
    Event e;
    e.kind = EventKind::LeftOut;
    Stamp(st, e);
    e.text = strText;
    e.nWidth = static_cast<int>(pDC->GetTextExtent(strText).cx);
    const QRect room(rcRoom.left, rcRoom.top, rcRoom.Width(), rcRoom.Height());
    e.rect = st.ToDevice(room);
    NameOwner(st, room.center(), e);
    g_recorder(e);
}

CellBox::CellBox(CDC* pDC, const CRect& rcCell)
{
    if (!detail::g_bOn || !pDC || !pDC->GetSafeHdc()) return;
    const DcState& st = *pDC->GetSafeHdc();
    g_cells.push_back({SurfaceOf(st), st.ToDevice(QRect(rcCell.left, rcCell.top, rcCell.Width(), rcCell.Height()))});
    m_bOn = true;
}

CellBox::~CellBox()
{
    if (m_bOn && !g_cells.empty()) g_cells.pop_back();
}

void NoteShortened(CDC* pDC, const CString& strWhole, const CString& strShown, const CRect& rcRoom)
{
    if (!detail::g_bOn || !pDC || !pDC->GetSafeHdc()) return;
    detail::Shortened(*pDC->GetSafeHdc(), GbkToQString(strWhole), GbkToQString(strShown),
                      QRect(rcRoom.left, rcRoom.top, rcRoom.Width(), rcRoom.Height()));
}

}  // namespace text_record
