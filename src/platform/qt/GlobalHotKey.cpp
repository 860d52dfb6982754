#include "platform/qt/GlobalHotKey.h"

#include <QGuiApplication>
#include <array>
#include <cstdlib>

// After Qt: Xlib's macros (None, Status, ...) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace tessely {

namespace {

constexpr std::int32_t kF1 = 112;
constexpr std::int32_t kF12 = 123;

// Caps Lock and Num Lock change the state an event carries: each combination is grabbed
// with and without them.
constexpr std::array<std::uint16_t, 4> kLockVariants = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                        XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr std::uint16_t kModifierMask = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT;

struct X11 {
    Display* display = nullptr;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

X11 CurrentX11() {
    X11 x;
    auto* native =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!native) return x;
    x.display = native->display();
    x.connection = native->connection();
    if (x.display) x.root = static_cast<xcb_window_t>(DefaultRootWindow(x.display));
    return x;
}

KeySym KeySymFor(std::int32_t keyCode) {
    if (keyCode >= kF1 && keyCode <= kF12) return XK_F1 + static_cast<KeySym>(keyCode - kF1);
    // Digits, letters and the signs between them are their Latin-1 keysyms (letters in
    // lower case, as the keyboard map lists them).
    if (keyCode >= 'A' && keyCode <= 'Z') return static_cast<KeySym>(keyCode - 'A' + 'a');
    if (keyCode >= 48 && keyCode <= 90) return static_cast<KeySym>(keyCode);
    return NoSymbol;
}

}  // namespace

GlobalHotKey::GlobalHotKey(QObject* parent) : QObject(parent) {
    if (qGuiApp) qGuiApp->installNativeEventFilter(this);
}

GlobalHotKey::~GlobalHotKey() {
    Unregister();
    if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

GlobalHotKey::Result GlobalHotKey::Register(bool ctrl, bool alt, bool shift, std::int32_t keyCode) {
    Unregister();
    const bool functionKey = keyCode >= kF1 && keyCode <= kF12;
    const KeySym sym = KeySymFor(keyCode);
    if (sym == NoSymbol) return Result::InvalidKey;
    // A plain letter taken from every program would make it untypeable.
    if (!ctrl && !alt && !functionKey) return Result::NeedsModifier;
    const X11 x = CurrentX11();
    if (!x.display || !x.connection) return Result::Unsupported;
    const KeyCode code = XKeysymToKeycode(x.display, sym);
    if (code == 0) return Result::InvalidKey;
    std::uint16_t modifiers = 0;
    if (ctrl) modifiers |= XCB_MOD_MASK_CONTROL;
    if (alt) modifiers |= XCB_MOD_MASK_1;
    if (shift) modifiers |= XCB_MOD_MASK_SHIFT;

    std::array<xcb_void_cookie_t, kLockVariants.size()> cookies{};
    for (std::size_t i = 0; i < kLockVariants.size(); ++i) {
        cookies[i] = xcb_grab_key_checked(x.connection, 1, x.root, modifiers | kLockVariants[i],
                                          code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    bool taken = false;
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(x.connection, cookie)) {
            taken = true;
            std::free(error);
        }
    }
    if (taken) {
        // Whatever part was granted goes back: the key is either ours whole or not at all.
        for (std::uint16_t lock : kLockVariants)
            xcb_ungrab_key(x.connection, code, x.root, modifiers | lock);
        xcb_flush(x.connection);
        return Result::Taken;
    }
    m_keycode = code;
    m_modifiers = modifiers;
    return Result::Registered;
}

void GlobalHotKey::Unregister() {
    if (m_keycode == 0) return;
    const X11 x = CurrentX11();
    if (x.connection) {
        for (std::uint16_t lock : kLockVariants)
            xcb_ungrab_key(x.connection, m_keycode, x.root, m_modifiers | lock);
        xcb_flush(x.connection);
    }
    m_keycode = 0;
    m_modifiers = 0;
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (m_keycode == 0 || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (press->detail != m_keycode || (press->state & kModifierMask) != m_modifiers) return false;
    emit activated();
    return true;
}

}  // namespace tessely
