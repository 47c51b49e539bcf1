#pragma once

class QWidget;

// False only when the display is known not to show the window: on X11, while the server does not
// have it viewable (mapped, its ancestors too), whatever the toolkit counts it as, or while the
// window manager holds it rolled up to its title bar. Elsewhere, and for a window without a native
// window yet, true.
bool WindowViewable(const QWidget& window);

// Asks the window manager to unroll the window when it holds it rolled up; true when it did.
bool UnrollWindow(const QWidget& window);
