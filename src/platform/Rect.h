// Points, sizes and rectangles in the system's integer pixel coordinates.
// A rectangle's right and bottom edges lie outside it: (0, 0, 10, 5) covers
// x 0..9 and y 0..4, is 10 wide and 5 high, and is empty when its width or
// height is zero or negative.
#pragma once

#include "platform/WinTypes.h"

// These structs have no constructors and so remain aggregates, which lets the classes below fill
// them with braces. CPoint, CSize and CRect add no data of their own, so a CRect can be handed
// over wherever an LPRECT is taken.
struct POINT
{
    LONG x;
    LONG y;
};

struct SIZE
{
    LONG cx;
    LONG cy;
};

struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

typedef POINT* LPPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

// The plain rectangle functions; the classes below use them.
inline BOOL SetRect(LPRECT r, int l, int t, int rt, int b)
{
    // A null pointer gives FALSE and nothing is written; the other functions below that change a
    // rectangle follow the same rule.
    if (!r) return FALSE;
    r->left = l; r->top = t; r->right = rt; r->bottom = b;
    return TRUE;
}
inline BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
inline BOOL CopyRect(LPRECT dst, LPCRECT src)
{
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}
// Null counts as empty, and so does a rectangle with swapped edges, such as (10, 0, 2, 5).
inline BOOL IsRectEmpty(LPCRECT r) { return !r || r->right <= r->left || r->bottom <= r->top; }
// Compares the edges, not the area: two empty rectangles at different places are unequal. A null
// on either side gives FALSE, even when both are null.
inline BOOL EqualRect(LPCRECT a, LPCRECT b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
// For (0, 0, 10, 5) the point (9, 4) is inside and (10, 4) is not. A rectangle with swapped edges
// contains no point, so normalize it first.
inline BOOL PtInRect(LPCRECT r, POINT pt)
{
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}
inline BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r) return FALSE;
    r->left += dx; r->right += dx; r->top += dy; r->bottom += dy;
    return TRUE;
}
// Moves each edge outwards, so the width grows by twice dx: (10, 10, 20, 20) inflated by 2 and 2
// becomes (8, 8, 22, 22). Negative amounts shrink it.
inline BOOL InflateRect(LPRECT r, int dx, int dy)
{
    if (!r) return FALSE;
    r->left -= dx; r->right += dx; r->top -= dy; r->bottom += dy;
    return TRUE;
}
// The common part of a and b; an empty result becomes (0, 0, 0, 0) and FALSE.
inline BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b)
{
    if (!dst || !a || !b) return FALSE;
    // Takes the inner edge on each side. The result is built in a local so that dst may be the
    // same rectangle as a or b, as in CRect's &= operator. Rectangles that merely touch have
    // nothing in common: (0, 0, 10, 10) and (10, 0, 20, 10) give left = right = 10, which is
    // empty.
    RECT r = { a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
               a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom };
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
// The smallest rectangle holding both; an empty one does not count. Both
// empty gives (0, 0, 0, 0) and FALSE.
inline BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b)
{
    if (!dst || !a || !b) return FALSE;
    // Emptiness is settled before the edges are compared, because the coordinates of an empty
    // rectangle would stretch the result: (0, 0, 0, 0) with (5, 5, 9, 9) has to give (5, 5, 9, 9),
    // not (0, 0, 9, 9).
    const BOOL emptyA = IsRectEmpty(a), emptyB = IsRectEmpty(b);
    if (emptyA && emptyB) {
        SetRectEmpty(dst);
        return FALSE;
    }
    if (emptyA) { *dst = *b; return TRUE; }
    if (emptyB) { *dst = *a; return TRUE; }
    // Takes the outer edge on each side, so a gap between the two is covered as well: (0, 0, 4, 4)
    // and (6, 6, 8, 8) give (0, 0, 8, 8).
    RECT r = { a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
               a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom };
    *dst = r;
    return TRUE;
}
// a without b, only when b cuts a whole band off one side of a; otherwise a.
// An empty result gives FALSE.
inline BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b)
{
    if (!dst || !a || !b) return FALSE;
    // Starts as a copy of a, which is the answer when the two do not overlap or b cuts off no
    // whole band. dst is written last, so it may be a or b.
    RECT r = *a;
    RECT common;
    if (IntersectRect(&common, a, b)) {
        // The overlap lies within a, so sharing both side edges with a means that b spans the full
        // width, even if b itself reaches further out.
        const bool fullWidth = common.left == a->left && common.right == a->right;
        const bool fullHeight = common.top == a->top && common.bottom == a->bottom;
        if (fullWidth && fullHeight) {
            SetRectEmpty(&r);
        } else if (fullWidth) {
            // With a = (0, 0, 10, 10) and b = (0, 0, 10, 4) the overlap touches the top, so the
            // top moves to 4 and (0, 4, 10, 10) is left. A band through the middle, such as (0, 3,
            // 10, 6), would leave two pieces, so neither branch applies and a stays whole.
            if (common.top == a->top) r.top = common.bottom;
            else if (common.bottom == a->bottom) r.bottom = common.top;
        } else if (fullHeight) {
            if (common.left == a->left) r.left = common.right;
            else if (common.right == a->right) r.right = common.left;
        }
    }
    *dst = r;
    if (IsRectEmpty(dst)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    return TRUE;
}

inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const POINT& a, const POINT& b) { return !(a == b); }
inline bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
inline bool operator!=(const SIZE& a, const SIZE& b) { return !(a == b); }
inline bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b); }
inline bool operator!=(const RECT& a, const RECT& b) { return !(a == b); }

