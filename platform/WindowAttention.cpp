#include "platform/WindowAttention.h"

#include "platform/X11Window.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace {

// From each show by the program until the window is exposed, the window takes no keyboard input: by
// then the manager has decided what it focuses. A window the user brings back from an icon is left
// alone, so that it takes the keyboard.
class UnfocusedMap : public QObject {
public:
    explicit UnfocusedMap(QWidget& window)
        : QObject(&window)
        , window_(window)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWindow* handle = window_.windowHandle();
        if (handle == nullptr)
            return false;
        if (watched == &window_ && event->type() == QEvent::Show && !event->spontaneous()) {
            handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
            handle->installEventFilter(this);
        } else if (watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
            handle->removeEventFilter(this);
            handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        }
        return false;
    }

private:
    QWidget& window_;
};

#if QT_CONFIG(xcb)
// The child of the root that holds the window: the window itself, or the manager's frame around it.
xcb_window_t TopLevel(xcb_connection_t* c, xcb_window_t window)
{
    for (int depth = 0; depth < 8; ++depth) {
        const Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr),
                                                 &std::free);
        if (!tree || tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
    return window;
}
#endif

} // namespace

void ShowWithoutFocus(QWidget& window)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setWindowFlag(Qt::WindowStaysOnTopHint);
    new UnfocusedMap(window);
}

void AskAttention(QWidget& window)
{
    // A manager without a layer for windows kept above the others, or none, restacks on request.
    window.raise();
#if QT_CONFIG(xcb)
    const auto [c, id] = X11Window(window);
    if (c == nullptr)
        return;
    RequestWindowState(c, id, true, InternAtom(c, "_NET_WM_STATE_DEMANDS_ATTENTION"));
#endif
}

void KeepAbove(QWidget& window)
{
#if QT_CONFIG(xcb)
    const auto [c, id] = X11Window(window);
    if (c == nullptr)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Owned<xcb_get_property_reply_t> manager(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, InternAtom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
            nullptr),
        &std::free);
    if (manager && manager->value_len > 0)
        return;
    const xcb_window_t top = TopLevel(c, id);
    const Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr),
                                             &std::free);
    if (!tree)
        return;
    // Bottom to top: a viewable window of the manager's or a program's above it covers it; the pop-ups
    // of programs (override-redirect) come and go by themselves.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const auto at = std::find(children, children + count, top);
    std::vector<xcb_get_window_attributes_cookie_t> above;
    for (const xcb_window_t* child = at == children + count ? at : at + 1; child != children + count; ++child)
        above.push_back(xcb_get_window_attributes(c, *child));
    bool covered = false;
    for (const auto& cookie : above) {
        const Owned<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, cookie, nullptr), &std::free);
        covered = covered || (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                              attributes->override_redirect == 0);
    }
    if (covered) {
        window.raise();
        xcb_flush(c);
    }
#else
    static_cast<void>(window);
#endif
}
