#include "platform/WindowRoles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#ifdef TVORK_HAVE_XCB
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

#include "platform/Wnd.h"

namespace platform_detail {

namespace {

constexpr const char* kOffTaskbarProperty = "tvorkOffTaskbar";
constexpr const char* kLabelProperty = "tvorkLabel";

#ifdef TVORK_HAVE_XCB
xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* pszName)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(pszName)), pszName);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Adds the skip states to the state list of a window about to be mapped;
// the toolkit merges its own states into the list it finds there.
void WriteSkipStates(QWidget* w)
{
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    const xcb_window_t win = static_cast<xcb_window_t>(w->winId());
    const xcb_atom_t state = InternAtom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms;
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, win, state, XCB_ATOM_ATOM, 0, 32);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* p = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            atoms.assign(p, p + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t a = InternAtom(c, name);
        if (a != static_cast<xcb_atom_t>(XCB_ATOM_NONE) && std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, state, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()),
                        atoms.data());
    xcb_flush(c);
}

// A floating bar's title bar as the system draws a tool window's: its
// caption and, with a system menu, a close button, nothing else (no menu
// icon, no minimise or maximise button). The toolkit says nothing of the
// decorations of a bar with a caption alone and lets the window manager add
// all its buttons to any other, which left a short bar no room for its
// caption (the replay bar's "回放" and 画线工具 read "…").
void WriteTitleOnlyDecorations(QWidget* w)
{
    const Qt::WindowFlags f = w->windowFlags();
    if ((f & Qt::WindowType_Mask) != Qt::Tool || (f & Qt::FramelessWindowHint)) return;
    const bool bCustom = (f & Qt::CustomizeWindowHint) != 0;
    if (bCustom && !(f & Qt::WindowTitleHint)) return;
    const bool bClose = !bCustom || (f & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    const xcb_atom_t hints = InternAtom(c, "_MOTIF_WM_HINTS");
    if (hints == static_cast<xcb_atom_t>(XCB_ATOM_NONE)) return;
    // Functions and decorations given: moved, sized and closed where it has
    // a system menu; a border and a title.
    constexpr uint32_t kFunctions = 1, kDecorations = 2, kResize = 2, kMove = 4, kClose = 32, kBorder = 2, kTitle = 8;
    const uint32_t values[5] = {kFunctions | kDecorations, kResize | kMove | (bClose ? kClose : 0u), kBorder | kTitle,
                                0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(w->winId()), hints, hints, 32, 5, values);
    xcb_flush(c);
}

// Asks the window manager to drop the attention flag it sets on a window
// that was mapped without the focus.
void ClearAttention(QWidget* w)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !w->isVisible()) return;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = static_cast<xcb_window_t>(w->winId());
    ev.type = InternAtom(c, "_NET_WM_STATE");
    ev.data.data32[0] = 0;  // remove
    ev.data.data32[1] = InternAtom(c, "_NET_WM_STATE_DEMANDS_ATTENTION");
    ev.data.data32[3] = 1;  // from an application
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}
// The window system's window of a top-level widget (the widget's own id may
// be that of a window the toolkit made again since); 0 before it exists.
xcb_window_t NativeWindow(const QWidget* w)
{
    const QWindow* pWindow = w->windowHandle();
    return pWindow && pWindow->handle() ? static_cast<xcb_window_t>(pWindow->winId()) : 0;
}

// The child of the root window that holds the window: its window manager's
// frame, or the window itself without one; 0 when it cannot be told.
xcb_window_t TopOfTree(xcb_connection_t* c, xcb_window_t w)
{
    for (int nDepth = 0; nDepth < 16 && w; ++nDepth) {
        xcb_query_tree_reply_t* reply = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!reply) return 0;
        const xcb_window_t parent = reply->parent, root = reply->root;
        std::free(reply);
        if (parent == root || parent == XCB_WINDOW_NONE) return w;
        w = parent;
    }
    return 0;
}

// FALSE while the window and its frame are not all mapped: a window manager
// unmaps the frames of the windows of another workspace.
bool IsOnScreen(const QWidget* w)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t win = c && w->isVisible() ? NativeWindow(w) : 0;
    if (!win) return true;
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, win), nullptr);
    if (!reply) return true;
    const bool bViewable = reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return bViewable;
}