// Declared ahead because members of CPoint name them as return types.
class CSize;
class CRect;

class CPoint : public POINT
{
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int ix, int iy) : POINT{ix, iy} {}
    CPoint(POINT pt) : POINT(pt) {}
    inline CPoint(SIZE sz);

    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(POINT pt) { Offset(pt.x, pt.y); }
    inline void Offset(SIZE sz);
    void SetPoint(int ix, int iy) { x = ix; y = iy; }

    CPoint& operator+=(POINT pt) { Offset(pt); return *this; }
    CPoint& operator-=(POINT pt) { Offset(-pt.x, -pt.y); return *this; }
    inline CPoint& operator+=(SIZE sz);
    inline CPoint& operator-=(SIZE sz);
    CPoint operator-() const { return CPoint(-x, -y); }
    inline CPoint operator+(SIZE sz) const;
    inline CPoint operator-(SIZE sz) const;
    CPoint operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
    // Point minus point is a distance and therefore a CSize; point minus SIZE above is again a
    // point.
    inline CSize operator-(POINT pt) const;
    inline CRect operator+(const RECT& r) const;
    inline CRect operator-(const RECT& r) const;
};

class CSize : public SIZE
{
public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(SIZE sz) : SIZE(sz) {}
    CSize(POINT pt) : SIZE{pt.x, pt.y} {}

    void SetSize(int x, int y) { cx = x; cy = y; }

    CSize& operator+=(SIZE sz) { cx += sz.cx; cy += sz.cy; return *this; }
    CSize& operator-=(SIZE sz) { cx -= sz.cx; cy -= sz.cy; return *this; }
    CSize operator+(SIZE sz) const { return CSize(cx + sz.cx, cy + sz.cy); }
    CSize operator-(SIZE sz) const { return CSize(cx - sz.cx, cy - sz.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT pt) const { return CPoint(pt.x + cx, pt.y + cy); }
    // The operands work in reverse: the size is taken from the point, so CSize(2, 3) - CPoint(10,
    // 10) is the point (8, 7).
    CPoint operator-(POINT pt) const { return CPoint(pt.x - cx, pt.y - cy); }
    inline CRect operator+(const RECT& r) const;
    inline CRect operator-(const RECT& r) const;
};

class CRect : public RECT
{
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // Null gives the zero rectangle instead of being dereferenced.
    CRect(LPCRECT r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}
    CRect(POINT pt, SIZE sz) : RECT{pt.x, pt.y, pt.x + sz.cx, pt.y + sz.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Negative when the edges are swapped; NormalizeRect makes it positive.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give
    // -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than IsRectEmpty: (5, 5, 5, 5) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
    BOOL EqualRect(LPCRECT r) const { return ::EqualRect(this, r); }

    // The :: is needed in these wrappers: inside the class the plain name finds the members, which
    // hide the global function of the same name.
    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    // With null the rectangle keeps its old value, and the FALSE of the global function is
    // dropped.
    void CopyRect(LPCRECT r) { ::CopyRect(this, r); }

    void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
    void InflateRect(SIZE sz) { InflateRect(sz.cx, sz.cy); }
    // The four fields of r are amounts for the four sides, not a position: (1, 2, 3, 4) moves left
    // out by 1, top by 2, right by 3 and bottom by 4. r must not be null.
    void InflateRect(LPCRECT r) { InflateRect(r->left, r->top, r->right, r->bottom); }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    // Shrinking by more than half the size swaps the edges: (0, 0, 4, 4) deflated by 3 becomes (3,
    // 3, 1, 1), which IsRectEmpty reports as empty.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE sz) { InflateRect(-sz.cx, -sz.cy); }
    void DeflateRect(LPCRECT r) { DeflateRect(r->left, r->top, r->right, r->bottom); }
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }

