// Window test helpers: the GUI application, running the event loop until
// something happened, and Qt input events sent to a window's widget.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <sys/wait.h>

#include "ChildProcess.h"

#include "platform/Wnd.h"
#include "QtTestApp.h"
#include "DisplayRun.h"
#include "TestSupport.h"

namespace wndtest {

inline void EnsureApp()
{
    testsupport::EnsureQtApp("wnd_test");
}

// Runs the event loop until the condition holds or the time (scaled,
// following the load: testsupport::ScaledLimit) is up; the condition's last
// value.
inline bool RunUntil(const std::function<bool()>& done, int ms = 3000)
{
    testsupport::ScaledLimit limit(ms);
    while (!done()) {
        if (limit.Passed()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Outside a running loop deleteLater waits for this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Runs the event loop for ms; what is already waiting is handled at least
// once, however late the thread runs.
inline void RunFor(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (t.elapsed() < ms);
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

using testsupport::RunTestsOnDisplay;

}  // namespace wndtest
