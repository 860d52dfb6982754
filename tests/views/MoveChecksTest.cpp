/*
 * Tests MoveChecks. DepthOf counts levels from the root down to a category, and HeightOf counts
 * the levels of the tallest branch below one. TooDeep refuses a move when any moved category, with
 * its subtree, would reach past kMaxCategoryDepth. Chain builds straight runs of nested categories
 * to produce exact depths and heights.
 */
#include <gtest/gtest.h>

#include "model/CTesselyDoc.h"
#include "views/MoveChecks.h"

using namespace tessely;

namespace {

constexpr int kLimit = MoveChecks::kMaxCategoryDepth;

// A chain of levels categories below parent; returns the innermost one.
CNoteCata* Chain(CNoteCata& parent, const std::string& name, int levels) {
    CNoteCata* level = &parent;
    // Each new category nests under the previous one. With levels 0 the parent itself is returned.
    for (int i = 0; i < levels; ++i) level = level->NewChild(name);
    return level;
}

}  // namespace

TEST(MoveChecks, DepthAndHeightCountLevels) {
    CTesselyDoc doc;
    CNoteCata* top = doc.Root()->NewChild("top");
    CNoteCata* bottom = Chain(*top, "c", 3);
    EXPECT_EQ(MoveChecks::DepthOf(*doc.Root()), 0);
    // top adds one level and the chain three more, giving 4. The root is depth 0.
    EXPECT_EQ(MoveChecks::DepthOf(*bottom), 4);
    EXPECT_EQ(MoveChecks::HeightOf(*bottom), 0);
    EXPECT_EQ(MoveChecks::HeightOf(*doc.Root()), 4);
    // The tallest branch counts, not the first.
    Chain(*doc.Root(), "b", 6);
    // The six-level branch outgrows the four-level one, so the root's height becomes 6.
    EXPECT_EQ(MoveChecks::HeightOf(*doc.Root()), 6);
}

TEST(MoveChecks, ACategoryMayEndExactlyAtTheLimit) {
    struct Case {
        const char* shows;
        int destinationDepth;
        int movedHeight;
        bool tooDeep;
    };
    // The rule traced by the cases: destination depth + 1 for the moved category + its height must
    // not exceed kLimit. For example, kLimit-1 + 1 + 0 = kLimit is allowed, while kLimit + 1 + 0
    // is refused. Likewise 0 + 1 + (kLimit-1) fits exactly.
    const Case cases[] = {
        {"a leaf into the deepest category that takes it", kLimit - 1, 0, false},
        {"a leaf one level past", kLimit, 0, true},
        {"a subtree ending exactly at the limit", kLimit / 2 - 1, kLimit / 2, false},
        {"a subtree ending one level past", kLimit / 2, kLimit / 2, true},
        {"the tallest subtree into the root", 0, kLimit - 1, false},
        {"a subtree one level taller", 0, kLimit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        CTesselyDoc doc;
        CNoteCata* destination = Chain(*doc.Root(), "d", c.destinationDepth);
        CNoteCata* moved = doc.Root()->NewChild("moved");
        Chain(*moved, "m", c.movedHeight);
        EXPECT_EQ(MoveChecks::TooDeep({moved}, *destination), c.tooDeep);
        // Every object counts, not only the first; a note never nests.
        CNote* note = doc.Root()->NewNote("note");
        CNoteCata* leaf = doc.Root()->NewChild("leaf");
        // Adding a note and a leaf category does not change the result. The tallest moved category
        // decides.
        EXPECT_EQ(MoveChecks::TooDeep({note, leaf, moved}, *destination), c.tooDeep);
        EXPECT_FALSE(MoveChecks::TooDeep({note}, *destination));
    }
}
