// Qt events to the window handlers: mouse, keys, wheel, size, focus and
// paint; the application filter behind PreTranslateMessage; cursors and the
// key state.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindowStateChangeEvent>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>
#include <set>

#include "platform/Accel.h"
#include "platform/BackingImage.h"
#include "platform/Dc.h"
#include "platform/Gbk.h"
#include "platform/GdiData.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

namespace {

// The key state GetKeyState reports, kept from the input events seen: the
// keys down, and the modifiers as the last key or mouse event carried them.
// Every event carries the keyboard's own modifier state, so a release that
// went to no window of the program (Alt let go while a dialog opened over a
// window that takes no input) leaves no modifier held past the next event.
std::set<UINT> g_keysDown;
Qt::KeyboardModifiers g_modifiers;
// The widget whose mouse handler runs (SetCursor's target).
QPointer<QWidget> g_mouseWidget;
HCURSOR g_cursor = 0;
QPointer<QWidget> g_cursorWidget;

struct KeyPair
{
    int qt;
    UINT vk;
};

const KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB}, {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT}, {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Help, VK_HELP}, {Qt::Key_Meta, VK_LWIN}, {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_Equal, VK_OEM_PLUS}, {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA}, {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2}, {Qt::Key_Question, VK_OEM_2}, {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5}, {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
    // Shifted digits on a US keyboard give their digit key.
    {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

bool IsExtendedKey(UINT vk)
{
    switch (vk) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT:
    case VK_DOWN: case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK:
        return true;
    default:
        return false;
    }
}

UINT KeyVk(const QKeyEvent* k)
{
    return VirtualKeyFromQtKey(k->key(), (k->modifiers() & Qt::KeypadModifier) != 0);
}

// lParam of a key message: repeat count, scan code, extended, Alt, repeat.
LPARAM KeyLParam(const QKeyEvent* k, UINT vk, bool bDown)
{
    UINT flags = k->nativeScanCode() & 0xFF;
    if (IsExtendedKey(vk)) flags |= KF_EXTENDED;
    if (k->modifiers() & Qt::AltModifier) flags |= KF_ALTDOWN;
    if (bDown && k->isAutoRepeat()) flags |= KF_REPEAT;
    if (!bDown) flags |= KF_REPEAT | KF_UP;
    return MAKELPARAM(1, flags);
}

// The bytes WM_CHAR carries for a key press: the GBK bytes of its text, or
// the control codes the system gives for keys that type none.
std::string KeyChars(const QKeyEvent* k, UINT vk)
{
    const QString text = k->text();
    if (!text.isEmpty()) {
        if (text.size() == 1 && text[0].unicode() == 0x7F) return std::string();  // Delete types nothing
        return QStringToGbk(text).str();
    }
    if (k->modifiers() & Qt::AltModifier) return std::string();
    switch (vk) {
    case VK_RETURN: return std::string(1, '\r');
    case VK_BACK: return std::string(1, '\b');
    case VK_ESCAPE: return std::string(1, '\x1b');
    case VK_TAB: return (k->modifiers() & Qt::ControlModifier) ? std::string() : std::string(1, '\t');
    case VK_SPACE: return std::string(1, ' ');
    default: break;
    }
    if ((k->modifiers() & Qt::ControlModifier) && vk >= 'A' && vk <= 'Z')
        return std::string(1, static_cast<char>(vk - 'A' + 1));
    return std::string();
}

UINT MouseMessage(QEvent::Type type, Qt::MouseButton button)
{
    const int base = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : button == Qt::MiddleButton ? 2 : -1;
    if (base < 0) return 0;
    static const UINT down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT dbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN};
    switch (type) {
    case QEvent::MouseButtonPress: return down[base];
    case QEvent::MouseButtonRelease: return up[base];
    case QEvent::MouseButtonDblClick: return dbl[base];
    default: return 0;
    }
}

Qt::CursorShape ShapeOf(HCURSOR c)
{
    switch (c) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_UPARROW: return Qt::UpArrowCursor;
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_APPSTARTING: return Qt::BusyCursor;
    default: return Qt::ArrowCursor;
    }
}

void ApplyCursor(QWidget* target)
{
    if (g_cursorWidget && g_cursorWidget != target) g_cursorWidget->unsetCursor();
    g_cursorWidget = target;
    if (!target) return;
    if (g_cursor) target->setCursor(ShapeOf(g_cursor));
    else target->unsetCursor();
}

