/*
 * Tests NoteClipboard, which holds one note, one category, or lists of both, marked copy or cut,
 * and pastes them into a category of the same or another CTesselyDoc. Also tests MoveObjects,
 * which moves objects straight to a destination, optionally after an anchor. Two fresh notebooks
 * share one message recorder. Fake views are attached to notebook a only, so its delete path
 * leaves a log. Failures are forced through TreeInsertHooks that throw, and each refusal is
 * checked to leave both trees, the modified flags and the clipboard as they were.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "content/ImportQueue.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "support/Fakes.h"
#include "support/TempDir.h"
#include "views/MoveChecks.h"
#include "views/NoteClipboard.h"
#include "views/ObjectMoves.h"

using namespace tessely;

namespace {

// The tree below a category as one line, for "nothing changed" checks.
std::string Dump(const CNoteCata& category) {
    // Child categories come recursively before notes, each in its container's own iteration order
    // rather than by position. It serves only for equality checks.
    std::string out = category.Name() + "{";
    for (const auto& [name, child] : category.Children()) out += Dump(*child) + ",";
    for (const auto& [title, note] : category.Notes()) out += title + ",";
    return out + "}";
}

// Unlike Dump, this follows SiblingOrder, the displayed order that mixes both kinds.
std::vector<std::string> Order(const CNoteCata& category) {
    std::vector<std::string> names;
    for (CNoteItem* item : SiblingOrder(category)) {
        names.push_back(item->GetKind() == CNoteItem::kNote
                            ? static_cast<CNote*>(item)->Title()
                            : static_cast<CNoteCata*>(item)->Name());
    }
    return names;
}

// A chain of levels categories below parent; returns the innermost one.
CNoteCata* Chain(CNoteCata& parent, const std::string& name, int levels) {
    CNoteCata* level = &parent;
    for (int i = 0; i < levels; ++i) level = level->NewChild(name);
    return level;
}

bool InImportList(CTesselyDoc& doc, CNote* note) {
    auto& list = doc.ImportList();
    return std::find(list.begin(), list.end(), note) != list.end();
}

class Notebooks : public ::testing::Test {
protected:
    // Each notebook gets a fresh root before the sink is set. Only a gets views, so delete-path
    // events come from a alone.
    Notebooks() {
        for (CTesselyDoc* doc : {&a, &b}) {
            doc->OnNewDocument();
            doc->SetMessageSink(&messages);
        }
        a.SetTreeView(&viewsA);
        a.SetListView(&viewsA);
    }

    CTesselyDoc a, b;
    test::RecordingMessages messages;
    test::FakeViews viewsA;
    NoteClipboard clip;
};

TEST_F(Notebooks, RefusesToPasteACategoryIntoItselfOrBelowIt) {
    CNoteCata* top = a.Root()->NewChild("Top");
    CNoteCata* mid = top->NewChild("Mid");
    CNoteCata* low = mid->NewChild("Low");
    low->NewNote("page");
    const std::string before = Dump(*a.Root());
    for (bool cut : {false, true}) {
        for (CNoteCata* target : {top, mid, low}) {
            SCOPED_TRACE(target->Name() + (cut ? " cut" : " copy"));
            // The clipboard is reset each round, so every target is tried with both a copy and a
            // cut.
            clip.SetCategory(top, cut);
            messages.shown.clear();
            // MayPasteInto shows nothing. The single expected message comes from Paste alone,
            // since the list is cleared just before.
            EXPECT_FALSE(clip.MayPasteInto(target));
            EXPECT_FALSE(clip.Paste(*target, a, nullptr));
            EXPECT_EQ(messages.shown, std::vector<int>{msg::kIntoOwnSubtree});
            EXPECT_EQ(Dump(*a.Root()), before);
            // A refused paste keeps the content, so the user can paste it elsewhere.
            EXPECT_EQ(clip.ContentKind(), NoteClipboard::kOneCategory);
        }
    }
    EXPECT_FALSE(a.IsModified());
    // Lists refuse a target inside any of their categories.
    CNoteCata* other = a.Root()->NewChild("Other");
    // SetLists takes categories, notes and the cut flag.
    clip.SetLists({other, top}, {}, false);
    // The root lies inside neither listed category, so it is allowed. low lies under top, so it is
    // refused.
    EXPECT_TRUE(clip.MayPasteInto(a.Root()));
    EXPECT_FALSE(clip.MayPasteInto(low));
}

TEST_F(Notebooks, PastesCategoriesExactlyUpToTheDepthAFileHolds) {
    constexpr int kLimit = MoveChecks::kMaxCategoryDepth;
    struct Case {
        const char* shows;
        int targetDepth;
        int height;  // of the pasted category
        bool cut;
        bool fromOtherNotebook;
        bool pasted;
    };
    // Worked numbers: a leaf pasted into depth kLimit-1 ends at kLimit and fits. A subtree of
    // height 2 pasted into depth kLimit-3 lands at kLimit-2, and its deepest level reaches kLimit.
    // Into depth kLimit-2 the same subtree reaches kLimit+1 and is refused.
    const Case cases[] = {
        {"a copied leaf into the deepest category that takes it", kLimit - 1, 0, false, false,
         true},
        {"a copied leaf one level past", kLimit, 0, false, false, false},
        {"a cut subtree ending exactly at the limit", kLimit - 3, 2, true, false, true},
        {"a cut subtree ending one level past", kLimit - 2, 2, true, false, false},
        {"a leaf cut from another notebook, one level past", kLimit, 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // Clear comes before OnNewDocument, so the clipboard never holds objects from the trees
        // being replaced.
        clip.Clear();
        a.OnNewDocument();
        b.OnNewDocument();
        messages.shown.clear();
        CNoteCata* target = Chain(*a.Root(), "d", c.targetDepth);
        CTesselyDoc& source = c.fromOtherNotebook ? b : a;
        CNoteCata* held = source.Root()->NewChild("held");
        Chain(*held, "h", c.height);
        const std::string before = Dump(*a.Root()) + Dump(*b.Root());
        clip.SetCategory(held, c.cut);

        ASSERT_EQ(clip.Paste(*target, a, nullptr), c.pasted);
        if (!c.pasted) {
            // A depth refusal shows kGenericFailure and leaves both notebooks, their flags and the
            // clipboard unchanged, including for a cut from b.
            EXPECT_EQ(messages.shown, std::vector<int>{msg::kGenericFailure});
            EXPECT_EQ(Dump(*a.Root()) + Dump(*b.Root()), before);
            EXPECT_FALSE(a.IsModified());
            EXPECT_FALSE(b.IsModified());
            EXPECT_EQ(clip.Categories(), std::vector<CNoteCata*>{held});
            continue;
        }
        EXPECT_TRUE(messages.shown.empty());
        // After a successful paste, the tallest branch of a is exactly kLimit.
        EXPECT_EQ(MoveChecks::HeightOf(*a.Root()), kLimit);
        // The deepest category the checks allow is one the notebook reader takes back.
        MemorySink sink;
        // A notebook at the maximum depth is written to memory and read back, and the reread tree
        // must match it.
        a.Write(sink);
        CTesselyDoc reread;
        MemorySource bytes(sink.Bytes());
        ASSERT_TRUE(reread.Read(bytes)) << reread.ErrorText();
        EXPECT_EQ(Dump(*reread.Root()), Dump(*a.Root()));
    }
    // Emptied before the fixture's notebooks are destroyed.
    clip.Clear();
}

TEST_F(Notebooks, CopiedCategoryPastesTwiceAsIndependentCopies) {
    CNoteCata* src = a.Root()->NewChild("Trips");
    src->NewChild("Alps")->NewNote("hut");
    CNote* note = src->NewNote("plan");
    note->m_content = {'x'};
    CNoteCata* dest = a.Root()->NewChild("Archive");
    clip.SetCategory(src, false);

    std::vector<CNoteCata*> inserted;
    TreeInsertHooks hooks;
    hooks.insertCategory = [&](CNoteCata& c) { inserted.push_back(&c); };
    // The hook fires once per paste, for the pasted top category only. Alps never appears in the
    // inserted list.
    ASSERT_TRUE(clip.Paste(*dest, a, nullptr, hooks));
    ASSERT_TRUE(clip.Paste(*dest, a, nullptr, hooks));

    CNoteCata* first = dest->FindChild("Trips");
    // The second copy meets the first one's name and is filed with the suffix "-1".
    CNoteCata* second = dest->FindChild("Trips-1");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(inserted, (std::vector<CNoteCata*>{first, second}));
    EXPECT_EQ(Dump(*first), "Trips{Alps{hut,},plan,}");
    EXPECT_EQ(Dump(*second), "Trips-1{Alps{hut,},plan,}");
    CNote* c1 = first->FindNote("plan");
    CNote* c2 = second->FindNote("plan");
    EXPECT_NE(c1, c2);
    // Each copied note gets a new ID, distinct from the original's and from the other copy's.
    EXPECT_NE(c1->m_id, c2->m_id);
    EXPECT_NE(c1->m_id, note->m_id);
    // Changing one copy's bytes affects neither the other copy nor the original, so content is not
    // shared.
    c1->m_content = {'y'};
    EXPECT_EQ(c2->m_content, std::vector<char>{'x'});
    EXPECT_EQ(note->m_content, std::vector<char>{'x'});
    // The original stays where it was, and the clipboard still holds it.
    EXPECT_EQ(a.Root()->FindChild("Trips"), src);
    EXPECT_EQ(clip.ContentKind(), NoteClipboard::kOneCategory);
    EXPECT_TRUE(a.IsModified());
}

namespace {
// A stored note with extension htm: the kind of page whose links these tests follow.
CNote* Page(CNoteCata& category, const std::string& title) {
    CNote* note = category.NewNote(title);
    note->m_storage = CNote::kStored;
    note->m_strExt = "htm";
    return note;
}
void LinkTo(CNote& from, const std::vector<const CNote*>& targets) {
    std::string html = "<p>";
    for (const CNote* t : targets) {
        // Each link has the form "tessely:<id> = <title>".
        html += "<a href=\"tessely:" + std::to_string(t->m_id) + " = " + t->Title() + "\">x</a>";
    }
    from.m_content.assign(html.begin(), html.end());
}
// The IDs the links of a page lead to, in order.
std::vector<std::uint32_t> LinkIds(const CNote& note) {
    std::vector<std::uint32_t> ids;
    std::string html(note.m_content.begin(), note.m_content.end());
    // Each occurrence of "tessely:" is read with stoul, which stops at the space after the digits.
    // Adding 8 steps past the prefix before the next search.
    for (std::size_t at = 0; (at = html.find("tessely:", at)) != std::string::npos; at += 8) {
        ids.push_back(static_cast<std::uint32_t>(std::stoul(html.substr(at + 8))));
    }
    return ids;
}
}  // namespace

TEST_F(Notebooks, NotesCopiedTogetherKeepTheirLinksToEachOther) {
    // b's own notes take the IDs that a's notes have, so an unchanged link would lead there.
    for (int i = 0; i < 6; ++i) b.Root()->NewNote("b" + std::to_string(i));
    CNoteCata* chapter = a.Root()->NewChild("Chapter");
    CNote* one = Page(*chapter, "One");
    CNote* two = Page(*chapter->NewChild("Inner"), "Two");
    CNote* outside = Page(*a.Root(), "Outside");
    // One links to a note copied with it (two), to one left behind (outside), and to itself.
    LinkTo(*one, {two, outside, one});
    LinkTo(*two, {one});
    const std::string outsideBytes(outside->m_content.begin(), outside->m_content.end());

    struct Case {
        const char* name;
        std::function<void()> take;
        CTesselyDoc* into;
    };
    const Case cases[] = {
        {"category into another notebook", [&] { clip.SetCategory(chapter, false); }, &b},
        {"two notes into another notebook",
         [&] {
             clip.SetLists({}, {one, two}, false);
         },
         &b},
        {"category within its notebook", [&] { clip.SetCategory(chapter, false); }, &a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNoteCata* target = c.into->Root()->NewChild(c.name);
        c.take();
        ASSERT_TRUE(clip.Paste(*target, *c.into, nullptr));
        CNote* oneCopy = nullptr;
        CNote* twoCopy = nullptr;
        // Only the two copies live under the target, found through Inner as well in the category
        // cases. Any note not titled "One" is taken as the copy of two.
        target->ForEachNote([&](CNote& n) { (n.Title() == "One" ? oneCopy : twoCopy) = &n; });
        ASSERT_TRUE(oneCopy && twoCopy);
        // Links among notes copied together point to the copies' new IDs. The link to outside
        // keeps outside's ID, even in another notebook.
        EXPECT_EQ(LinkIds(*oneCopy),
                  (std::vector<std::uint32_t>{twoCopy->m_id, outside->m_id, oneCopy->m_id}));
        EXPECT_EQ(LinkIds(*twoCopy), std::vector<std::uint32_t>{oneCopy->m_id});
    }
    // The originals are untouched.
    EXPECT_EQ(LinkIds(*one), (std::vector<std::uint32_t>{two->m_id, outside->m_id, one->m_id}));
    EXPECT_EQ(std::string(outside->m_content.begin(), outside->m_content.end()), outsideBytes);
}

TEST_F(Notebooks, CutWithinOneNotebookMovesTheSameObjects) {
    CNoteCata* from = a.Root()->NewChild("From");
    CNoteCata* folder = from->NewChild("Folder");
    CNote* inner = folder->NewNote("inner");
    CNote* note = from->NewNote("page");
    std::vector<char> data{'p', 'n', 'g'};
    CNoteAttatch* att =
        a.NewAttachment(a.MakeAttachmentKey("pic.png"), "http://h.invalid/pic.png", &data);
    note->m_attachments = {att->Key()};
    note->SetImportState(CNote::kScheduled);
    a.ImportList().push_back(note);
    CNoteCata* to = a.Root()->NewChild("To");
    // The name clash makes the moved note "page-1", as checked below.
    to->NewNote("page");  // the moved note has to take another title
    const std::uint32_t noteId = note->m_id, innerId = inner->m_id, counter = a.IdCounter();
    clip.SetLists({folder}, {note}, true);
    ASSERT_TRUE(clip.Paste(*to, a, nullptr));

    EXPECT_EQ(to->FindChild("Folder"), folder);
    EXPECT_EQ(folder->Parent(), to);
    EXPECT_EQ(folder->FindNote("inner"), inner);
    EXPECT_EQ(inner->m_id, innerId);
    EXPECT_EQ(to->FindNote("page-1"), note);
    EXPECT_EQ(note->Parent(), to);
    EXPECT_EQ(note->m_id, noteId);
    EXPECT_EQ(note->m_attachments, std::vector<std::string>{att->Key()});
    EXPECT_EQ(a.FindAttachment(att->Key()), att);
    EXPECT_EQ(note->GetImportState(), CNote::kScheduled);
    EXPECT_TRUE(InImportList(a, note));
    // An unchanged ID counter shows the objects were moved, not copied.
    EXPECT_EQ(a.IdCounter(), counter);  // nothing was copied
    EXPECT_EQ(Dump(*from), "From{}");
    EXPECT_TRUE(viewsA.events.empty());  // nothing went through the delete path
    // A finished cut empties the clipboard, so the next paste fails.
    EXPECT_EQ(clip.ContentKind(), NoteClipboard::kEmpty);
    EXPECT_FALSE(clip.Paste(*a.Root(), a, nullptr));
}

TEST_F(Notebooks, CutAcrossNotebooksDeletesTheSourceOnlyAfterTheCopyIsFiled) {
    CNote* note = a.Root()->NewNote("page");
    std::vector<char> data{'1'};
    CNoteAttatch* att =
        a.NewAttachment(a.MakeAttachmentKey("s.css"), "http://h.invalid/s.css", &data);
    note->m_attachments = {att->Key()};
    note->SetImportState(CNote::kScheduled);
    a.ImportList().push_back(note);
    // Advancing b's ID counter makes the copy's new ID differ from the source's.
    for (int i = 0; i < 5; ++i) b.NewNoteId();
    const std::uint32_t sourceId = note->m_id;

    // The tree's insert and the source's delete path report to the same log.
    std::vector<std::string>& log = viewsA.events;
    TreeInsertHooks hooks;
    hooks.insertNote = [&](CNote& n) { log.push_back("insert " + n.Title()); };
    clip.SetNote(note, true);
    ASSERT_TRUE(clip.Paste(*b.Root(), b, nullptr, hooks));

    // The insert into b is logged before any of a's delete-path events, so the source goes only
    // once the copy is filed.
    EXPECT_EQ(log,
              (std::vector<std::string>{"insert page", "drop+h page", "row page", "drop page"}));
    EXPECT_EQ(a.Root()->FindNote("page"), nullptr);
    EXPECT_TRUE(a.ImportList().empty());
    EXPECT_TRUE(a.IsModified());
    CNote* copy = b.Root()->FindNote("page");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Document(), &b);
    // The copy takes the newest ID issued by b.
    EXPECT_EQ(copy->m_id, b.IdCounter());
    EXPECT_NE(copy->m_id, sourceId);
    ASSERT_EQ(copy->m_attachments.size(), 1u);
    // The attachment is copied into b with the same bytes under the key the copy holds.
    ASSERT_NE(b.FindAttachment(copy->m_attachments[0]), nullptr);
    EXPECT_EQ(b.FindAttachment(copy->m_attachments[0])->m_data, data);
    EXPECT_EQ(clip.ContentKind(), NoteClipboard::kEmpty);
}

TEST_F(Notebooks, CutAcrossNotebooksKeepsTheSourceWhenTheCopyFails) {
    CNoteCata* cat = a.Root()->NewChild("Cat");
    cat->NewNote("page");
    const std::string beforeA = Dump(*a.Root()), beforeB = Dump(*b.Root());
    TreeInsertHooks hooks;
    // Throwing while inserting into b stands for a copy that fails partway.
    hooks.insertCategory = [](CNoteCata&) { throw std::runtime_error("tree full"); };
    clip.SetCategory(cat, true);
    // Paste catches the throw, shows kGenericFailure and returns false. a still holds the cut
    // category, and b is unchanged.
    EXPECT_FALSE(clip.Paste(*b.Root(), b, nullptr, hooks));
    EXPECT_EQ(messages.shown, std::vector<int>{msg::kGenericFailure});
    EXPECT_EQ(Dump(*a.Root()), beforeA);
    EXPECT_EQ(Dump(*b.Root()), beforeB);
    EXPECT_EQ(a.Root()->FindChild("Cat"), cat);
    // Still on the clipboard: the user can try again.
    EXPECT_EQ(clip.Categories(), std::vector<CNoteCata*>{cat});
}

TEST_F(Notebooks, AMoveThatFailsLeavesTheObjectWhereItWas) {
    CNoteCata* from = a.Root()->NewChild("From");
    CNote* first = from->NewNote("first");
    CNote* second = from->NewNote("second");
    CNoteCata* to = a.Root()->NewChild("To");
    to->NewNote("second");
    TreeInsertHooks hooks;
    // Only the second note's insert fails. The first goes through.
    hooks.insertNote = [&](CNote& n) {
        if (&n == second) throw std::runtime_error("tree full");
    };

    // MoveObjects returns the number moved: first lands in To, and second stays in From with its
    // parent unchanged.
    EXPECT_EQ(MoveObjects({first, second}, *to, nullptr, hooks), 1);
    EXPECT_EQ(messages.shown, std::vector<int>{msg::kGenericFailure});
    EXPECT_EQ(to->FindNote("first"), first);
    EXPECT_EQ(from->FindNote("second"), second);
    EXPECT_EQ(second->Parent(), from);
    EXPECT_EQ(Dump(*to), "To{first,second,}");

    // The same through a cut and paste.
    messages.shown.clear();
    clip.SetNote(second, true);
    // The same failing hook makes a cut and paste fail, leaving second where it was.
    EXPECT_FALSE(clip.Paste(*to, a, nullptr, hooks));
    EXPECT_EQ(messages.shown, std::vector<int>{msg::kGenericFailure});
    EXPECT_EQ(from->FindNote("second"), second);
    EXPECT_EQ(Dump(*to), "To{first,second,}");
}

TEST_F(Notebooks, WriteProtectionRefusesPastesAndDrops) {
    CNoteCata* cat = a.Root()->NewChild("Cat");
    CNote* note = a.Root()->NewNote("page");
    struct Case {
        const char* name;
        CTesselyDoc* protectedDoc;
        bool cut;
        CTesselyDoc* target;
    };
    // A protected target, a protected source under a cut, and a cut within one protected notebook
    // all refuse with kWriteProtected.
    for (const Case& c :
         {Case{"copy into protected", &b, false, &b}, Case{"cut from protected", &a, true, &b},
          Case{"cut within protected", &a, true, &a}}) {
        SCOPED_TRACE(c.name);
        c.protectedDoc->Protection().m_mode = CDocProtected::kWriteProtected;
        const std::string beforeA = Dump(*a.Root()), beforeB = Dump(*b.Root());
        messages.shown.clear();
        clip.SetLists({cat}, {note}, c.cut);
        EXPECT_FALSE(clip.Paste(*c.target->Root(), *c.target, nullptr));
        EXPECT_EQ(messages.shown, std::vector<int>{msg::kWriteProtected});
        EXPECT_EQ(Dump(*a.Root()), beforeA);
        EXPECT_EQ(Dump(*b.Root()), beforeB);
        EXPECT_EQ(clip.ContentKind(), NoteClipboard::kLists);
        // Protection is lifted again, so each case starts from an unprotected pair.
        c.protectedDoc->Protection().m_mode = CDocProtected::kNone;
    }
    a.Protection().m_mode = CDocProtected::kWriteProtected;
    messages.shown.clear();
    // A direct move in a protected notebook moves nothing and returns 0.
    EXPECT_EQ(MoveObjects({note}, *cat, nullptr), 0);
    EXPECT_EQ(messages.shown, std::vector<int>{msg::kWriteProtected});
    EXPECT_EQ(note->Parent(), a.Root());
}

TEST_F(Notebooks, ForgetsObjectsBeforeTheyAreDeleted) {
    CNoteCata* keep = a.Root()->NewChild("Keep");
    CNoteCata* doomed = a.Root()->NewChild("Doomed");
    CNote* inside = doomed->NewChild("Sub")->NewNote("deep");
    CNote* loose = a.Root()->NewNote("loose");
    clip.SetLists({keep, doomed}, {inside, loose}, false);

    // What the notebook's delete path does: tell the clipboard, then delete.
    clip.Forget(doomed);
    a.DeleteItem(doomed);
    EXPECT_EQ(clip.Categories(), std::vector<CNoteCata*>{keep});
    EXPECT_EQ(clip.Notes(), std::vector<CNote*>{loose});
    ASSERT_TRUE(clip.Paste(*b.Root(), b, nullptr));
    // Only the remembered objects are pasted into b, whose root name is empty.
    EXPECT_EQ(Dump(*b.Root()), "{Keep{},loose,}");

    // Forgetting everything below the root empties the clipboard and clears its source document.
    clip.ForgetContentsOf(a.Root());
    EXPECT_EQ(clip.ContentKind(), NoteClipboard::kEmpty);
    EXPECT_EQ(clip.SourceDocument(), nullptr);

    clip.SetNote(loose, true);
    clip.Forget(loose);
    EXPECT_EQ(clip.ContentKind(), NoteClipboard::kEmpty);

    clip.SetCategory(keep, false);
    // Forgetting an unrelated notebook leaves the content. Forgetting the source notebook empties
    // it.
    clip.ForgetDocument(&b);
    EXPECT_EQ(clip.ContentKind(), NoteClipboard::kOneCategory);
    clip.ForgetDocument(&a);
    EXPECT_EQ(clip.ContentKind(), NoteClipboard::kEmpty);
}

// Pasted copies of notes waiting for an import, with and without the target's queue.
class PastedImports : public Notebooks {
protected:
    PastedImports()
        : queue(
              b, [] { return ImportEnvironment{}; },
              [this](std::function<void()> f) { posted.push_back(std::move(f)); }) {}

    test::TempDir dir;
    std::vector<std::function<void()>> posted;
    ImportQueue queue;  // after the notebooks: stops its threads before they go
};

TEST_F(PastedImports, CopiesJoinTheTargetQueueOrBecomeNormal) {
    struct Case {
        CNote::ImportState state;
        std::int32_t storage;
        bool withQueue;
        CNote::ImportState expected;
        bool listed;
    };
    // Traced outcomes. With a queue and storage 2, queued and failed copies become scheduled and
    // listed, and an importing copy stays importing. With storage 1, an importing copy becomes
    // normal. Cancel-requested and being-deleted copies become normal. Without a queue, every copy
    // becomes normal and unlisted.
    const Case cases[] = {
        {CNote::kNormal, 2, true, CNote::kNormal, false},
        {CNote::kQueued, 2, true, CNote::kScheduled, true},
        {CNote::kFailed, 2, true, CNote::kScheduled, true},
        {CNote::kScheduled, 1, true, CNote::kScheduled, true},
        {CNote::kImporting, 2, true, CNote::kImporting, true},
        {CNote::kImporting, 1, true, CNote::kNormal, false},
        {CNote::kCancelRequested, 2, true, CNote::kNormal, false},
        {CNote::kBeingDeleted, 2, true, CNote::kNormal, false},
        {CNote::kQueued, 2, false, CNote::kNormal, false},
        {CNote::kFailed, 2, false, CNote::kNormal, false},
        {CNote::kImporting, 2, false, CNote::kNormal, false},
        {CNote::kScheduled, 2, false, CNote::kNormal, false},
    };
    // Writes the local file the notes name as their source.
    test::WriteFileBytes(dir.File("page.htm"), "<title>t</title>");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + " storage " + std::to_string(c.storage) +
                     (c.withQueue ? " queue" : " no queue"));
        // Fresh holder and target names per case keep each lookup to this case's copy.
        CNoteCata* holder = a.Root()->NewChild("c" + std::to_string(n++));
        CNote* note = holder->NewNote("page");
        note->SetImportState(c.state);
        note->m_storage = c.storage;
        note->m_sourceType = kSourceLocalFile;
        note->m_source = dir.File("page.htm");
        note->m_errorText = "timed out";
        // Both paths: a note on its own and one inside a category.
        for (bool asCategory : {false, true}) {
            if (asCategory) {
                clip.SetCategory(holder, false);
            } else {
                clip.SetNote(note, false);
            }
            CNoteCata* target = b.Root()->NewChild("t" + std::to_string(n++));
            ASSERT_TRUE(clip.Paste(*target, b, c.withQueue ? &queue : nullptr));
            // In the category path, the target's only child is the copied holder.
            CNote* copy = asCategory ? target->Children().begin()->second->FindNote("page")
                                     : target->FindNote("page");
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->GetImportState(), c.expected);
            EXPECT_EQ(InImportList(b, copy), c.listed);
            // A copy has an import task exactly when it ends up importing.
            EXPECT_EQ(copy->m_importTask != nullptr, c.expected == CNote::kImporting);
            if (c.state == CNote::kImporting && c.storage == 2) {
                // An importing copy that keeps importing starts with no error text.
                EXPECT_EQ(copy->m_errorText, "");
            }
        }
        // Only the copy's state changes. The source keeps its own state.
        EXPECT_EQ(note->GetImportState(), c.state);  // the source is not touched
    }
}

class Drops : public Notebooks {
protected:
    Drops() {
        dest = a.Root()->NewChild("D");
        dest->NewChild("c1");
        dest->NewNote("n1");
        dest->NewNote("n2");
        // After renumbering, dest reads c1, n1, n2, which the first Drops test checks.
        RenumberPositions(*dest);
        src = a.Root()->NewChild("S");
        x = src->NewNote("x");
        y = src->NewNote("y");
        z = src->NewChild("z");
        src->NewNote("stays");
        // Source order: z, x, y, stays.
        RenumberPositions(*src);
    }
    CNoteCata* dest = nullptr;
    CNoteCata* src = nullptr;
    CNote* x = nullptr;
    CNote* y = nullptr;
    CNoteCata* z = nullptr;
};

TEST_F(Drops, DroppedIntoLandFirstInReverseOrder) {
    ASSERT_EQ(Order(*dest), (std::vector<std::string>{"c1", "n1", "n2"}));
    // Without an anchor, each object goes to the front in turn, so x, z, y lands as y, z, x. The
    // remaining "stays" is renumbered to position 0 in the source.
    EXPECT_EQ(MoveObjects({x, z, y}, *dest, nullptr), 3);
    EXPECT_EQ(Order(*dest), (std::vector<std::string>{"y", "z", "x", "c1", "n1", "n2"}));
    EXPECT_EQ(Order(*src), std::vector<std::string>{"stays"});
    EXPECT_EQ(src->FindNote("stays")->m_position, 0);
    EXPECT_TRUE(a.IsModified());
}

TEST_F(Drops, InsertedAfterAnAnchorKeepTheirOrder) {
    CNote* n1 = dest->FindNote("n1");
    // PlaceLast puts this new x at the end.
    PlaceLast(*dest->NewNote("x"));  // a name clash: the dropped note becomes x-1
    // After an anchor, the objects keep their given order x, z, y. The moved x is filed as "x-1".
    EXPECT_EQ(MoveObjects({x, z, y}, *dest, n1), 3);
    EXPECT_EQ(Order(*dest), (std::vector<std::string>{"c1", "n1", "x-1", "z", "y", "n2", "x"}));
    EXPECT_EQ(dest->FindNote("x-1"), x);
}

TEST_F(Drops, ReorderWithinOneCategory) {
    CNoteItem* n2 = dest->FindNote("n2");
    // A reorder within one category keeps the object's identity and title, with no rename.
    EXPECT_EQ(MoveObjects({n2}, *dest, dest->FindChild("c1")), 1);
    EXPECT_EQ(Order(*dest), (std::vector<std::string>{"c1", "n2", "n1"}));
    EXPECT_EQ(dest->FindNote("n2"), n2);
}

TEST_F(Drops, RefusesACategoryDroppedIntoItsOwnSubtree) {
    CNoteCata* below = z->NewChild("below");
    CNote* deep = below->NewNote("deep");
    const std::string before = Dump(*a.Root());
    struct Case {
        const char* name;
        CNoteCata* destination;
        CNoteItem* anchor;
    };
    // Each case includes z, which would land inside itself, its subtree, or after itself. The
    // whole move is refused with nothing moved, including x.
    for (const Case& c :
         {Case{"into itself", z, nullptr}, Case{"into a descendant", below, nullptr},
          Case{"after a note below it", below, deep}, Case{"after itself", src, z}}) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        EXPECT_EQ(MoveObjects({x, z}, *c.destination, c.anchor), 0);
        EXPECT_EQ(messages.shown, std::vector<int>{msg::kIntoOwnSubtree});
        EXPECT_EQ(Dump(*a.Root()), before);
    }
    EXPECT_FALSE(a.IsModified());
}

}  // namespace

TEST_F(Notebooks, ANotebookTellsTheClipboardOfEveryDeletion) {
    // With the clipboard registered, deleting a category, deleting a note, emptying a category,
    // and replacing the tree all make it forget what it holds.
    a.AddDeletionListener(&clip);
    CNoteCata* folder = a.Root()->NewChild("Folder");
    CNote* inside = folder->NewNote("inside");
    CNote* loose = a.Root()->NewNote("loose");

    clip.SetLists({}, {inside, loose}, true);
    // Deleting folder also removes the note inside it from the clipboard.
    EXPECT_TRUE(folder->DeleteSelf());
    EXPECT_EQ(clip.Notes(), std::vector<CNote*>{loose});
    EXPECT_TRUE(loose->DeleteSelf());
    EXPECT_EQ(clip.ContentKind(), NoteClipboard::kEmpty);

    CNoteCata* other = a.Root()->NewChild("Other");
    clip.SetNote(other->NewNote("n"), false);
    other->EmptyCategory();
    EXPECT_EQ(clip.ContentKind(), NoteClipboard::kEmpty);

    clip.SetCategory(a.Root()->NewChild("Last"), false);
    a.OnNewDocument();  // the whole tree goes
    EXPECT_EQ(clip.ContentKind(), NoteClipboard::kEmpty);
    // Unregistered before the fixture destroys the clipboard.
    a.RemoveDeletionListener(&clip);
}
