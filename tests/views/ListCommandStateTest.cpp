/*
 * Table tests for ListCommandState, which uses a Facts record describing the list's contents and
 * selection. From it, ListCommandState decides both whether a command may run and whether its menu
 * entry is enabled, and the two answers can differ. Helpers build Facts for a category listing or
 * for a group listing. A second test checks that the handled commands are exactly the menu's
 * entries.
 */
#include <gtest/gtest.h>

#include "model/CTesselyDoc.h"
#include "views/CommandIds.h"
#include "views/ListCommandState.h"
#include "views/TreeItemKinds.h"

using namespace tessely;

namespace {

using Facts = ListCommandState::Facts;

// A category listing. singleImage is set only when exactly one row is selected and is -1
// otherwise, and any selection counts as an object row.
Facts CategoryListing(int selected, int image, bool writeProtected = false) {
    Facts f;
    f.writeProtected = writeProtected;
    f.categoryShown = true;
    f.selectedRows = selected;
    f.singleImage = selected == 1 ? image : -1;
    f.firstIsObject = selected > 0;
    return f;
}

// A group listing in the given mode; categoryShown and firstIsObject keep their Facts defaults.
Facts GroupListing(int mode, int selected, int image = -1) {
    Facts f;
    f.listMode = mode;
    f.selectedRows = selected;
    f.singleImage = selected == 1 ? image : -1;
    return f;
}

struct StateCase {
    const char* shows;
    Facts facts;
    int command;
    bool command_enabled;
    bool menu_enabled;
};

TEST(ListCommandState, Table) {
    CTesselyDoc doc;
    // A real note with link storage, so that the facts for a single selected note can point at
    // something.
    CNote* linked = doc.Root()->NewNote("linked");
    linked->m_storage = CNote::kLink;
    linked->m_source = "http://127.0.0.1/";
    Facts linkRow = CategoryListing(1, kImgLinkNote);
    linkRow.singleNote = linked;
    Facts filled = CategoryListing(0, -1);
    filled.clipboardFilled = true;
    // filledWp copies filled and differs only by write protection, which isolates its effect on
    // paste.
    Facts filledWp = filled;
    filledWp.writeProtected = true;

    // In each row, command_enabled is the answer for running the command and menu_enabled is the
    // answer for its menu entry. The stored-note row without singleNote is enabled only in the
    // menu, which goes by the image.
    const StateCase cases[] = {
        {"new note in a listed category", CategoryListing(0, -1), cmd::kNoteNew, true, true},
        {"no new note in a group", GroupListing(kGroupToday, 0), cmd::kNoteNew, false, false},
        {"no new note when write-protected", CategoryListing(0, -1, true), cmd::kNoteNew, false,
         false},
        {"import needs a category only in the menu", GroupListing(kGroupToday, 0), cmd::kNoteImport,
         true, false},
        {"delete needs a selection", CategoryListing(0, -1), cmd::kItemDelete, false, false},
        {"group rows are not deleted", GroupListing(kGroupImport, 1, kImgFailedGroup),
         cmd::kItemDelete, false, false},
        {"copy while write-protected", CategoryListing(1, kImgCategory, true), cmd::kItemCopy, true,
         true},
        {"no cut while write-protected", CategoryListing(1, kImgCategory, true), cmd::kItemCut,
         false, false},
        {"copy in a listed category with nothing selected", CategoryListing(0, -1), cmd::kItemCopy,
         true, false},
        {"copy in a date group needs a selection", GroupListing(kGroupToday, 0), cmd::kItemCopy,
         false, false},
        {"no copy of group rows", GroupListing(kGroupImport, 1, kImgFailedGroup), cmd::kItemCopy,
         false, false},
        {"rename takes one row", CategoryListing(2, -1), cmd::kItemRename, false, false},
        {"paste with a filled clipboard", filled, cmd::kItemPaste, true, true},
        {"no paste while write-protected", filledWp, cmd::kItemPaste, false, false},
        {"no paste of nothing", CategoryListing(0, -1), cmd::kItemPaste, false, false},
        {"properties of a note row", linkRow, cmd::kNoteProperties, true, true},
        {"the menu goes by the image", CategoryListing(1, kImgStoredNote), cmd::kNoteProperties,
         false, true},
        {"no source of a link note", linkRow, cmd::kNoteShowSource, false, true},
        {"import later in the failed group", GroupListing(kGroupFailed, 1, kImgStoredNote),
         cmd::kImportLater, true, true},
        {"no import later in the scheduled group", GroupListing(kGroupScheduled, 1, kImgStoredNote),
         cmd::kImportLater, false, false},
        {"all now on the failed group row", GroupListing(kGroupImport, 1, kImgFailedGroup),
         cmd::kImportAllNow, true, true},
        {"cancel all only on the importing row", GroupListing(kGroupImport, 1, kImgQueuedGroup),
         cmd::kImportCancelAll, false, false},
        {"delete all on a state row", GroupListing(kGroupImport, 1, kImgScheduledGroup),
         cmd::kImportDeleteAll, true, true},
        {"a command of another view", CategoryListing(1, kImgCategory), cmd::kBookProperties, false,
         false},
    };
    for (const StateCase& c : cases) {
        // Each case builds a fresh state from its facts and checks both answers, because command
        // and menu enablement can disagree, as the import and copy cases show.
        const ListCommandState state(c.facts);
        EXPECT_EQ(state.IsCommandEnabled(c.command), c.command_enabled) << c.shows;
        EXPECT_EQ(state.IsMenuEntryEnabled(c.command), c.menu_enabled) << c.shows;
    }
}

TEST(ListCommandState, RunsExactlyItsMenuCommands) {
    int entries = 0;
    for (int id : ListCommandState::MenuCommands()) {
        // Zero ids in the menu list are not commands and are skipped; 22 real entries remain.
        if (id == 0) continue;
        ++entries;
        EXPECT_TRUE(ListCommandState::Handles(id)) << id;
    }
    EXPECT_EQ(entries, 22);
    EXPECT_FALSE(ListCommandState::Handles(0));
    EXPECT_FALSE(ListCommandState::Handles(cmd::kPrint));
    // Copy runs under write protection, while cut and opening a note externally do not.
    EXPECT_TRUE(ListCommandState::RunsWhileWriteProtected(cmd::kItemCopy));
    EXPECT_FALSE(ListCommandState::RunsWhileWriteProtected(cmd::kItemCut));
    EXPECT_FALSE(ListCommandState::RunsWhileWriteProtected(cmd::kNoteOpenExternal));
}

}  // namespace
