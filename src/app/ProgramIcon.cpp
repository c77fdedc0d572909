#include "app/ProgramIcon.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/LazyIcon.h"

QImage DrawProgramIcon(int nSize)
{
    QImage image(nSize, nSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = nSize;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 20, 20));
    painter.drawRoundedRect(QRectF(0, 0, s, s), s / 6, s / 6);
    QPainterPath line;
    line.moveTo(s * 0.15, s * 0.75);
    line.lineTo(s * 0.38, s * 0.50);
    line.lineTo(s * 0.55, s * 0.62);
    line.lineTo(s * 0.85, s * 0.25);
    painter.setPen(QPen(Qt::white, s / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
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
