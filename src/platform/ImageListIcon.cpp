/*
 * Turns one entry of an image list into an icon by handing MakeLazyIcon a closure that builds the
 * pixmap.
 */
#include "platform/ImageListIcon.h"

#include <QImage>
#include <QPixmap>

#include "platform/LazyIcon.h"
#include "platform/Picture.h"

namespace platform_detail {

QIcon ImageListIcon(const CImageList& images, int nImage)
{
    return MakeLazyIcon([images, nImage] {
        const CSize size = images.GetImageSize();
        QImage image(size.cx, size.cy, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so it is cleared first.
        image.fill(Qt::transparent);
        if (const QImage* pSource = images.GetPicture(nImage)) image = *pSource;
        return QIcon(QPixmap::fromImage(image));
    });
}

}  // namespace platform_detail
