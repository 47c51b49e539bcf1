#pragma once

// The program's own windows on an X display, for the few requests Qt does not make for it.

#include <QtGui/qtguiglobal.h>

#if QT_CONFIG(xcb)
#include <cstdlib>
#include <memory>
#include <utility>
#include <xcb/xcb.h>

class QWidget;

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Qt's connection to the display and the window's id there; none off X11, on a broken connection,
// or for a window without a native window yet.
std::pair<xcb_connection_t*, xcb_window_t> X11Window(const QWidget& window);

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name);

// Asks the window manager, as the desktop standard has it, to add a state to the window's
// _NET_WM_STATE or to take it off.
void RequestWindowState(xcb_connection_t* c, xcb_window_t window, bool add, xcb_atom_t state);
#endif
