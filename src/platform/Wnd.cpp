/*
 * Ties CWnd objects to Qt widgets, one to one: Bind stores the object's address as a property on
 * the widget and the widget in m_hWnd, and FromHandlePermanent reads that property to get back
 * from widget to object. CreateEx makes a new widget, AttachControl takes over a ready control and
 * Attach adopts a foreign widget. DestroyWindow runs OnDestroy, Unbind and PostNcDestroy in that
 * order, leaving the widget's deletion to Qt's event loop. Text, ids and button states are read
 * from and written to the bound widget, so a window without one gives empty results. Commands and
 * notifications are direct virtual calls, while OnMessage unpacks WPARAM and LPARAM for the same
 * handlers.
 */
#include "platform/Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <cstdlib>

#include "platform/BackingImage.h"
#include "platform/ControlsBasic.h"
#include "platform/Dc.h"
#include "platform/Gbk.h"
#include "platform/PasteGuard.h"
#include "platform/WindowRoles.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

namespace {

// Key of the widget property that holds the address of its CWnd as a quintptr. A widget without it
// has no CWnd bound.
const char kOwnerProperty[] = "tvork_cwnd";

}  // namespace

// A null pointer becomes a null QString, so callers may pass an optional text on unchecked.
QString platform_detail::Q(LPCTSTR gbk)
{
    return gbk ? GbkToQString(std::string_view(gbk)) : QString();
}

// These four have no widget and the same content, so only their addresses tell them apart.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

CWnd::CWnd() = default;

// OnDestroy and PostNcDestroy are not called here, since the overrides of a derived class can no
// longer be reached. A window that needs them must go through DestroyWindow first.
CWnd::~CWnd()
{
    if (m_hWnd) {
        // Both values are read before Unbind, which clears them. Unbinding comes before the hide
        // so that events caused by hiding no longer find this half-destroyed object.
        QWidget* w = m_hWnd;
        const BOOL own = m_bOwnWidget;
        Unbind();
        // Deferred: the widget may be in the middle of one of its own events
        // (a click that ended the dialog owning this control).
        if (own) {
            w->hide();
            w->deleteLater();
        }
    }
    delete m_pBacking;
}

// Looks at this very widget only; FromHandle also climbs the parents.
CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd) return nullptr;
    const QVariant v = hWnd->property(kOwnerProperty);
    return v.isValid() ? reinterpret_cast<CWnd*>(v.value<quintptr>()) : nullptr;
}

// Gives the CWnd of the nearest bound widget, starting with hWnd itself. An inner part of a
// compound control, such as the edit inside a combo box, thus leads to the control's CWnd.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    for (QWidget* w = hWnd; w; w = w->parentWidget())
        if (CWnd* p = FromHandlePermanent(w)) return p;
    return nullptr;
}

