/*
 * Tests the list view's groups. DateGroupNotes collects the notes of a category's whole subtree
 * whose date falls in a group's window, measured from a given LocalDay. ImportStateOfGroup maps
 * each import group code to a note import state, and any other code to -1. The first test builds
 * one small tree and compares titles in the order they are returned.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/CTesselyDoc.h"
#include "views/ListGroups.h"
#include "views/TreeItemKinds.h"

using namespace tessely;

namespace {

// Reduces notes to their titles, so that EXPECT_EQ compares both membership and order and prints
// readably on failure.
std::vector<std::string> Titles(const std::vector<CNote*>& notes) {
    std::vector<std::string> titles;
    for (const CNote* note : notes) titles.push_back(note->Title());
    return titles;
}

TEST(ListGroups, DateGroupNotesWalkTheTreeAtAFixedDay) {
    CTesselyDoc doc;
    CNoteCata& root = *doc.Root();
    // The second field is the weekday index. The Sunday case below builds the same start with 0
    // there.
    const LocalDay monday{1'800'000'000, 1};
    // The 64-bit time is narrowed into the 32-bit m_date. The times used here lie within a few
    // days of 1'800'000'000, so they fit.
    auto add = [](CNoteCata& category, const std::string& title, int position, std::int64_t at) {
        CNote* note = category.NewNote(title);
        note->m_position = position;
        note->m_date = static_cast<std::uint32_t>(at);
        return note;
    };
    // The subcategory has position 0, below every root note's position, yet its note is listed
    // after the root's own notes in every group below.
    CNoteCata* sub = root.NewChild("Sub");
    sub->m_position = 0;
    add(*sub, "sub today", 0, monday.start + 60);
    add(root, "today", 5, monday.start + 3600);
    add(root, "yesterday afternoon", 6, monday.start - 3600);  // not a whole day before
    // Exactly 86400 seconds before the day's start lands in Yesterday. One hour before the start
    // still counts as Today, as the expectations below show.
    add(root, "one day", 7, monday.start - 86400);
    add(root, "two days", 8, monday.start - 2 * 86400);

    EXPECT_EQ(Titles(DateGroupNotes(root, kGroupToday, monday)),
              (std::vector<std::string>{"today", "yesterday afternoon", "sub today"}));
    EXPECT_EQ(Titles(DateGroupNotes(root, kGroupYesterday, monday)),
              (std::vector<std::string>{"one day"}));
    // On a Monday (weekday 1) the week reaches back one day, so "one day" joins the Today notes
    // and "two days" stays out.
    EXPECT_EQ(Titles(DateGroupNotes(root, kGroupThisWeek, monday)),
              (std::vector<std::string>{"today", "yesterday afternoon", "one day", "sub today"}));
    // On a Sunday the week is today alone.
    const LocalDay sunday{monday.start, 0};
    // The same timestamps with weekday 0 drop "one day" from this week.
    EXPECT_EQ(Titles(DateGroupNotes(root, kGroupThisWeek, sunday)),
              (std::vector<std::string>{"today", "yesterday afternoon", "sub today"}));
    // A group code that is not a date group yields an empty list.
    EXPECT_TRUE(DateGroupNotes(root, kGroupImport, monday).empty());
}

TEST(ListGroups, ImportStateOfGroup) {
    EXPECT_EQ(ImportStateOfGroup(kGroupImporting), CNote::kImporting);
    EXPECT_EQ(ImportStateOfGroup(kGroupQueued), CNote::kQueued);
    EXPECT_EQ(ImportStateOfGroup(kGroupScheduled), CNote::kScheduled);
    EXPECT_EQ(ImportStateOfGroup(kGroupFailed), CNote::kFailed);
    // Codes that are not import groups map to -1. These include 0, the date groups, kGroupImport
    // itself and the out-of-range 99.
    for (int code : {0, int(kGroupRecent), int(kGroupToday), int(kGroupImport), 99})
        EXPECT_EQ(ImportStateOfGroup(code), -1) << code;
}

}  // namespace
