/*
 * Exercises the note and category tree of CTesselyDoc through its root category. It covers
 * creation with ids, positions and default fields, unique names, renames, moving items between
 * parents, deletion, copying within and across notebooks, and keyword search. The fixture routes
 * the document's user messages to a RecordingMessages fake so tests can check which message
 * numbers were shown, and in what order. Refusals such as a taken name return null or false and
 * show kNameTaken.
 */
#include <gtest/gtest.h>

#include "model/CTesselyDoc.h"
#include "model/CategoryPath.h"
#include "support/Fakes.h"

using namespace tessely;

namespace {
class NotebookObjects : public ::testing::Test {
protected:
    // The constructor body runs after all members are built, and root binds to doc.Root() only
    // after doc exists, because it is declared after doc.
    NotebookObjects() { doc.SetMessageSink(&messages); }
    test::RecordingMessages messages;
    CTesselyDoc doc;
    CNoteCata& root = *doc.Root();
};
}  // namespace

TEST_F(NotebookObjects, NewNoteDefaultsAndIds) {
    CNote* a = root.NewNote("a");
    CNote* b = root.NewNote("b");
    ASSERT_TRUE(a && b);
    // The first two notes made here get ids 2 and 3, one apart in creation order.
    EXPECT_EQ(a->m_id, 2u);
    EXPECT_EQ(b->m_id, 3u);
    EXPECT_EQ(a->m_storage, CNote::kStored);
    EXPECT_EQ(a->m_sourceType, 3);
    EXPECT_EQ(a->Parent(), &root);
    EXPECT_EQ(a->Document(), &doc);
    EXPECT_EQ(a->m_date, LocalDayStart());
    // A duplicate note name gives nullptr and one kNameTaken; the duplicate child two lines down
    // gives the second.
    EXPECT_EQ(root.NewNote("a"), nullptr);
    EXPECT_EQ(root.NewChild("x")->Document(), &doc);
    EXPECT_EQ(root.NewChild("x"), nullptr);
    EXPECT_EQ(messages.shown, (std::vector<int>{msg::kNameTaken, msg::kNameTaken}));
    // A note and a category may share a name.
    EXPECT_NE(root.NewChild("a"), nullptr);
}

TEST_F(NotebookObjects, NewObjectsGoAfterTheirSiblings) {
    // Names sort the other way round: the order shown must follow creation, not names.
    CNote* z = root.NewNote("z");
    CNoteCata* y = root.NewChild("y");
    CNote* a = root.NewNote("a");
    ASSERT_TRUE(z && y && a);
    // Notes and child categories share one run of positions, set in creation order.
    EXPECT_LT(z->m_position, y->m_position);
    EXPECT_LT(y->m_position, a->m_position);
    z->m_position = 40;
    // A new item goes one past the highest sibling position: z moved to 40 makes the next note 41.
    EXPECT_EQ(root.NewNote("b")->m_position, 41);
    // Positions count within each parent, so the first item in y gets 0.
    EXPECT_EQ(y->NewNote("inside")->m_position, 0);
}

TEST_F(NotebookObjects, UniqueNames) {
    root.NewNote("Page");
    root.NewNote("Page-1");
    // Suffixes start at 1 and skip names already taken, so with Page-1 present the answer is
    // Page-2.
    EXPECT_EQ(root.UniqueTitle("Page"), "Page-2");
    EXPECT_EQ(root.UniqueTitle("Other"), "Other");
    root.NewChild("C");
    EXPECT_EQ(root.UniqueChildName("C"), "C-1");
}

TEST_F(NotebookObjects, RenameKeepsOrRefuses) {
    CNote* a = root.NewNote("a");
    root.NewNote("b");
    // Renaming to the current name succeeds and shows no message.
    EXPECT_TRUE(a->Rename("a"));
    EXPECT_FALSE(a->Rename("b"));
    EXPECT_EQ(a->Title(), "a");
    EXPECT_EQ(root.FindNote("a"), a);
    EXPECT_TRUE(a->Rename("c"));
    EXPECT_EQ(root.FindNote("c"), a);
    EXPECT_FALSE(root.HasNote("a"));

    CNoteCata* x = root.NewChild("x");
    root.NewChild("y");
    EXPECT_FALSE(x->Rename("y"));
    EXPECT_TRUE(x->Rename("z"));
    EXPECT_EQ(root.FindChild("z"), x);
    // The root cannot be renamed. messages holds only two kNameTaken, so this refusal shows
    // nothing.
    EXPECT_FALSE(root.Rename("anything"));
    EXPECT_EQ(messages.shown, (std::vector<int>{msg::kNameTaken, msg::kNameTaken}));
}

TEST_F(NotebookObjects, AddAndDetach) {
    CNoteCata* x = root.NewChild("x");
    CNote* n = x->NewNote("n");
    // DetachNote hands ownership back to the caller and clears the note's parent.
    auto detached = x->DetachNote("n");
    ASSERT_EQ(detached.get(), n);
    EXPECT_EQ(n->Parent(), nullptr);
    root.NewNote("n");
    // The last argument chooses renaming on a clash: false refuses, and true files the note as
    // n-1.
    EXPECT_FALSE(root.AddNote(detached, "n", false));
    ASSERT_NE(detached, nullptr);  // still the caller's on failure
    EXPECT_TRUE(root.AddNote(detached, "n", true));
    EXPECT_EQ(root.FindNote("n-1"), n);
    EXPECT_EQ(n->Parent(), &root);

    // A category cannot be filed inside itself or below itself.
    CNoteCata* inner = x->NewChild("inner");
    auto whole = root.DetachChild("x");
    // inner lies below x, so filing x under inner would make x its own ancestor.
    EXPECT_FALSE(inner->AddChild(whole, "x", true));
    EXPECT_TRUE(root.AddChild(whole, "x", false));
    EXPECT_TRUE(inner->IsDescendantOf(&root));
    EXPECT_FALSE(root.IsDescendantOf(&root));
}

