/*
 * Exercises DockGeometry, which places a window against the outer edges of a desktop made of one
 * or more screens. Each test builds screens from left, top, width and height. It then checks where
 * a window goes when docked, how far it moves out of sight when hidden, which edge a cursor
 * position picks, what strip a docked window reserves, and the stepwise slide between two
 * rectangles. Rectangles store right and bottom as exclusive ends, so width and height are plain
 * differences.
 */
#include <gtest/gtest.h>

#include "model/DockGeometry.h"

using namespace tessely;
using G = DockGeometry;

namespace {

// The second member is left value-initialised; only the screen rectangle takes part in these
// tests.
DockScreen Screen(int left, int top, int width, int height) {
    return {{left, top, left + width, top + height}, {}};
}

DockRect Window(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

}  // namespace

TEST(DockGeometry, DockedRectOnOneScreen) {
    G g({Screen(0, 0, 1280, 800)});
    const DockRect w = Window(300, 500, 400, 200);  // centre (500, 600): lower left half
    struct Case {
        const char* what;
        int edge;
        bool snap;
        DockRect expected;
    };
    // Right: 1280 - 400 = 880. Bottom: 800 - 200 = 600. Snapping picks the half the centre lies
    // in: y 600 is below 400, so the left dock drops to the bottom corner at y 600; x 500 is left
    // of 640, so the top dock moves to x 0.
    const Case cases[] = {
        {"left keeps y", G::kLeft, false, Window(0, 500, 400, 200)},
        {"right keeps y", G::kRight, false, Window(880, 500, 400, 200)},
        {"top keeps x", G::kTop, false, Window(300, 0, 400, 200)},
        {"bottom keeps x", G::kBottom, false, Window(300, 600, 400, 200)},
        {"left, lower half, snap: bottom-left corner", G::kLeft, true, Window(0, 600, 400, 200)},
        {"top, left half, snap: top-left corner", G::kTop, true, Window(0, 0, 400, 200)},
    };
    for (const Case& c : cases) EXPECT_EQ(g.DockedRect(w, c.edge, c.snap), c.expected) << c.what;
}

TEST(DockGeometry, HiddenLeavesTwoBordersVisible) {
    G g({Screen(0, 0, 1280, 800)});
    const DockRect w = Window(100, 100, 400, 300);
    // Two borders of 4 keep 8 pixels on screen. Left gives 8 - 400 = -392, right gives 1280 - 8 =
    // 1272, and top and bottom work the same way with 8 - 300 and 800 - 8.
    EXPECT_EQ(g.HiddenRect(w, G::kLeft, false, 4, 4).left, 2 * 4 - 400);
    EXPECT_EQ(g.HiddenRect(w, G::kRight, false, 4, 4).left, 1280 - 8);
    EXPECT_EQ(g.HiddenRect(w, G::kTop, false, 4, 4).top, 8 - 300);
    EXPECT_EQ(g.HiddenRect(w, G::kBottom, false, 4, 4).top, 800 - 8);
    EXPECT_EQ(g.HiddenRect(w, G::kLeft, false, 4, 4).Width(), 400) << "the size never changes";
}

TEST(DockGeometry, TwoMonitorsDockOnlyAtOuterEdges) {
    // Left monitor 1280x800, right monitor 1920x1080 beside it.
    G g({Screen(0, 0, 1280, 800), Screen(1280, 0, 1920, 1080)});
    // The desktop is the bounding box of both screens: 1280 + 1920 = 3200 wide, with the taller
    // height of 1080.
    EXPECT_EQ(g.Desktop(), Window(0, 0, 3200, 1080));
    const DockRect onRight = Window(2000, 300, 400, 200);
    // Right edge: the right monitor's own outer edge, not the primary's width.
    EXPECT_EQ(g.DockedRect(onRight, G::kRight, false).left, 3200 - 400);
    EXPECT_EQ(g.HiddenRect(onRight, G::kRight, false, 4, 4).left, 3200 - 8);
    // Left edge from the right monitor: where the monitors meet is no edge; the window goes
    // to the desktop's outer left edge, on the left monitor, and hides beyond it.
    const DockRect hidden = g.HiddenRect(onRight, G::kLeft, false, 4, 4);
    // 8 - 400 = -392, the same as on a single screen. The whole window lies left of x 1280, so it
    // ends up on the left monitor.
    EXPECT_EQ(hidden.left, 8 - 400);
    EXPECT_LT(hidden.right, 1280);
    // Bottom of the left monitor lies above nothing: an outer edge of its own.
    const DockRect onLeft = Window(100, 100, 400, 200);
    // 800 - 8 = 792, even though the right monitor reaches down to 1080.
    EXPECT_EQ(g.HiddenRect(onLeft, G::kBottom, false, 4, 4).top, 800 - 8);
    // The bottom of the right monitor is its own.
    EXPECT_EQ(g.DockedRect(onRight, G::kBottom, false).top, 1080 - 200);
    // A stacked pair: the top of the lower monitor is not an edge.
    G stacked({Screen(0, 0, 1280, 800), Screen(0, 800, 1280, 800)});
    // Index 1 is the lower screen. Docking its window to the top goes to y 0 on screen 0.
    EXPECT_FALSE(stacked.IsOuterSide(1, G::kTop));
    EXPECT_EQ(stacked.DockedRect(Window(100, 1000, 300, 200), G::kTop, false).top, 0);
}

TEST(DockGeometry, EdgeFromCursor) {
    G g({Screen(0, 0, 1280, 800), Screen(1280, 0, 1280, 800)});
    const G::Allowed all;
    struct Case {
        const char* what;
        int x, y;
        bool ctrl;
        G::Allowed allowed;
        int edge;
    };
    // The screens span x 0 to 2560 and y 0 to 800. A cursor near an outer edge picks that edge: x
    // 2 picks left, y 3 top, y 798 bottom and x 2557 right. x 1278 is at the boundary between the
    // monitors and floats. With the second Allowed flag false, the point (100, 3) gives the left
    // edge. With the first two flags false, x 2 floats.
    const Case cases[] = {
        {"Ctrl keeps it floating", 2, 400, true, all, G::kFloating},
        {"near the middle floats", 640, 400, false, all, G::kFloating},
        {"at the outer left", 2, 400, false, all, G::kLeft},
        {"at the top", 640, 3, false, all, G::kTop},
        {"at the bottom", 640, 798, false, all, G::kBottom},
        {"at the outer right", 2557, 400, false, all, G::kRight},
        {"where the monitors meet floats", 1278, 400, false, all, G::kFloating},
        {"top and bottom not allowed", 100, 3, false, {true, false, true}, G::kLeft},
        {"no edge allowed floats", 2, 400, false, {false, false, true}, G::kFloating},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g.EdgeFromPoint(c.x, c.y, c.ctrl, c.allowed, 16, 16), c.edge) << c.what;
    }
}

