// A record of the texts the device contexts draw, for the check that no
// figure is cut, overprinted or left out where it has room. Off unless a
// recorder is set: the drawing calls then pay one test of a pointer.
#pragma once

#include <QRect>
#include <QRegion>
#include <functional>

#include "platform/CString.h"
#include "platform/Rect.h"

class CDC;
namespace gdi_detail {
class DcState;
}

namespace text_record {

enum class EventKind
{
    Text,     // a text drawn
    Fill,     // an area painted over with a solid colour
    Copy,     // an area copied from another surface (or the same one)
    LeftOut,  // a text the program left out of its room on purpose
};

// Areas are in device pixels of the surface they lie on.
struct Event
{
    EventKind kind = EventKind::Text;
    // The pixels drawn on (a bitmap's identity, only compared).
    const void* surface = nullptr;
    // Text: the glyphs' ink. Fill: the area. Copy: the destination.
    // LeftOut: the room the text had.
    QRect rect;
    // Text: the text's cell (its advance by its font's height).
    QRect cell;
    // Text: what can show of it (the caller's box when clipped, the clip
    // region, the surface).
    QRegion visible;
    // Text and LeftOut: the text (GBK); LeftOut: the width it needs.
    CString text;
    int nWidth = 0;
    // The block painting (named by its painter), empty when none.
    CString block;
    QRect blockRect;
    // Copy: the source surface and where the destination's top left comes from.
    const void* source = nullptr;
    QPoint sourceTopLeft;
};

using Recorder = std::function<void(const Event&)>;
// The switch: a recorder sees every event from now on; nullptr stops.
void SetRecorder(Recorder recorder);
bool IsRecording();
// Counts the recorders set: what was noted under an earlier one is stale.
unsigned RecordingSerial();

// Names the painter of what is drawn at a logical point of a device context
// (the screen blocks install one): its name and logical rectangle.
using OwnerResolver = std::function<bool(CDC* pDC, QPoint logicalPoint, CString& strName, QRect& logicalRect)>;
void SetOwnerResolver(OwnerResolver resolver);

// Code that leaves a text out because its room cannot hold it whole says so:
// the room (logical) and the DC whose font it would be drawn in.
void NoteLeftOut(CDC* pDC, const CString& strText, const CRect& rcRoom);

// -- for the device context's drawing calls (only while recording)
namespace detail {
extern bool g_bOn;
// A text drawn from the logical point at its baseline's left end, its
// advance nWidth; pClip the caller's logical clip box (NULL when the text is
// not clipped to one); anchor the point the caller placed it by.
void Text(gdi_detail::DcState& st, const QString& strText, QPoint baseline, int nWidth, const QRect* pClip,
          QPoint anchor);
void Fill(gdi_detail::DcState& st, const QRect& logicalRect);
void Copy(gdi_detail::DcState& st, const QRect& deviceTo, gdi_detail::DcState& src, const QPoint& deviceFrom);
}  // namespace detail

}  // namespace text_record
