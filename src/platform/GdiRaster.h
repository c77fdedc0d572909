// Pixel-exact ellipses for the device context: the outline touches every
// pixel once and stays inside the bounding box (right and bottom edges
// outside), so that XOR drawing and the box's edges behave as the system's
// drawing expects. Shared by the drawing sources of the platform layer only.
#pragma once

#include <QRect>
#include <vector>

namespace gdi_detail {

struct EllipsePixels
{
    std::vector<QRect> outline;  // one-pixel rows of runs
    std::vector<QRect> inside;
};

// The pixels of the ellipse filling the box that lie in the view (what can
// be drawn, in the box's coordinates); empty for a box of no area. The
// pixels are those of the whole ellipse, only cut to the view.
EllipsePixels RasterEllipse(const QRect& box, const QRect& view);
// The outline pixels in the view whose direction from the centre lies from
// startDeg counter-clockwise through spanDeg (degrees, 0 pointing right).
std::vector<QRect> RasterArc(const QRect& box, const QRect& view, double startDeg, double spanDeg);

}  // namespace gdi_detail
