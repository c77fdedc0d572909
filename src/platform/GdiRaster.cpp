#include "platform/GdiRaster.h"

#include <cmath>
#include <cstdint>

namespace gdi_detail {

namespace {

// Which pixels of the box lie in the ellipse: each row holds the pixels
// whose centres are within half a pixel of the ellipse's span on that row.
class EllipseMask
{
public:
    explicit EllipseMask(const QRect& box) : m_box(box), m_in(static_cast<size_t>(box.width()) * box.height(), 0)
    {
        const int w = box.width(), h = box.height();
        m_cx = (w - 1) / 2.0;
        m_cy = (h - 1) / 2.0;
        const double a = (w - 1) / 2.0, b = (h - 1) / 2.0;
        for (int y = 0; y < h; ++y) {
            const double dy = y - m_cy;
            const double t = b > 0 ? 1.0 - dy * dy / (b * b) : 1.0;
            const double half = a * std::sqrt(std::max(0.0, t));
            const int x0 = std::max(0, static_cast<int>(std::ceil(m_cx - half - 0.5)));
            const int x1 = std::min(w - 1, static_cast<int>(std::floor(m_cx + half + 0.5)));
            for (int x = x0; x <= x1; ++x) m_in[Index(x, y)] = 1;
        }
    }

    bool In(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_box.width() && y < m_box.height() && m_in[Index(x, y)];
    }
    // On the outline: inside with a neighbour above, below, left or right outside.
    bool Edge(int x, int y) const
    {
        return In(x, y) && (!In(x - 1, y) || !In(x + 1, y) || !In(x, y - 1) || !In(x, y + 1));
    }
    // Direction of the pixel from the centre, counter-clockwise on the screen.
    double Angle(int x, int y) const
    {
        const double deg = std::atan2(-(y - m_cy), x - m_cx) * 180.0 / M_PI;
        return deg < 0 ? deg + 360.0 : deg;
    }

    // Runs of the pixels that pass the test, in image coordinates.
    template <class Test>
    std::vector<QRect> Runs(Test test) const
    {
        std::vector<QRect> runs;
        for (int y = 0; y < m_box.height(); ++y) {
            int start = -1;
            for (int x = 0; x <= m_box.width(); ++x) {
                const bool on = x < m_box.width() && test(x, y);
                if (on && start < 0) start = x;
                if (!on && start >= 0) {
                    runs.emplace_back(m_box.left() + start, m_box.top() + y, x - start, 1);
                    start = -1;
                }
            }
        }
        return runs;
    }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * m_box.width() + x; }

    QRect m_box;
    std::vector<uint8_t> m_in;
    double m_cx = 0;
    double m_cy = 0;
};

}  // namespace

EllipsePixels RasterEllipse(const QRect& box)
{
    EllipsePixels out;
    if (box.isEmpty()) return out;
    const EllipseMask mask(box);
    out.outline = mask.Runs([&](int x, int y) { return mask.Edge(x, y); });
    out.inside = mask.Runs([&](int x, int y) { return mask.In(x, y) && !mask.Edge(x, y); });
    return out;
}

std::vector<QRect> RasterArc(const QRect& box, double startDeg, double spanDeg)
{
    if (box.isEmpty()) return {};
    const EllipseMask mask(box);
    return mask.Runs([&](int x, int y) {
        if (!mask.Edge(x, y)) return false;
        const double from = std::fmod(mask.Angle(x, y) - startDeg + 720.0, 360.0);
        return from <= spanDeg + 1e-9;
    });
}

}  // namespace gdi_detail
