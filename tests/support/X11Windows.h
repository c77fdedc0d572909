// The windows of a test program on an X11 display as the X server and the
// window manager see them: their frames, stacking, mapping and
// _NET_WM_STATE, and what a task bar or pager asks of the window manager.
// For the tests that run on a display of their own (DisplayRun.h).
#pragma once

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <xcb/xcb.h>

#include "platform/Wnd.h"

namespace x11test {

inline xcb_connection_t* Conn()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

inline xcb_window_t Root(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The root's child holding the window (its frame under a window manager).
inline xcb_window_t TopOf(xcb_connection_t* c, xcb_window_t w)
{
    while (w) {
        xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!r) return 0;
        const xcb_window_t parent = r->parent, root = r->root;
        free(r);
        if (parent == root) return w;
        w = parent;
    }
    return 0;
}

// Where the window's frame stands in the stacking order, bottom first; -1
// when it is not a root child.
inline int StackIndex(xcb_connection_t* c, xcb_window_t w)
{
    const xcb_window_t top = TopOf(c, w);
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, Root(c)), nullptr);
    if (!r) return -1;
    const xcb_window_t* p = xcb_query_tree_children(r);
    int n = -1;
    for (int i = 0; i < xcb_query_tree_children_length(r); ++i)
        if (p[i] == top) n = i;
    free(r);
    return n;
}

inline bool Viewable(xcb_connection_t* c, xcb_window_t w)
{
    xcb_get_window_attributes_reply_t* r = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool b = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    free(r);
    return b;
}

inline xcb_atom_t Atom(xcb_connection_t* c, const char* psz)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(psz)), psz), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    free(r);
    return a;
}

inline void SwitchWorkspace(xcb_connection_t* c, uint32_t nDesktop)
{
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = Root(c);
    ev.type = Atom(c, "_NET_CURRENT_DESKTOP");
    ev.data.data32[0] = nDesktop;
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

// What a task bar or pager asks of the window manager for a window: a
// client message to the root window, from a pager (source 2).
inline void AskWindowManager(xcb_connection_t* c, xcb_window_t w, const char* pszType, std::vector<uint32_t> data)
{
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = Atom(c, pszType);
    for (size_t i = 0; i < data.size() && i < 5; ++i) ev.data.data32[i] = data[i];
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

// The toolkit may make a window's native window again: the current one.
inline xcb_window_t Win(CWnd& w)
{
    w.m_hWnd->winId();
    return static_cast<xcb_window_t>(w.m_hWnd->windowHandle()->winId());
}

// The names of the window's _NET_WM_STATE atoms (none while the property
// is not there).
inline std::vector<std::string> NetWmState(xcb_connection_t* c, xcb_window_t w)
{
    std::vector<std::string> out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
    if (!r) return out;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    const int n = xcb_get_property_value_length(r) / 4;
    for (int i = 0; i < n; ++i) {
        xcb_get_atom_name_reply_t* a = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
        if (a) out.emplace_back(xcb_get_atom_name_name(a), xcb_get_atom_name_name_length(a));
        free(a);
    }
    free(r);
    return out;
}

inline bool HasState(const std::vector<std::string>& states, const char* pszState)
{
    for (const std::string& s : states)
        if (s == pszState) return true;
    return false;
}

// Whether the window manager has named its check window (it is running).
inline bool WindowManagerReady(xcb_connection_t* c)
{
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, Root(c), Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool b = r && xcb_get_property_value_length(r) == 4;
    free(r);
    return b;
}

}  // namespace x11test
