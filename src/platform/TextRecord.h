// A record of the texts the device contexts draw, for the check that no
// figure is cut, overprinted or left out where it has room. Off unless a
// recorder is set: the drawing calls then pay one test of a pointer.
#pragma once

#include <QPolygon>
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
    Mark,     // a line, frame or outline drawn over what lies there
    Shortened,  // a text the program cut to its room, with a mark that text is missing
};

// The colour of a picture's fill: no one colour.
constexpr COLORREF kManyColours = 0xFF000000;

// Where the caller placed a text by: its left end, its middle or its right end.
enum class Side
{
    Left,
    Centre,
    Right,
};

// Areas are in device pixels of the surface they lie on.
struct Event
{
    EventKind kind = EventKind::Text;
    // The pixels drawn on (a bitmap's identity, only compared).
    const void* surface = nullptr;
    QSize surfaceSize;
    // Text: the glyphs' ink. Fill and Mark: the area's bounds. Copy: the
    // destination. LeftOut and Shortened: the room the text had.
    QRect rect;
    // Fill and Mark: the pixels drawn on.
    QRegion area;
    // Text: the text's cell (its advance by its font's height).
    QRect cell;
    // Text: what can show of it (the caller's box when clipped, the clip
    // region, the surface).
    QRegion visible;
    // Text, LeftOut and Shortened: the text (GBK) as shown; LeftOut: the
    // width it needs. Shortened: the whole text.
    CString text;
    CString whole;
    int nWidth = 0;
    // Text: the cell or box the caller gave it (a CellBox about the drawing,
    // or the rectangle of a text drawn unclipped), empty when none.
    QRect box;
    // Text: the box is a cell given by a CellBox (the text belongs inside it
    // both ways), not a DrawText rectangle (across only: a line may stand
    // higher than its rectangle on purpose).
    bool bCellGiven = false;
    // Text: its bytes hold a broken double-byte character (a lead byte
    // without its trail byte).
    bool bBroken = false;
    // Text: where it was placed by, and its colour. Fill: its colour (a
    // picture or copied bitmap: kManyColours).
    Side side = Side::Left;
    COLORREF colour = 0;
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
// Code that cuts a text to its room itself (ending it in a mark that text is
// missing) says so: the whole text, what is shown, the room (logical).
void NoteShortened(CDC* pDC, const CString& strWhole, const CString& strShown, const CRect& rcRoom);

// A caller that gives what it calls a cell or box says so while the cell is
// drawn: every text drawn in the DC meanwhile belongs inside the rectangle
// (logical). Boxes nest; the innermost holds.
class CellBox
{
public:
    CellBox(CDC* pDC, const CRect& rcCell);
    ~CellBox();
    CellBox(const CellBox&) = delete;
    CellBox& operator=(const CellBox&) = delete;

private:
    bool m_bOn = false;
};

// -- for the device context's drawing calls (only while recording)
namespace detail {
extern bool g_bOn;
// A text drawn from the logical point at its baseline's left end, its
// advance nWidth; pClip the caller's logical clip box (NULL when the text is
// not clipped to one); anchor the point the caller placed it by; pBox the
// caller's logical box when the text is drawn unclipped in one.
void Text(gdi_detail::DcState& st, const QString& strText, QPoint baseline, int nWidth, const QRect* pClip,
          QPoint anchor, Side side, const QRect* pBox = nullptr);
// Fills in a solid colour; their colour kept (a text's ground is one colour).
void Fill(gdi_detail::DcState& st, const QRect& logicalRect, COLORREF colour);
// A shape filled with a solid brush, or a line drawn with a solid pen (with
// a copying drawing mode): the logical pixels.
void FillArea(gdi_detail::DcState& st, const QRegion& logicalArea, COLORREF colour);
// A picture drawn over the logical rectangle: ink that covers what lies there.
void Picture(gdi_detail::DcState& st, const QRect& logicalRect);
void Mark(gdi_detail::DcState& st, const QRegion& logicalArea);
// The pixels of a pen nWidth wide along the points (one pixel: the end left
// out, as the drawing does); bClose joins the last point to the first.
QRegion LineArea(const QPolygon& points, int nWidth, bool bClose);
void Shortened(gdi_detail::DcState& st, const QString& strWhole, const QString& strShown, const QRect& logicalRoom);
void Copy(gdi_detail::DcState& st, const QRect& deviceTo, gdi_detail::DcState& src, const QPoint& deviceFrom);
}  // namespace detail

}  // namespace text_record
