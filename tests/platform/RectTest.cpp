/*
 * Pins down the arithmetic of rectangles, points and sizes with fixed inputs and hand-worked
 * results. A table covers operations that yield a rectangle, while separate tests cover hit
 * testing, emptiness, the return values of intersection and union, and the point and size
 * operators. The table is filled by running each operation first, and a single loop then compares
 * the outcomes. No state is shared between tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/Rect.h"

// GoogleTest finds this printer by argument-dependent lookup, so it must stay outside the unnamed
// namespace below; there it would not be found, and a failed comparison would not show the edges
// in this form.
void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// The operation has already run when a row is built, so the loop over the rows only compares; the
// text identifies the row that failed.
struct RectCase
{
    std::string what;
    CRect got;
    CRect want;
};

// Works on a copy, which lets in-place operations start from the same const rectangle in row after
// row. The plain function pointer accepts only lambdas that capture nothing.
CRect Apply(CRect r, void (*f)(CRect&))
{
    f(r);
    return r;
}

TEST(RectTest, OperationsGiveTheExpectedEdges)
{
    const CRect a(10, 20, 50, 60);
    const CRect empty(0, 0, 0, 0);
    // An intersection takes the larger left and top and the smaller right and bottom: (10, 20, 50,
    // 60) with (40, 0, 100, 30) gives (40, 20, 50, 30). Without a common area the result is all
    // zeros. A union ignores an empty operand wherever it lies. Subtraction shrinks the source
    // only if what remains is still a rectangle, so a hole in the middle changes nothing. Adding a
    // rectangle moves each edge outwards by its own amount: left 10 - 1 = 9, right 50 + 1 = 51.
    const std::vector<RectCase> cases = {
        {"intersect overlap", a & CRect(40, 0, 100, 30), CRect(40, 20, 50, 30)},
        {"intersect edges only touch", a & CRect(50, 20, 80, 60), empty},
        {"intersect disjoint", a & CRect(100, 100, 120, 120), empty},
        {"union", a | CRect(0, 0, 5, 5), CRect(0, 0, 50, 60)},
        {"union with an empty one", a | CRect(100, 100, 100, 200), a},
        {"union of an empty one", CRect(7, 7, 7, 7) | a, a},
        {"union of two empty", CRect(5, 5, 5, 9) | CRect(1, 1, 0, 0), empty},
        {"inflate", Apply(a, [](CRect& r) { r.InflateRect(2, 3); }), CRect(8, 17, 52, 63)},
        {"inflate sides", Apply(a, [](CRect& r) { r.InflateRect(1, 2, 3, 4); }), CRect(9, 18, 53, 64)},
        {"deflate", Apply(a, [](CRect& r) { r.DeflateRect(2, 3); }), CRect(12, 23, 48, 57)},
        {"deflate sides", Apply(a, [](CRect& r) { r.DeflateRect(CRect(1, 2, 3, 4)); }), CRect(11, 22, 47, 56)},
        {"offset", Apply(a, [](CRect& r) { r.OffsetRect(-10, 5); }), CRect(0, 25, 40, 65)},
        {"offset by point", a + CPoint(1, 2), CRect(11, 22, 51, 62)},
        {"offset by size back", a - CSize(10, 20), CRect(0, 0, 40, 40)},
        {"move to", Apply(a, [](CRect& r) { r.MoveToXY(0, 0); }), CRect(0, 0, 40, 40)},
        {"normalize", Apply(CRect(50, 60, 10, 20), [](CRect& r) { r.NormalizeRect(); }), a},
        {"subtract top band", Apply(CRect(), [](CRect& r) { CRect s(0, 0, 10, 10), t(-5, -5, 15, 4); r.SubtractRect(&s, &t); }),
         CRect(0, 4, 10, 10)},
        {"subtract right band", Apply(CRect(), [](CRect& r) { CRect s(0, 0, 10, 10), t(6, -1, 20, 11); r.SubtractRect(&s, &t); }),
         CRect(0, 0, 6, 10)},
        {"subtract a hole leaves it", Apply(CRect(), [](CRect& r) { CRect s(0, 0, 10, 10), t(2, 2, 4, 4); r.SubtractRect(&s, &t); }),
         CRect(0, 0, 10, 10)},
        {"subtract all", Apply(CRect(), [](CRect& r) { CRect s(0, 0, 10, 10), t(0, 0, 10, 10); r.SubtractRect(&s, &t); }), empty},
        {"from point and size", CRect(CPoint(3, 4), CSize(5, 6)), CRect(3, 4, 8, 10)},
        {"assign and", Apply(a, [](CRect& r) { r &= CRect(0, 0, 30, 30); }), CRect(10, 20, 30, 30)},
        {"assign or", Apply(a, [](CRect& r) { r |= CRect(60, 70, 61, 71); }), CRect(10, 20, 61, 71)},
        {"grow by rect", a + static_cast<LPCRECT>(CRect(1, 1, 1, 1)), CRect(9, 19, 51, 61)},
    };
    for (const RectCase& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(RectTest, RightAndBottomEdgesLieOutside)
{
    const CRect r(0, 0, 10, 5);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 5);
    // A width of 10 covers x from 0 to 9 and a height of 5 covers y from 0 to 4, so (9, 4) is the
    // last point inside.
    struct
    {
        int x, y;
        BOOL in;
    } points[] = {{0, 0, TRUE}, {9, 4, TRUE}, {10, 0, FALSE}, {0, 5, FALSE}, {-1, 0, FALSE}, {5, -1, FALSE}, {9, 5, FALSE}};
    for (const auto& p : points) EXPECT_EQ(r.PtInRect(CPoint(p.x, p.y)), p.in) << p.x << "," << p.y;
    EXPECT_EQ(PtInRect(&r, CPoint(10, 4)), FALSE);
}

TEST(RectTest, EmptyAndNull)
{
    // Empty means a width or height of zero or less; null means all four edges are zero. Hence (5,
    // 5, 5, 10) is empty but not null.
    struct
    {
        CRect r;
        BOOL empty;
        BOOL null;
    } rows[] = {
        {CRect(0, 0, 0, 0), TRUE, TRUE},  {CRect(0, 0, 1, 1), FALSE, FALSE}, {CRect(5, 5, 5, 10), TRUE, FALSE},
        {CRect(10, 0, 0, 5), TRUE, FALSE}, {CRect(0, 5, 5, 0), TRUE, FALSE},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.r.IsRectEmpty(), row.empty);
        EXPECT_EQ(row.r.IsRectNull(), row.null);
    }
    // An inverted rectangle has negative extents; nothing normalises it unasked.
    EXPECT_EQ(CRect(10, 0, 0, 5).Width(), -10);
}

TEST(RectTest, IntersectAndUnionReportEmptiness)
{
    // Starts with non-zero edges so that the null check after the failed intersection proves the
    // result was overwritten.
    CRect out(1, 2, 3, 4);
    const CRect a(0, 0, 10, 10), b(10, 10, 20, 20), c(5, 5, 15, 15);
    EXPECT_FALSE(out.IntersectRect(&a, &b));
    EXPECT_TRUE(out.IsRectNull());
    EXPECT_TRUE(out.IntersectRect(&a, &c));
    EXPECT_EQ(out, CRect(5, 5, 10, 10));
    const CRect e1(3, 3, 3, 3), e2(8, 8, 1, 1);
    EXPECT_FALSE(out.UnionRect(&e1, &e2));
    EXPECT_TRUE(out.IsRectNull());
    EXPECT_TRUE(out.UnionRect(&a, &e1));
    EXPECT_EQ(out, a);
}

TEST(RectTest, PointsAndSizes)
{
    const CRect r(10, 20, 31, 41);
    // The odd sums show the rounding: (10 + 31) / 2 is 20 and (20 + 41) / 2 is 30, the halves
    // being dropped.
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 30));
    EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
    EXPECT_EQ(r.BottomRight(), CPoint(31, 41));
    EXPECT_EQ(r.Size(), CSize(21, 21));

    CPoint p(3, 4);
    p += CSize(1, 1);
    EXPECT_EQ(p, CPoint(4, 5));
    p -= CPoint(4, 5);
    EXPECT_EQ(p, CPoint(0, 0));
    // The right operand decides the result type: point minus point is a size, point minus size is
    // a point.
    EXPECT_EQ(CPoint(7, 9) - CPoint(2, 3), CSize(5, 6));
    EXPECT_EQ(CPoint(7, 9) - CSize(2, 3), CPoint(5, 6));
    EXPECT_EQ(-CPoint(1, -2), CPoint(-1, 2));
    EXPECT_EQ(CSize(1, 2) + CSize(3, 4), CSize(4, 6));
    EXPECT_NE(CSize(1, 2), CSize(2, 1));
    EXPECT_EQ(CPoint(1, 1) + CRect(0, 0, 2, 2), CRect(1, 1, 3, 3));
}

}  // namespace
