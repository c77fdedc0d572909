/*
 * Answers each index from Qt's primary screen, the application's widget style or fixed numbers.
 */
#include "platform/SystemMetrics.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

int GetSystemMetrics(int nIndex)
{
    QScreen* pScreen = QGuiApplication::primaryScreen();
    // Without a screen the work area is this same rectangle, so SM_CYFULLSCREEN gives 768 - 22 =
    // 746.
    const QRect screen = pScreen ? pScreen->geometry() : QRect(0, 0, 1024, 768);
    const QRect work = pScreen ? pScreen->availableGeometry() : screen;
    constexpr int kCaption = 22;
    switch (nIndex) {
    case SM_CXSCREEN: return screen.width();
    case SM_CYSCREEN: return screen.height();
    case SM_CYCAPTION: return kCaption;
    case SM_CYMENU: return 20;
    case SM_CXFULLSCREEN: return work.width();
    case SM_CYFULLSCREEN: return work.height() - kCaption;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CYSMCAPTION: return 16;
    // The style belongs to QApplication; with no application, or one without widgets, the cast
    // gives null and 16 is used.
    case SM_CXVSCROLL: return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    case SM_CXEDGE: return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 2;
    // Twice the 4 returned for SM_CXFRAME: a work area 1920 wide gives 1928.
    case SM_CXMAXIMIZED: return work.width() + 8;
    case SM_CYMAXIMIZED: return work.height() + 8;
    case SM_CXVIRTUALSCREEN: return pScreen ? pScreen->virtualGeometry().width() : screen.width();
    default: return 0;
    }
}
