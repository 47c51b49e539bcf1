#include "platform/WindowViewable.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

namespace {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The display connection and the window's id there; no connection where the window has no native
// window on a working X display.
std::pair<xcb_connection_t*, xcb_window_t> X11Window(const QWidget& window)
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (c == nullptr || xcb_connection_has_error(c) || id == 0)
        return {nullptr, 0};
    return {c, id};
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window manager lists the rolled-up state in the window's _NET_WM_STATE.
bool Rolled(xcb_connection_t* c, xcb_window_t id, xcb_atom_t state, xcb_atom_t shaded)
{
    if (state == XCB_ATOM_NONE || shaded == XCB_ATOM_NONE)
        return false;
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, shaded) != atoms + count;
}

} // namespace
#endif

bool WindowViewable(const QWidget& window)
{
#if QT_CONFIG(xcb)
    const auto [c, id] = X11Window(window);
    if (c == nullptr)
        return true;
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr), &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
           !Rolled(c, id, Atom(c, "_NET_WM_STATE"), Atom(c, "_NET_WM_STATE_SHADED"));
#else
    return true;
#endif
}

bool UnrollWindow(const QWidget& window)
{
#if QT_CONFIG(xcb)
    const auto [c, id] = X11Window(window);
    if (c == nullptr)
        return false;
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t shaded = Atom(c, "_NET_WM_STATE_SHADED");
    if (!Rolled(c, id, state, shaded))
        return false;
    const Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr),
                                             &std::free);
    if (!tree)
        return false;
    // The manager's own way: a request to take the state off, sent to the root.
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = state;
    request.data.data32[0] = 0; // remove
    request.data.data32[1] = shaded;
    request.data.data32[3] = 1; // from an application
    xcb_send_event(c, 0, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    return true;
#else
    return false;
#endif
}
