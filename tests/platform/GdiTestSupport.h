// Drawing test helpers: the GUI application the fonts need and a memory
// device context over a bitmap whose pixels the tests read.
#pragma once

#include <QApplication>
#include <QImage>

#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "QtTestApp.h"

namespace gditest {

inline void EnsureApp()
{
    testsupport::EnsureQtApp("gdi_test");
}

// A memory device context drawing on a w x h bitmap filled with a colour.
class Canvas
{
public:
    Canvas(int w, int h, COLORREF fill = RGB(0, 0, 0))
    {
        EnsureApp();
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
        dc.SetBkColor(RGB(255, 255, 255));
    }

    // The pixel at image coordinates.
    COLORREF At(int x, int y) const
    {
        const QRgb c = bitmap.GetImage()->pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    // Pixels of the colour within r (image coordinates).
    int Count(COLORREF c, const CRect& r) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += At(x, y) == c;
        return n;
    }
    int Count(COLORREF c) const { return Count(c, Whole()); }
    // The smallest rectangle around the pixels that are not the colour;
    // empty when there are none.
    CRect BoundsNot(COLORREF c) const
    {
        CRect box;
        bool any = false;
        const CRect all = Whole();
        for (int y = all.top; y < all.bottom; ++y)
            for (int x = all.left; x < all.right; ++x) {
                if (At(x, y) == c) continue;
                if (!any) box = CRect(x, y, x + 1, y + 1);
                box |= CRect(x, y, x + 1, y + 1);
                any = true;
            }
        return box;
    }
    CRect Whole() const
    {
        const CSize s = bitmap.GetSize();
        return CRect(0, 0, s.cx, s.cy);
    }
    QImage Snapshot() const { return bitmap.GetImage()->copy(); }

    CDC dc;
    CBitmap bitmap;
};

}  // namespace gditest
