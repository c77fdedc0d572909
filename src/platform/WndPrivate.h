// Inside the window layer: the widgets of plain windows and dialogs and the
// routing of Qt events to a window's handlers. Not for callers.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/Wnd.h"

class QAbstractItemDelegate;

class QKeyEvent;
class QLineEdit;
class QPaintEvent;
class CDialog;

namespace platform_detail {

// The widget of a window made with CWnd::Create.
class WndWidget : public QWidget
{
public:
    WndWidget(QWidget* parent, Qt::WindowFlags flags);
    ~WndWidget() override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

// The widget of a CDialog.
class DialogWidget : public QDialog
{
public:
    explicit DialogWidget(QWidget* parent);
    ~DialogWidget() override;

    void reject() override;
    void accept() override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class WndEvents
{
public:
    // Routes a Qt event of a window's own widget to its handlers; true when
    // the event was taken.
    static bool Route(CWnd* pWnd, QWidget* pWidget, QEvent* e, bool bKeys);
    static void Paint(CWnd* pWnd, QWidget* pWidget, QPaintEvent* e);
    // The window has a new size: it is erased and drawn whole on its next paint.
    static void TakeNewSize(CWnd* pWnd, const QSize& s);
    // The widget is being deleted by Qt: OnDestroy, then the window lets go.
    static void WidgetGone(CWnd* pWnd);
    // Gives the control's widget to another window object (DDX_Control).
    static void MoveControl(CWnd* pFrom, CWnd& to);
    // The protected handlers, for the layer's own classes.
    static BOOL Command(CWnd* pWnd, UINT nID, UINT nCode) { return pWnd->OnCommand(nID, nCode); }
    static BOOL Notify(CWnd* pWnd, UINT nID, NMHDR* pHdr, LRESULT* pResult)
    {
        return pWnd->OnNotify(nID, pHdr, pResult);
    }
    static void Close(CWnd* pWnd) { pWnd->OnClose(); }
    static void SetFocusHandlers(CWnd* pGot, CWnd* pLost);

    // The filter that gives PreTranslateMessage every key and mouse message
    // and keeps the key state; installed with the first window.
    static void EnsureAppFilter();
};

// The key state the application filter keeps (GetKeyState).
void NoteKeyEvent(QKeyEvent* e, bool bDown);

// The sibling controls from pFirst up to (not including) the next one that
// starts a group (WS_GROUP), in the order they were made.
std::vector<CWnd*> GroupFrom(CWnd* pFirst);
// The control that starts the group pCtrl is in.
CWnd* GroupStartOf(CWnd* pCtrl);

// A window style with a caption: both of its bits (WS_BORDER alone is a
// thin frame, no caption).
inline bool HasCaption(DWORD dwStyle)
{
    return (dwStyle & WS_CAPTION) == WS_CAPTION;
}

// Rectangles between the system's form and Qt's.
inline QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline CRect FromQRect(const QRect& r)
{
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

// Tells the parent of the widget's control the notification.
void NotifyOwner(QWidget* w, UINT nCode);

// The program writes a single-line edit's text. What the user typed into
// the field that has the keyboard stays while the write comes from the
// program's own work (a timer, a reply, a posted message); into a field the
// user is in and has typed nothing, a figure goes selected whole, so the
// next key replaces it.
void SetLineEditText(QLineEdit* e, const QString& text);

// Mouse flags of a Qt event.
UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);

// GBK byte offset in a text to its character index, and back.
int CharIndexFromGbkOffset(const QString& text, int nOffset);
int GbkOffsetFromCharIndex(const QString& text, int nIndex);
// The text of a GBK literal or string for Qt.
QString Q(LPCTSTR gbk);

// Keeps a top-level window in front of the window that was active when it
// was made, without making it that window's child: a child hides (ending its
// modal loop) and is deleted with its parent, so a box or dialog opened over
// a passing window (a progress window that hides when its work is done) would
// vanish or be freed under its caller.
void KeepInFrontOf(QWidget* pTopLevel, QWidget* pActive);

// While a modal dialog or message box runs, the windows it is not part of
// take no input (as owners it disabled): true for such a widget.
bool IsBlockedByModal(const QWidget* w);

// Spans a modal window's run (a dialog, a box, a file chooser): when it ends,
// the keyboard goes back to the widget that had it when the window opened, as
// a dialog manager gives it back to the owner. Without a window manager (or
// before it acts) no window would be active and typed keys would reach
// nothing. A window activated meanwhile keeps the keyboard.
class ModalFocusReturn
{
public:
    ModalFocusReturn();
    ~ModalFocusReturn();
    ModalFocusReturn(const ModalFocusReturn&) = delete;
    ModalFocusReturn& operator=(const ModalFocusReturn&) = delete;

private:
    QPointer<QWidget> m_before;
};

// The row delegate of the list box, the report list and the tree: rows as
// high as the font's glyphs reach, the parts under the baseline ("_")
// included, and nSpare pixels more.
QAbstractItemDelegate* NewListRowDelegate(QObject* pParent, int nSpare);

}  // namespace platform_detail