// Needs a non-null widget and an object that is not bound, because m_pConnection is overwritten
// without being released.
void CWnd::Bind(QWidget* pWidget, BOOL bOwn)
{
    m_hWnd = pWidget;
    m_bOwnWidget = bOwn;
    // No real size equals (-1, -1), so nothing counts as the last size of a newly bound widget.
    m_sizeLast = {-1, -1};
    pWidget->setProperty(kOwnerProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    m_pConnection = new QMetaObject::Connection(QObject::connect(pWidget, &QObject::destroyed, [this]() {
        // Deleted by Qt (with its parent): the window no longer exists.
        m_hWnd = nullptr;
        delete static_cast<QMetaObject::Connection*>(m_pConnection);
        m_pConnection = nullptr;
    }));
    WndEvents::EnsureAppFilter();
}

void CWnd::Unbind()
{
    // The connection goes first: its lambda holds this object's address and would write into freed
    // memory if the widget outlived the CWnd.
    if (m_pConnection) {
        QObject::disconnect(*static_cast<QMetaObject::Connection*>(m_pConnection));
        delete static_cast<QMetaObject::Connection*>(m_pConnection);
        m_pConnection = nullptr;
    }
    // Setting an invalid QVariant removes the property. It is left alone when it names another
    // CWnd.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) m_hWnd->setProperty(kOwnerProperty, QVariant());
    m_hWnd = nullptr;
    m_bOwnWidget = FALSE;
}

// Refuses when either side is already bound, which keeps the pairing one to one. With bOwn the
// widget is later hidden and deleted along with this window.
BOOL CWnd::Attach(HWND hWnd, BOOL bOwn)
{
    if (m_hWnd || !hWnd || FromHandlePermanent(hWnd)) return FALSE;
    Bind(hWnd, bOwn);
    return TRUE;
}

// The widget stays alive and its deletion passes to the caller, whatever bOwn was at Attach. Null
// when nothing was bound.
HWND CWnd::Detach()
{
    HWND w = m_hWnd;
    Unbind();
    return w;
}

BOOL CWnd::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                    UINT nID)
{
    if (m_hWnd || !QApplication::instance()) return FALSE;
    QWidget* parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // WS_CHILD without a parent widget cannot be honoured, so such a window is made top-level.
    const bool child = (dwStyle & WS_CHILD) && parent;
    // A popup without a caption (tips, cross-hair labels, floating data
    // windows) is the program's own helper: the window manager leaves it
    // alone (no frame, no task-bar button, no activation or attention
    // asked), it lies over the program's windows and never takes the focus.
    const bool helper = !child && (dwStyle & WS_POPUP) && !HasCaption(dwStyle);
    Qt::WindowFlags flags;
    if (!child) {
        // A tool window with a caption is a small framed window that stays
        // over its owner.
        if (helper)
            flags = Qt::ToolTip | Qt::FramelessWindowHint;
        else if (dwExStyle & WS_EX_TOOLWINDOW)
            flags = Qt::Tool;  // kept off the task bar below
        else
            flags = Qt::Window;
        if (dwExStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
        // An owned window lies over its owner's top-level window.
        if (parent) parent = parent->window();
    }
    auto* w = new WndWidget(parent, flags);
    // Stored before OnCreate runs, so an override can already read its styles and id.
    m_dwStyle = dwStyle;
    m_dwExStyle = dwExStyle;
    m_nID = nID;
    Bind(w, TRUE);
    if (lpszWindowName) w->setWindowTitle(Q(lpszWindowName));
    // A helper window takes clicks, never the keyboard.
    w->setFocusPolicy(helper ? Qt::NoFocus : Qt::StrongFocus);
    w->setMouseTracking(true);
    // Qt does not clear the background before a paint event, so the window has to fill its whole
    // area itself.
    w->setAttribute(Qt::WA_OpaquePaintEvent);
    if (helper) {
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        platform_detail::KeepWithOwner(w);
    }
    // A floating tool window (a bar over the frame) is no task of its own.
    else if (!child && (dwExStyle & WS_EX_TOOLWINDOW)) platform_detail::KeepOffTaskbar(w);
    if (child) w->setGeometry(ToQRect(rect));
    else {
        // An inverted rectangle gives size 0 instead of a negative one: left 10, right 5, top 10,
        // bottom 40 makes a window 0 wide and 30 high.
        w->move(rect.left, rect.top);
        w->resize(std::max<int>(0, rect.right - rect.left), std::max<int>(0, rect.bottom - rect.top));
    }
    // Pixels come with the first drawing: sizes on the way to the first
    // paint cost nothing.
    EnsureBackingObject();
    m_rcDirty = CRect(0, 0, w->width(), w->height());
    m_bEraseDirty = TRUE;
    // DestroyWindow ends in PostNcDestroy, where an override may delete this object, so no member
    // is touched after it.
    if (OnCreate() == -1) {
        DestroyWindow();
        return FALSE;
    }
    // OnCreate may have destroyed the window itself and still returned success; w is then only
    // waiting for deletion.
    if (!m_hWnd) return FALSE;
    // Showing comes last, when OnCreate has built the contents.
    if (dwStyle & WS_DISABLED) w->setEnabled(false);
    if (dwStyle & WS_VISIBLE) w->show();
    return TRUE;
}

// Takes ownership of pWidget in every case: on failure it is deleted at once, so the caller must
// not use it after FALSE.
BOOL CWnd::AttachControl(QWidget* pWidget, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (m_hWnd || !pWidget) {
        delete pWidget;
        return FALSE;
    }
    // Some controls take pastes and drops (edits, combo boxes, a tree's
    // in-place edit): the guard stands before them all.
    InstallPasteGuard();
    QWidget* parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // The parent is set before the geometry, because rect is relative to it.
    if (parent) pWidget->setParent(parent);
    m_dwStyle = dwStyle;
    m_nID = nID;
    Bind(pWidget, TRUE);
    pWidget->setGeometry(ToQRect(rect));
    // A control that refuses the focus, such as a label, keeps refusing it. The others always take
    // it by click, and by the Tab key only with WS_TABSTOP.
    if (pWidget->focusPolicy() != Qt::NoFocus)
        pWidget->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    if (dwStyle & WS_DISABLED) pWidget->setEnabled(false);
    // The explicit hide matters: Qt shows a child that was never hidden together with its parent,
    // even without WS_VISIBLE.
    if (dwStyle & WS_VISIBLE) pWidget->show();
    else pWidget->hide();
    return TRUE;
}

// OnDestroy runs while the widget and its children can still be reached, PostNcDestroy when the
// object is unbound. A widget that is not owned is only released and stays as it is.
BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    QWidget* w = m_hWnd;
    const BOOL own = m_bOwnWidget;
    OnDestroy();
    // OnDestroy may have changed the binding, so it is undone only if it is still the one this
    // call began with.
    if (m_hWnd == w) Unbind();
    if (own) {
        w->hide();
        w->deleteLater();
    }
    // Must stay the last use of this object, as an override may delete it.
    PostNcDestroy();
    return TRUE;
}

