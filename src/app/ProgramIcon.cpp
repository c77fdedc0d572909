#include "app/ProgramIcon.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "platform/LazyIcon.h"

QImage DrawProgramIcon(int nSize)
{
    // The same picture as the About box's (resource 128), at the size asked.
    QImage image(nSize, nSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/img/128.svg"));
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, nSize, nSize));
    return image;
}

QIcon MakeProgramIcon()
{
    // Drawn when the desktop first asks for it (some never do), not while
    // the program starts.
    return MakeLazyIcon([] {
        QIcon icon;
        for (int n : {16, 32, 48, 64, 128}) icon.addPixmap(QPixmap::fromImage(DrawProgramIcon(n)));
        return icon;
    });
}
