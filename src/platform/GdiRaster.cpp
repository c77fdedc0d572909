#include "platform/GdiRaster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gdi_detail {

namespace {

// Which pixels of the box lie in the ellipse: each row holds the pixels
// whose centres are within half a pixel of the ellipse's span on that row.
// Only the rows and columns that can reach the view are looked at, so a box
// far larger than the view costs what the view shows.
class EllipseMask
{
public:
    EllipseMask(const QRect& box, const QRect& view) : m_box(box)
    {
        const int w = box.width(), h = box.height();
        m_cx = (w - 1) / 2.0;
        m_cy = (h - 1) / 2.0;
        // The view in box pixels; one more row each side for the outline test.
        if (view.isEmpty()) return;
        auto inBox = [](long long v, int n) { return static_cast<int>(std::clamp<long long>(v, -1, n)); };
        m_viewLeft = inBox(static_cast<long long>(view.left()) - box.left(), w);
        m_viewRight = inBox(static_cast<long long>(view.right()) - box.left(), w);
        m_viewTop = inBox(static_cast<long long>(view.top()) - box.top(), h);
        m_viewBottom = inBox(static_cast<long long>(view.bottom()) - box.top(), h);
        m_viewLeft = std::max(0, m_viewLeft);
        m_viewRight = std::min(w - 1, m_viewRight);
        m_viewTop = std::max(0, m_viewTop);
        m_viewBottom = std::min(h - 1, m_viewBottom);
        if (m_viewLeft > m_viewRight || m_viewTop > m_viewBottom) {
            m_viewTop = 0;
            m_viewBottom = -1;
            return;
        }
        m_firstRow = std::max(0, m_viewTop - 1);
        const int nLastRow = std::min(h - 1, m_viewBottom + 1);
        const double a = (w - 1) / 2.0, b = (h - 1) / 2.0;
        m_spans.reserve(static_cast<size_t>(nLastRow - m_firstRow + 1));
        for (int y = m_firstRow; y <= nLastRow; ++y) {
            const double dy = y - m_cy;
            const double t = b > 0 ? 1.0 - dy * dy / (b * b) : 1.0;
            const double half = a * std::sqrt(std::max(0.0, t));
            const int x0 = std::max(0, static_cast<int>(std::ceil(m_cx - half - 0.5)));
            const int x1 = std::min(w - 1, static_cast<int>(std::floor(m_cx + half + 0.5)));
            m_spans.emplace_back(x0, x1);
        }
    }

    bool In(int x, int y) const
    {
        if (y < m_firstRow || y >= m_firstRow + static_cast<int>(m_spans.size())) return false;
        const auto& span = m_spans[static_cast<size_t>(y - m_firstRow)];
        return x >= span.first && x <= span.second;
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

    // Runs of the pixels in the view that pass the test, in image coordinates.
    template <class Test>
    std::vector<QRect> Runs(Test test) const
    {
        std::vector<QRect> runs;
        for (int y = m_viewTop; y <= m_viewBottom && !m_spans.empty(); ++y) {
            const auto& span = m_spans[static_cast<size_t>(y - m_firstRow)];
            const int x0 = std::max(span.first, m_viewLeft), x1 = std::min(span.second, m_viewRight);
            int start = -1;
            for (int x = x0; x <= x1 + 1; ++x) {
                const bool on = x <= x1 && test(x, y);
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
    QRect m_box;
    int m_viewLeft = 0;
    int m_viewRight = -1;
    int m_viewTop = 0;
    int m_viewBottom = -1;
    int m_firstRow = 0;
    std::vector<std::pair<int, int>> m_spans;  // inside columns of each row from m_firstRow
    double m_cx = 0;
    double m_cy = 0;
};

}  // namespace

EllipsePixels RasterEllipse(const QRect& box, const QRect& view)
{
    EllipsePixels out;
    if (box.isEmpty()) return out;
    const EllipseMask mask(box, view);
    out.outline = mask.Runs([&](int x, int y) { return mask.Edge(x, y); });
    out.inside = mask.Runs([&](int x, int y) { return mask.In(x, y) && !mask.Edge(x, y); });
    return out;
}

std::vector<QRect> RasterArc(const QRect& box, const QRect& view, double startDeg, double spanDeg)
{
    if (box.isEmpty()) return {};
    const EllipseMask mask(box, view);
    return mask.Runs([&](int x, int y) {
        if (!mask.Edge(x, y)) return false;
        const double from = std::fmod(mask.Angle(x, y) - startDeg + 720.0, 360.0);
        return from <= spanDeg + 1e-9;
    });
}

}  // namespace gdi_detail
