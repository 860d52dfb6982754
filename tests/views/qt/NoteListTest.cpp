/*
 * Tests CCataListView, the list pane, against a real CTesselyDoc, a FakeTree that logs each call
 * as a string, a FakeWindow and a sink that records message ids. Before each test, init builds a
 * fresh document, window, tree and list, and wires them together. After each test, cleanup tears
 * them down in a fixed order. Each test builds categories and notes with AddNote and AddCategory,
 * fills the list with ShowCategory or ShowGroup, and picks rows with SelectRows. It then runs
 * commands through Execute or EndLabelEdit. Finally it checks row labels, tree events, message ids
 * and the model itself.
 */
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

#include "model/CTesselyDoc.h"
#include "platform/LanguageResources.h"
#include "support/Fakes.h"
#include "views/CCataListView.h"
#include "views/CategoryTreeOps.h"
#include "views/CommandIds.h"
#include "views/DateGroups.h"
#include "views/ListRow.h"
#include "views/MoveChecks.h"
#include "views/NoteClipboard.h"
#include "views/ObjectMoves.h"
#include "views/TreeItemKinds.h"
#include "views/UiText.h"
#include "views/qt/support/FakeWindow.h"
#include "views/qt/support/ViewTestHome.h"

using namespace tessely;

namespace {

// The tree as the list sees it: records what it is asked and deletes or moves through
// the model, as the real tree does.
class FakeTree : public CategoryTreeOps {
public:
    // Each override appends one string to events, so a test can compare the exact order of calls
    // with a vector of expected strings. The insert and relabel calls leave the model alone.
    void InsertCategoryItem(CNoteCata* category) override {
        events.push_back("insert " + category->Name());
    }
    void InsertNoteItem(CNote* note) override { events.push_back("insert " + note->Title()); }
    void RelabelItems(CNoteItem*) override { events.push_back("relabel"); }
    // Logs "delete <title>" and adds " ?" only when confirm is set. It then really deletes the
    // note through the model, so the list sees the removal just as it would with the real tree.
    // deleteAsksOnceAndRemovesTheRows expects no " ?", so the list must ask itself and pass
    // confirm as false.
    bool DeleteNote(CNote* note, bool confirm) override {
        events.push_back("delete " + note->Title() + (confirm ? " ?" : ""));
        return note->DeleteSelf();
    }
    bool DeleteCategory(CNoteCata* category, bool confirm) override {
        events.push_back("delete " + category->Name() + (confirm ? " ?" : ""));
        return category->DeleteSelf();
    }
    // Records only the state number and removes nothing, so group deletion tests check the events
    // alone.
    void DeleteByImportState(int state) override {
        events.push_back("delete state " + std::to_string(state));
    }
    void SelectObject(CNoteItem*, bool notify) override {
        events.push_back(notify ? "select!" : "select");
    }
    void SelectGroup(int code) override { events.push_back("group " + std::to_string(code)); }
    // Moves the window's dragged objects into the category through MoveObjects and reports success
    // only when at least one object moved. It reads drag, so drag must be set before any drop;
    // init does this.
    bool DropDraggedInto(CNoteCata* category) override {
        events.push_back("drop into " + category->Name());
        return MoveObjects(drag->objects, *category, nullptr) > 0;
    }
    // Cleared before each test, because init replaces the whole FakeTree.
    std::vector<std::string> events;
    // Not owned. It points into m_window's context and is re-pointed in init after m_window is
    // replaced, since a fresh FakeTree starts with nullptr.
    DragSet* drag = nullptr;  // the window's
};

// position goes into m_position, which decides where the note sits in a category listing. The
// state defaults to kNormal, and the state groups and the second column read it.
CNote* AddNote(CNoteCata& category, const std::string& title, int position,
               CNote::ImportState state = CNote::kNormal) {
    CNote* note = category.NewNote(title);
    note->m_position = position;
    note->SetImportState(state);
    return note;
}

// Like AddNote, but for a child category. It carries no import state.
CNoteCata* AddCategory(CNoteCata& parent, const std::string& name, int position) {
    CNoteCata* category = parent.NewChild(name);
    category->m_position = position;
    return category;
}

}  // namespace

class NoteListTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test, rather than per test.
    void initTestCase() { m_home.Set(); }

    // The sink pointer stays valid when m_messages is reassigned, because assignment replaces its
    // contents, not the object. The clipboard is registered as a deletion listener only after the
    // new window exists, so the listener is the current window's clipboard. The list is built last
    // from the doc, window and tree, and the doc is then told of it. noRowOutlivesItsObject relies
    // on that link.
    void init() {
        m_doc = std::make_unique<CTesselyDoc>();
        m_doc->SetMessageSink(&m_messages);
        m_messages = test::RecordingMessages();
        m_window = test::FakeWindow();
        m_doc->AddDeletionListener(&m_window.Context().Clipboard());
        m_tree = FakeTree();
        m_tree.drag = &m_window.Context().Drag();
        m_list = std::make_unique<CCataListView>(*m_doc, m_window, m_tree);
        m_doc->SetListView(m_list.get());
    }

    // The list goes first, while the document it refers to still lives. The clipboard and drag set
    // are emptied so they keep no note pointers into the document freed next.
    void cleanup() {
        m_list.reset();
        m_window.Context().Clipboard().Clear();
        m_window.Context().Drag().Reset();
        m_doc.reset();
    }

    // Positions are given in the opposite order to insertion, so the expected Zeta, Alpha, a, b
    // proves the order comes from m_position rather than insertion or name. A category row has an
    // empty second column, while a queued note and a normal note show different state texts.
    void categoryListingPutsRowsInPositionOrder() {
        CNoteCata* root = m_doc->Root();
        AddNote(*root, "b", 3);
        AddNote(*root, "a", 2, CNote::kQueued);
        AddCategory(*root, "Alpha", 1);
        AddCategory(*root, "Zeta", 0);
        m_list->ShowCategory(root);

        QCOMPARE(Labels(), QStringList({"Zeta", "Alpha", "a", "b"}));
        QCOMPARE(m_list->ListMode(), 0);
        QCOMPARE(m_list->ShownCategory(), root);
        QCOMPARE(m_list->RowImage(0), int(kImgCategory));
        QCOMPARE(m_list->RowImage(2), int(kImgStoredNote));
        QCOMPARE(m_list->topLevelItem(0)->text(1), QString());
        QCOMPARE(m_list->topLevelItem(2)->text(1), UiText(33090));
        QCOMPARE(m_list->topLevelItem(3)->text(1), UiText(33118));
        // The stored sort type is untouched by a fresh listing.
        QCOMPARE(m_list->SortType(), int(CCataListView::kSortNameAscending));
    }

    // Each row gives a group, the image expected on each of its rows and the group code each row
    // carries. In each case the code count matches the image count.
    void groupRowsListing_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<int>>("images");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("recent: the three date groups")
            << int(kGroupRecent) << QList<int>{6, 6, 6} << QList<int>{2, 3, 4};
        QTest::newRow("import: the four state groups")
            << int(kGroupImport) << QList<int>{8, 9, 11, 10} << QList<int>{6, 7, 8, 9};
    }
    // Group listings hold only group rows, so every RowObject is null and no category is shown.
    void groupRowsListing() {
        QFETCH(int, group);
        QFETCH(QList<int>, images);
        QFETCH(QList<int>, codes);
        m_list->ShowGroup(group);
        QCOMPARE(m_list->ListMode(), group);
        QCOMPARE(m_list->ShownCategory(), nullptr);
        QCOMPARE(m_list->topLevelItemCount(), images.size());
        for (int i = 0; i < images.size(); ++i) {
            QCOMPARE(m_list->RowImage(i), images[i]);
            QCOMPARE(m_list->RowGroup(i), codes[i]);
            QCOMPARE(m_list->RowObject(i), nullptr);
        }
    }

    // The clock is injected so the group boundaries come from LocalDayAt(now) and not from the
    // wall clock.
    void dateGroupListings() {
        // A fixed "now" keeps midnight from falling between the test and the list.
        const std::time_t now = 1'800'000'000;
        m_list->SetClock([now] { return now; });
        // LocalDayAt gives the start of the local day as day.start and a weekday. Every note date
        // below is an offset from that start.
        const LocalDay day = LocalDayAt(now);
        const auto dayStart = static_cast<std::uint32_t>(day.start);
        CNoteCata* root = m_doc->Root();
        CNoteCata* sub = AddCategory(*root, "Sub", 0);
        // This note is the earliest of today's notes, yet it is listed last because root notes
        // come before those of sub-categories.
        AddNote(*sub, "sub today", 0)->m_date = dayStart + 60;
        AddNote(*root, "today", 5)->m_date = dayStart + 3600;
        // Less than a whole day before the start of today still counts as today.
        AddNote(*root, "yesterday afternoon", 6)->m_date = dayStart - 3600;
        // Exactly one whole day before today's start, this note belongs to yesterday. One hour
        // before today's start still counts as today. The note ten days back falls in none of the
        // three groups.
        AddNote(*root, "one day", 7)->m_date = dayStart - 86400;
        AddNote(*root, "old", 8)->m_date = dayStart - 10 * 86400;

        m_list->ShowGroup(kGroupToday);
        // Each category's notes before its sub-categories'.
        QCOMPARE(Labels(), QStringList({"today", "yesterday afternoon", "sub today"}));
        m_list->ShowGroup(kGroupYesterday);
        QCOMPARE(Labels(), QStringList({"one day"}));

        QStringList week = {"today", "yesterday afternoon"};
        // The note a full day back is in this week only when day.weekday is 1 or more. Otherwise
        // it is not expected here.
        if (day.weekday >= 1) week << "one day";
        week << "sub today";
        m_list->ShowGroup(kGroupThisWeek);
        QCOMPARE(Labels(), week);
        // A normal note shows state text in a category listing, but in a date group its second
        // column stays empty.
        QCOMPARE(m_list->topLevelItem(0)->text(1), QString());
    }

    // State groups follow the order of the document's import list, not m_position. So "failed b"
    // comes before "failed a".
    void stateGroupListingsFollowTheImportList() {
        CNoteCata* root = m_doc->Root();
        CNote* failedB = AddNote(*root, "failed b", 0, CNote::kFailed);
        CNote* queued = AddNote(*root, "queued", 1, CNote::kQueued);
        CNote* failedA = AddNote(*root, "failed a", 2, CNote::kFailed);
        m_doc->ImportList() = {failedB, queued, failedA};

        m_list->ShowGroup(kGroupFailed);
        QCOMPARE(Labels(), QStringList({"failed b", "failed a"}));

        failedB->SetImportState(CNote::kScheduled);
        // RefreshImportState drops a note whose state no longer matches the shown group.
        m_list->RefreshImportState(failedB);
        QCOMPARE(Labels(), QStringList({"failed a"}));
        queued->SetImportState(CNote::kFailed);
        m_list->RefreshImportState(queued);
        // A note that joins the group is appended at the end, after "failed a", even though it
        // comes earlier in the import list.
        QCOMPARE(Labels(), QStringList({"failed a", "queued"}));
    }

    void aFinishedImportShowsItsNewTitleAndState() {
        CNoteCata* root = m_doc->Root();
        CNote* page = AddNote(*root, "index.html", 0, CNote::kImporting);
        m_list->ShowCategory(root);
        // The page arrived and named the note after itself.
        QVERIFY(page->Rename("std::vec - Rust"));
        page->SetImportState(CNote::kNormal);
        // A single refresh updates both the label, which now shows the new title, and the state
        // text in column 1.
        m_list->RefreshImportState(page);
        QCOMPARE(Labels(), QStringList({"std::vec - Rust"}));
        QCOMPARE(m_list->topLevelItem(0)->text(1), ListRow::StateText(*page));
    }

    // Notes: n1 and n2 are failed, n3 is queued. Categories: Cat B has position 0 and Cat A
    // position 1, so the unsorted listing shows Cat B first.
    void headerClicksSort() {
        CNoteCata* root = m_doc->Root();
        AddCategory(*root, "Cat B", 0);
        AddCategory(*root, "Cat A", 1);
        AddNote(*root, "n2", 2, CNote::kFailed);
        AddNote(*root, "n1", 3, CNote::kFailed);
        AddNote(*root, "n3", 4, CNote::kQueued);
        m_list->ShowCategory(root);

        // The stored type starts at "name ascending", so the first click descends.
        QVERIFY(!m_list->SortShown());
        // The first click on a column after a listing flips the stored type from name ascending to
        // name descending and shows the header arrow.
        m_list->SortByColumn(0);
        QCOMPARE(m_list->SortType(), int(CCataListView::kSortNameDescending));
        QVERIFY(m_list->SortShown());
        QCOMPARE(m_list->header()->sortIndicatorSection(), 0);
        QCOMPARE(m_list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        // Under name descending the notes come first, reversed by title, and then the categories
        // by name descending.
        QCOMPARE(Labels(), QStringList({"n3", "n2", "n1", "Cat B", "Cat A"}));
        m_list->SortByColumn(0);
        QCOMPARE(m_list->SortType(), int(CCataListView::kSortNameAscending));
        QCOMPARE(Labels(), QStringList({"Cat A", "Cat B", "n1", "n2", "n3"}));
        // Import state, equal states by title.
        m_list->SortByColumn(1);
        QCOMPARE(m_list->SortType(), int(CCataListView::kSortStateAscending));
        // Under state ascending the categories lead by name, then the queued n3, then the failed
        // n1 and n2 by title.
        QCOMPARE(Labels(), QStringList({"Cat A", "Cat B", "n3", "n1", "n2"}));
        m_list->SortByColumn(1);
        QCOMPARE(m_list->SortType(), int(CCataListView::kSortStateDescending));
        // Categories follow the notes, by name ascending under every type but 2.
        QCOMPARE(Labels(), QStringList({"n2", "n1", "n3", "Cat A", "Cat B"}));
        QCOMPARE(m_list->header()->sortIndicatorSection(), 1);

        // Each new listing starts over: its own order, no arrow, and a click descends.
        m_list->ShowCategory(root);
        QVERIFY(!m_list->SortShown());
        // The listing falls back to position order, so Cat B precedes Cat A again.
        QCOMPARE(Labels(), QStringList({"Cat B", "Cat A", "n2", "n1", "n3"}));
        m_list->SortByColumn(0);
        QCOMPARE(m_list->SortType(), int(CCataListView::kSortNameDescending));
    }

    // Row 1 is y. After the click sorts by name descending, y sits at row 0, and CollectSelection
    // must still return y alone, proving the selection follows the objects and not the row
    // numbers.
    void sortingKeepsTheSelection() {
        CNoteCata* root = m_doc->Root();
        AddNote(*root, "x", 0);
        CNote* y = AddNote(*root, "y", 1);
        m_list->ShowCategory(root);
        SelectRows({1});
        m_list->SortByColumn(0);
        std::vector<CNoteItem*> selected;
        QVERIFY(m_list->CollectSelection(selected));
        QCOMPARE(selected, std::vector<CNoteItem*>{y});
    }

    // One selected category gives kOneCategory. A mixed selection gives kLists, with categories
    // and notes kept in separate vectors.
    void copyOneRowOrSeveral() {
        CNoteCata* root = m_doc->Root();
        CNoteCata* category = AddCategory(*root, "Cat", 0);
        CNote* note = AddNote(*root, "Note", 1);
        m_list->ShowCategory(root);

        SelectRows({0});
        QVERIFY(m_list->IsCommandEnabled(cmd::kItemCopy));
        QVERIFY(m_list->Execute(cmd::kItemCopy));
        QCOMPARE(m_window.Context().Clipboard().ContentKind(), NoteClipboard::kOneCategory);
        QVERIFY(!m_window.Context().Clipboard().IsCut());

        SelectRows({0, 1});
        // Changing the selection writes a status built from the number of selected rows, here 2.
        QCOMPARE(m_window.status, UiFormat(33249, 2));
        m_list->Execute(cmd::kItemCut);
        QCOMPARE(m_window.Context().Clipboard().ContentKind(), NoteClipboard::kLists);
        QVERIFY(m_window.Context().Clipboard().IsCut());
        QCOMPARE(m_window.Context().Clipboard().Categories(), std::vector<CNoteCata*>{category});
        QCOMPARE(m_window.Context().Clipboard().Notes(), std::vector<CNote*>{note});

        // A new listing leaves the status text to whoever chose it.
        m_window.status = "set by the tree";
        m_list->ShowCategory(root);
        QCOMPARE(m_window.status, QString("set by the tree"));
    }

    // The note row stays selected after the copy, so the first paste has a note row as its target.
    void pasteIntoSelectedCategoryRowAddsNoRows() {
        CNoteCata* root = m_doc->Root();
        CNoteCata* target = AddCategory(*root, "Target", 0);
        AddNote(*root, "Note", 1);
        m_list->ShowCategory(root);
        SelectRows({1});
        m_list->Execute(cmd::kItemCopy);

        // A note row as target does nothing.
        m_list->Execute(cmd::kItemPaste);
        QCOMPARE(root->Notes().size(), size_t(1));

        SelectRows({0});
        m_list->Execute(cmd::kItemPaste);
        // Pasting into the selected category row adds nothing to the listing. The tree gets the
        // insert, and the document is marked modified.
        QCOMPARE(m_list->topLevelItemCount(), 2);
        QVERIFY(target->HasNote("Note"));
        QCOMPARE(m_tree.events.back(), std::string("insert Note"));
        QVERIFY(m_doc->IsModified());
    }

    // With no row selected, the paste goes into the shown category. The copy cannot reuse the
    // title "Page", so it arrives as "Page-1", and its new row refers to that note.
    void pasteWithoutSelectionAppendsRows() {
        CNoteCata* root = m_doc->Root();
        CNoteCata* source = AddCategory(*root, "Source", 0);
        AddNote(*source, "Page", 0);
        m_list->ShowCategory(source);
        SelectRows({0});
        m_list->Execute(cmd::kItemCopy);
        SelectRows({});
        m_list->Execute(cmd::kItemPaste);
        QCOMPARE(Labels(), QStringList({"Page", "Page-1"}));
        QCOMPARE(m_list->RowObject(1), source->FindNote("Page-1"));
    }

    // A cut note pasted onto a category row moves under that row's category, so its own row leaves
    // the listing of root.
    void cutMovedIntoARowLeavesTheListing() {
        CNoteCata* root = m_doc->Root();
        CNoteCata* target = AddCategory(*root, "Target", 0);
        CNote* note = AddNote(*root, "Note", 1);
        m_list->ShowCategory(root);
        SelectRows({1});
        m_list->Execute(cmd::kItemCut);
        SelectRows({0});
        m_list->Execute(cmd::kItemPaste);
        QCOMPARE(note->Parent(), target);
        QCOMPARE(Labels(), QStringList({"Target"}));
    }

    // The copied category stays selected, so the paste targets the category itself. It is refused
    // with one message, and no copy appears anywhere.
    void pasteCategoryIntoItselfIsRefused() {
        CNoteCata* root = m_doc->Root();
        CNoteCata* category = AddCategory(*root, "Cat", 0);
        m_list->ShowCategory(root);
        SelectRows({0});
        m_list->Execute(cmd::kItemCopy);
        m_list->Execute(cmd::kItemPaste);
        QCOMPARE(m_messages.shown, std::vector<int>{33064});
        QVERIFY(category->Children().empty());
        QCOMPARE(root->Children().size(), size_t(1));
    }

    // Rows 0, 1 and 3 select C1, n1 and n3.
    void deleteAsksOnceAndRemovesTheRows() {
        CNoteCata* root = m_doc->Root();
        AddCategory(*root, "C1", 0);
        AddNote(*root, "n1", 1);
        AddNote(*root, "n2", 2);
        AddNote(*root, "n3", 3);
        m_list->ShowCategory(root);
        SelectRows({0, 1, 3});

        m_messages.answers = {MessageAnswer::No};
        // Each Execute asks exactly once. Answering No leaves every row and makes no tree call.
        m_list->Execute(cmd::kItemDelete);
        QCOMPARE(m_list->topLevelItemCount(), 4);
        QVERIFY(m_tree.events.empty());

        m_messages.answers = {MessageAnswer::Yes};
        m_list->Execute(cmd::kItemDelete);
        QCOMPARE(m_messages.shown, (std::vector<int>{33259, 33259}));
        // After Yes, the tree gets one call per selected object, in row order, all without
        // confirm.
        QCOMPARE(m_tree.events, (std::vector<std::string>{"delete C1", "delete n1", "delete n3"}));
        QCOMPARE(Labels(), QStringList({"n2"}));
        QVERIFY(root->Children().empty());
    }

    // A category's own notes can be listed without the category, as in the Today group.
    void noRowOutlivesItsObject() {
        CNoteCata* root = m_doc->Root();
        CNoteCata* category = AddCategory(*root, "Cat", 0);
        AddNote(*category, "inside", 0);
        AddNote(*root, "outside", 1);
        m_list->ShowGroup(kGroupToday);
        QCOMPARE(m_list->topLevelItemCount(), 2);
        // The document tells the list only of the category itself.
        m_doc->DeleteItem(category);
        QCOMPARE(Labels(), QStringList({"outside"}));

        // The shown category itself goes: nothing of it stays listed.
        CNoteCata* shown = AddCategory(*root, "Shown", 2);
        AddNote(*shown, "child", 0);
        m_list->ShowCategory(shown);
        // Deleting the shown category empties the list and clears ShownCategory, so no row or
        // pointer refers to the freed category.
        shown->DeleteSelf();
        QCOMPARE(m_list->topLevelItemCount(), 0);
        QCOMPARE(m_list->ShownCategory(), nullptr);
    }

    // Each row names a command that would change the notebook. selectedRow -1 means no selection,
    // and 1 selects the note row.
    void writeProtectionRefusesChanges_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("selectedRow");
        QTest::newRow("new category") << cmd::kCataNew << -1;
        QTest::newRow("new note") << cmd::kNoteNew << -1;
        QTest::newRow("delete") << cmd::kItemDelete << 1;
        QTest::newRow("rename") << cmd::kItemRename << 1;
        QTest::newRow("import pages") << cmd::kNoteImport << -1;
        QTest::newRow("paste") << cmd::kItemPaste << -1;
        QTest::newRow("import again") << cmd::kNoteReimport << 1;
        QTest::newRow("open with") << cmd::kNoteOpenExternal << 1;
        QTest::newRow("import later") << cmd::kImportLater << 1;
        QTest::newRow("import now") << cmd::kImportNow << 1;
        QTest::newRow("cancel import") << cmd::kImportCancel << 1;
        QTest::newRow("all later") << cmd::kImportAllLater << 1;
        QTest::newRow("all now") << cmd::kImportAllNow << 1;
        QTest::newRow("cancel all") << cmd::kImportCancelAll << 1;
        QTest::newRow("delete all") << cmd::kImportDeleteAll << 1;
    }
    // The clipboard holds the note so that paste has something to try. Under write protection
    // every listed command still counts as handled, but it shows one refusal message and changes
    // nothing.
    void writeProtectionRefusesChanges() {
        QFETCH(int, command);
        QFETCH(int, selectedRow);
        CNoteCata* root = m_doc->Root();
        AddCategory(*root, "Cat", 0);
        CNote* note = AddNote(*root, "Note", 1, CNote::kFailed);
        m_list->ShowCategory(root);
        m_window.Context().Clipboard().SetNote(note, false);
        m_doc->Protection().m_mode = CDocProtected::kWriteProtected;
        SelectRows(selectedRow < 0 ? QList<int>{} : QList<int>{selectedRow});

        // Execute returns true, so the command counts as handled even though it was refused.
        QVERIFY(m_list->Execute(command));
        QCOMPARE(m_messages.shown, std::vector<int>{33076});
        QCOMPARE(Labels(), QStringList({"Cat", "Note"}));
        QCOMPARE(m_list->EditedRow(), -1);
        QVERIFY(m_tree.events.empty());
        QVERIFY(m_window.events.empty());
        QCOMPARE(root->Notes().size(), size_t(1));
        QCOMPARE(note->GetImportState(), CNote::kFailed);
        QVERIFY(!m_doc->IsModified());
    }

    // Copy only reads the notebook, so it works under protection. Cut is disabled there, and
    // executing it anyway leaves the clipboard empty rather than holding a copy.
    void writeProtectionLetsCopyAndEmptiesOnCut() {
        CNoteCata* root = m_doc->Root();
        CNote* note = AddNote(*root, "Note", 0);
        m_list->ShowCategory(root);
        m_doc->Protection().m_mode = CDocProtected::kWriteProtected;
        SelectRows({0});
        m_list->Execute(cmd::kItemCopy);
        QCOMPARE(m_window.Context().Clipboard().Notes(), std::vector<CNote*>{note});
        QVERIFY(!m_list->IsCommandEnabled(cmd::kItemCut));
        m_list->Execute(cmd::kItemCut);
        QCOMPARE(m_window.Context().Clipboard().ContentKind(), NoteClipboard::kEmpty);
        // Edit only shows the note.
        m_list->Execute(cmd::kNoteEdit);
        QCOMPARE(m_window.lastMode, int(NotebookWindowOps::kModeBrowse));
        QVERIFY(m_messages.shown.empty());
    }

    // The view must be shown and exposed, because the inline editor is a real QLineEdit inside the
    // viewport.
    void newNoteWithTakenTitleReopensTheEdit() {
        CNoteCata* root = m_doc->Root();
        AddNote(*root, "Taken", 0);
        m_list->ShowCategory(root);
        m_list->resize(400, 300);
        m_list->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));

        m_list->Execute(cmd::kNoteNew);
        // The new row is added after the one existing note, so it is row 1.
        QCOMPARE(m_list->EditMode(), int(CCataListView::kEditNewNote));
        QCOMPARE(m_list->EditedRow(), 1);
        TypeIntoEditor("Taken");
        // A taken title shows one message and keeps the same row in new-note mode. No note is
        // created.
        QCOMPARE(m_messages.shown, std::vector<int>{33017});
        QCOMPARE(m_list->EditMode(), int(CCataListView::kEditNewNote));
        QCOMPARE(m_list->EditedRow(), 1);
        QCOMPARE(root->Notes().size(), size_t(1));

        QCoreApplication::processEvents();  // the edit reopens
        // Exactly one editor counts because TypeIntoEditor already deleted the old one.
        QCOMPARE(m_list->viewport()->findChildren<QLineEdit*>().size(), qsizetype(1));
        TypeIntoEditor("Fresh");
        CNote* fresh = root->FindNote("Fresh");
        QVERIFY(fresh);
        // A note created this way gets the extension "htm" and stored storage, and row 1 now
        // refers to it.
        QCOMPARE(fresh->m_strExt, std::string("htm"));
        QCOMPARE(fresh->m_storage, std::int32_t(CNote::kStored));
        QCOMPARE(m_list->RowObject(1), fresh);
        QCOMPARE(m_list->EditMode(), int(CCataListView::kEditIdle));
        QCOMPARE(m_tree.events, std::vector<std::string>{"insert Fresh"});
        QVERIFY(m_doc->IsModified());
        // A new note is not opened in the editor.
        QVERIFY(m_window.events.empty());
    }

    void newCategoryEdits() {
        CNoteCata* root = m_doc->Root();
        AddCategory(*root, "Taken", 0);
        m_list->ShowCategory(root);

        m_list->Execute(cmd::kCataNew);
        // A taken name on Return is refused silently and stays in new-category mode, unlike the
        // message shown for a taken note title.
        QVERIFY(!m_list->EndLabelEdit("Taken", false));
        QVERIFY(m_messages.shown.empty());  // reopened silently
        QCOMPARE(m_list->EditMode(), int(CCataListView::kEditNewCategory));
        // Escape on a name in use drops the new row rather than keep asking.
        QVERIFY(!m_list->EndLabelEdit("Taken", true));
        QCOMPARE(Labels(), QStringList({"Taken"}));
        QCOMPARE(m_list->EditMode(), int(CCataListView::kEditIdle));

        // Escape on a free default name still creates the category.
        m_list->Execute(cmd::kCataNew);
        // The default name is free here, so Escape still creates a category with it.
        QVERIFY(m_list->EndLabelEdit(UiText(33050), true));
        QVERIFY(root->HasChild(UiText(33050).toStdString()));
        QCOMPARE(m_tree.events.back(), "insert " + UiText(33050).toStdString());
    }

    // EndLabelEdit returns whether the name was taken.
    void renameRelabelsOrRefuses() {
        CNoteCata* root = m_doc->Root();
        CNote* note = AddNote(*root, "Old", 0);
        AddNote(*root, "Other", 1);
        m_list->ShowCategory(root);
        SelectRows({0});

        m_list->Execute(cmd::kItemRename);
        QCOMPARE(m_list->EditMode(), int(CCataListView::kEditRename));
        // A title used by a sibling shows a message and leaves the note's title as it was.
        QVERIFY(!m_list->EndLabelEdit("Other", false));
        QCOMPARE(m_messages.shown, std::vector<int>{33017});
        QCOMPARE(note->Title(), std::string("Old"));

        m_list->Execute(cmd::kItemRename);
        QVERIFY(m_list->EndLabelEdit("New", false));
        QCOMPARE(note->Title(), std::string("New"));
        QCOMPARE(m_list->topLevelItem(0)->text(0), QString("New"));
        // A successful rename changes the model and the row text, and tells the tree with exactly
        // one relabel.
        QCOMPARE(m_tree.events, std::vector<std::string>{"relabel"});
    }

    // A second, slow click on the selected row starts renaming it; a click on another row,
    // or on a write-protected notebook's row, does not.
    void slowSecondClickRenames() {
        CNoteCata* root = m_doc->Root();
        AddNote(*root, "First", 0);
        AddNote(*root, "Second", 1);
        m_list->ShowCategory(root);
        m_list->resize(400, 300);
        m_list->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
        const QPoint first = m_list->visualItemRect(m_list->topLevelItem(0)).center();
        const QPoint second = m_list->visualItemRect(m_list->topLevelItem(1)).center();
        // Each pause is longer than the double-click interval, so no two clicks are ever taken as
        // a double click.
        const int pause = QApplication::doubleClickInterval() + 100;
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, first);
        QTest::qWait(pause);
        // This click only changes the selection, so no rename starts.
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, second);
        QTest::qWait(pause);
        QCOMPARE(m_list->EditMode(), int(CCataListView::kEditIdle));
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, second);
        // QTRY_COMPARE waits, because the rename may begin only after the click has been handled.
        QTRY_COMPARE(m_list->EditMode(), int(CCataListView::kEditRename));
        QVERIFY(m_list->EndLabelEdit("Renamed", false));
        QCOMPARE(m_list->topLevelItem(1)->text(0), QString("Renamed"));

        m_doc->Protection().m_mode = CDocProtected::kWriteProtected;
        // The pause keeps the next click from pairing with the last click of the rename.
        QTest::qWait(pause);
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, second);
        QTest::qWait(pause);
        QCOMPARE(m_list->EditMode(), int(CCataListView::kEditIdle));
        QVERIFY(m_messages.shown.empty());
    }

    void dropOnCategoryRowMovesIntoIt() {
        CNoteCata* root = m_doc->Root();
        CNoteCata* target = AddCategory(*root, "Target", 0);
        CNote* note = AddNote(*root, "Note", 1);
        m_list->ShowCategory(root);
        m_list->resize(400, 300);
        m_list->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));

        // Fills the shared drag set as if the drag had started in this list from root.
        DragSet& drag = m_window.Context().Drag();
        drag.dragging = true;
        drag.sourceParent = root;
        drag.objects = {note};
        drag.startedInList = true;
        QMimeData mime;
        // The payload carries the drag set's own MIME type. The objects travel in the drag set,
        // not in the payload.
        mime.setData(DragSet::kMimeType, QByteArray("1"));
        const QPoint at = m_list->visualItemRect(m_list->topLevelItem(0)).center();
        // Objects of another notebook are not taken.
        CTesselyDoc other;
        CNote* foreign = AddNote(*other.Root(), "Foreign", 0);
        drag.objects = {foreign};
        QDragEnterEvent otherEnter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_list->viewport(), &otherEnter);
        QDragMoveEvent otherMove(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_list->viewport(), &otherMove);
        // The move event for the foreign note is not accepted, so no drop can follow.
        QVERIFY(!otherMove.isAccepted());
        drag.objects = {note};

        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_list->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_list->viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_list->viewport(), &drop);
        // The drop goes through the tree's DropDraggedInto for the category under the cursor. The
        // moved note's row then leaves the listing.
        QVERIFY(drop.isAccepted());

        QCOMPARE(m_tree.events, std::vector<std::string>{"drop into Target"});
        QCOMPARE(note->Parent(), target);
        QCOMPARE(Labels(), QStringList({"Target"}));
    }

    void commandStateFollowsTheSelection() {
        CNoteCata* root = m_doc->Root();
        AddCategory(*root, "Cat", 0);
        CNote* note = AddNote(*root, "Note", 1);
        // A source is set so that show-source has something to show once the note is selected.
        note->m_source = "http://127.0.0.1/";
        m_list->ShowCategory(root);
        QVERIFY(m_list->IsCommandEnabled(cmd::kNoteNew));
        QVERIFY(!m_list->IsCommandEnabled(cmd::kItemDelete));
        // Paste is disabled because cleanup emptied the clipboard.
        QVERIFY(!m_list->IsCommandEnabled(cmd::kItemPaste));
        SelectRows({1});
        for (int id :
             {cmd::kNoteProperties, cmd::kNoteEdit, cmd::kNoteShowSource, cmd::kItemRename})
            QVERIFY2(m_list->IsCommandEnabled(id), qPrintable(QString::number(id)));
        SelectRows({0});
        // Properties is enabled only on a note row, so it is off on the category row.
        QVERIFY(!m_list->IsCommandEnabled(cmd::kNoteProperties));

        m_list->ShowGroup(kGroupImport);
        SelectRows({3});  // the failed group
        // On group rows the import-wide commands are enabled, while copy and delete, which need
        // objects, are disabled.
        QVERIFY(m_list->IsCommandEnabled(cmd::kImportAllNow));
        QVERIFY(!m_list->IsCommandEnabled(cmd::kItemCopy));
        QVERIFY(!m_list->IsCommandEnabled(cmd::kItemDelete));
    }

    void deleteAllOfGroupsAsksOnce() {
        m_list->ShowGroup(kGroupImport);
        // The import listing puts the four state groups at rows 0 to 3.
        SelectRows({1, 3});  // queued and failed
        m_messages.answers = {MessageAnswer::Yes};
        m_list->Execute(cmd::kImportDeleteAll);
        QCOMPARE(m_messages.shown, std::vector<int>{33103});
        // One question covers both groups. The tree is asked to delete by state, once per selected
        // group, in row order.
        QCOMPARE(m_tree.events, (std::vector<std::string>{"delete state 1", "delete state 3"}));
    }

    // Root sits at depth 0. After kMaxCategoryDepth - 1 NewChild calls, level can hold one more
    // category, and the new category last reaches the limit.
    void categoriesReachTheDepthLimitExactlyAndNoFurther() {
        CNoteCata* level = m_doc->Root();
        for (int i = 0; i < MoveChecks::kMaxCategoryDepth - 1; ++i) level = level->NewChild("c");
        CNoteCata* leaf = m_doc->Root()->NewChild("leaf");
        CNoteCata* other = m_doc->Root()->NewChild("other");

        // Listing the deepest category that takes another: a new one and a pasted one fit.
        m_list->ShowCategory(level);
        m_list->Execute(cmd::kCataNew);
        QCOMPARE(m_list->EditMode(), int(CCataListView::kEditNewCategory));
        QVERIFY(m_list->EndLabelEdit("last", false));
        CNoteCata* last = level->FindChild("last");
        QVERIFY(last);
        // The paste is not a cut, so leaf is copied into level and root keeps its own leaf.
        m_window.Context().Clipboard().SetCategory(leaf, false);
        SelectRows({});
        m_list->Execute(cmd::kItemPaste);
        QVERIFY(level->HasChild("leaf"));
        QVERIFY(m_messages.shown.empty());

        // Listing a category at the limit: neither goes below it, shown or selected.
        m_list->ShowCategory(level);
        // A snapshot of level's rows, the tree events and root's child count, to prove the refused
        // steps below change none of them.
        const QStringList rows = Labels();
        const auto events = m_tree.events;
        const std::size_t children = m_doc->Root()->Children().size();
        m_list->ShowCategory(last);
        // Inside last, a new category would pass the limit, so no edit starts and the listing of
        // last stays empty.
        m_list->Execute(cmd::kCataNew);
        QCOMPARE(m_list->EditMode(), int(CCataListView::kEditIdle));
        QCOMPARE(m_list->topLevelItemCount(), 0);
        m_window.Context().Clipboard().SetCategory(other, false);
        SelectRows({});
        m_list->Execute(cmd::kItemPaste);
        m_list->ShowCategory(level);
        // Selecting the row of last while listing level aims the paste below the limit again.
        SelectRows({int(Labels().indexOf("last"))});
        m_list->Execute(cmd::kItemPaste);
        // All three refused attempts show the generic failure message.
        QCOMPARE(m_messages.shown, std::vector<int>(3, msg::kGenericFailure));
        QVERIFY(last->Children().empty());
        QCOMPARE(Labels(), rows);
        QCOMPARE(m_tree.events, events);
        QCOMPARE(m_doc->Root()->Children().size(), children);
    }