// Messages of a Qt input event for PreTranslateMessage: one for a mouse
// event, the key message and then one WM_CHAR per GBK byte for a key.
std::vector<MSG> MessagesOf(QWidget* w, QEvent* e)
{
    std::vector<MSG> out;
    MSG m{};
    m.hwnd = w;
    const QPoint cursor = QCursor::pos();
    m.pt = {cursor.x(), cursor.y()};
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        m.message = e->type() == QEvent::MouseMove ? WM_MOUSEMOVE : MouseMessage(e->type(), me->button());
        if (!m.message) break;
        const QPoint p = me->position().toPoint();
        const QPoint g = me->globalPosition().toPoint();
        m.wParam = MouseFlags(me->buttons(), me->modifiers());
        m.lParam = MAKELPARAM(p.x(), p.y());
        m.pt = {g.x(), g.y()};
        m.time = static_cast<DWORD>(me->timestamp());
        out.push_back(m);
        break;
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        const int delta = we->angleDelta().y();
        if (delta == 0) break;
        const QPoint g = we->globalPosition().toPoint();
        m.message = WM_MOUSEWHEEL;
        m.wParam = MAKEWPARAM(MouseFlags(we->buttons(), we->modifiers()), delta);
        m.lParam = MAKELPARAM(g.x(), g.y());
        m.pt = {g.x(), g.y()};
        m.time = static_cast<DWORD>(we->timestamp());
        out.push_back(m);
        break;
    }
    case QEvent::InputMethod: {
        // Text the input method commits (a Chinese word typed in pinyin)
        // comes as the characters of a key press would: one WM_CHAR per GBK
        // byte, so a double-byte character arrives as its two codes.
        m.message = WM_CHAR;
        m.lParam = MAKELPARAM(1, 0);
        // Held here: a loop over a member of the temporary would outlive it.
        const CString text = QStringToGbk(static_cast<QInputMethodEvent*>(e)->commitString());
        for (unsigned char c : text.str()) {
            m.wParam = c;
            out.push_back(m);
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        const UINT vk = KeyVk(ke);
        const bool down = e->type() == QEvent::KeyPress;
        const bool alt = (ke->modifiers() & Qt::AltModifier) && vk != VK_MENU;
        m.time = static_cast<DWORD>(ke->timestamp());
        if (vk) {
            m.message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            m.wParam = vk;
            m.lParam = KeyLParam(ke, vk, down);
            out.push_back(m);
        }
        if (down && !alt)
            for (unsigned char c : KeyChars(ke, vk)) {
                m.message = WM_CHAR;
                m.wParam = c;
                m.lParam = KeyLParam(ke, vk, true);
                out.push_back(m);
            }
        break;
    }
    default: break;
    }
    return out;
}

// Whether the event is a copy that Qt hands on to a parent after a child
// let it pass; the child's delivery already went through the filter.
bool IsPropagated(QWidget* w, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus != w && w->isAncestorOf(focus);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel: {
        if (QWidget::mouseGrabber() == w) return false;
        const QPointF p = e->type() == QEvent::Wheel ? static_cast<QWheelEvent*>(e)->position()
                                                     : static_cast<QMouseEvent*>(e)->position();
        QWidget* child = w->childAt(p.toPoint());
        return child && child->isVisible();
    }
    default: return false;
    }
}

bool IsDialogWindow(const QWidget* w)
{
    return w->isWindow() && (qobject_cast<const QDialog*>(w) || w->isModal());
}

// From the window the message is for up through its parents, as far as the
// dialog (or message box) it was typed in: that dialog and its controls own
// the message, so no owner of the dialog (another dialog, the frame with its
// accelerators) sees it. Owned windows that are no dialog hand it on.
BOOL RunPreTranslate(MSG* m)
{
    // The frame's keys come first in its other windows, which hand on only
    // what they do not take themselves.
    if (TranslateFrameAccelerator(m)) return TRUE;
    for (QPointer<QWidget> w = m->hwnd; w; w = w->parentWidget()) {
        if (CWnd* p = CWnd::FromHandlePermanent(w))
            if (p->PreTranslateMessage(m)) return TRUE;
        if (!w || IsDialogWindow(w)) break;
    }
    return FALSE;
}

// A control that takes a key's text as input: an edit of any kind (the tree's
// label editor and password fields among them), a combo box, whose list
// typing also searches, and a spin box.
bool TakesTypedText(const QObject* o)
{
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o) ||
           qobject_cast<const QTextEdit*>(o) || qobject_cast<const QComboBox*>(o) ||
           qobject_cast<const QAbstractSpinBox*>(o);
}