void DeleteDestroyedWindows()
{
    // A widget deleted may destroy windows of its own, whose deletion waits
    // for the next pass.
    for (int nPass = 0; nPass < 16; ++nPass) {
        // An unchanged widget count means that the pass deleted nothing more. The cap of 16 passes
        // ends the loop even if deletions keep creating widgets.
        const qsizetype nBefore = QApplication::allWidgets().size();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QApplication::allWidgets().size() == nBefore) break;
    }
}

// Only schedules the repaints. Hidden widgets are skipped, since they are painted when shown.
void RepaintAllWindows()
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible()) w->update();
}

// The ending for a widget that goes by another way than DestroyWindow: the same handlers in the
// same order, but the widget is neither hidden nor deleted here.
void WndEvents::WidgetGone(CWnd* pWnd)
{
    pWnd->OnDestroy();
    pWnd->Unbind();
    pWnd->PostNcDestroy();
}

// Hands a live widget from one CWnd to another with its id, styles and ownership, without OnCreate
// or OnDestroy. Does nothing if the source has no widget or the target already has one.
void WndEvents::MoveControl(CWnd* pFrom, CWnd& to)
{
    if (!pFrom || pFrom == &to || !pFrom->m_hWnd || to.m_hWnd) return;
    QWidget* w = pFrom->m_hWnd;
    const BOOL own = pFrom->m_bOwnWidget;
    to.m_nID = pFrom->m_nID;
    to.m_dwStyle = pFrom->m_dwStyle;
    to.m_dwExStyle = pFrom->m_dwExStyle;
    pFrom->Unbind();
    to.Bind(w, own);
}

// --- ids and children

int CWnd::SetDlgCtrlID(int nID)
{
    const int old = static_cast<int>(m_nID);
    m_nID = static_cast<UINT>(nID);
    return old;
}

// Searches all levels below the window, so a control inside a group box is found too. Widgets
// without a CWnd cannot match, but their children are still searched.
CWnd* CWnd::GetDlgItem(int nID) const
{
    if (!m_hWnd) return nullptr;
    // Breadth first: a direct child wins over a deeper one with the same id.
    QList<QWidget*> level;
    for (QObject* o : m_hWnd->children())
        if (o->isWidgetType()) level.append(static_cast<QWidget*>(o));
    while (!level.isEmpty()) {
        QList<QWidget*> next;
        for (QWidget* w : level) {
            // Dialogs and popups are Qt children of their owner, but their controls have ids of
            // their own and must not match here.
            if (w->isWindow()) continue;
            CWnd* p = FromHandlePermanent(w);
            if (p && p->m_nID == static_cast<UINT>(nID)) return p;
            for (QObject* o : w->children())
                if (o->isWidgetType()) next.append(static_cast<QWidget*>(o));
        }
        level.swap(next);
    }
    return nullptr;
}

// Skips parents without a CWnd. For an owned top-level window the search starts at the owner's
// top-level widget.
CWnd* CWnd::GetParent() const
{
    return m_hWnd ? FromHandle(m_hWnd->parentWidget()) : nullptr;
}

// Falls back to this window when the top-level widget has no CWnd, so null means only that this
// window has no widget.
CWnd* CWnd::GetTopLevelParent() const
{
    if (!m_hWnd) return nullptr;
    QWidget* top = m_hWnd->window();
    CWnd* p = FromHandlePermanent(top);
    return p ? p : const_cast<CWnd*>(this);
}

// A window is not its own child, and isAncestorOf stops at window borders, so an owned popup is
// not a child of its owner.
BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    return pWnd && pWnd->m_hWnd && m_hWnd && pWnd->m_hWnd != m_hWnd && m_hWnd->isAncestorOf(pWnd->m_hWnd);
}

