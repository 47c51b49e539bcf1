/*
 * Tells whether X actually shows a window, and undoes a roll-up to the title bar. Both public
 * functions get Qt's connection and window id through X11Window and answer with a fixed value off
 * X11 or before a native window exists. Both check the window's _NET_WM_STATE list for the shaded
 * atom through Rolled. WindowViewable also asks the server for the map state, which is viewable
 * only when the window and all its ancestors are mapped.
 */
#include "platform/WindowViewable.h"

#include "platform/X11Window.h"

#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

namespace {

// The window manager lists the rolled-up state in the window's _NET_WM_STATE.
bool Rolled(xcb_connection_t* c, xcb_window_t id, xcb_atom_t state, xcb_atom_t shaded)
{
    // An atom that could not be interned cannot be listed, so no property is read.
    if (state == XCB_ATOM_NONE || shaded == XCB_ATOM_NONE)
        return false;
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr),
        &std::free);
    // No reply, or a missing property (format 0), counts as not rolled.
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and each 32-bit atom takes 4, so 12 bytes give 3 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, shaded) != atoms + count;
}

} // namespace
#endif

bool WindowViewable(const QWidget& window)
{
#if QT_CONFIG(xcb)
    const auto [c, id] = X11Window(window);
    // Nothing is known against showing it, so true.
    if (c == nullptr)
        return true;
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr), &std::free);
    // A failed attributes reply counts as not viewable, and Rolled is asked only for a viewable
    // window.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
           !Rolled(c, id, InternAtom(c, "_NET_WM_STATE"), InternAtom(c, "_NET_WM_STATE_SHADED"));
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
    const xcb_atom_t state = InternAtom(c, "_NET_WM_STATE");
    const xcb_atom_t shaded = InternAtom(c, "_NET_WM_STATE_SHADED");
    // Only a rolled-up window gets a request, so false means nothing was sent.
    if (!Rolled(c, id, state, shaded))
        return false;
    // The manager's own way: a request to take the state off.
    RequestWindowState(c, id, false, shaded);
    // The return does not wait for the manager to act on the request.
    return true;
#else
    return false;
#endif
}
