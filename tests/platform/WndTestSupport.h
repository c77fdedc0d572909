// Window test helpers: the GUI application, running the event loop until
// something happened, and Qt input events sent to a window's widget.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <functional>

#include "platform/Wnd.h"
#include "QtTestApp.h"
#include "TestSupport.h"

namespace wndtest {

inline void EnsureApp()
{
    testsupport::EnsureQtApp("wnd_test");
}

// Runs the event loop until the condition holds or the time (scaled, see
// testsupport::WaitScale) is up; the condition's last value.
inline bool RunUntil(const std::function<bool()>& done, int ms = 3000)
{
    const int nLimit = testsupport::ScaledWaitMs(ms);
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > nLimit) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Outside a running loop deleteLater waits for this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

inline void RunFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

inline void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline void Key(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                const QString& text = QString())
{
    QKeyEvent e(type, key, mods, text);
    QApplication::sendEvent(w, &e);
}

inline void Wheel(QWidget* w, QPoint pos, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWheelEvent e(QPointF(pos), QPointF(w->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

}  // namespace wndtest