// An Alt chord is a command, never text. Its shortcut (a dialog's mnemonic,
// the menu bar's) has had its turn before the press comes; the control gets
// the press without its text, so the key does whatever else it does there
// and inserts no letter.
bool DeliverAltChordWithoutText(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (!(k->modifiers() & Qt::AltModifier) || k->text().isEmpty() || !TakesTypedText(o)) return false;
    QKeyEvent bare(k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                   k->nativeModifiers(), QString(), k->isAutoRepeat(), static_cast<quint16>(k->count()));
    QCoreApplication::sendEvent(o, &bare);
    // The copy went its own way up the parents: the original stops here.
    e->accept();
    return true;
}

// A double-click is two quick presses on one window, as the system makes
// it. Qt makes one of two quick presses wherever they fall, so a window that
// the first click showed under the pointer (a viewer opened over the row
// clicked) would take the second press as a double-click of its own: there
// it is a press only. TRUE for such a double-click, which goes no further.
bool IsDoubleClickOfAnotherWindow(QObject* o, const QEvent* e)
{
    static QPointer<QWindow> s_lastPress, s_pressBefore;
    auto* pWindow = qobject_cast<QWindow*>(o);
    if (!pWindow) return false;
    if (e->type() == QEvent::MouseButtonPress) {
        s_pressBefore = s_lastPress;
        s_lastPress = pWindow;
        return false;
    }
    return e->type() == QEvent::MouseButtonDblClick && s_pressBefore != pWindow;
}

class AppFilter : public QObject
{
public:
    AppFilter()
    {
        connect(qApp, &QApplication::focusChanged, this, [](QWidget* old, QWidget* now) {
            WndEvents::SetFocusHandlers(CWnd::FromHandlePermanent(now), CWnd::FromHandlePermanent(old));
        });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The copy without the text comes through here in its turn.
        if (DeliverAltChordWithoutText(o, e)) return true;
        if (IsDoubleClickOfAnotherWindow(o, e)) return true;
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            NoteKeyEvent(static_cast<QKeyEvent*>(e), e->type() != QEvent::KeyRelease);
            if (e->type() == QEvent::ShortcutOverride) return false;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            g_modifiers = static_cast<QMouseEvent*>(e)->modifiers();
            break;
        case QEvent::Wheel: break;
        case QEvent::InputMethod: break;
        default: return false;
        }
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (IsPropagated(w, e)) return false;
        std::vector<MSG> msgs = MessagesOf(w, e);
        if (msgs.empty()) return false;
        for (size_t i = 0; i < msgs.size(); ++i) {
            if (!RunPreTranslate(&msgs[i])) continue;
            // A key message taken: the whole key press is. When only its
            // characters were taken, the window still gets the key itself.
            if (i > 0 && msgs[0].message == WM_KEYDOWN) {
                if (CWnd* target = CWnd::FromHandlePermanent(w)) {
                    if (target->GetBackingImage())
                        target->SendMessage(msgs[0].message, msgs[0].wParam, msgs[0].lParam);
                }
            }
            e->accept();
            return true;
        }
        return false;
    }
};

}  // namespace

UINT platform_detail::MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

void platform_detail::NoteKeyEvent(QKeyEvent* e, bool bDown)
{
    // A modifier key's own event carries the state from before it: its press
    // without it, its release with it.
    Qt::KeyboardModifiers mods = e->modifiers();
    Qt::KeyboardModifier own = Qt::NoModifier;
    switch (e->key()) {
    case Qt::Key_Shift: own = Qt::ShiftModifier; break;
    case Qt::Key_Control: own = Qt::ControlModifier; break;
    case Qt::Key_Alt: own = Qt::AltModifier; break;
    case Qt::Key_Meta: own = Qt::MetaModifier; break;
    default: break;
    }
    if (own != Qt::NoModifier) mods.setFlag(own, bDown);
    g_modifiers = mods;
    const UINT vk = KeyVk(e);
    if (!vk) return;
    if (bDown) g_keysDown.insert(vk);
    else g_keysDown.erase(vk);
}

UINT VirtualKeyFromQtKey(int qtKey, bool keypad)
{
    if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + (qtKey - Qt::Key_0);
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Period: return VK_DECIMAL;
        case Qt::Key_Slash: return VK_DIVIDE;
        default: break;
        }
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
    for (const KeyPair& k : kKeys)
        if (k.qt == qtKey) return k.vk;
    return 0;
}

