// What the window manager and the rest of the program are told about the
// program's secondary top-level windows: owned helpers (floating bars,
// captionless dialogs) keep off the task bar and the pager, and labels (the
// tips over a surface such as the chart view) go away when a dialog opens or
// the pointer leaves their surface.
#pragma once

#include <functional>

#include "platform/WinTypes.h"

class CWnd;
class QWidget;

// Makes the popup a label of the surface window (a tip beside the pointer
// over it): it is dismissed when any dialog shows, when the pointer leaves
// the surface, and when it enters a window that is neither the surface nor a
// label. Dismissing runs onDismiss, or hides the window without one.
void MakeLabelOf(CWnd* pLabel, CWnd* pSurface, std::function<void()> onDismiss = {});

// A helper window that is no label (a chart's floating data window) goes
// with its owner: it steps aside while the owner is minimised or hidden and
// while a modal dialog the owner does not own is open, and comes back when
// they end. TRUE when the window is shown or only stepped aside.
BOOL IsHelperShown(const CWnd* pHelper);

// A floating bar (the drawing tools, the replay controls) takes clicks, never
// the keyboard: neither it nor its controls take the focus, it shows without
// activation and without a task-bar button, and a key that still reaches it
// (a window manager that focused it on a click) goes to the window that has
// the focus in the owner's top-level window, which is made active again.
void MakeKeylessBar(CWnd* pBar, CWnd* pOwner);

// Asks the window manager, as a task bar asks it, to show a shown top-level
// window maximised or not, whatever the toolkit believes its state to be:
// one shown again from the notification area may come back in another state
// than the one the toolkit kept for it. Nothing where the desktop has no such
// window manager.
void AskWindowManagerMaximized(CWnd* pWnd, BOOL bMaximized);
// Asks the window manager, as a task bar asks it, to show a top-level window
// it holds minimised (and activate it), whatever the toolkit believes its
// state to be: the toolkit's own restore of a window the window manager
// minimised did not always reach it. Nothing where the desktop has no such
// window manager.
void AskWindowManagerShown(CWnd* pWnd);
// Whether the window manager shows a top-level window maximised, as its
// state on the window says: 1 or 0, -1 where that cannot be known.
int IsMaximizedByWindowManager(const CWnd* pWnd);
// Whether the window manager holds a top-level window minimised (hidden), as
// its state on the window says: 1 or 0, -1 where that cannot be known.
int IsMinimizedByWindowManager(const CWnd* pWnd);

namespace platform_detail {

// The window gets no task-bar or pager entry whenever it is shown; one shown
// without activation is not flagged as asking for attention either (the
// window manager marks a window it did not focus, and lists it for that).
void KeepOffTaskbar(QWidget* pTopLevel);
bool IsKeptOffTaskbar(const QWidget* pTopLevel);

// The label is hidden when any dialog shows, when the surface reports that
// the pointer left it, and when the pointer enters a widget that is neither
// the surface nor a label (a child window over the surface, another window).
void MakeLabelOf(QWidget* pLabel, QWidget* pSurface, std::function<void()> onDismiss);
bool IsLabel(const QWidget* pWidget);

// Makes the captionless popup a helper that goes with its owner (its parent
// widget's window). Show asks HoldHelper first: TRUE means the helper must
// stay aside for now and will show when its owner is back; a hide asked by
// the program (ReleaseHelper) ends that wish.
void KeepWithOwner(QWidget* pHelper);
bool HoldHelper(QWidget* pHelper);
void ReleaseHelper(QWidget* pHelper);
bool IsHeldHelper(const QWidget* pHelper);

}  // namespace platform_detail