// Puts the helper (a window the window manager leaves alone) just over its
// owner's frame: the owner's floating bars and any window of another program
// over the owner stay over the helper too.
void StackOverOwner(QWidget* pHelper, const QWidget* pOwner)
{
    xcb_connection_t* c = X11Connection();
    const xcb_window_t helper = c ? NativeWindow(pHelper) : 0, owner = c ? NativeWindow(pOwner) : 0;
    if (!helper || !owner || TopOfTree(c, helper) != helper) return;
    const xcb_window_t frame = TopOfTree(c, owner);
    if (!frame || frame == helper) return;
    const uint32_t values[2] = {frame, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, helper, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(c);
}

void ScheduleHelperUpdate();
bool IsHelperWindow(xcb_window_t w);

// Watches the windows of the whole screen coming, going and moving in the
// stacking order (a window raised over the owner, a workspace switch that
// unmaps the owner's frame): the helpers are placed again after each burst.
// A child of the application object, it goes with it.
class ScreenWatcher : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit ScreenWatcher(xcb_window_t root) : QObject(qApp), m_root(root) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !message) return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t event = 0, window = 0;
        switch (ev->response_type & 0x7F) {
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
            event = e->event, window = e->window;
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(ev);
            event = e->event, window = e->window;
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
            event = e->event, window = e->window;
            break;
        }
        default: return false;
        }
        if (event == m_root && !IsHelperWindow(window)) ScheduleHelperUpdate();
        return false;
    }

private:
    xcb_window_t m_root;
};

void WatchScreen()
{
    static QPointer<QObject> watcher;
    xcb_connection_t* c = X11Connection();
    if (watcher || !c) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    // Added to what the toolkit asked of the root window.
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, screen->root), nullptr);
    if (!reply) return;
    const uint32_t mask = reply->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    std::free(reply);
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    auto* pWatcher = new ScreenWatcher(screen->root);
    qApp->installNativeEventFilter(pWatcher);
    watcher = pWatcher;
}
#else
void WriteSkipStates(QWidget*) {}
void WriteTitleOnlyDecorations(QWidget*) {}
void ClearAttention(QWidget*) {}
bool IsOnScreen(const QWidget*) { return true; }
void StackOverOwner(QWidget*, const QWidget*) {}
void WatchScreen() {}
#endif

class OffTaskbarFilter : public QObject
{
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow()) return false;
        WriteSkipStates(w);
        WriteTitleOnlyDecorations(w);
        if (w->testAttribute(Qt::WA_ShowWithoutActivating)) {
            // The mark comes when the window manager maps the window: after
            // this event, before the timer's turn.
            QPointer<QWidget> guard(w);
            QTimer::singleShot(0, w, [guard] {
                if (guard) ClearAttention(guard);
            });
        }
        return false;
    }
};

OffTaskbarFilter& TheOffTaskbarFilter()
{
    static OffTaskbarFilter* filter = new OffTaskbarFilter;
    return *filter;
}

struct LabelEntry
{
    QPointer<QWidget> label;
    QPointer<QWidget> surface;
    std::function<void()> onDismiss;
};

std::vector<LabelEntry>& Labels()
{
    static std::vector<LabelEntry> labels;
    return labels;
}

// Dismisses the labels of a surface (NULL: of every surface) except those of
// the surface kept.
void DismissLabels(const QWidget* pOfSurface, const QWidget* pKeptSurface)
{
    auto& labels = Labels();
    labels.erase(std::remove_if(labels.begin(), labels.end(), [](const LabelEntry& e) { return !e.label; }),
                 labels.end());
    // Copied: a dismissal may make or remove labels.
    const std::vector<LabelEntry> entries = labels;
    for (const LabelEntry& e : entries) {
        if (!e.label || (pOfSurface && e.surface != pOfSurface) || (pKeptSurface && e.surface == pKeptSurface))
            continue;
        if (e.onDismiss) e.onDismiss();
        else if (e.label->isVisible()) e.label->hide();
    }
}

