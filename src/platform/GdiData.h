// The inside of the drawing objects, shared by the drawing sources of the
// platform layer only (callers use GdiObjects.h and Dc.h).
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/GdiObjects.h"

namespace gdi_detail {

class DcState;

enum class Kind { Pen, Brush, Font, Bitmap, Region };

struct ObjectData
{
    explicit ObjectData(Kind k) : kind(k) {}
    virtual ~ObjectData() = default;
    const Kind kind;
};

struct PenData : ObjectData
{
    PenData(int s, int w, COLORREF c) : ObjectData(Kind::Pen), style(s), width(w), color(c) {}
    const int style;
    const int width;
    const COLORREF color;
};

struct BrushData : ObjectData
{
    BrushData(UINT s, COLORREF c) : ObjectData(Kind::Brush), style(s), color(c) {}
    const UINT style;
    const COLORREF color;
};

// The Qt font and its measures are made on first use (they need the GUI
// application).
struct FontData : ObjectData
{
    explicit FontData(const LOGFONT& f) : ObjectData(Kind::Font), lf(f) {}
    const QFont& Font() const;
    const QFontMetrics& Metrics() const;
    // Metrics().horizontalAdvance(text), kept for the texts measured last:
    // screens measure the same labels, dashes and figures again at every
    // draw, and each measure shapes the text afresh.
    int Width(const QString& text) const;
    const LOGFONT lf;

private:
    mutable std::optional<QFont> m_font;
    mutable std::optional<QFontMetrics> m_metrics;
    mutable QHash<QString, int> m_widths;
};

// Pixels that device contexts draw on. Only one QPainter may be active on an
// image at a time: the context that holds it gives it up when another
// context on the same pixels draws (see DcState::Painter).
struct BitmapData : ObjectData
{
    explicit BitmapData(QImage img) : ObjectData(Kind::Bitmap), image(std::move(img)) {}
    ~BitmapData() override;
    // Ends the painter of the context that draws on the image, if any.
    void StopPainting();
    QImage image;
    DcState* pPainting = nullptr;
};

struct RegionData : ObjectData
{
    explicit RegionData(QRegion r) : ObjectData(Kind::Region), region(std::move(r)) {}
    QRegion region;
};

// The one pixel format of every bitmap and backing image.
constexpr QImage::Format kImageFormat = QImage::Format_RGB32;

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }
// Right and bottom edges outside, as in CRect; an inverted rectangle is empty.
inline QRect ToQRect(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }
inline QRect ToQRect(const RECT& r) { return ToQRect(r.left, r.top, r.right, r.bottom); }
// The rectangle between two corners given in any order.
inline QRect NormalRect(int x1, int y1, int x2, int y2)
{
    return ToQRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}
inline CRect FromQRect(const QRect& r) { return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
int RegionKind(const QRegion& r);

// The shared data and the wrapper objects of the stock objects.
std::shared_ptr<ObjectData> StockData(int nIndex);
CGdiObject* StockObject(int nIndex);
// The wrapper of the 1 x 1 bitmap a new memory context starts with.
CBitmap* DefaultBitmap();

// Fonts.cpp: the Qt font of a logical font (the family names the system uses are
// mapped on first use).
QFont MakeQFont(const LOGFONT& lf);

}  // namespace gdi_detail