private:
    // Reads column 0 of each top-level row, in display order.
    QStringList Labels() const {
        QStringList labels;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            labels << m_list->topLevelItem(i)->text(0);
        return labels;
    }

    // The selection is cleared first, so each call replaces the whole selection. An empty list
    // leaves nothing selected.
    void SelectRows(const QList<int>& rows) {
        m_list->clearSelection();
        for (int row : rows) m_list->topLevelItem(row)->setSelected(true);
    }

    // Fails the test if no inline editor is open in the viewport.
    void TypeIntoEditor(const QString& text) {
        auto* editor = m_list->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits through a queued call and goes with deleteLater.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Members are destroyed in reverse order, so the list goes before the document, and the
    // document before the window, tree and messages it points to. cleanup already resets the list
    // and document earlier.
    test::ViewTestHome m_home;
    test::RecordingMessages m_messages;
    FakeTree m_tree;
    test::FakeWindow m_window;
    std::unique_ptr<CTesselyDoc> m_doc;
    std::unique_ptr<CCataListView> m_list;
};

// QTEST_MAIN provides main, which runs each private slot as a test, with init and cleanup around
// each. The moc file supplies the Q_OBJECT code that makes the slots visible.
QTEST_MAIN(NoteListTest)
#include "NoteListTest.moc"