class LabelFilter : public QObject
{
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The event's kind first: every object of the process passes here,
        // the browser engine's internal ones too, whose types are not ours
        // to look at.
        const QEvent::Type type = e->type();
        if (type != QEvent::Show && type != QEvent::Leave && type != QEvent::Enter) return false;
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        switch (type) {
        case QEvent::Show:
            // A dialog comes over the surfaces: their labels would stay
            // over it, telling of a pointer that is no longer there.
            if (w->isWindow() && qobject_cast<QDialog*>(w)) DismissLabels(nullptr, nullptr);
            break;
        case QEvent::Leave: {
            // A label that appeared under the pointer takes it from its
            // surface without the pointer having left.
            QWidget* under = QApplication::widgetAt(QCursor::pos());
            if (under && IsLabel(under->window())) break;
            DismissLabels(w, nullptr);
            break;
        }
        case QEvent::Enter:
            if (!IsLabel(w->window())) DismissLabels(nullptr, w);
            break;
        default: break;
        }
        return false;
    }
};

// -- helpers that go with their owner

constexpr const char* kHelperProperty = "tvorkHelper";
constexpr const char* kHeldProperty = "tvorkHeld";

std::vector<QPointer<QWidget>>& Helpers()
{
    static std::vector<QPointer<QWidget>> helpers;
    return helpers;
}

// The owner is minimised, was hidden (the tray) or is on another workspace;
// a window never shown yet is not away: a helper may be set up before its
// owner first shows.
bool OwnerAway(const QWidget* pOwner)
{
    return pOwner->isMinimized() || (pOwner->testAttribute(Qt::WA_WState_ExplicitShowHide) && pOwner->isHidden()) ||
           !IsOnScreen(pOwner);
}

// A modal window the owner does not lie within is open over it.
bool OwnerBlocked(const QWidget* pOwner)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal() || w == pOwner) continue;
        bool bWithin = false;
        for (const QWidget* p = pOwner->parentWidget(); p && !bWithin; p = p->parentWidget()) bWithin = p->window() == w;
        if (!bWithin) return true;
    }
    return false;
}

const QWidget* OwnerOf(const QWidget* pHelper)
{
    return pHelper->parentWidget() ? pHelper->parentWidget()->window() : nullptr;
}

bool MustStepAside(const QWidget* pHelper)
{
    if (IsLabel(pHelper)) return false;  // labels have their own rules
    const QWidget* pOwner = OwnerOf(pHelper);
    return pOwner && (OwnerAway(pOwner) || OwnerBlocked(pOwner));
}

void ShowWithoutActivating(QWidget* w)
{
    const bool had = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    w->setAttribute(Qt::WA_ShowWithoutActivating, had);
}

void UpdateHelpers()
{
    auto& helpers = Helpers();
    helpers.erase(std::remove_if(helpers.begin(), helpers.end(), [](const QPointer<QWidget>& w) { return !w; }),
                  helpers.end());
    const std::vector<QPointer<QWidget>> list = helpers;
    for (const QPointer<QWidget>& w : list) {
        if (!w) continue;
        const bool bAside = MustStepAside(w);
        if (bAside && w->isVisible()) {
            w->setProperty(kHeldProperty, true);
            w->hide();
        } else if (!bAside && w->property(kHeldProperty).toBool()) {
            w->setProperty(kHeldProperty, false);
            ShowWithoutActivating(w);
        }
        if (w && w->isVisible() && !IsLabel(w))
            if (const QWidget* pOwner = OwnerOf(w)) StackOverOwner(w, pOwner);
    }
}

#ifdef TVORK_HAVE_XCB
bool IsHelperWindow(xcb_window_t window)
{
    for (const QPointer<QWidget>& w : Helpers())
        if (w && NativeWindow(w) == window)
            return true;
    return false;
}
#endif

void ScheduleHelperUpdate()
{
    static bool bPending = false;
    if (bPending || !qApp) return;
    bPending = true;
    QTimer::singleShot(0, qApp, [] {
        bPending = false;
        UpdateHelpers();
    });
}

// Watches the owners (hidden, shown, minimised, restored) and the modal
// windows coming and going.
class HelperFilter : public QObject
{
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowStateChange &&
            type != QEvent::WindowActivate)
            return false;
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow()) return false;
        // A helper shown, or a window of the program activated (which a
        // window manager raises, with the owner), is placed over its owner
        // again once the window system has it.
        if (w->property(kHelperProperty).toBool() || type == QEvent::WindowActivate) {
            if (type == QEvent::Show || type == QEvent::WindowActivate) ScheduleHelperUpdate();
            return false;
        }
        if (type == QEvent::WindowStateChange || w->isModal() || w->property(kOwnerProperty).toBool())
            UpdateHelpers();
        return false;
    }

