/*
 * Checks TreeCommandState, which decides for one selected tree item whether each command is
 * enabled in the menu bar and toolbar and, separately, in the context menu. It takes whether the
 * clipboard holds something and whether the notebook is write protected. A table of rows pins
 * single cases, one test checks which commands protection lets run, and one checks that each
 * command in the menu layout is handled exactly once.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "views/CommandIds.h"
#include "views/TreeCommandState.h"
#include "views/TreeItemKinds.h"

using namespace tessely;
using Protection = TreeCommandState::Protection;

namespace {

// One expectation: bar is compared with IsEnabled and menu with IsMenuEnabled, for the same state
// and command.
struct Row {
    const char* shows;
    TreeCommandState::Item item;
    bool clipboard;
    bool writeProtected;
    int command;
    bool bar;   // menu bar and toolbar
    bool menu;  // context menu
};

// Items give their own image kind, then the parent's kind (-1 where there is none), then two flags
// and an optional fifth field. Root, category, filed and link items set the first flag; the date,
// failed, queued and recent group items leave it off.
constexpr TreeCommandState::Item kRoot{kImgRoot, -1, true, false};
constexpr TreeCommandState::Item kCategory{kImgCategory, kImgRoot, true, false};
// Differs from kStoredNoSource only in the second flag, and the show-source rows expect different
// bar results for the two.
constexpr TreeCommandState::Item kStored{kImgStoredNote, kImgCategory, true, true};
constexpr TreeCommandState::Item kStoredNoSource{kImgStoredNote, kImgCategory, true, false};
constexpr TreeCommandState::Item kLink{kImgLinkNote, kImgCategory, true, false};
// Same as kLink apart from the fifth field, which moves open-with from menu-only to both places.
constexpr TreeCommandState::Item kUnshownLink{kImgLinkNote, kImgCategory, true, false, true};
constexpr TreeCommandState::Item kTodayNote{kImgStoredNote, kImgDateGroup, false, false};
constexpr TreeCommandState::Item kFailedNote{kImgStoredNote, kImgFailedGroup, false, false};
constexpr TreeCommandState::Item kQueuedGroup{kImgQueuedGroup, kImgImportGroup, false, false};
constexpr TreeCommandState::Item kRecentGroup{kImgRecentGroup, -1, false, false};
// Value-initialised, so every field is zero or false; the first row expects nothing enabled for
// it.
constexpr TreeCommandState::Item kNone{};

// The two tables disagree on purpose in places; each row pins one of those or a rule
// that write protection changes.
const Row kRows[] = {
    {"no item enables nothing", kNone, true, false, cmd::kNoteImport, false, false},
    {"paste needs a filled clipboard", kCategory, false, false, cmd::kItemPaste, false, false},
    {"paste into a category", kCategory, true, false, cmd::kItemPaste, true, true},
    {"paste into a note never", kStored, true, false, cmd::kItemPaste, false, false},
    {"protection stops paste", kCategory, true, true, cmd::kItemPaste, false, false},
    {"copy stays in the menu when protected", kStored, false, true, cmd::kItemCopy, false, true},
    {"cut leaves the menu when protected", kStored, false, true, cmd::kItemCut, false, false},
    {"open-with stays enabled when protected", kStored, false, true, cmd::kNoteOpenExternal, true,
     true},
    {"open-with of a link note only in the menu", kLink, false, false, cmd::kNoteOpenExternal,
     false, true},
    {"open-with of a link to a file the view cannot show", kUnshownLink, false, false,
     cmd::kNoteOpenExternal, true, true},
    {"show source needs a source in the bar", kStoredNoSource, false, false, cmd::kNoteShowSource,
     false, true},
    {"show source with a source", kStored, false, true, cmd::kNoteShowSource, true, true},
    {"new note beside a filed note", kStored, false, false, cmd::kNoteNew, true, true},
    {"new note beside a today note: not in the menu", kTodayNote, false, false, cmd::kNoteNew,
     false, false},
    {"new note beside a failed import: menu only", kFailedNote, false, false, cmd::kNoteNew, false,
     true},
    {"import later from the failed group", kFailedNote, false, false, cmd::kImportLater, true,
     true},
    {"import later stays in the menu when protected", kFailedNote, false, true, cmd::kImportLater,
     false, true},
    {"import now leaves the menu when protected", kFailedNote, false, true, cmd::kImportNow, false,
     false},
    {"cancel needs the importing group", kFailedNote, false, false, cmd::kImportCancel, false,
     false},
    {"all later on the queued group", kQueuedGroup, false, false, cmd::kImportAllLater, true, true},
    {"delete all on a state group", kQueuedGroup, false, false, cmd::kImportDeleteAll, true, true},
    {"resort the root", kRoot, false, true, cmd::kCataResort, true, true},
    {"no resort of the recent group", kRecentGroup, false, false, cmd::kCataResort, false, false},
    {"the root is not renamed", kRoot, false, false, cmd::kItemRename, false, false},
    {"export the root", kRoot, false, false, cmd::kExportToFolder, true, true},
    {"next note is a bar command only", kCategory, false, false, cmd::kGoNextNote, true, false},
    {"properties only of notes", kCategory, false, false, cmd::kNoteProperties, false, false},
};

TEST(TreeCommandStateTest, EnabledStatesByItemClipboardAndProtection) {
    // SCOPED_TRACE puts the row's text on every failure inside the loop, since one test covers all
    // rows.
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.shows);
        const TreeCommandState state(row.item, row.clipboard, row.writeProtected);
        EXPECT_EQ(state.IsEnabled(row.command), row.bar);
        EXPECT_EQ(state.IsMenuEnabled(row.command), row.menu);
    }
}

TEST(TreeCommandStateTest, ProtectionLetsOnlyReadingCommandsRun) {
    // Under protection these commands report Allowed; cut alone is Ignored, and every other
    // command of the menu layout is Refused.
    const std::set<int> allowed = {cmd::kNoteProperties, cmd::kNoteBrowse, cmd::kNoteShowSource,
                                   cmd::kCataResort,     cmd::kItemCopy,   cmd::kExportToFolder,
                                   cmd::kGoNextNote,     cmd::kGoPrevNote};
    for (int id : TreeCommandState::MenuLayout()) {
        // Zero entries of the layout are not commands, so this test and the next skip them.
        if (id == 0) continue;
        SCOPED_TRACE(id);
        const Protection expected = allowed.count(id)     ? Protection::Allowed
                                    : id == cmd::kItemCut ? Protection::Ignored
                                                          : Protection::Refused;
        EXPECT_EQ(TreeCommandState::UnderProtection(id), expected);
    }
    // Open-with stays enabled but refuses, as the menus have always shown it.
    EXPECT_EQ(TreeCommandState::UnderProtection(cmd::kNoteOpenExternal), Protection::Refused);
}

TEST(TreeCommandStateTest, EveryMenuCommandIsHandledOnce) {
    std::set<int> seen;
    for (int id : TreeCommandState::MenuLayout()) {
        if (id == 0) continue;
        EXPECT_TRUE(TreeCommandState::Handles(id)) << id;
        // insert reports false in second on a repeat, so a command listed twice fails with its id.
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
    // Handles answers for single ids directly too: print is not handled here, and the
    // previous-note command is.
    EXPECT_FALSE(TreeCommandState::Handles(cmd::kPrint));
    EXPECT_TRUE(TreeCommandState::Handles(cmd::kGoPrevNote));
}

}  // namespace
