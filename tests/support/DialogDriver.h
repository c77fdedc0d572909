// Works a dialog as a user does, through its window: it takes the keyboard,
// a click lands on a control where the pointer is, and keys go wherever the
// focus is. Nothing of the dialog's own handling is called directly.
#pragma once

#include <Qt>

class CWnd;
class QPoint;
class QWindow;

namespace testsupport {

// Where in the control a click lands.
enum class ClickAt { Left, Middle, Right };

// The dialog is the active window (a dialog the user opened is); FALSE when
// it did not become one in time.
bool ActivateDialog(CWnd* pDlg);
// A left click on the control through the dialog's window; the calls the
// click left queued (a selection the dialog makes again) have run after it.
void ClickControl(CWnd* pDlg, int nID, ClickAt at = ClickAt::Middle);
// Each character typed through the dialog's window.
void TypeText(CWnd* pDlg, const char* pszText);
// One key, with modifiers, through the dialog's window.
void PressKey(CWnd* pDlg, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The ways a user comes into a field: with the mouse at a point of it, or
// with the keyboard from the control before it.
enum class Gesture { Click, SlowClick, DoubleClick, TripleClick, Tab, AltLetter };
const char* GestureName(Gesture g);
// Makes the gesture through the window system at the point of the window (a
// slow click: the button held a while, the hand shaking a pixel); Tab and the
// Alt letter (cLetter, lower case) are keys to the window.
void MakeGesture(QWindow* pWindow, const QPoint& pt, Gesture g, char cLetter = 0);

// A double-click at a point of the screen as a window system gives it: each
// press and release goes to the top-level window under the pointer at that
// moment (of those there, the one shown last, as a window manager stacks a
// window it maps), and the two clicks come quick enough to make one
// double-click. A window the first click showed there takes the second.
void DoubleClickOnScreen(const QPoint& ptGlobal);
// One click so.
void ClickOnScreen(const QPoint& ptGlobal);

}  // namespace testsupport