public:
    static constexpr const char* kOwnerProperty = "tvorkHelperOwner";
};

void InstallHelperFilter()
{
    static HelperFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new HelperFilter;
    qApp->installEventFilter(filter);
    WatchScreen();
}

void InstallLabelFilter()
{
    static LabelFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new LabelFilter;
    qApp->installEventFilter(filter);
}

}  // namespace

void KeepOffTaskbar(QWidget* pTopLevel)
{
    if (!pTopLevel || pTopLevel->property(kOffTaskbarProperty).toBool()) return;
    pTopLevel->setProperty(kOffTaskbarProperty, true);
    pTopLevel->installEventFilter(&TheOffTaskbarFilter());
    if (pTopLevel->isVisible()) WriteSkipStates(pTopLevel);
}

bool IsKeptOffTaskbar(const QWidget* pTopLevel)
{
    return pTopLevel && pTopLevel->property(kOffTaskbarProperty).toBool();
}

void MakeLabelOf(QWidget* pLabel, QWidget* pSurface, std::function<void()> onDismiss)
{
    if (!pLabel || !pSurface || IsLabel(pLabel)) return;
    pLabel->setProperty(kLabelProperty, true);
    Labels().push_back({pLabel, pSurface, std::move(onDismiss)});
    InstallLabelFilter();
}

bool IsLabel(const QWidget* pWidget) { return pWidget && pWidget->property(kLabelProperty).toBool(); }

void KeepWithOwner(QWidget* pHelper)
{
    if (!pHelper || pHelper->property(kHelperProperty).toBool()) return;
    pHelper->setProperty(kHelperProperty, true);
    if (QWidget* pParent = pHelper->parentWidget()) pParent->window()->setProperty(HelperFilter::kOwnerProperty, true);
    Helpers().push_back(pHelper);
    InstallHelperFilter();
}

bool HoldHelper(QWidget* pHelper)
{
    if (!pHelper || !pHelper->property(kHelperProperty).toBool() || !MustStepAside(pHelper)) return false;
    pHelper->setProperty(kHeldProperty, true);
    return true;
}

void ReleaseHelper(QWidget* pHelper)
{
    if (pHelper && pHelper->property(kHeldProperty).toBool()) pHelper->setProperty(kHeldProperty, false);
}

bool IsHeldHelper(const QWidget* pHelper) { return pHelper && pHelper->property(kHeldProperty).toBool(); }

}  // namespace platform_detail

void MakeLabelOf(CWnd* pLabel, CWnd* pSurface, std::function<void()> onDismiss)
{
    if (!pLabel || !pSurface || !pLabel->m_hWnd || !pSurface->m_hWnd) return;
    QWidget* w = pLabel->m_hWnd;
    // Only while the window still stands for the widget: a label object
    // deleted before its widget is never called.
    auto dismiss = [pLabel, w, onDismiss = std::move(onDismiss)] {
        if (CWnd::FromHandlePermanent(w) != pLabel) return;
        if (onDismiss) onDismiss();
        else if (pLabel->IsWindowVisible()) pLabel->ShowWindow(SW_HIDE);
    };
    platform_detail::MakeLabelOf(w, pSurface->m_hWnd, std::move(dismiss));
}

namespace {

class KeysToOwner : public QObject
{
public:
    KeysToOwner(QWidget* pBar, CWnd* pOwner) : QObject(pBar), m_pOwner(pOwner) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        if (!m_pOwner || !m_pOwner->m_hWnd) return false;
        QWidget* top = m_pOwner->m_hWnd->window();
        QWidget* target = top->focusWidget() ? top->focusWidget() : top;
        top->activateWindow();
        std::unique_ptr<QEvent> copy(e->clone());
        QCoreApplication::sendEvent(target, copy.get());
        return true;
    }

private:
    CWnd* m_pOwner;
};

}  // namespace

