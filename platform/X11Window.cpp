#include "platform/X11Window.h"

#if QT_CONFIG(xcb)
#include <QGuiApplication>
#include <QWidget>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

std::pair<xcb_connection_t*, xcb_window_t> X11Window(const QWidget& window)
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (c == nullptr || xcb_connection_has_error(c) || id == 0)
        return {nullptr, 0};
    return {c, id};
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name)
{
    // An atom stays as it is while the connection lives: the notice's wait asks for the same few at
    // every turn, and each question is a round trip.
    static xcb_connection_t* askedOn = nullptr;
    static std::map<std::string, xcb_atom_t, std::less<>> atoms;
    if (c != askedOn) {
        askedOn = c;
        atoms.clear();
    }
    if (const auto known = atoms.find(std::string_view(name)); known != atoms.end())
        return known->second;
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    if (!reply)
        return XCB_ATOM_NONE;
    return atoms.emplace(name, reply->atom).first->second;
}

void RequestWindowState(xcb_connection_t* c, xcb_window_t window, bool add, xcb_atom_t state)
{
    // Sent to the root of the window's own screen, where the manager listens.
    const Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr),
                                             &std::free);
    if (!tree)
        return;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = InternAtom(c, "_NET_WM_STATE");
    request.data.data32[0] = add ? 1 : 0;
    request.data.data32[1] = state;
    request.data.data32[3] = 1; // from an application
    xcb_send_event(c, 0, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    // Qt leaves what it sent last in the connection's buffer too.
    xcb_flush(c);
}
#endif