TEST(DockGeometry, StrutReservesTheDockedStrip) {
    G g({Screen(0, 0, 1280, 800), Screen(1280, 0, 1280, 800)});
    // The left strip is as wide as the window, 300, and covers rows 100 to 100 + 400 - 1 = 499, an
    // inclusive end.
    DockStrut left = g.StrutFor(Window(0, 100, 300, 400), G::kLeft);
    EXPECT_EQ(left.values[0], 300);
    EXPECT_EQ(left.values[4], 100);
    EXPECT_EQ(left.values[5], 499);
    // Right: the width 300 goes in slot 1 and the last row, 800 - 1 = 799, in slot 7. Top: the
    // height 50 goes in slot 2, and columns 1280 to 2559 in slots 8 and 9, which spans only the
    // right monitor.
    DockStrut right = g.StrutFor(Window(2560 - 300, 0, 300, 800), G::kRight);
    EXPECT_EQ(right.values[1], 300);
    EXPECT_EQ(right.values[7], 799);
    DockStrut top = g.StrutFor(Window(1280, 0, 2560 - 1280, 50), G::kTop);
    EXPECT_EQ(top.values[2], 50);
    EXPECT_EQ(top.values[8], 1280);
    EXPECT_EQ(top.values[9], 2559);
}

TEST(DockGeometry, SlideAndCursorChecks) {
    const DockRect from = Window(-392, 100, 400, 300);
    const DockRect to = Window(0, 100, 400, 300);
    // Time 0 gives the start. 100 gives a quarter of the 392-pixel distance: -392 + 98 = -294. 400
    // reaches the target, and any later time stays there.
    EXPECT_EQ(G::SlideStep(from, to, 0), from);
    EXPECT_EQ(G::SlideStep(from, to, 100).left, -392 + 392 / 4);
    EXPECT_EQ(G::SlideStep(from, to, 400), to);
    EXPECT_EQ(G::SlideStep(from, to, 10000), to);
    // The window's right end is 400. 405 is 5 past it and still within the 2 * 4 = 8 margin; 409
    // is 9 past it and counts as having left.
    EXPECT_FALSE(G::CursorLeft(to, 405, 120, 4, 4)) << "within twice the double-click width";
    EXPECT_TRUE(G::CursorLeft(to, 409, 120, 4, 4));
}