#ifdef TVORK_HAVE_XCB
namespace {

// A request of the top-level window to the window manager, a client message
// to the root window as a task bar sends it.
void AskWindowManager(xcb_connection_t* c, QWidget* w, const char* pszType, std::array<uint32_t, 4> data)
{
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = static_cast<xcb_window_t>(w->winId());
    ev.type = platform_detail::InternAtom(c, pszType);
    for (size_t i = 0; i < data.size(); ++i) ev.data.data32[i] = data[i];
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

}  // namespace
#endif

void AskWindowManagerMaximized(CWnd* pWnd, BOOL bMaximized)
{
#ifdef TVORK_HAVE_XCB
    QWidget* w = pWnd ? pWnd->m_hWnd : nullptr;
    xcb_connection_t* c = platform_detail::X11Connection();
    if (!w || !w->isWindow() || !w->isVisible() || !c) return;
    // Add or remove both, as a task bar asks (source 2).
    AskWindowManager(c, w, "_NET_WM_STATE",
                     {bMaximized ? 1u : 0u, platform_detail::InternAtom(c, "_NET_WM_STATE_MAXIMIZED_VERT"),
                      platform_detail::InternAtom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"), 2u});
#else
    (void)pWnd;
    (void)bMaximized;
#endif
}

void AskWindowManagerShown(CWnd* pWnd)
{
#ifdef TVORK_HAVE_XCB
    QWidget* w = pWnd ? pWnd->m_hWnd : nullptr;
    xcb_connection_t* c = platform_detail::X11Connection();
    if (!w || !w->isWindow() || !c) return;
    AskWindowManager(c, w, "_NET_ACTIVE_WINDOW", {2u, 0u, 0u, 0u});  // as a task bar asks
#else
    (void)pWnd;
#endif
}

namespace {
// How many of the atoms the window manager's state on the window holds; -1
// where that cannot be known.
int CountWindowManagerStates(const CWnd* pWnd, std::initializer_list<const char*> names)
{
#ifdef TVORK_HAVE_XCB
    const QWidget* w = pWnd ? pWnd->m_hWnd : nullptr;
    xcb_connection_t* c = platform_detail::X11Connection();
    const xcb_window_t win = w && w->isWindow() && c ? platform_detail::NativeWindow(w) : 0;
    if (!win) return -1;
    std::vector<xcb_atom_t> wanted;
    for (const char* pszName : names) wanted.push_back(platform_detail::InternAtom(c, pszName));
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, win, platform_detail::InternAtom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply) return -1;
    int nFound = 0;
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* p = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < n; ++i) nFound += std::find(wanted.begin(), wanted.end(), p[i]) != wanted.end();
    }
    std::free(reply);
    return nFound;
#else
    (void)pWnd;
    (void)names;
    return -1;
#endif
}
}  // namespace

int IsMaximizedByWindowManager(const CWnd* pWnd)
{
    const int n = CountWindowManagerStates(pWnd, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
    return n < 0 ? -1 : n >= 2 ? 1 : 0;
}

int IsMinimizedByWindowManager(const CWnd* pWnd)
{
    const int n = CountWindowManagerStates(pWnd, {"_NET_WM_STATE_HIDDEN"});
    return n < 0 ? -1 : n >= 1 ? 1 : 0;
}

void MakeKeylessBar(CWnd* pBar, CWnd* pOwner)
{
    QWidget* w = pBar ? pBar->m_hWnd : nullptr;
    if (!w || !w->isWindow()) return;
    if (w->windowType() != Qt::Tool) w->setWindowFlags((w->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    w->setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    if (QWidget* f = w->focusWidget()) f->clearFocus();
    w->setFocusPolicy(Qt::NoFocus);
    for (QWidget* c : w->findChildren<QWidget*>()) c->setFocusPolicy(Qt::NoFocus);
    platform_detail::KeepOffTaskbar(w);
    if (!pOwner) return;
    // Controls made later take no focus either (the toolbar's buttons); a
    // key reaches the window itself when none has it.
    auto* filter = new KeysToOwner(w, pOwner);
    w->installEventFilter(filter);
    for (QWidget* c : w->findChildren<QWidget*>()) c->installEventFilter(filter);
}

BOOL IsHelperShown(const CWnd* pHelper)
{
    return pHelper && pHelper->m_hWnd && (pHelper->m_hWnd->isVisible() || platform_detail::IsHeldHelper(pHelper->m_hWnd));
}