int QtKeyFromVirtualKey(UINT vk)
{
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + static_cast<int>(vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    switch (vk) {
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_DECIMAL: return Qt::Key_Period;
    case VK_DIVIDE: return Qt::Key_Slash;
    default: break;
    }
    for (const KeyPair& k : kKeys)
        if (k.vk == vk) return k.qt;
    return 0;
}

// --- the widget of a plain window

WndWidget::WndWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    // The system's input method serves every window: Chinese is typed in it.
    setAttribute(Qt::WA_InputMethodEnabled);
}

WndWidget::~WndWidget()
{
    if (CWnd* owner = CWnd::FromHandlePermanent(this)) WndEvents::WidgetGone(owner);
}

bool WndWidget::event(QEvent* e)
{
    CWnd* owner = CWnd::FromHandlePermanent(this);
    if (owner && WndEvents::Route(owner, this, e, true)) return true;
    return QWidget::event(e);
}

void WndWidget::paintEvent(QPaintEvent* e)
{
    if (CWnd* owner = CWnd::FromHandlePermanent(this)) WndEvents::Paint(owner, this, e);
}

// --- routing

void WndEvents::Paint(CWnd* pWnd, QWidget* pWidget, QPaintEvent* e)
{
    const QRect r = e->rect();
    if (pWnd->m_bPaintsNothing && !pWnd->HasBackingPixels()) {
        SetRectEmpty(&pWnd->m_rcDirty);
        pWnd->m_bEraseDirty = FALSE;
        QPainter p(pWidget);
        p.fillRect(r, pWnd->m_crErase != CLR_INVALID ? gdi_detail::ToQColor(pWnd->m_crErase) : QColor(0, 0, 0));
        return;
    }
    pWnd->PaintFromBacking(CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
    if (!pWnd->m_pBacking) return;
    const QImage& image = pWnd->m_pBacking->GetImage();
    if (image.isNull()) return;
    QPainter p(pWidget);
    p.drawImage(r, image, r);
}

void WndEvents::TakeNewSize(CWnd* pWnd, const QSize& s)
{
    pWnd->m_sizeLast = {s.width(), s.height()};
    pWnd->EnsureBackingObject();
    pWnd->m_rcDirty = CRect(0, 0, s.width(), s.height());
    pWnd->m_bEraseDirty = TRUE;
}

bool WndEvents::Route(CWnd* pWnd, QWidget* pWidget, QEvent* e, bool bKeys)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel: {
        const std::vector<MSG> msgs = MessagesOf(pWidget, e);
        if (msgs.empty()) return false;
        const MSG& m = msgs.front();
        QPointer<QWidget> previous = g_mouseWidget;
        g_mouseWidget = pWidget;
        // Each move outside a capture brings back the window's own cursor
        // unless the handler sets one again, as the system does.
        if (m.message == WM_MOUSEMOVE && !QWidget::mouseGrabber() && g_cursor && g_cursorWidget == pWidget) {
            g_cursor = 0;
            ApplyCursor(pWidget);
        }
        if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN) {
            if (pWidget->focusPolicy() & Qt::ClickFocus) pWidget->setFocus(Qt::MouseFocusReason);
        }
        pWnd->DispatchToHandlers(m.message, m.wParam, m.lParam);
        g_mouseWidget = previous;
        e->accept();
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod: {
        if (!bKeys) return false;
        // Esc in a plain window of a dialog is the dialog's cancel, as a
        // dialog manager gives it: the key goes on to the dialog untouched.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Cancel) &&
            !pWidget->isWindow() && qobject_cast<QDialog*>(pWidget->window()))
            return false;
        QPointer<QWidget> guard(pWidget);
        for (const MSG& m : MessagesOf(pWidget, e)) {
            if (!guard || CWnd::FromHandlePermanent(pWidget) != pWnd) break;
            pWnd->DispatchToHandlers(m.message, m.wParam, m.lParam);
        }
        e->accept();
        return true;
    }
    case QEvent::Resize: {
        const QSize s = pWidget->size();
        if (s.width() == pWnd->m_sizeLast.cx && s.height() == pWnd->m_sizeLast.cy) return false;
        TakeNewSize(pWnd, s);
        const UINT type = pWidget->isMinimized() ? SIZE_MINIMIZED
                          : pWidget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
        pWnd->OnSize(type, s.width(), s.height());
        return false;
    }
    case QEvent::WindowStateChange: {
        // Minimising, maximising and restoring are size changes of their kind
        // to the handlers, also when the size stays (a window maximised from
        // the start has no other size to go back to).
        if (!pWidget->isWindow()) return false;
        auto* se = static_cast<QWindowStateChangeEvent*>(e);
        if (pWidget->isMinimized()) {
            if (!(se->oldState() & Qt::WindowMinimized))
                pWnd->OnSize(SIZE_MINIMIZED, pWidget->width(), pWidget->height());
            return false;
        }
        // The state can come before the size it brings (a window maximised
        // before it is first shown): the new size is erased and drawn whole
        // here, since the resize that follows looks like no change.
        const QSize s = pWidget->size();
        if (s.width() != pWnd->m_sizeLast.cx || s.height() != pWnd->m_sizeLast.cy) TakeNewSize(pWnd, s);
        pWnd->OnSize(pWidget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED, s.width(), s.height());
        return false;
    }
    case QEvent::Move: {
        const QPoint p = pWidget->isWindow() ? pWidget->mapToGlobal(QPoint(0, 0)) : pWidget->pos();
        pWnd->OnMove(p.x(), p.y());
        return false;
    }
    case QEvent::Leave: pWnd->OnMouseLeave(); return false;
    case QEvent::Close:
        // The window decides: the default destroys it.
        e->ignore();
        pWnd->OnClose();
        return true;
    default: return false;
    }
}