TEST_F(NotebookObjects, DeletingTellsTheDocumentAboutEveryNoteBelow) {
    test::FakeViews views;
    doc.SetTreeView(&views);
    // Both x and x/y are created, and y is returned.
    CNoteCata* x = FindOrCreateCategory(root, "x/y");
    CNote* deep = x->NewNote("deep");
    deep->SetImportState(CNote::kScheduled);
    // The note is scheduled and on the import list, so deleting its ancestor must take it off that
    // list.
    doc.ImportList().push_back(deep);
    CNoteCata* top = root.FindChild("x");
    top->NewNote("shallow");
    EXPECT_EQ(root.CountNotes(), 2u);
    EXPECT_TRUE(top->DeleteSelf());
    EXPECT_TRUE(doc.ImportList().empty());
    EXPECT_EQ(root.CountNotes(), 0u);
    // Two notes lay below x, deep and shallow, and the views see one event for each.
    EXPECT_EQ(views.events.size(), 2u);
    EXPECT_FALSE(root.DeleteSelf());
}

TEST_F(NotebookObjects, CopyWithinAndAcrossNotebooks) {
    CNote* n = root.NewNote("n");
    n->m_remark = "not copied";
    n->m_date = 12345;
    std::vector<char> data = {'p'};
    std::string key = doc.MakeAttachmentKey("pic.png");
    doc.NewAttachment(key, "http://example.invalid/pic.png", &data);
    // "tslmissing" names no attachment in the document.
    n->m_attachments = {key, "tslmissing"};

    // Inside one document the copy drops the unknown key, gets a new id and today's date, and
    // leaves the remark behind.
    auto same = n->CopyTo(doc);
    EXPECT_EQ(same->m_attachments, std::vector<std::string>{key});
    EXPECT_NE(same->m_id, n->m_id);
    EXPECT_EQ(same->m_date, LocalDayStart());
    EXPECT_TRUE(same->m_remark.empty());

    // Two quoted src attributes name the attachment, one with a fragment. The bare text in the
    // middle is not inside an attribute, so it must stay unchanged.
    const std::string page = "<img src=\"tslpic.png\"> tslpic.png <img src='tslpic.png#x'>";
    n->m_strExt = "htm";
    n->m_content.assign(page.begin(), page.end());

    CTesselyDoc other;
    std::string taken = other.MakeAttachmentKey("pic.png");
    other.NewAttachment(taken, "elsewhere", &data);
    // other already uses the key made from pic.png, so the copied attachment gets tsl-1pic.png and
    // the quoted references in the page follow it.
    auto across = n->CopyTo(other);
    ASSERT_EQ(across->m_attachments.size(), 1u);
    EXPECT_EQ(across->m_attachments[0], "tsl-1pic.png");
    EXPECT_EQ(other.Attachments().size(), 2u);
    // The copy's page names its own picture, not the other notebook's of that name.
    EXPECT_EQ(std::string(across->m_content.begin(), across->m_content.end()),
              "<img src=\"tsl-1pic.png\"> tslpic.png <img src='tsl-1pic.png#x'>");
    // A second copy reuses the attachment that came from the same source with the same
    // bytes.
    auto again = n->CopyTo(other);
    EXPECT_EQ(again->m_attachments, across->m_attachments);
    EXPECT_EQ(other.Attachments().size(), 2u);
    // Other bytes from the same source are another resource: cloned, not shared.
    doc.FindAttachment(key)->m_data = {'q'};
    auto changed = n->CopyTo(other);
    EXPECT_EQ(changed->m_attachments, std::vector<std::string>{"tsl-2pic.png"});
    EXPECT_EQ(other.Attachments().size(), 3u);

    CNoteCata* c = root.NewChild("c");
    c->NewChild("d")->NewNote("x");
    // Copying a category copies its subtree and returns it without a parent.
    auto tree = c->CopyTo(other);
    EXPECT_EQ(tree->CountNotes(), 1u);
    EXPECT_EQ(tree->Parent(), nullptr);
}

TEST_F(NotebookObjects, MatchKeywordsFlags) {
    CNote* n = root.NewNote("Title Word");
    n->m_remark = "remark word";
    std::string body = "<p>Content WORD</p>";
    n->m_content.assign(body.begin(), body.end());
    // A NUL byte comes before "hidden" in the content.
    n->m_content.push_back('\0');
    std::string hidden = "hidden";
    n->m_content.insert(n->m_content.end(), hidden.begin(), hidden.end());
    // The cases show that matching ignores case, that inTitle stops the content from being
    // searched, that inRemark searches the remark but not the title, and that an empty keyword
    // matches nothing.
    struct Case {
        std::string keyword;
        bool inTitle, inRemark, match;
    } cases[] = {
        {"content", false, false, true},
        {"content", true, false, false},
        {"TITLE", true, false, true},
        {"title", false, true, false},
        {"remark", false, true, true},
        {"remark", true, true, true},
        // Content is searched whole: a NUL byte does not hide what follows it.
        {"hidden", false, false, true},
        {"", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(n->MatchKeywords({c.keyword}, c.inTitle, c.inRemark), c.match);
    }
}
