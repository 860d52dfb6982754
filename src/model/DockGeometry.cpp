/*
 * Computes where an edge-docked window sits from screen rectangles fixed at construction. ScreenOf
 * and DockScreenFor pick the screen, and IsOuterSide limits docking to sides with no neighbouring
 * monitor. PlaceAtEdge, shared by DockedRect and ShownRect, moves the window onto that side, and
 * HiddenRect slides the shown rectangle outward. EdgeFromPoint turns a drag position into an edge,
 * StrutFor measures reserved space against the desktop box, and the static helpers drive the
 * auto-hide slide.
 */
#include "model/DockGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tessely {

namespace {

bool Intersects(const DockRect& a, const DockRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::int64_t OverlapArea(const DockRect& a, const DockRect& b) {
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? static_cast<std::int64_t>(w) * h : 0;
}

// Distance from the point to the nearest pixel of r, zero inside. Right and bottom are exclusive,
// so the last pixel is right - 1: with right 100, x = 103 gives dx 4.
std::int64_t DistanceSquared(const DockRect& r, int x, int y) {
    const std::int64_t dx = x < r.left ? r.left - x : (x >= r.right ? x - r.right + 1 : 0);
    const std::int64_t dy = y < r.top ? r.top - y : (y >= r.bottom ? y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

bool IsRealEdge(int edge) { return edge >= DockGeometry::kLeft && edge <= DockGeometry::kBottom; }

}  // namespace

// Missing work areas fall back to the full geometry before anything reads them. With no screens,
// m_desktop stays the zero rectangle.
DockGeometry::DockGeometry(std::vector<DockScreen> screens) : m_screens(std::move(screens)) {
    for (DockScreen& screen : m_screens) {
        if (screen.workArea.IsEmpty()) screen.workArea = screen.geometry;
    }
    if (m_screens.empty()) return;
    m_desktop = m_screens.front().geometry;
    for (const DockScreen& screen : m_screens) {
        m_desktop.left = std::min(m_desktop.left, screen.geometry.left);
        m_desktop.top = std::min(m_desktop.top, screen.geometry.top);
        m_desktop.right = std::max(m_desktop.right, screen.geometry.right);
        m_desktop.bottom = std::max(m_desktop.bottom, screen.geometry.bottom);
    }
}

int DockGeometry::ScreenOf(const DockRect& window) const {
    if (m_screens.empty()) return -1;
    const int cx = window.left + window.Width() / 2;
    const int cy = window.top + window.Height() / 2;
    for (std::size_t i = 0; i < m_screens.size(); ++i) {
        if (m_screens[i].geometry.Contains(cx, cy)) return static_cast<int>(i);
    }
    // The centre lies on no screen, so the most overlap wins. bestArea starts at -1 so the first
    // screen is chosen even when nothing overlaps, and ties keep the earlier screen.
    int best = 0;
    std::int64_t bestArea = -1;
    for (std::size_t i = 0; i < m_screens.size(); ++i) {
        const std::int64_t area = OverlapArea(window, m_screens[i].geometry);
        if (area > bestArea) {
            best = static_cast<int>(i);
            bestArea = area;
        }
    }
    return best;
}

bool DockGeometry::IsOuterSide(int screen, int edge) const {
    if (screen < 0 || screen >= static_cast<int>(m_screens.size()) || !IsRealEdge(edge))
        return false;
    const DockRect& g = m_screens[static_cast<std::size_t>(screen)].geometry;
    // A one-pixel strip just beyond the side: any other screen in it would show a hidden window.
    DockRect beyond;
    // For a screen spanning x 0..1920, the left strip is x -1..0; a screen spanning x -1280..0 at
    // the same height meets it, so that side is inner.
    switch (edge) {
        case kLeft: beyond = {g.left - 1, g.top, g.left, g.bottom}; break;
        case kTop: beyond = {g.left, g.top - 1, g.right, g.top}; break;
        case kRight: beyond = {g.right, g.top, g.right + 1, g.bottom}; break;
        default: beyond = {g.left, g.bottom, g.right, g.bottom + 1}; break;
    }
    for (std::size_t i = 0; i < m_screens.size(); ++i) {
        if (static_cast<int>(i) != screen && Intersects(beyond, m_screens[i].geometry))
            return false;
    }
    return true;
}

int DockGeometry::DockScreenFor(const DockRect& window, int edge) const {
    const int own = ScreenOf(window);
    // Own screen first; otherwise the outer-sided screen nearest the window's centre by squared
    // distance. When no screen qualifies, best stays own.
    if (own < 0 || IsOuterSide(own, edge)) return own;
    const int cx = window.left + window.Width() / 2;
    const int cy = window.top + window.Height() / 2;
    int best = own;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < m_screens.size(); ++i) {
        if (!IsOuterSide(static_cast<int>(i), edge)) continue;
        const std::int64_t d = DistanceSquared(m_screens[i].geometry, cx, cy);
        if (d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

DockRect DockGeometry::PlaceAtEdge(const DockRect& window, int edge, bool snap,
                                   int halfShrink) const {
    const int index = DockScreenFor(window, edge);
    if (index < 0 || !IsRealEdge(edge)) return window;
    const DockRect& s = m_screens[static_cast<std::size_t>(index)].geometry;
    const int w = window.Width();
    const int h = window.Height();
    const int cx = window.left + w / 2;
    const int cy = window.top + h / 2;
    // The coordinate along the edge: kept, but never off this screen.
    int x = std::clamp(window.left, s.left, std::max(s.left, s.right - w));
    int y = std::clamp(window.top, s.top, std::max(s.top, s.bottom - h));
    if (edge == kLeft || edge == kRight) {
        x = edge == kLeft ? s.left : s.right - w;
        // On a screen 1000 high at top 0 with halfShrink 10 the threshold is (1000 - 10) / 2 =
        // 495, so a centre at 494 snaps to the top and one at 495 to the bottom.
        if (snap) y = cy - s.top < (s.Height() - halfShrink) / 2 ? s.top : s.bottom - h;
    } else {
        y = edge == kTop ? s.top : s.bottom - h;
        if (snap) x = cx - s.left < (s.Width() - halfShrink) / 2 ? s.left : s.right - w;
    }
    return window.Moved(x, y);
}

DockRect DockGeometry::DockedRect(const DockRect& window, int edge, bool snap) const {
    return PlaceAtEdge(window, edge, snap, 0);
}

DockRect DockGeometry::ShownRect(const DockRect& window, int edge, bool snap) const {
    return PlaceAtEdge(window, edge, snap, 10);
}

DockRect DockGeometry::HiddenRect(const DockRect& window, int edge, bool snap, int borderWidth,
                                  int borderHeight) const {
    // Moves the shown rectangle outward until only 2 * border stays on screen: at the left with
    // shown.left 0, width 300 and borderWidth 4, the new left is 0 + 8 - 300 = -292, leaving x
    // 0..8 visible.
    DockRect shown = ShownRect(window, edge, snap);
    switch (edge) {
        case kLeft: return shown.Moved(shown.left + 2 * borderWidth - shown.Width(), shown.top);
        case kTop: return shown.Moved(shown.left, shown.top + 2 * borderHeight - shown.Height());
        case kRight: return shown.Moved(shown.right - 2 * borderWidth, shown.top);
        case kBottom: return shown.Moved(shown.left, shown.bottom - 2 * borderHeight);
        default: return shown;
    }
}

int DockGeometry::EdgeFromPoint(int x, int y, bool ctrlHeld, Allowed allowed, int scrollBarWidth,
                                int scrollBarHeight) const {
    if (ctrlHeld && allowed.floating) return kFloating;
    if (m_screens.empty()) return allowed.floating ? kFloating : kNone;
    // The last screen containing the point wins; a point on no screen uses the first.
    int index = 0;
    for (std::size_t i = 0; i < m_screens.size(); ++i) {
        if (m_screens[i].geometry.Contains(x, y)) index = static_cast<int>(i);
    }
    const DockScreen& screen = m_screens[static_cast<std::size_t>(index)];
    const DockRect& work = screen.workArea;
    const DockRect inner{work.left + scrollBarWidth, work.top + scrollBarHeight,
                         work.right - scrollBarWidth, work.bottom - scrollBarHeight};
    if (allowed.floating && (inner.Contains(x, y) || (!allowed.leftRight && !allowed.topBottom))) {
        return kFloating;
    }
    const DockRect& g = screen.geometry;
    // Compares |dx|/width with |dy|/height without dividing: on 2000x1000 with dx 600 and dy 350,
    // 1000*600 = 600000 is below 2000*350 = 700000, so top or bottom. Left or right is forced when
    // top and bottom are not allowed.
    const std::int64_t dx = x - (g.left + g.Width() / 2);
    const std::int64_t dy = y - (g.top + g.Height() / 2);
    int edge;
    if ((static_cast<std::int64_t>(g.Height()) * std::abs(dx) >=
             static_cast<std::int64_t>(g.Width()) * std::abs(dy) &&
         allowed.leftRight) ||
        !allowed.topBottom) {
        edge = dx < 0 ? kLeft : kRight;
    } else {
        edge = dy < 0 ? kTop : kBottom;
    }
    // Where two monitors meet there is no edge to dock at.
    if (!IsOuterSide(index, edge)) return allowed.floating ? kFloating : edge;
    return edge;
}

DockStrut DockGeometry::StrutFor(const DockRect& r, int edge) const {
    DockStrut strut;
    auto& v = strut.values;
    const DockRect& d = m_desktop;
    switch (edge) {
        case kLeft:
            // Widths are measured from the desktop's side, not the screen's: a window with right
            // 300 on a desktop starting at x -1280 reserves 1580. Ends are inclusive, hence the -
            // 1.
            v[0] = r.right - d.left;
            v[4] = r.top;
            v[5] = r.bottom - 1;
            break;
        case kRight:
            v[1] = d.right - r.left;
            v[6] = r.top;
            v[7] = r.bottom - 1;
            break;
        case kTop:
            v[2] = r.bottom - d.top;
            v[8] = r.left;
            v[9] = r.right - 1;
            break;
        case kBottom:
            v[3] = d.bottom - r.top;
            v[10] = r.left;
            v[11] = r.right - 1;
            break;
        default: break;
    }
    // A window lying beyond the desktop would give a negative width, which becomes 0.
    for (auto& value : v) value = std::max<std::int64_t>(value, 0);
    return strut;
}

bool DockGeometry::CursorLeft(const DockRect& w, int x, int y, int dblClickWidth,
                              int dblClickHeight) {
    const DockRect grown{w.left - 2 * dblClickWidth, w.top - 2 * dblClickHeight,
                         w.right + 2 * dblClickWidth, w.bottom + 2 * dblClickHeight};
    return !grown.Contains(x, y);
}

DockRect DockGeometry::SlideStep(const DockRect& start, const DockRect& target,
                                 std::int64_t elapsedMs) {
    // Linear in time, truncated toward zero: moving left from 0 to 400, 100 ms in gives 0 + 400 *
    // 100 / 400 = 100. These two checks keep the ends exactly on start and target.
    if (elapsedMs >= kSlideMs) return target;
    if (elapsedMs <= 0) return start;
    auto step = [elapsedMs](int from, int to) {
        return from +
               static_cast<int>((static_cast<std::int64_t>(to - from) * elapsedMs) / kSlideMs);
    };
    return start.Moved(step(start.left, target.left), step(start.top, target.top));
}

}  // namespace tessely
