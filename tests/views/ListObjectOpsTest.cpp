#include <gtest/gtest.h>

#include "model/CTesselyDoc.h"
#include "views/ListObjectOps.h"
#include "views/NoteClipboard.h"
#include "views/ObjectMoves.h"

using namespace tessely;

namespace {

TEST(ListObjectOps, NewNamesMustBeFreeInTheirOwnKind) {
    CTesselyDoc doc;
    CNoteCata& root = *doc.Root();
    root.NewChild("Taken");
    root.NewNote("Used");
    EXPECT_FALSE(ListObjectOps::NameFree(root, "", true));
    EXPECT_FALSE(ListObjectOps::NameFree(root, "", false));
    EXPECT_FALSE(ListObjectOps::NameFree(root, "Taken", true));
    EXPECT_TRUE(ListObjectOps::NameFree(root, "Taken", false));
    EXPECT_FALSE(ListObjectOps::NameFree(root, "Used", false));
    EXPECT_TRUE(ListObjectOps::NameFree(root, "Used", true));
}

TEST(ListObjectOps, FileNewPlacesLastAndMakesANoteAPage) {
    CTesselyDoc doc;
    CNoteCata& root = *doc.Root();
    root.NewChild("First")->m_position = 4;
    CNoteItem* note = ListObjectOps::FileNew(root, "Page", false, doc);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(static_cast<CNote*>(note)->m_strExt, "htm");
    EXPECT_EQ(note->Document(), &doc);
    EXPECT_EQ(SiblingOrder(root).back(), note);
    CNoteItem* category = ListObjectOps::FileNew(root, "Second", true, doc);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(SiblingOrder(root).back(), category);
    EXPECT_EQ(ListObjectOps::Label(*category), "Second");
}

TEST(ListObjectOps, RenameRefusesANameInUse) {
    CTesselyDoc doc;
    CNote* note = doc.Root()->NewNote("Old");
    doc.Root()->NewNote("Other");
    EXPECT_FALSE(ListObjectOps::Rename(*note, "Other"));
    EXPECT_TRUE(ListObjectOps::Rename(*note, "New"));
    EXPECT_EQ(ListObjectOps::Label(*note), "New");
}

TEST(ListObjectOps, CopyTakesOneObjectOrLists) {
    CTesselyDoc doc;
    CNoteCata* category = doc.Root()->NewChild("Cat");
    CNote* note = doc.Root()->NewNote("Note");
    NoteClipboard clipboard;
    EXPECT_FALSE(ListObjectOps::Copy(clipboard, {nullptr}, true, false));
    EXPECT_EQ(clipboard.ContentKind(), NoteClipboard::kEmpty);
    EXPECT_TRUE(ListObjectOps::Copy(clipboard, {category}, true, false));
    EXPECT_EQ(clipboard.ContentKind(), NoteClipboard::kOneCategory);
    EXPECT_TRUE(ListObjectOps::Copy(clipboard, {category, note}, false, true));
    EXPECT_EQ(clipboard.ContentKind(), NoteClipboard::kLists);
    EXPECT_TRUE(clipboard.IsCut());
    EXPECT_EQ(clipboard.Notes(), std::vector<CNote*>{note});
}

}  // namespace
