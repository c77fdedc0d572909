// The record of drawn texts: events handed to the recorder set, in device
// pixels of the surface drawn on.
#include "platform/TextRecord.h"

#include <algorithm>

#include "platform/Dc.h"
#include "platform/DcState.h"
#include "platform/Gbk.h"

using namespace gdi_detail;

namespace text_record {

namespace {

Recorder g_recorder;
OwnerResolver g_resolver;
unsigned g_nSerial = 0;

const void* SurfaceOf(const DcState& st)
{
    return &st.Surface();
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

}  // namespace

namespace detail {

bool g_bOn = false;

void Text(DcState& st, const QString& strText, QPoint baseline, int nWidth, const QRect* pClip, QPoint anchor)
{
    if (!g_recorder || strText.trimmed().isEmpty()) return;
    const QFontMetrics& fm = st.Font().Metrics();
    Event e;
    e.kind = EventKind::Text;
    e.surface = SurfaceOf(st);
    e.text = QStringToGbk(strText);
    e.nWidth = nWidth;
    const QPoint at = st.ToDevice(QRect(baseline, QSize(1, 1))).topLeft();
    e.cell = QRect(at.x(), at.y() - fm.ascent(), nWidth, fm.height());
    // The glyphs' own ink, not their cell: a cell may reach past a row's
    // clip by its leading while every pixel of the figure shows.
    e.rect = fm.tightBoundingRect(strText).translated(at);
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

void Fill(DcState& st, const QRect& logicalRect)
{
    if (!g_recorder) return;
    Event e;
    e.kind = EventKind::Fill;
    e.surface = SurfaceOf(st);
    QRegion r(st.ToDevice(logicalRect));
    if (st.attr.hasClip) r &= st.attr.clip;
    e.rect = r.boundingRect();
    if (!e.rect.isEmpty()) g_recorder(e);
}

void Copy(DcState& st, const QRect& deviceTo, DcState& src, const QPoint& deviceFrom)
{
    if (!g_recorder) return;
    Event e;
    e.kind = EventKind::Copy;
    e.surface = SurfaceOf(st);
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
    e.surface = SurfaceOf(st);
    e.text = strText;
    e.nWidth = static_cast<int>(pDC->GetTextExtent(strText).cx);
    const QRect room(rcRoom.left, rcRoom.top, rcRoom.Width(), rcRoom.Height());
    e.rect = st.ToDevice(room);
    NameOwner(st, room.center(), e);
    g_recorder(e);
}

}  // namespace text_record