// --- text

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    if (!m_hWnd) return;
    QString text = Q(lpszString);
    QWidget* w = m_hWnd;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) SetLineEditText(e, text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        // The edit keeps bare line feeds and GetWindowText puts the carriage returns back:
        // "a\r\nb" is held as three characters and read as four.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m->setPlainText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A fixed list can only select an existing entry, compared without regard to case. With no
        // match findText gives -1, which clears the selection.
        if (c->isEditable()) c->setEditText(text);
        else c->setCurrentIndex(c->findText(text, Qt::MatchFixedString));
    } else w->setWindowTitle(text);
}

CString CWnd::GetWindowText() const
{
    if (!m_hWnd) return CString();
    QWidget* w = m_hWnd;
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    else if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        text = m->toPlainText();
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
    else if (auto* c = qobject_cast<QComboBox*>(w)) text = c->currentText();
    else if (auto* d = qobject_cast<QDateTimeEdit*>(w)) text = d->text();
    else text = w->windowTitle();
    return QStringToGbk(text);
}

void CWnd::GetWindowText(CString& rString) const
{
    rString = GetWindowText();
}

// Counts GBK bytes, not characters: a Chinese character counts as two, and so does each line break
// of a multi-line edit.
int CWnd::GetWindowTextLength() const
{
    return GetWindowText().GetLength();
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    if (CWnd* p = GetDlgItem(nID)) p->SetWindowText(lpszString);
}

// A missing control empties rString and gives 0, the same as an empty text.
int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    CWnd* p = GetDlgItem(nID);
    rString = p ? p->GetWindowText() : CString();
    return rString.GetLength();
}

// 0 is both a valid value and the failure result; only lpTrans tells them apart. It is set to
// FALSE first, so each early return reports failure.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    if (lpTrans) *lpTrans = FALSE;
    CWnd* p = GetDlgItem(nID);
    if (!p) return 0;
    CString text = p->GetWindowText();
    text.Trim();
    if (text.IsEmpty()) return 0;
    const char* s = text;
    char* end = nullptr;
    // strtoll and strtoull set errno only on an error, so an old ERANGE would make a good number
    // fail.
    errno = 0;
    long long v = bSigned ? std::strtoll(s, &end, 10) : static_cast<long long>(std::strtoull(s, &end, 10));
    // The whole trimmed text must be a number: "12a" stops at the a and fails.
    if (end == s || *end != '\0' || errno == ERANGE) return 0;
    // strtoull accepts a minus sign and wraps: "-18446744073709551615" would come out as 1, which
    // only the test of the first character catches. Values beyond the long long range turn
    // negative in the cast and fail at v < 0.
    if (!bSigned && (v < 0 || v > 0xFFFFFFFFLL || s[0] == '-')) return 0;
    if (bSigned && (v < INT32_MIN || v > INT32_MAX)) return 0;
    if (lpTrans) *lpTrans = TRUE;
    // A negative result travels as its unsigned pattern, -5 as 0xFFFFFFFB, and the caller casts it
    // back to int.
    return static_cast<UINT>(v);
}

// bSigned chooses how the same bits are written: 0xFFFFFFFF becomes "-1" or "4294967295".
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    CString text;
    if (bSigned) text.Format("%d", static_cast<int>(nValue));
    else text.Format("%u", nValue);
    SetDlgItemText(nID, text);
}

// A missing control, or one that is not a CButton, is silently ignored.
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    if (auto* b = dynamic_cast<CButton*>(GetDlgItem(nIDButton))) b->SetCheck(static_cast<int>(nCheck));
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    auto* b = dynamic_cast<CButton*>(GetDlgItem(nIDButton));
    return b ? static_cast<UINT>(b->GetCheck()) : 0;
}

// The group is a run of consecutive ids, both ends included; gaps are skipped. With 10, 12 and 11,
// button 11 is checked and 10 and 12 are cleared. An nIDCheckButton outside the range clears them
// all.
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (auto* b = dynamic_cast<CButton*>(GetDlgItem(id))) b->SetCheck(id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}

// Gives the first checked id of the range, or 0 when none is checked.
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (auto* b = dynamic_cast<CButton*>(GetDlgItem(id)); b && b->GetCheck() == BST_CHECKED) return id;
    return 0;
}

// --- commands and messages

void CWnd::SendCommand(UINT nID, UINT nCode)
{
    OnCommand(nID, nCode);
}

