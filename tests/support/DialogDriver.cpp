/*
 * Feeds mouse and key events to windows through QTest, so that Qt itself picks the widget that
 * receives them. The dialog helpers send to the dialog's own window, with control positions mapped
 * into it; the on-screen helpers look up the top-level window under a global point for every press
 * and release. Typed keys follow the focus, so ActivateDialog belongs before them. The on-screen
 * clicks share QTest's button state and mouse timestamp, which decide whether two clicks make a
 * double-click.
 */
#include "DialogDriver.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "TestSupport.h"
#include "platform/Wnd.h"

namespace testsupport {

bool ActivateDialog(CWnd* pDlg)
{
    QWidget* w = pDlg->m_hWnd;
    w->activateWindow();
    return PumpUntil([w] { return QApplication::activeWindow() == w; }, 3000);
}

void ClickControl(CWnd* pDlg, int nID, ClickAt at)
{
    QWidget* dlg = pDlg->m_hWnd;
    QWidget* w = pDlg->GetDlgItem(nID)->m_hWnd;
    // Left and Right stay 4 pixels inside the edge: for a control 100 wide, x is 4, 50 or 96.
    const int x = at == ClickAt::Left ? 4 : at == ClickAt::Right ? w->width() - 4 : w->width() / 2;
    // The point is mapped from the control to the dialog, because the event goes to the dialog's
    // window and not to the control.
    QTest::mouseClick(dlg->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(dlg, QPoint(x, w->height() / 2)));
    QApplication::processEvents();
}

void TypeText(CWnd* pDlg, const char* pszText)
{
    for (const char* c = pszText; *c; ++c) QTest::keyClick(pDlg->m_hWnd->windowHandle(), *c);
}

void PressKey(CWnd* pDlg, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(pDlg->m_hWnd->windowHandle(), key, modifiers);
}

const char* GestureName(Gesture g)
{
    switch (g) {
    case Gesture::Click: return "click";
    case Gesture::SlowClick: return "slow click";
    case Gesture::DoubleClick: return "double-click";
    case Gesture::TripleClick: return "triple-click";
    case Gesture::Tab: return "Tab";
    case Gesture::AltLetter: return "Alt letter";
    }
    return "";
}

void MakeGesture(QWindow* pWindow, const QPoint& pt, Gesture g, char cLetter)
{
    switch (g) {
    case Gesture::Click: QTest::mouseClick(pWindow, Qt::LeftButton, Qt::NoModifier, pt); break;
    case Gesture::SlowClick:
        QTest::mousePress(pWindow, Qt::LeftButton, Qt::NoModifier, pt);
        // Running the event loop between the steps lets timers and queued calls act while the
        // button is down.
        PumpFor(40);
        QTest::mouseMove(pWindow, pt + QPoint(1, 0));
        PumpFor(40);
        QTest::mouseRelease(pWindow, Qt::LeftButton, Qt::NoModifier, pt + QPoint(1, 0));
        break;
    case Gesture::DoubleClick: QTest::mouseDClick(pWindow, Qt::LeftButton, Qt::NoModifier, pt); break;
    // A double-click followed by one more click at the same point.
    case Gesture::TripleClick:
        QTest::mouseDClick(pWindow, Qt::LeftButton, Qt::NoModifier, pt);
        QTest::mouseClick(pWindow, Qt::LeftButton, Qt::NoModifier, pt);
        break;
    case Gesture::Tab: QTest::keyClick(pWindow, Qt::Key_Tab); break;
    case Gesture::AltLetter: QTest::keyClick(pWindow, cLetter, Qt::AltModifier); break;
    }
    QApplication::processEvents();
}

namespace {

// Hidden windows are passed over; the result is null where no visible one covers the point.
QWindow* TopLevelAt(const QPoint& ptGlobal)
{
    // Windows are listed as they were made; a later one lies over an earlier.
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if ((*it)->isVisible() && (*it)->geometry().contains(ptGlobal)) return *it;
    return nullptr;
}

void LeftButtonOnScreen(const QPoint& ptGlobal, QEvent::Type type)
{
    QWindow* pWindow = TopLevelAt(ptGlobal);
    if (!pWindow) return;
    // The button state passed on is the one after the event: Left is set for a press and cleared
    // for a release.
    QTestPrivate::qtestMouseButtons.setFlag(Qt::LeftButton, type == QEvent::MouseButtonPress);
    // One millisecond per event keeps a double-click well inside Qt's interval: the presses come
    // at t+1 and t+3.
    QTest::lastMouseTimestamp += 1;
    qt_handleMouseEvent(pWindow, pWindow->mapFromGlobal(ptGlobal), ptGlobal, QTestPrivate::qtestMouseButtons,
                        Qt::LeftButton, type, Qt::NoModifier, QTest::lastMouseTimestamp);
    // Windows opened or closed by this event must take effect before the next lookup in
    // TopLevelAt.
    QApplication::processEvents();
}

}  // namespace

void ClickOnScreen(const QPoint& ptGlobal)
{
    LeftButtonOnScreen(ptGlobal, QEvent::MouseButtonPress);
    LeftButtonOnScreen(ptGlobal, QEvent::MouseButtonRelease);
    // Moves the clock past the double-click interval, so a following click counts as a new single
    // one.
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}

void DoubleClickOnScreen(const QPoint& ptGlobal)
{
    for (int i = 0; i < 2; ++i) {
        LeftButtonOnScreen(ptGlobal, QEvent::MouseButtonPress);
        LeftButtonOnScreen(ptGlobal, QEvent::MouseButtonRelease);
    }
    // The next click of the test makes no double-click with these.
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}

}  // namespace testsupport
