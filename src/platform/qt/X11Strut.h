#pragma once
// Reserves a strip of the desktop for a window docked at a screen edge, as X11 window managers
// and panels understand it (_NET_WM_STRUT_PARTIAL and the older _NET_WM_STRUT). Does nothing
// where there is no X11 connection.

#include <array>
#include <cstdint>

class QWidget;

namespace tessely {

class X11Strut {
public:
    // True when the application talks to an X11 server.
    static bool Available();
    // values: left, right, top, bottom, then the start and end of each, as the property holds.
    static bool Set(QWidget* window, const std::array<std::int64_t, 12>& values);
    static void Clear(QWidget* window);
    // Marks the window as a dock (_NET_WM_WINDOW_TYPE_DOCK) or a normal window again. Window
    // managers let a dock place itself, partly off the screen included, and keep it on top.
    // Takes effect when the window is next mapped.
    static void SetDockType(QWidget* window, bool dock);
    // Asks the window manager to keep a mapped window above others (_NET_WM_STATE_ABOVE): the
    // dialogs of a docked window, which would otherwise open behind it.
    static void KeepAbove(QWidget* window);
    // The window's native id now; 0 without X11. A property set on an id that has gone must
    // be set again on the new one.
    static std::uint64_t CurrentId(QWidget* window);
};

}  // namespace tessely
