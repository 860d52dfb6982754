#include "platform/qt/X11Strut.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>

namespace tessely {

namespace {

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The window's X11 id as it is now: the platform may have made a new native window (when the
// window's type or flags change) without the widget's own id following at once.
xcb_window_t NativeId(QWidget* window) {
    window->winId();
    QWindow* handle = window->windowHandle();
    return static_cast<xcb_window_t>(handle ? handle->winId() : window->winId());
}

}  // namespace

std::uint64_t X11Strut::CurrentId(QWidget* window) {
    return Connection() && window ? NativeId(window) : 0;
}

bool X11Strut::Available() { return Connection() != nullptr; }

bool X11Strut::Set(QWidget* window, const std::array<std::int64_t, 12>& values) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window) return false;
    const xcb_window_t id = NativeId(window);
    std::uint32_t data[12];
    for (std::size_t i = 0; i < values.size(); ++i)
        data[i] = static_cast<std::uint32_t>(values[i] < 0 ? 0 : values[i]);
    const xcb_atom_t partial = Atom(connection, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t plain = Atom(connection, "_NET_WM_STRUT");
    if (partial == XCB_ATOM_NONE || plain == XCB_ATOM_NONE) return false;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, partial, XCB_ATOM_CARDINAL, 32, 12,
                        data);
    // Window managers that know only the old property reserve the whole side.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, plain, XCB_ATOM_CARDINAL, 32, 4,
                        data);
    xcb_flush(connection);
    return true;
}

void X11Strut::Clear(QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window || !window->testAttribute(Qt::WA_WState_Created)) return;
    const xcb_window_t id = NativeId(window);
    for (const char* name : {"_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"}) {
        const xcb_atom_t atom = Atom(connection, name);
        if (atom != XCB_ATOM_NONE) xcb_delete_property(connection, id, atom);
    }
    xcb_flush(connection);
}

}  // namespace tessely

namespace tessely {

void X11Strut::SetDockType(QWidget* window, bool dock) {
    if (!Connection() || !window) return;
    window->winId();
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    // The xcb platform writes _NET_WM_WINDOW_TYPE itself whenever it maps the window, from
    // this property when set (its "dock" bit is 4), else from the window flags.
    constexpr int kXcbDockType = 0x4;
    if (dock) {
        handle->setProperty("_q_xcb_wm_window_type", kXcbDockType);
    } else {
        handle->setProperty("_q_xcb_wm_window_type", QVariant());
    }
}

void X11Strut::KeepAbove(QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window) return;
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t above = Atom(connection, "_NET_WM_STATE_ABOVE");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (state == XCB_ATOM_NONE || above == XCB_ATOM_NONE || !screen) return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = NativeId(window);
    event.type = state;
    event.data.data32[0] = 1;  // add
    event.data.data32[1] = above;
    event.data.data32[3] = 1;  // from an application
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

}  // namespace tessely
