/*
 * Tests NewObjectFiling, which files a freshly named category or note under a parent and renames
 * existing objects. A name is checked only against siblings of the same kind, and an empty name is
 * never free. FileNew answers Filed, Reopen or Drop, and only a taken note title produces a
 * message. Each case starts from a Notebook marked unmodified, so a refused filing can be shown to
 * leave no trace.
 */
#include <gtest/gtest.h>

#include "model/CTesselyDoc.h"
#include "support/Fakes.h"
#include "views/NewObjectFiling.h"
#include "views/ObjectMoves.h"
#include "views/TreeObjects.h"

using namespace tessely;

namespace {

using Outcome = NewObjectFiling::Outcome;
using Renamed = NewObjectFiling::Renamed;

// A notebook whose root holds the category "Taken" and the note "Used".
struct Notebook {
    Notebook() {
        // Message codes the notebook shows are recorded here, so tests can check which explanation
        // was given.
        doc.SetMessageSink(&messages);
        doc.Root()->NewChild("Taken")->m_position = 4;
        doc.Root()->NewNote("Used")->m_position = 5;
        // Cleared after setup, so IsModified later reflects only the filing under test.
        doc.SetModifiedFlag(false);
    }
    CTesselyDoc doc;
    test::RecordingMessages messages;
};

TEST(NewObjectFiling, NewNamesMustBeFreeInTheirOwnKind) {
    Notebook nb;
    CNoteCata& root = *nb.doc.Root();
    // The third argument true checks among categories, false among notes. An empty name is refused
    // in both.
    EXPECT_FALSE(NewObjectFiling::NameFree(root, "", true));
    EXPECT_FALSE(NewObjectFiling::NameFree(root, "", false));
    EXPECT_FALSE(NewObjectFiling::NameFree(root, "Taken", true));
    EXPECT_TRUE(NewObjectFiling::NameFree(root, "Taken", false));
    EXPECT_FALSE(NewObjectFiling::NameFree(root, "Used", false));
    EXPECT_TRUE(NewObjectFiling::NameFree(root, "Used", true));
}

TEST(NewObjectFiling, ANameThatCannotBeFiledAsksAgainOrGoes) {
    struct Case {
        const char* what;
        std::string name;
        bool category;
        bool cancelled;
        Outcome outcome;
        bool explained;  // the taken title is said to be taken
    };
    const Case cases[] = {
        {"taken note title asks again, saying why", "Used", false, false, Outcome::Reopen, true},
        {"taken category name asks again silently", "Taken", true, false, Outcome::Reopen, false},
        {"empty note title asks again silently", "", false, false, Outcome::Reopen, false},
        {"empty category name asks again silently", "", true, false, Outcome::Reopen, false},
        {"Escape on a taken title drops the item", "Used", false, true, Outcome::Drop, false},
        {"Escape on an empty name drops the item", "", true, true, Outcome::Drop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Notebook nb;
        const auto result =
            NewObjectFiling::FileNew(nb.doc.Root(), c.name, c.category, c.cancelled, nb.doc);
        EXPECT_EQ(result.outcome, c.outcome);
        // A refusal never returns an object.
        EXPECT_EQ(result.object, nullptr);
        EXPECT_EQ(nb.messages.shown,
                  c.explained ? std::vector<int>{msg::kNameTaken} : std::vector<int>{});
        // Together with the IsModified check, this proves nothing was filed: the root still holds
        // only its two setup objects.
        EXPECT_EQ(nb.doc.Root()->Children().size() + nb.doc.Root()->Notes().size(), 2u);
        EXPECT_FALSE(nb.doc.IsModified());
    }
}

TEST(NewObjectFiling, FilesLastAndMakesANoteAPage) {
    Notebook nb;
    CNoteCata& root = *nb.doc.Root();
    // A free name is filed also when the edit was cancelled: the placeholder's label.
    const auto note = NewObjectFiling::FileNew(&root, "Page", false, true, nb.doc);
    ASSERT_EQ(note.outcome, Outcome::Filed);
    ASSERT_NE(AsNote(note.object), nullptr);
    // A new note is given the extension "htm".
    EXPECT_EQ(AsNote(note.object)->m_strExt, "htm");
    EXPECT_EQ(note.object->Document(), &nb.doc);
    // SiblingOrder ends with the new object, so it is placed after the existing siblings at
    // positions 4 and 5.
    EXPECT_EQ(SiblingOrder(root).back(), note.object);
    EXPECT_TRUE(nb.doc.IsModified());

    // A category may take a note's title, and the other way round.
    const auto category = NewObjectFiling::FileNew(&root, "Used", true, false, nb.doc);
    ASSERT_EQ(category.outcome, Outcome::Filed);
    EXPECT_EQ(NameOf(category.object), "Used");
    EXPECT_EQ(SiblingOrder(root).back(), category.object);
    EXPECT_TRUE(nb.messages.shown.empty());
}

TEST(NewObjectFiling, WithoutAParentTheItemGoes) {
    Notebook nb;
    // With a null parent the result is Drop, whatever the name.
    EXPECT_EQ(NewObjectFiling::FileNew(nullptr, "Free", false, false, nb.doc).outcome,
              Outcome::Drop);
}

TEST(NewObjectFiling, RenameRefusesWhatCannotBeAName) {
    Notebook nb;
    CNote* note = nb.doc.Root()->NewNote("Old");
    CNoteCata* category = nb.doc.Root()->FindChild("Taken");
    // Refused for a taken title, an empty title, a true third argument and a null object. The
    // title is still "Old" after all four refusals.
    EXPECT_EQ(NewObjectFiling::Rename(note, "Used", false), Renamed::Refused);
    EXPECT_EQ(NewObjectFiling::Rename(note, "", false), Renamed::Refused);
    EXPECT_EQ(NewObjectFiling::Rename(note, "New", true), Renamed::Refused);
    EXPECT_EQ(NewObjectFiling::Rename(nullptr, "New", false), Renamed::Refused);
    EXPECT_EQ(NameOf(note), "Old");
    // Renaming to the current title gives Unchanged rather than Refused, even though the name is
    // in use by the object itself.
    EXPECT_EQ(NewObjectFiling::Rename(note, "Old", false), Renamed::Unchanged);
    EXPECT_EQ(NewObjectFiling::Rename(note, "New", false), Renamed::Renamed);
    // The parent's lookup finds the same object under its new title.
    EXPECT_EQ(nb.doc.Root()->FindNote("New"), note);
    // A category's name is free of the notes' titles.
    EXPECT_EQ(NewObjectFiling::Rename(category, "New", false), Renamed::Renamed);
    EXPECT_EQ(NameOf(category), "New");
}

}  // namespace
