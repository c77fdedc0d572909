// The pixels behind a window. Blocks draw into them at any time, not only
// while the window paints: GetDC gives a device context on the image,
// ReleaseDC ends it and reports the rectangle it drew on, so the window can
// repaint just that part from the image. Independent of any widget class.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CDC;
class QImage;

namespace gdi_detail {
struct BitmapData;
}

class CBackingImage
{
public:
    // Told the image pixels (right and bottom edges outside) that were drawn.
    using TouchedCallback = std::function<void(const CRect& rcTouched)>;

    CBackingImage();
    CBackingImage(int cx, int cy);
    ~CBackingImage();
    CBackingImage(const CBackingImage&) = delete;
    CBackingImage& operator=(const CBackingImage&) = delete;

    void SetTouchedCallback(TouchedCallback callback);

    // Pixels that remain keep their content, new ones are black; a size
    // that is not positive leaves no pixels (drawing then does nothing).
    // FALSE when the pixels cannot be allocated.
    BOOL SetSize(int cx, int cy);
    CSize GetSize() const;
    // The pixels, for the window's paint.
    const QImage& GetImage() const;

    // A new device context on the image, with the default attributes; it
    // stays valid until ReleaseDC or the image goes.
    CDC* GetDC();
    // Ends a context from GetDC and reports what it drew; 0 for a context
    // that is not one of this image's.
    int ReleaseDC(CDC* pDC);
    // Reports what the contexts still out have drawn since the last report
    // (a tracker keeps its context for a whole drag).
    void FlushTouched();

private:
    void Report(const CRect& rc) const;

    std::shared_ptr<gdi_detail::BitmapData> m_surface;
    std::vector<std::unique_ptr<CDC>> m_dcs;
    TouchedCallback m_callback;
};
