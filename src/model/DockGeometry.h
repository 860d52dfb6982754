#pragma once
// Where a window docked at a screen edge goes: docked, slid in, slid out of view, and which
// edge a drag proposes. Plain arithmetic over a set of screens so that it is tested without
// a display. With several monitors a window docks only at an outer edge of the whole desktop:
// docked where two monitors meet, its hidden part would show on the neighbour.

#include <cstdint>
#include <vector>

namespace tessely {

struct DockRect {
    int left = 0;
    int top = 0;
    int right = 0;  // exclusive
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    DockRect Moved(int x, int y) const { return {x, y, x + Width(), y + Height()}; }
    bool operator==(const DockRect&) const = default;
};

struct DockScreen {
    DockRect geometry;
    DockRect workArea;  // without panels; equal to geometry when unknown
};

// The space reserved for a docked window, as _NET_WM_STRUT_PARTIAL holds it: widths from each
// side of the whole desktop, then the start and end (inclusive) of each along its side.
struct DockStrut {
    std::int64_t values[12] = {};
    bool operator==(const DockStrut&) const = default;
};

class DockGeometry {
public:
    enum Edge { kFloating = -2, kNone = -1, kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
    static constexpr int kSlideMs = 400;

    struct Allowed {
        bool leftRight = true;
        bool topBottom = true;
        bool floating = true;
    };

    explicit DockGeometry(std::vector<DockScreen> screens);

    // The bounding box of every screen.
    DockRect Desktop() const { return m_desktop; }
    // The screen that holds the window's centre, else the one it overlaps most, else the
    // first; -1 when there is no screen.
    int ScreenOf(const DockRect& window) const;
    // True when nothing lies beyond the given side of the screen.
    bool IsOuterSide(int screen, int edge) const;
    // The screen whose outer side the window docks at: its own when that side is outer,
    // else the nearest screen with an outer side there.
    int DockScreenFor(const DockRect& window, int edge) const;

    // The window at the edge, its size kept. The other coordinate stays, clamped onto the
    // screen, or with snap goes to the nearer end of the edge.
    DockRect DockedRect(const DockRect& window, int edge, bool snap) const;
    // Slid in and slid out with auto-hide: hidden leaves twice the border visible.
    DockRect ShownRect(const DockRect& window, int edge, bool snap) const;
    DockRect HiddenRect(const DockRect& window, int edge, bool snap, int borderWidth,
                        int borderHeight) const;

    // The edge a drag proposes with the cursor at (x, y): floating with Ctrl, or away from
    // the outer edges of the cursor's screen (its work area shrunk by the scroll-bar sizes).
    int EdgeFromPoint(int x, int y, bool ctrlHeld, Allowed allowed, int scrollBarWidth,
                      int scrollBarHeight) const;

    // The reserved strip of a window docked at edge with rectangle docked.
    DockStrut StrutFor(const DockRect& docked, int edge) const;

    // The cursor has gone far enough from the window to slide it away: outside the window
    // grown on each side by twice the double-click distance.
    static bool CursorLeft(const DockRect& window, int x, int y, int dblClickWidth,
                           int dblClickHeight);
    // The window's place elapsedMs into a slide from start to target.
    static DockRect SlideStep(const DockRect& start, const DockRect& target,
                              std::int64_t elapsedMs);

private:
    DockRect PlaceAtEdge(const DockRect& window, int edge, bool snap, int halfShrink) const;

    std::vector<DockScreen> m_screens;
    DockRect m_desktop;
};

}  // namespace tessely