void WndEvents::SetFocusHandlers(CWnd* pGot, CWnd* pLost)
{
    if (pLost) pLost->OnKillFocus(pGot);
    if (pGot) pGot->OnSetFocus(pLost);
}

void WndEvents::EnsureAppFilter()
{
    static AppFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new AppFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

// --- cursors, pointer and keys

HCURSOR LoadStandardCursor(HCURSOR id)
{
    return id >= IDC_ARROW && id <= IDC_APPSTARTING ? id : 0;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR old = g_cursor;
    g_cursor = cursor;
    QWidget* target = QWidget::mouseGrabber();
    if (!target) target = g_mouseWidget;
    if (!target && qApp) target = QApplication::widgetAt(QCursor::pos());
    ApplyCursor(target);
    return old;
}

HCURSOR GetCursor()
{
    return g_cursor ? g_cursor : IDC_ARROW;
}

BOOL GetCursorPos(LPPOINT pt)
{
    if (!pt) return FALSE;
    const QPoint p = QCursor::pos();
    pt->x = p.x();
    pt->y = p.y();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return TRUE;
}

SHORT GetKeyState(int nVirtKey)
{
    const SHORT down = static_cast<SHORT>(0x8000);
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    switch (nVirtKey) {
    case VK_LBUTTON: return (buttons & Qt::LeftButton) ? down : 0;
    case VK_RBUTTON: return (buttons & Qt::RightButton) ? down : 0;
    case VK_MBUTTON: return (buttons & Qt::MiddleButton) ? down : 0;
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: return (g_modifiers & Qt::ShiftModifier) ? down : 0;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: return (g_modifiers & Qt::ControlModifier) ? down : 0;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: return (g_modifiers & Qt::AltModifier) ? down : 0;
    default: return g_keysDown.count(static_cast<UINT>(nVirtKey)) ? down : 0;
    }
}

// --- GBK offsets in a text

namespace {
int GbkWidth(const QString& text, int i, int* step)
{
    const QChar c = text[i];
    *step = (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    if (c.unicode() < 0x80) return 1;
    return QStringToGbk(text.mid(i, *step)).GetLength();
}
}  // namespace

namespace {
// Walks the text while both the character index and the byte offset stay
// below their limits; where it stopped.
std::pair<int, int> WalkGbk(const QString& text, int nMaxIndex, int nMaxOffset)
{
    int bytes = 0, i = 0;
    while (i < text.size() && i < nMaxIndex && bytes < nMaxOffset) {
        int step = 1;
        bytes += GbkWidth(text, i, &step);
        i += step;
    }
    return {i, bytes};
}
}  // namespace

int platform_detail::CharIndexFromGbkOffset(const QString& text, int nOffset)
{
    return WalkGbk(text, INT32_MAX, nOffset).first;
}

int platform_detail::GbkOffsetFromCharIndex(const QString& text, int nIndex)
{
    return WalkGbk(text, nIndex, INT32_MAX).second;
}

void CWnd::SetWindowCursor(HCURSOR hCursor)
{
    if (!m_hWnd) return;
    if (hCursor) m_hWnd->setCursor(ShapeOf(hCursor));
    else m_hWnd->unsetCursor();
}