    void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
    void OffsetRect(POINT pt) { OffsetRect(pt.x, pt.y); }
    void OffsetRect(SIZE sz) { OffsetRect(sz.cx, sz.cy); }
    // right is set first because Width() still needs the old left. Moving edges 10 and 30 to x = 5
    // gives right = 25, then left = 5.
    void MoveToX(int x) { right = Width() + x; left = x; }
    void MoveToY(int y) { bottom = Height() + y; top = y; }
    void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
    void MoveToXY(POINT pt) { MoveToXY(pt.x, pt.y); }

    // Swaps the edges so that left <= right and top <= bottom.
    void NormalizeRect()
    {
        // Each axis is handled on its own: (10, 0, 2, 5) becomes (2, 0, 10, 5).
        if (left > right) { LONG t = left; left = right; right = t; }
        if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
    }

    BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
    BOOL SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    CRect& operator=(const RECT& r) { RECT::operator=(r); return *this; }
    CRect& operator+=(POINT pt) { OffsetRect(pt); return *this; }
    CRect& operator+=(SIZE sz) { OffsetRect(sz); return *this; }
    // Adding a rectangle pads the four sides by its fields, while adding a point or size moves the
    // whole rectangle.
    CRect& operator+=(LPCRECT r) { InflateRect(r); return *this; }
    CRect& operator-=(POINT pt) { OffsetRect(-pt.x, -pt.y); return *this; }
    CRect& operator-=(SIZE sz) { OffsetRect(-sz.cx, -sz.cy); return *this; }
    CRect& operator-=(LPCRECT r) { DeflateRect(r); return *this; }
    CRect& operator&=(const RECT& r) { ::IntersectRect(this, this, &r); return *this; }
    // An empty operand is ignored, so bounds can be collected by starting from a default CRect and
    // joining rectangles one by one.
    CRect& operator|=(const RECT& r) { ::UnionRect(this, this, &r); return *this; }
    CRect operator+(POINT pt) const { CRect r(*this); r.OffsetRect(pt); return r; }
    CRect operator+(SIZE sz) const { CRect r(*this); r.OffsetRect(sz); return r; }
    CRect operator+(LPCRECT rc) const { CRect r(*this); r.InflateRect(rc); return r; }
    CRect operator-(POINT pt) const { CRect r(*this); r.OffsetRect(-pt.x, -pt.y); return r; }
    CRect operator-(SIZE sz) const { CRect r(*this); r.OffsetRect(-sz.cx, -sz.cy); return r; }
    CRect operator-(LPCRECT rc) const { CRect r(*this); r.DeflateRect(rc); return r; }
    CRect operator&(const RECT& rc) const { CRect r; ::IntersectRect(&r, this, &rc); return r; }
    CRect operator|(const RECT& rc) const { CRect r; ::UnionRect(&r, this, &rc); return r; }
};

// These bodies stand after the classes because those that return a CSize or CRect need the
// complete type.
inline CPoint::CPoint(SIZE sz) : POINT{sz.cx, sz.cy} {}
inline void CPoint::Offset(SIZE sz) { Offset(sz.cx, sz.cy); }
inline CPoint& CPoint::operator+=(SIZE sz) { Offset(sz.cx, sz.cy); return *this; }
inline CPoint& CPoint::operator-=(SIZE sz) { Offset(-sz.cx, -sz.cy); return *this; }
inline CPoint CPoint::operator+(SIZE sz) const { return CPoint(x + sz.cx, y + sz.cy); }
inline CPoint CPoint::operator-(SIZE sz) const { return CPoint(x - sz.cx, y - sz.cy); }
inline CSize CPoint::operator-(POINT pt) const { return CSize(x - pt.x, y - pt.y); }
inline CRect CPoint::operator+(const RECT& r) const { CRect rc(r); rc.OffsetRect(x, y); return rc; }
// Moves r back by the point: CPoint(3, 4) - CRect(10, 10, 20, 20) gives (7, 6, 17, 16).
inline CRect CPoint::operator-(const RECT& r) const { CRect rc(r); rc.OffsetRect(-x, -y); return rc; }
inline CRect CSize::operator+(const RECT& r) const { CRect rc(r); rc.OffsetRect(cx, cy); return rc; }
inline CRect CSize::operator-(const RECT& r) const { CRect rc(r); rc.OffsetRect(-cx, -cy); return rc; }
