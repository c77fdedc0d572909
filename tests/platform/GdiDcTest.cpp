/*
 * Draws through the GDI-style device context onto in-memory bitmaps and compares the pixels with
 * exact counts, bounding boxes, checksums and copies taken earlier. Canvas supplies a memory
 * context over its own bitmap, black unless another fill is asked for, so what is not black was
 * usually drawn by the test. The last group draws through contexts handed out by CBackingImage,
 * which gathers the touched area and passes it to a callback on release or flush. Tests share no
 * drawing state, but they need the Qt application: Canvas sets it up in its constructor, and a
 * test without a Canvas calls EnsureApp first.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "GdiTestSupport.h"
#include "TestSupport.h"
#include "platform/BackingImage.h"
#include "platform/Dc.h"

using gditest::Canvas;

namespace {

// A COLORREF keeps red in its lowest byte while a QRgb keeps blue there, so the two must not be
// compared directly: Canvas::At converts, and checks on a raw QImage use qRgb.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Fills the canvas with a pattern in which every pixel differs from its
// neighbours, so that a drawing that does not restore exactly shows.
void Scribble(Canvas& c)
{
    // Written straight into the image rather than through the context, so the pattern does not
    // depend on the drawing code under test. Pixel (1, 1) becomes (7, 13, 1) and its right
    // neighbour (14, 13, 2).
    QImage* img = c.bitmap.GetImage();
    for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x) img->setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
}

TEST(GdiFillTest, SolidFillLeavesRightAndBottomEdgesOut)
{
    // The Canvas constructor leaves white as the background colour, so reading red back later can
    // only come from the fill.
    Canvas c(20, 20);
    c.dc.FillSolidRect(CRect(2, 3, 7, 6), kRed);
    EXPECT_EQ(c.Count(kRed), 5 * 3);
    EXPECT_EQ(c.BoundsNot(kBlack), CRect(2, 3, 7, 6));
    // It also leaves the colour as the background colour.
    EXPECT_EQ(c.dc.GetBkColor(), kRed);
    // Negative extents fill the rectangle between the corners.
    Canvas n(20, 20);
    // The corners are (10, 10) and (7, 8); once ordered they cover x 7 to 9 and y 8 to 9, so the
    // starting corner itself stays out.
    n.dc.FillSolidRect(10, 10, -3, -2, kGreen);
    EXPECT_EQ(n.BoundsNot(kBlack), CRect(7, 8, 10, 10));
}

TEST(GdiFillTest, BrushFillFrameAndInvert)
{
    Canvas c(20, 20);
    CBrush red(kRed);
    c.dc.FillRect(CRect(1, 1, 5, 5), &red);
    EXPECT_EQ(c.Count(kRed), 16);
    // A null brush paints nothing, so the 16 red pixels of the first fill stay the only change
    // among the 400.
    CBrush hollow;
    hollow.CreateStockObject(NULL_BRUSH);
    c.dc.FillRect(CRect(10, 10, 15, 15), &hollow);
    EXPECT_EQ(c.Count(kBlack), 400 - 16);

    Canvas f(20, 20);
    f.dc.FrameRect(CRect(2, 2, 8, 6), &red);
    // The frame is 6 wide and 4 high and one pixel thick: two full rows of 6, plus 2 pixels on
    // each side in the two rows between.
    EXPECT_EQ(f.Count(kRed), 2 * 6 + 2 * 2);
    EXPECT_EQ(f.BoundsNot(kBlack), CRect(2, 2, 8, 6));
    EXPECT_EQ(f.At(4, 4), kBlack);

    // Done after the frame has been counted, because the square meets it at (2, 2). There red
    // turns into cyan, while the black pixels turn white.
    f.dc.InvertRect(CRect(0, 0, 3, 3));
    EXPECT_EQ(f.At(0, 0), kWhite);
    EXPECT_EQ(f.At(2, 2), RGB(0, 255, 255));
}

TEST(GdiFillTest, Draw3dRectEdges)
{
    Canvas c(20, 20);
    c.dc.Draw3dRect(CRect(2, 2, 12, 8), kRed, kBlue);
    // Top and left in the first colour up to the last pixel, right and
    // bottom in the second over their whole length.
    EXPECT_EQ(c.At(2, 2), kRed);
    EXPECT_EQ(c.At(10, 2), kRed);
    // The top right and bottom left corners belong to the second colour, so the first colour's
    // edges stop one pixel short of them.
    EXPECT_EQ(c.At(11, 2), kBlue);
    EXPECT_EQ(c.At(2, 6), kRed);
    EXPECT_EQ(c.At(2, 7), kBlue);
    EXPECT_EQ(c.At(11, 7), kBlue);
    EXPECT_EQ(c.At(5, 5), kBlack);
    EXPECT_EQ(c.BoundsNot(kBlack), CRect(2, 2, 12, 8));
    // The rectangle is 10 x 6, so its outline has 28 pixels: two rows of 10 and two columns of the
    // 4 rows between.
    EXPECT_EQ(c.Count(kRed) + c.Count(kBlue), 2 * 10 + 2 * 4);
}

TEST(GdiLineTest, LinesLeaveOutTheirEndPoint)
{
    Canvas c(20, 20);
    CPen white(PS_SOLID, 1, kWhite);
    c.dc.SelectObject(&white);
    c.dc.MoveTo(2, 2);
    c.dc.LineTo(8, 2);
    // From x 2 to x 8 the line covers 2 to 7, six pixels. The count looks at row 2 alone.
    EXPECT_EQ(c.Count(kWhite, CRect(0, 2, 20, 3)), 6);
    EXPECT_EQ(c.At(8, 2), kBlack);
    EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(8, 2));
    // The next line starts at the current position and draws the pixel the first one left out, so
    // joined lines have no gap and no pixel drawn twice.
    c.dc.LineTo(8, 9);
    EXPECT_EQ(c.At(8, 2), kWhite);
    EXPECT_EQ(c.At(8, 8), kWhite);
    EXPECT_EQ(c.At(8, 9), kBlack);

    // A polyline touches every pixel once: its joints are not drawn twice.
    Canvas p(20, 20);
    p.dc.SelectObject(&white);
    // XOR exposes a joint drawn twice: white over white would go back to black and lower the
    // count. Four sides of 9 pixels each give 36, the last side ending just before the starting
    // point.
    p.dc.SetROP2(R2_XORPEN);
    const POINT pts[] = {{1, 1}, {10, 1}, {10, 10}, {1, 10}, {1, 1}};
    p.dc.Polyline(pts, 5);
    EXPECT_EQ(p.Count(kWhite), 36);
    EXPECT_EQ(p.BoundsNot(kBlack), CRect(1, 1, 11, 11));
}

TEST(GdiLineTest, StyledPenGapsFollowTheBackgroundMode)
{
    CPen dot(PS_DOT, 1, kWhite);
    Canvas t(30, 5);
    t.dc.SelectObject(&dot);
    t.dc.SetBkMode(TRANSPARENT);
    t.dc.MoveTo(0, 2);
    t.dc.LineTo(24, 2);
    // The dots are 3 pixels on and 3 off, so 24 pixels hold four periods with 12 in the pen
    // colour.
    EXPECT_EQ(t.Count(kWhite), 12);
    EXPECT_EQ(t.At(0, 2), kWhite);
    EXPECT_EQ(t.At(3, 2), kBlack);
    EXPECT_EQ(t.At(6, 2), kWhite);

    Canvas o(30, 5);
    o.dc.SelectObject(&dot);
    o.dc.SetBkMode(OPAQUE);
    // The canvas starts with a white background colour, which could not be told from the white pen
    // in the filled gaps.
    o.dc.SetBkColor(kRed);
    o.dc.MoveTo(0, 2);
    o.dc.LineTo(24, 2);
    EXPECT_EQ(o.Count(kWhite), 12);
    EXPECT_EQ(o.Count(kRed), 12);
    EXPECT_EQ(o.At(3, 2), kRed);
}

TEST(GdiLineTest, WidePenCoversItsWidth)
{
    Canvas c(30, 30);
    CPen wide(PS_SOLID, 3, kWhite);
    c.dc.SelectObject(&wide);
    c.dc.MoveTo(5, 15);
    c.dc.LineTo(25, 15);
    // A width of 3 centred on y 15 covers rows 14 to 16. The samples sit at the middle of the
    // line, away from its ends, so the shape of the caps does not matter.
    for (int y = 14; y <= 16; ++y) EXPECT_EQ(c.At(15, y), kWhite) << y;
    EXPECT_EQ(c.At(15, 12), kBlack);
    EXPECT_EQ(c.At(15, 18), kBlack);
}

TEST(GdiShapeTest, RectangleOutlineAndInterior)
{
    Canvas c(20, 20);
    CPen pen(PS_SOLID, 1, kWhite);
    CBrush brush(kRed);
    c.dc.SelectObject(&pen);
    c.dc.SelectObject(&brush);
    c.dc.Rectangle(2, 2, 10, 7);
    EXPECT_EQ(c.BoundsNot(kBlack), CRect(2, 2, 10, 7));
    // The box is 8 x 5, 40 pixels: an outline of 22 and an interior of 6 x 3 in the brush colour.
    EXPECT_EQ(c.Count(kWhite), 2 * 8 + 2 * 3);
    EXPECT_EQ(c.Count(kRed), 6 * 3);

    // Without a pen the fill stops one pixel short on the right and bottom.
    Canvas n(20, 20);
    // The null pen has to be selected: the stock pen is black and would not show on this canvas,
    // and the fill inside it would begin at (3, 3) instead of (2, 2).
    n.dc.SelectStockObject(NULL_PEN);
    n.dc.SelectObject(&brush);
    n.dc.Rectangle(2, 2, 10, 7);
    EXPECT_EQ(n.BoundsNot(kBlack), CRect(2, 2, 9, 6));

    // A hollow brush leaves the inside alone.
    Canvas h(20, 20, kBlue);
    // The blue canvas tells an untouched inside from one painted black, white or red.
    h.dc.SelectObject(&pen);
    h.dc.SelectStockObject(HOLLOW_BRUSH);
    h.dc.Rectangle(CRect(2, 2, 10, 7));
    EXPECT_EQ(h.At(5, 4), kBlue);
    EXPECT_EQ(h.At(9, 6), kWhite);
}

TEST(GdiShapeTest, EllipsePolygonAndArcStayInTheirBox)
{
    Canvas c(40, 40);
    CPen pen(PS_SOLID, 1, kWhite);
    CBrush brush(kRed);
    c.dc.SelectObject(&pen);
    c.dc.SelectObject(&brush);
    c.dc.Ellipse(5, 5, 25, 15);
    EXPECT_EQ(c.BoundsNot(kBlack), CRect(5, 5, 25, 15));
    EXPECT_EQ(c.At(15, 10), kRed);
    EXPECT_EQ(c.At(5, 5), kBlack);  // corners lie outside the ellipse

    Canvas p(40, 40);
    p.dc.SelectObject(&pen);
    p.dc.SelectObject(&brush);
    const POINT tri[] = {{5, 30}, {20, 5}, {35, 30}};
    // The polygon closes itself from the last point to the first; the white pixel at (20, 30) lies
    // on that closing edge.
    p.dc.Polygon(tri, 3);
    EXPECT_EQ(p.At(20, 20), kRed);
    EXPECT_EQ(p.At(20, 30), kWhite);
    EXPECT_EQ(p.At(6, 6), kBlack);

    // Counter-clockwise from the right end to the left end: the upper half.
    Canvas a(40, 40);
    a.dc.SelectObject(&pen);
    a.dc.Arc(5, 5, 35, 35, 35, 20, 5, 20);
    const CRect drawn = a.BoundsNot(kBlack);
    EXPECT_FALSE(drawn.IsRectEmpty());
    // The centre row is 20, so this leaves the ends of the arc a little room but rules out the
    // lower half.
    EXPECT_LE(drawn.bottom, 22);
    EXPECT_EQ(drawn.top, 5);
}

// Ellipses and arcs of every shape of box, drawn whole and again through
// clip rectangles and a moved origin: the pixels inside the clip are those
// of the whole drawing, and the whole drawings are those the rasteriser
// has always made (checksums of its images).
struct RoundShape
{
    bool bArc;
    CRect box;
    // They give the directions in which the arc starts and ends, as seen from the centre, and need
    // not lie on the ellipse: one row of the table uses two corners of the box.
    CPoint ptStart, ptEnd;  // arcs only
    uint64_t nChecksum;     // of the whole drawing on a 160 x 120 canvas
};

// The caller selects the pen and brush first. The whole and the partial drawings both come through
// here, so they differ in clip and origin alone.
void DrawRoundShape(CDC& dc, const RoundShape& s)
{
    if (s.bArc) dc.Arc(&s.box, s.ptStart, s.ptEnd);
    else dc.Ellipse(&s.box);
}

uint64_t ImageChecksum(const QImage& image)
{
    // Each pixel is folded in by XOR and then a multiplication that wraps modulo 2^64, so the
    // order of the pixels counts as well as their colours. A change to the seed, the factor or the
    // scan order makes the stored checksums useless.
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops the alpha byte, so the sum depends on the visible colour alone.
            h ^= image.pixel(x, y) & 0xFFFFFFu;
            h *= 1099511628211ull;
        }
    return h;
}

TEST(GdiRasterTest, ClippedEllipsesAndArcsKeepTheirPixels)
{
    // The boxes include ones running off the canvas to the left, top or bottom, one a single pixel
    // wide, and flat ones 3 and 2 pixels high. The last arc starts and ends at the same point.
    const RoundShape shapes[] = {
        {false, CRect(5, 5, 25, 15), {}, {}, 18287118175687310651ull},
        {false, CRect(10, 8, 151, 111), {}, {}, 16527377853160021219ull},
        {false, CRect(-40, -30, 90, 70), {}, {}, 2160989290108389095ull},
        {false, CRect(60, 10, 61, 100), {}, {}, 13950475837480419331ull},
        {false, CRect(3, 50, 158, 53), {}, {}, 2605424736078000667ull},
        {true, CRect(10, 8, 151, 111), CPoint(151, 60), CPoint(10, 60), 6067407963779263843ull},
        {true, CRect(20, 20, 140, 100), CPoint(20, 20), CPoint(140, 100), 425495394531504907ull},
        {true, CRect(-100, 30, 120, 250), CPoint(120, 140), CPoint(-100, 140), 10234186769723373968ull},
        {true, CRect(30, 10, 131, 12), CPoint(30, 11), CPoint(30, 11), 4384743059666463235ull},
    };
    CPen pen(PS_SOLID, 1, kWhite);
    CBrush brush(kRed);
    struct Clip
    {
        // An empty rectangle marks the case that moves the origin instead of clipping.
        CRect rc;      // clip rectangle in the canvas
        CPoint ptOrg;  // viewport origin of the small canvas
    };
    // The clips cover a corner, an inner area, a single row and a single column. The last entry
    // has no clip but shows a shifted part of the drawing.
    const Clip clips[] = {
        {CRect(0, 0, 37, 23), {}}, {CRect(50, 40, 90, 61), {}}, {CRect(13, 70, 160, 71), {}},
        {CRect(100, 0, 101, 120), {}}, {CRect(0, 0, 0, 0), CPoint(-60, -45)},
    };
    for (const RoundShape& s : shapes) {
        Canvas whole(160, 120);
        whole.dc.SelectObject(&pen);
        whole.dc.SelectObject(&brush);
        DrawRoundShape(whole.dc, s);
        // A wrong checksum lets the loop go on, so every shape that changed is reported, whereas a
        // wrong pixel in a partial drawing ends the test at once.
        EXPECT_EQ(ImageChecksum(*whole.bitmap.GetImage()), s.nChecksum) << s.box.left << "," << s.box.top;
        for (const Clip& clip : clips) {
            const bool bMoved = clip.rc.IsRectEmpty();
            // The small canvas is 40 x 30. With its origin at (-60, -45) it shows x 60 to 99 and y
            // 45 to 74 of the whole drawing, which lies inside 160 x 120.
            Canvas part(bMoved ? 40 : 160, bMoved ? 30 : 120);
            part.dc.SelectObject(&pen);
            part.dc.SelectObject(&brush);
            if (bMoved) part.dc.SetViewportOrg(clip.ptOrg);
            else part.dc.IntersectClipRect(&clip.rc);
            DrawRoundShape(part.dc, s);
            const CRect area = part.Whole();
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x) {
                    const CPoint pt(x, y);
                    // Subtracting the origin leads back to the whole drawing: pixel (0, 0) of the
                    // part is (60, 45) there. In the clipped cases coordinates agree, and a pixel
                    // outside the clip must still be black.
                    const COLORREF expected = bMoved ? whole.At(x - clip.ptOrg.x, y - clip.ptOrg.y)
                                                     : (clip.rc.PtInRect(pt) ? whole.At(x, y) : kBlack);
                    ASSERT_EQ(part.At(x, y), expected) << "box " << s.box.left << "," << s.box.top << " pixel " << x
                                                       << "," << y << " clip " << clip.rc.left << "," << clip.rc.top;
                }
        }
    }
}

// A box millions of pixels wide draws its part in the view without asking
// for memory for the whole box: the flat top of the outline, then the fill.
TEST(GdiRasterTest, HugeEllipseAndArcDrawTheirVisiblePart)
{
    CPen pen(PS_SOLID, 1, kWhite);
    CBrush brush(kRed);
    // The radius is 3000000, so 59 pixels from the centre the curve has dropped by 59 * 59 /
    // 6000000, about 0.0006 of a pixel. This is why the top is flat across the whole canvas.
    const CRect box(-3000000, 20, 3000000, 6000020);
    Canvas e(60, 60);
    e.dc.SelectObject(&pen);
    e.dc.SelectObject(&brush);
    e.dc.Ellipse(&box);
    // The centre column lies between x -1 and 0: row 20 holds only x 0 of
    // the canvas, row 21 the outline from x 1 on, below it the fill.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const COLORREF expected = y < 20                ? kBlack
                                      : y == 20             ? (x == 0 ? kWhite : kBlack)
                                      : y == 21 && x > 0    ? kWhite
                                                            : kRed;
            ASSERT_EQ(e.At(x, y), expected) << x << "," << y;
        }

    // The upper half, from the right end counter-clockwise to the left end:
    // the same outline pixels, no fill; the lower half shows nothing here.
    Canvas upper(60, 60);
    upper.dc.SelectObject(&pen);
    upper.dc.Arc(&box, CPoint(3000000, 3000020), CPoint(-3000000, 3000020));
    // One pixel in row 20 and 59 in row 21, the same outline pixels as in the ellipse above.
    EXPECT_EQ(upper.Count(kWhite), 60);
    EXPECT_EQ(upper.At(0, 20), kWhite);
    EXPECT_EQ(upper.Count(kWhite, CRect(1, 21, 60, 22)), 59);
    Canvas lower(60, 60);
    lower.dc.SelectObject(&pen);
    // Exchanging the start and end points selects the other half, whose pixels lie millions of
    // rows below the canvas.
    lower.dc.Arc(&box, CPoint(-3000000, 3000020), CPoint(3000000, 3000020));
    EXPECT_EQ(lower.Count(kWhite), 0);
}

// Every drawing of the XOR trackers, done twice, gives back the pixels.
TEST(GdiRasterTest, XorDrawingTwiceRestoresThePixels)
{
    Canvas c(60, 40);
    Scribble(c);
    // Snapshot makes a deep copy, so later drawing on the canvas does not change it.
    const QImage before = c.Snapshot();
    CPen solid(PS_SOLID, 1, RGB(130, 130, 130));
    CPen dotted(PS_DOT, 1, RGB(200, 50, 90));
    CPen wide(PS_SOLID, 2, RGB(17, 200, 3));
    auto draw = [&] {
        // The lambda sets its own mode, brush and pens, since the first pass leaves others
        // selected than it found. The background mode may differ at the start of the second pass,
        // but the solid pens used first have no gaps for it to affect.
        c.dc.SetROP2(R2_XORPEN);
        c.dc.SelectStockObject(NULL_BRUSH);
        c.dc.SelectObject(&solid);
        c.dc.MoveTo(10, 0);
        c.dc.LineTo(10, 39);
        c.dc.MoveTo(1, 20);
        c.dc.LineTo(59, 20);
        c.dc.MoveTo(3, 3);
        c.dc.LineTo(50, 33);
        c.dc.Rectangle(5, 5, 30, 25);
        c.dc.Ellipse(20, 10, 50, 35);
        c.dc.Arc(0, 0, 40, 40, 40, 20, 0, 20);
        c.dc.SelectObject(&dotted);
        // In opaque mode the gaps are drawn as well, in the canvas's white background colour, and
        // must cancel on the second pass like the dots.
        c.dc.SetBkMode(OPAQUE);
        c.dc.MoveTo(0, 30);
        c.dc.LineTo(60, 30);
        c.dc.SetBkMode(TRANSPARENT);
        c.dc.MoveTo(0, 31);
        c.dc.LineTo(60, 31);
        c.dc.SelectObject(&wide);
        c.dc.MoveTo(40, 2);
        c.dc.LineTo(40, 38);
        // This mode inverts the pixel whatever the pen colour, so a second pass inverts it back.
        c.dc.SetROP2(R2_NOT);
        c.dc.MoveTo(2, 38);
        c.dc.LineTo(58, 38);
        // Also its own inverse: with pen P and pixel D the first pass gives ~(P ^ D), and
        // combining that with P in the same way gives D again.
        c.dc.SetROP2(R2_NOTXORPEN);
        c.dc.SelectObject(&solid);
        c.dc.MoveTo(55, 0);
        c.dc.LineTo(55, 40);
        c.dc.SetROP2(R2_COPYPEN);
        c.dc.InvertRect(CRect(44, 4, 51, 11));
    };
    draw();
    // Without this check a context that draws nothing would pass the comparison after the second
    // pass.
    EXPECT_NE(c.Snapshot(), before);
    draw();
    EXPECT_EQ(c.Snapshot(), before);
}

TEST(GdiRasterTest, DrawingModesCombinePenAndPixel)
{
    const COLORREF pen = RGB(0xF0, 0x0F, 0x33);
    const COLORREF pixel = RGB(0x55, 0xAA, 0x0F);
    // A COLORREF has a zero top byte, so results with a complement are masked to 24 bits. For XOR,
    // pen 0x330FF0 and pixel 0x0FAA55 give 0x3CA5A5.
    const DWORD P = pen, D = pixel, M = 0xFFFFFF;
    struct
    {
        int rop;
        DWORD want;
    } rows[] = {
        {R2_BLACK, 0},
        {R2_NOTMERGEPEN, ~(P | D) & M},
        {R2_MASKNOTPEN, ~P & D & M},
        {R2_NOTCOPYPEN, ~P & M},
        {R2_MASKPENNOT, P & ~D & M},
        {R2_NOT, ~D & M},
        {R2_XORPEN, (P ^ D) & M},
        {R2_NOTMASKPEN, ~(P & D) & M},
        {R2_MASKPEN, P & D},
        {R2_NOTXORPEN, ~(P ^ D) & M},
        {R2_NOP, D},
        {R2_MERGENOTPEN, (~P | D) & M},
        {R2_COPYPEN, P},
        {R2_MERGEPENNOT, (P | ~D) & M},
        {R2_MERGEPEN, P | D},
        {R2_WHITE, M},
    };
    CPen p(PS_SOLID, 1, pen);
    for (const auto& row : rows) {
        // The line covers x 0 and 1 of the four pixels, which leaves x 3 as proof that nothing
        // beyond its end changed.
        Canvas c(4, 1, pixel);
        c.dc.SelectObject(&p);
        c.dc.SetROP2(row.rop);
        c.dc.MoveTo(0, 0);
        c.dc.LineTo(2, 0);
        EXPECT_EQ(c.At(1, 0), row.want) << "mode " << row.rop;
        EXPECT_EQ(c.At(3, 0), pixel) << "mode " << row.rop;
    }
    // Fills with a solid colour ignore the drawing mode.
    Canvas f(4, 1, pixel);
    f.dc.SetROP2(R2_XORPEN);
    f.dc.FillSolidRect(0, 0, 1, 1, pen);
    EXPECT_EQ(f.At(0, 0), pen);
}

TEST(GdiBlitTest, MemoryContextCopiedToTheTarget)
{
    Canvas target(40, 40, kBlue);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&target.dc));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&target.dc, 10, 10));
    CBitmap* pOld = mem.SelectObject(&bmp);
    ASSERT_NE(pOld, nullptr);
    mem.FillSolidRect(0, 0, 10, 10, kRed);
    // Green replaces the top left 25 of the 100 red pixels. The uneven pattern shows whether a
    // copy is shifted.
    mem.FillSolidRect(0, 0, 5, 5, kGreen);

    target.dc.BitBlt(20, 20, 10, 10, &mem, 0, 0, SRCCOPY);
    EXPECT_EQ(target.At(20, 20), kGreen);
    EXPECT_EQ(target.At(29, 29), kRed);
    EXPECT_EQ(target.At(30, 30), kBlue);
    EXPECT_EQ(target.Count(kGreen) + target.Count(kRed), 100);

    // Only what lies on the source bitmap is copied.
    target.dc.BitBlt(0, 0, 10, 10, &mem, 5, 5, SRCCOPY);
    // Starting at (5, 5) the source has only 5 x 5 pixels left, all red, so the target's (5, 5)
    // keeps its blue although a 10 x 10 copy was asked for.
    EXPECT_EQ(target.At(4, 4), kRed);
    EXPECT_EQ(target.At(5, 5), kBlue);

    // SRCINVERT twice gives back the pixels; SRCPAINT ORs.
    const QImage before = target.Snapshot();
    // The area from (15, 15) to (24, 24) takes in plain blue and part of the block copied before,
    // so the XOR has to restore different colours.
    target.dc.BitBlt(15, 15, 10, 10, &mem, 0, 0, SRCINVERT);
    EXPECT_NE(target.Snapshot(), before);
    target.dc.BitBlt(15, 15, 10, 10, &mem, 0, 0, SRCINVERT);
    EXPECT_EQ(target.Snapshot(), before);
    // The target is blue here: green over it gives cyan at (0, 30), red over it magenta at (9,
    // 39).
    target.dc.BitBlt(0, 30, 10, 10, &mem, 0, 0, SRCPAINT);
    EXPECT_EQ(target.At(0, 30), RGB(0, 255, 255));
    EXPECT_EQ(target.At(9, 39), RGB(255, 0, 255));

    // The bitmap is taken out by selecting the old one back, before the context is deleted; the
    // call returns the bitmap that was in use.
    EXPECT_EQ(mem.SelectObject(pOld), &bmp);
    mem.DeleteDC();
}

TEST(GdiBlitTest, StretchScalesAndMirrors)
{
    Canvas src(4, 2);
    src.dc.FillSolidRect(0, 0, 2, 2, kRed);
    src.dc.FillSolidRect(2, 0, 2, 2, kGreen);
    Canvas dst(20, 20);
    dst.dc.StretchBlt(0, 0, 8, 4, &src.dc, 0, 0, 4, 2, SRCCOPY);
    // The source is doubled in both directions, so each 2 x 2 half becomes 4 x 4, 16 pixels.
    EXPECT_EQ(dst.Count(kRed), 16);
    EXPECT_EQ(dst.Count(kGreen), 16);
    EXPECT_EQ(dst.At(0, 0), kRed);
    EXPECT_EQ(dst.At(7, 3), kGreen);
    // A negative destination width mirrors left and right.
    dst.dc.StretchBlt(8, 10, -8, 4, &src.dc, 0, 0, 4, 2, SRCCOPY);
    // From x 8 with width -8 the copy covers x 0 to 7, and the green right half of the source
    // lands on the left.
    EXPECT_EQ(dst.At(0, 10), kGreen);
    EXPECT_EQ(dst.At(7, 13), kRed);
}

TEST(GdiBlitTest, PatternOperations)
{
    Canvas c(10, 10, RGB(0x12, 0x34, 0x56));
    CBrush brush(RGB(0xFF, 0x00, 0x0F));
    c.dc.SelectObject(&brush);
    const QImage before = c.Snapshot();
    // PATINVERT XORs the brush into the pixels: 0x12 becomes 0xED, 0x34 stays because the brush
    // has no green, and 0x56 becomes 0x59.
    c.dc.PatBlt(0, 0, 5, 5, PATINVERT);
    EXPECT_EQ(c.At(0, 0), RGB(0x12 ^ 0xFF, 0x34, 0x56 ^ 0x0F));
    // The negative extents from (5, 5) reach the same 25 pixels, 0 to 4 each way, so the second
    // XOR cancels the first. A rectangle off by one pixel would leave traces.
    c.dc.PatBlt(5, 5, -5, -5, PATINVERT);
    EXPECT_EQ(c.Snapshot(), before);
    c.dc.PatBlt(0, 0, 2, 2, PATCOPY);
    EXPECT_EQ(c.At(1, 1), RGB(0xFF, 0x00, 0x0F));
    // WHITENESS uses no source pixels, so the source context may be null.
    c.dc.BitBlt(2, 2, 2, 2, nullptr, 0, 0, WHITENESS);
    EXPECT_EQ(c.At(3, 3), kWhite);
    // Pixel (4, 4) still has the canvas colour: the two XOR fills cancelled out, and the later
    // operations stopped at 3.
    c.dc.PatBlt(4, 4, 1, 1, DSTINVERT);
    EXPECT_EQ(c.At(4, 4), RGB(0xFF - 0x12, 0xFF - 0x34, 0xFF - 0x56));
}

TEST(GdiBlitTest, BitmapsOfNoSizeAreRefused)
{
    gditest::EnsureApp();
    CBitmap bmp;
    EXPECT_FALSE(bmp.CreateCompatibleBitmap(nullptr, 0, 10));
    EXPECT_FALSE(bmp.CreateCompatibleBitmap(nullptr, 10, -1));
    // 100000 x 100000 is 10^10 pixels, more than a 32-bit int can count, so the product must not
    // wrap into a size that looks acceptable.
    EXPECT_FALSE(bmp.CreateCompatibleBitmap(nullptr, 100000, 100000));
    EXPECT_EQ(bmp.GetSafeHandle(), nullptr);
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    // Selecting a bitmap that was never created returns null and leaves the context's own bitmap
    // in place, as the clip box shows.
    EXPECT_EQ(mem.SelectObject(&bmp), nullptr);
    // A new memory context draws on a 1 x 1 bitmap.
    CRect box;
    EXPECT_EQ(mem.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 0, 1, 1));
}

TEST(GdiClipTest, ClipRectanglesAndRegions)
{
    Canvas c(30, 30);
    c.dc.IntersectClipRect(5, 5, 20, 20);
    // Each call narrows the clip left by the one before: x 5 to 20 meets 10 to 30 and y 5 to 20
    // meets 0 to 15, leaving a 10 x 10 area.
    c.dc.IntersectClipRect(CRect(10, 0, 30, 15));
    CRect box;
    EXPECT_EQ(c.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(10, 5, 20, 15));
    c.dc.FillSolidRect(0, 0, 30, 30, kRed);
    EXPECT_EQ(c.BoundsNot(kBlack), CRect(10, 5, 20, 15));
    EXPECT_EQ(c.Count(kRed), 100);
    EXPECT_TRUE(c.dc.PtVisible(10, 5));
    EXPECT_FALSE(c.dc.PtVisible(20, 5));
    // Pixel (0, 0) lies on the bitmap but outside the clip, and that alone makes both writing and
    // reading it fail.
    EXPECT_EQ(c.dc.SetPixel(0, 0, kGreen), CLR_INVALID);
    EXPECT_EQ(c.dc.GetPixel(0, 0), CLR_INVALID);

    // The 2 x 2 hole makes the clip more than one rectangle. The green fill covers 96 of the 100
    // pixels, and the hole keeps its red.
    c.dc.ExcludeClipRect(12, 7, 14, 9);
    EXPECT_EQ(c.dc.GetClipBox(&box), COMPLEXREGION);
    c.dc.FillSolidRect(0, 0, 30, 30, kGreen);
    EXPECT_EQ(c.Count(kGreen), 96);
    EXPECT_EQ(c.At(12, 7), kRed);

    c.dc.SelectClipRgn(nullptr);
    // A null region removes the clip. This white pixel is also the one the last count of the test
    // expects to find.
    c.dc.FillSolidRect(0, 0, 1, 1, kWhite);
    EXPECT_EQ(c.At(0, 0), kWhite);

    CRgn rgn;
    rgn.CreateRectRgn(0, 25, 30, 30);
    EXPECT_EQ(c.dc.SelectClipRgn(&rgn), SIMPLEREGION);
    // Rows 20 to 29 are asked for, but the region lets through 25 to 29 only.
    c.dc.FillSolidRect(0, 20, 30, 10, kBlue);
    EXPECT_EQ(c.Count(kBlue), 30 * 5);

    // An empty clip region lets nothing through.
    CRgn none;
    none.CreateRectRgn(0, 0, 0, 0);
    // Selecting a region as an object sets the clip and returns the kind of region, not a previous
    // object.
    EXPECT_EQ(c.dc.SelectObject(&none), NULLREGION);
    c.dc.FillSolidRect(0, 0, 30, 30, kWhite);
    EXPECT_EQ(c.Count(kWhite), 1);
}

TEST(GdiClipTest, SaveAndRestoreGiveBackAttributesAndClip)
{
    Canvas c(20, 20);
    CPen red(PS_SOLID, 1, kRed);
    c.dc.SetTextColor(kGreen);
    const int level = c.dc.SaveDC();
    EXPECT_EQ(level, 1);
    c.dc.SelectObject(&red);
    c.dc.SetTextColor(kBlue);
    c.dc.SetROP2(R2_XORPEN);
    c.dc.IntersectClipRect(0, 0, 5, 5);
    EXPECT_EQ(c.dc.SaveDC(), 2);
    c.dc.SetTextColor(kWhite);
    // A negative level counts back from the latest save, so -1 undoes the second SaveDC and blue
    // returns; a positive one names the level SaveDC returned.
    EXPECT_TRUE(c.dc.RestoreDC(-1));
    EXPECT_EQ(c.dc.GetTextColor(), kBlue);
    EXPECT_TRUE(c.dc.RestoreDC(level));
    EXPECT_EQ(c.dc.GetTextColor(), kGreen);
    EXPECT_EQ(c.dc.GetROP2(), R2_COPYPEN);
    // Restoring level 1 also removed it from the stack, so it cannot be restored again.
    EXPECT_FALSE(c.dc.RestoreDC(1));
    // Filling all 400 pixels proves the 5 x 5 clip is gone, and the white ground makes the stock
    // black pen visible.
    c.dc.FillSolidRect(0, 0, 20, 20, kWhite);
    EXPECT_EQ(c.Count(kWhite), 400);
    c.dc.MoveTo(0, 10);
    c.dc.LineTo(20, 10);
    EXPECT_EQ(c.At(10, 10), kBlack);  // the stock black pen again
}

// The memory context pattern: the window origin at the top-left of the area
// drawn, so the caller keeps drawing in view coordinates.
TEST(GdiClipTest, WindowOriginShiftsLogicalCoordinates)
{
    Canvas c(20, 20);
    // The window origin is subtracted from logical coordinates: (100, 50) lands on bitmap pixel
    // (0, 0), and (105, 55) on (5, 5).
    c.dc.SetWindowOrg(100, 50);
    c.dc.FillSolidRect(100, 50, 5, 5, kRed);
    EXPECT_EQ(c.BoundsNot(kBlack), CRect(0, 0, 5, 5));
    c.dc.IntersectClipRect(100, 50, 110, 60);
    CRect box;
    c.dc.GetClipBox(&box);
    // The clip box comes back in logical coordinates, not in those of the bitmap.
    EXPECT_EQ(box, CRect(100, 50, 110, 60));
    CPen pen(PS_SOLID, 1, kGreen);
    c.dc.SelectObject(&pen);
    c.dc.MoveTo(100, 58);
    c.dc.LineTo(130, 58);
    // The line asks for x 100 to 129, but the clip ends before 110, so ten pixels remain, in
    // bitmap row 8.
    EXPECT_EQ(c.Count(kGreen), 10);
    EXPECT_EQ(c.dc.GetPixel(100, 50), kRed);
    POINT pt{105, 55};
    c.dc.LPtoDP(&pt);
    EXPECT_EQ(CPoint(pt), CPoint(5, 5));

    // Copied back where it belongs: logical (100, 50) is the bitmap's (0, 0).
    Canvas target(200, 100);
    target.dc.BitBlt(100, 50, 20, 20, &c.dc, 100, 50, SRCCOPY);
    EXPECT_EQ(target.At(100, 50), kRed);
    EXPECT_EQ(target.At(109, 58), kGreen);
    // The source position is logical too. The bounds join the red square with the green line in
    // row 58, hence the bottom of 59.
    EXPECT_EQ(target.BoundsNot(kBlack), CRect(100, 50, 110, 59));
}

TEST(GdiObjectTest, SelectObjectHandsBackThePreviousObject)
{
    Canvas c(10, 10);
    CPen a(PS_SOLID, 1, kRed), b(PS_DOT, 1, kGreen);
    // The first selection returns the stock pen the context started with, which is solid black.
    CPen* stock = c.dc.SelectObject(&a);
    ASSERT_NE(stock, nullptr);
    LOGPEN lp{};
    ASSERT_TRUE(stock->GetLogPen(&lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_SOLID));
    EXPECT_EQ(lp.lopnColor, kBlack);
    EXPECT_EQ(c.dc.SelectObject(&b), &a);
    EXPECT_EQ(c.dc.GetCurrentPen(), &b);
    EXPECT_EQ(c.dc.SelectObject(stock), &b);

    // A pen without a handle is refused, and null is returned in place of a previous pen.
    CPen notCreated;
    EXPECT_EQ(c.dc.SelectObject(&notCreated), nullptr);
    // Through the base class the kind of the object decides the slot.
    CBrush brush(kRed), white;
    white.CreateStockObject(WHITE_BRUSH);
    CGdiObject* prev = c.dc.SelectObject(static_cast<CGdiObject*>(&brush));
    ASSERT_NE(prev, nullptr);
    // Compared by handle because the two are different C++ objects for the same stock brush, the
    // white one a new context starts with.
    EXPECT_EQ(prev->GetSafeHandle(), white.GetSafeHandle());
    EXPECT_EQ(c.dc.GetCurrentBrush(), &brush);
}

TEST(GdiObjectTest, ContextKeepsDrawingWithAnObjectThatWentAway)
{
    Canvas c(10, 10);
    {
        CPen pen(PS_SOLID, 1, kRed);
        c.dc.SelectObject(&pen);
        // The pen is deleted while selected and its C++ object then ends with the block, so the
        // context must draw from pen data it keeps alive itself.
        pen.DeleteObject();
    }
    c.dc.MoveTo(0, 5);
    c.dc.LineTo(10, 5);
    EXPECT_EQ(c.Count(kRed), 10);
}

TEST(GdiObjectTest, RegionsCombine)
{
    gditest::EnsureApp();
    CRgn a, b, r;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into an existing region, so r is given an empty one first.
    r.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(r.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
    CRect box;
    r.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(5, 5, 10, 10));
    EXPECT_EQ(r.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(r.PtInRegion(14, 14));
    // (14, 2) lies inside the bounding box of the union but in neither square, which tells a real
    // region from its box.
    EXPECT_FALSE(r.PtInRegion(14, 2));
    EXPECT_FALSE(r.PtInRegion(15, 15));
    EXPECT_EQ(r.CombineRgn(&a, &a, RGN_DIFF), NULLREGION);
    // RGN_AND needs two sources; a null second one gives an error, not an empty region.
    EXPECT_EQ(r.CombineRgn(&a, nullptr, RGN_AND), RGN_ERROR);
    r.CreateRectRgn(10, 10, 0, 0);  // corners in any order
    EXPECT_TRUE(r.EqualRgn(&a));
    r.OffsetRgn(3, 4);
    // After the move the region covers x 3 to 12 and y 4 to 13, so this is its last pixel.
    EXPECT_TRUE(r.PtInRegion(12, 13));
}

TEST(GdiBackingImageTest, ReleaseReportsTheDrawnArea)
{
    gditest::EnsureApp();
    CBackingImage image(100, 80);
    std::vector<CRect> reports;
    image.SetTouchedCallback([&](const CRect& rc) { reports.push_back(rc); });

    CDC* pDC = image.GetDC();
    ASSERT_NE(pDC, nullptr);
    pDC->FillSolidRect(10, 10, 20, 5, kRed);
    CPen pen(PS_SOLID, 1, kWhite);
    pDC->SelectObject(&pen);
    pDC->MoveTo(50, 40);
    pDC->LineTo(50, 200);  // runs off the image: the report stops at its edge
    // Nothing is reported while the context is still out; its drawings are gathered into one
    // rectangle.
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(image.ReleaseDC(pDC), 1);
    ASSERT_EQ(reports.size(), 1u);
    // The fill covers (10, 10) to (30, 15) and the line column 50 from y 40 to the image's end at
    // 80. The report is the single box around both, including the untouched space between them.
    EXPECT_EQ(reports[0], CRect(10, 10, 51, 80));
    EXPECT_EQ(image.GetImage().pixel(10, 10), qRgb(255, 0, 0));

    // A context that draws nothing reports nothing; a foreign one is refused.
    CDC* pIdle = image.GetDC();
    image.ReleaseDC(pIdle);
    EXPECT_EQ(reports.size(), 1u);
    CDC other;
    EXPECT_EQ(image.ReleaseDC(&other), 0);
}

TEST(GdiBackingImageTest, ContextsOutTogetherAndATrackerThatAttaches)
{
    gditest::EnsureApp();
    CBackingImage image(60, 40);
    std::vector<CRect> reports;
    image.SetTouchedCallback([&](const CRect& rc) { reports.push_back(rc); });

    // Two blocks draw through their own contexts in turn.
    CDC* a = image.GetDC();
    CDC* b = image.GetDC();
    a->FillSolidRect(0, 0, 10, 10, kRed);
    b->FillSolidRect(10, 0, 10, 10, kGreen);
    a->FillSolidRect(20, 0, 10, 10, kBlue);
    // The image shows the drawing of both contexts at once, before either is released.
    EXPECT_EQ(image.GetImage().pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.GetImage().pixel(15, 5), qRgb(0, 255, 0));
    EXPECT_EQ(image.GetImage().pixel(25, 5), qRgb(0, 0, 255));

    // A bitmap cannot be selected into a window's context.
    CBitmap bmp;
    bmp.CreateBitmap(4, 4);
    EXPECT_EQ(a->SelectObject(&bmp), nullptr);

    // A tracker keeps one object and attaches it to a context of the view.
    CDC shared;
    // The attached object draws through b's handle, yet the handle still leads back to b and not
    // to the new object.
    ASSERT_TRUE(shared.Attach(b->GetSafeHdc()));
    EXPECT_EQ(CDC::FromHandle(shared.GetSafeHdc()), b);
    CPen pen(PS_SOLID, 1, kWhite);
    shared.SelectObject(&pen);
    shared.SetROP2(R2_XORPEN);
    shared.MoveTo(0, 30);
    shared.LineTo(60, 30);
    // A flush reports what was touched while the contexts stay out and starts the area afresh. The
    // box joins the three fills in rows 0 to 9 with the line in row 30.
    image.FlushTouched();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], CRect(0, 0, 60, 31));
    // The second XOR takes the line off again, but its pixels were touched, so row 30 is reported
    // once more.
    shared.MoveTo(0, 30);
    shared.LineTo(60, 30);
    EXPECT_EQ(image.GetImage().pixel(30, 30), qRgb(0, 0, 0));
    // The handle is given back before b is released, so the local object no longer refers to it.
    EXPECT_EQ(shared.Detach(), b->GetSafeHdc());
    image.ReleaseDC(b);
    image.ReleaseDC(a);
    // The two releases add one report between them, since a has drawn nothing since the flush.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], CRect(0, 30, 60, 31));
}

TEST(GdiBackingImageTest, ResizeKeepsThePixels)
{
    gditest::EnsureApp();
    CBackingImage image(20, 20);
    CDC* pDC = image.GetDC();
    pDC->FillSolidRect(0, 0, 20, 20, kRed);
    // The image grows in width and shrinks in height: the common 20 x 10 part is kept and the new
    // columns start black.
    EXPECT_TRUE(image.SetSize(30, 10));
    EXPECT_EQ(image.GetSize(), CSize(30, 10));
    EXPECT_EQ(image.GetImage().pixel(19, 9), qRgb(255, 0, 0));
    EXPECT_EQ(image.GetImage().pixel(20, 0), qRgb(0, 0, 0));
    // The context that was out draws on the new pixels.
    pDC->FillSolidRect(25, 0, 5, 5, kGreen);
    EXPECT_EQ(image.GetImage().pixel(29, 4), qRgb(0, 255, 0));
    // An empty size is accepted even with a context still out, and that context must then cope
    // with having no pixels.
    EXPECT_TRUE(image.SetSize(0, 0));
    pDC->FillSolidRect(0, 0, 5, 5, kGreen);  // no pixels: nothing happens
    image.ReleaseDC(pDC);
}

// A window-sized image sits in huge-page blocks (one page fault per 2 MiB as
// the first paint fills it), a small one in the heap; either way its pixels
// start black and survive a resize, and the blocks go with the image.
TEST(GdiBackingImageTest, WindowSizedPixelsSitInHugePageBlocks)
{
    gditest::EnsureApp();
    // Without this kernel feature no mapping can have huge pages, so the test is skipped rather
    // than failed.
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    struct Case
    {
        int cx, cy;
        bool bHuge;
    };
    for (const Case c : {Case{800, 600, true}, Case{1366, 768, true}, Case{1001, 1311, true}, Case{300, 200, false}}) {
        SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy);
        // Declared outside the block so that the address outlives the image; afterwards it is used
        // to look up the mapping and never read through.
        const void* pBits = nullptr;
        {
            CBackingImage image(c.cx, c.cy);
            pBits = image.GetImage().constBits();
            EXPECT_EQ(testsupport::InHugePageMapping(pBits), c.bHuge);
            EXPECT_EQ(image.GetImage().pixel(c.cx - 1, c.cy - 1), qRgb(0, 0, 0));
            CDC* pDC = image.GetDC();
            pDC->FillSolidRect(c.cx - 10, c.cy - 10, 10, 10, kBlue);
            image.ReleaseDC(pDC);
            // Growing both sides moves the start of every row in memory, so the old corner must be
            // copied by coordinates. It stays blue while the new corner is black.
            ASSERT_TRUE(image.SetSize(c.cx + 40, c.cy + 2));
            EXPECT_EQ(image.GetImage().pixel(c.cx - 1, c.cy - 1), qRgb(0, 0, 255));
            EXPECT_EQ(image.GetImage().pixel(c.cx + 39, c.cy + 1), qRgb(0, 0, 0));
            EXPECT_EQ(testsupport::InHugePageMapping(image.GetImage().constBits()), c.bHuge);
        }
        // Checked for the large sizes only, because the heap may keep freed memory mapped for
        // later use.
        if (c.bHuge) {
            EXPECT_EQ(testsupport::MappingFlags(pBits), "");
        }
    }
}

}  // namespace
