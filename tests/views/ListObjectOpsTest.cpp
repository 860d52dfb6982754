/*
 * Tests ListObjectOps::Copy, which fills a NoteClipboard from selected objects. A lone null object
 * is refused and leaves the clipboard empty, one category gives kOneCategory, and a mixed
 * selection gives kLists.
 */
#include <gtest/gtest.h>

#include "model/CTesselyDoc.h"
#include "views/ListObjectOps.h"
#include "views/NoteClipboard.h"

using namespace tessely;

namespace {

TEST(ListObjectOps, CopyTakesOneObjectOrLists) {
    CTesselyDoc doc;
    CNoteCata* category = doc.Root()->NewChild("Cat");
    CNote* note = doc.Root()->NewNote("Note");
    NoteClipboard clipboard;
    EXPECT_FALSE(ListObjectOps::Copy(clipboard, {nullptr}, true, false));
    EXPECT_EQ(clipboard.ContentKind(), NoteClipboard::kEmpty);
    EXPECT_TRUE(ListObjectOps::Copy(clipboard, {category}, true, false));
    EXPECT_EQ(clipboard.ContentKind(), NoteClipboard::kOneCategory);
    // The last argument true marks the content as cut. Notes() holds only the note, while the
    // category is kept apart from it.
    EXPECT_TRUE(ListObjectOps::Copy(clipboard, {category, note}, false, true));
    EXPECT_EQ(clipboard.ContentKind(), NoteClipboard::kLists);
    EXPECT_TRUE(clipboard.IsCut());
    EXPECT_EQ(clipboard.Notes(), std::vector<CNote*>{note});
}

}  // namespace