// Calls the nearest bound window above directly, so its handler has finished when this returns.
void CWnd::NotifyParent(UINT nCode)
{
    if (CWnd* parent = GetParent()) parent->OnCommand(m_nID, nCode);
}

// The control's own class sees the notification first, through ReflectNotify; if that returns
// TRUE, the parent is not told. The sender fields are filled in here, so callers need to set only
// the rest.
LRESULT CWnd::NotifyParent(NMHDR* pHdr)
{
    CWnd* parent = GetParent();
    if (!parent || !pHdr) return 0;
    pHdr->hwndFrom = this;
    pHdr->idFrom = m_nID;
    LRESULT result = 0;
    if (ReflectNotify(pHdr, &result)) return result;
    parent->OnNotify(m_nID, pHdr, &result);
    return result;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

LRESULT CWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DispatchToHandlers(message, wParam, lParam);
}

LRESULT CWnd::DispatchToHandlers(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Unpacked for every message but meaningful only for those of the mouse. The macros keep the
    // sign, so positions left of or above the origin stay negative.
    const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_COMMAND: return OnCommand(LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY: {
        LRESULT result = 0;
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // The sender gets the first chance, as in NotifyParent. A window that notifies itself
        // skips this step and goes straight to OnNotify.
        if (hdr && hdr->hwndFrom && hdr->hwndFrom != this && hdr->hwndFrom->ReflectNotify(hdr, &result)) return result;
        if (hdr) OnNotify(static_cast<UINT>(wParam), hdr, &result);
        return result;
    }
    case WM_HOTKEY: OnHotKey(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_TIMER: OnTimer(static_cast<UINT>(wParam)); return 0;
    case WM_SIZE: OnSize(flags, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_SETFOCUS: OnSetFocus(reinterpret_cast<CWnd*>(wParam)); return 0;
    case WM_KILLFOCUS: OnKillFocus(reinterpret_cast<CWnd*>(wParam)); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, pt); return 0;
    case WM_LBUTTONUP: OnLButtonUp(flags, pt); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, pt); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, pt); return 0;
    case WM_RBUTTONUP: OnRButtonUp(flags, pt); return 0;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(flags, pt); return 0;
    case WM_MBUTTONDOWN: OnMButtonDown(flags, pt); return 0;
    case WM_MBUTTONUP: OnMButtonUp(flags, pt); return 0;
    case WM_MOUSEMOVE: OnMouseMove(flags, pt); return 0;
    case WM_MOUSEWHEEL:
        // The wheel distance is signed: a high word of 0xFF88 must arrive as -120, not 65416.
        return OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), pt);
    case WM_KEYDOWN:
    // Keys pressed with Alt reach the same handlers as plain ones, so a handler cannot tell the
    // two messages apart.
    case WM_SYSKEYDOWN: OnKeyDown(flags, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: OnKeyUp(flags, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_CHAR: OnChar(flags, LOWORD(lParam), HIWORD(lParam)); return 0;
    default: return 0;
    }
}

// --- default handlers

int CWnd::OnCreate() { return 0; }
void CWnd::OnDestroy() {}
// The last call a window gets when it is destroyed, and so the place where an override may delete
// the object.
void CWnd::PostNcDestroy() {}
// Closing destroys the window unless an override decides otherwise.
void CWnd::OnClose() { DestroyWindow(); }
void CWnd::OnPaint(CDC*) {}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnMove(int, int) {}
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
void CWnd::OnRButtonDown(UINT, CPoint) {}
void CWnd::OnRButtonUp(UINT, CPoint) {}
void CWnd::OnRButtonDblClk(UINT, CPoint) {}
void CWnd::OnMButtonDown(UINT, CPoint) {}
void CWnd::OnMButtonUp(UINT, CPoint) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }
void CWnd::OnMouseLeave() {}
void CWnd::OnCaptureChanged(CWnd*) {}
void CWnd::OnKeyDown(UINT, UINT, UINT) {}
void CWnd::OnKeyUp(UINT, UINT, UINT) {}
void CWnd::OnChar(UINT, UINT, UINT) {}
void CWnd::OnSetFocus(CWnd*) {}
void CWnd::OnKillFocus(CWnd*) {}
BOOL CWnd::OnCommand(UINT, UINT) { return FALSE; }
BOOL CWnd::OnNotify(UINT, NMHDR*, LRESULT*) { return FALSE; }
// FALSE lets the notification go on to the parent's OnNotify.
BOOL CWnd::ReflectNotify(NMHDR*, LRESULT*) { return FALSE; }
void CWnd::OnHotKey(UINT, UINT, UINT) {}
