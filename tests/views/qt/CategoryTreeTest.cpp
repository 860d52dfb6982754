/*
 * Runs a Qt Test suite against the notebook category tree, a QTreeWidget that shows a
 * CTesselyDoc's categories and notes along with group items for dates and import states. Each slot
 * builds a fresh Notebook fixture with a document, a recording message sink and a fake window,
 * creates the view over it, then checks both the tree items and the document model after commands,
 * label edits, drops and clipboard operations. The helpers in the anonymous namespace flatten item
 * children to labels or objects, and dump the whole item tree or model as text, so a refused
 * operation can be shown to leave both unchanged. Two fixtures can share one window context, which
 * lets clipboard and drag state reach across notebooks. A clock pinned to Wednesday makes the date
 * groups deterministic.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "content/ImportQueue.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "platform/LanguageResources.h"
#include "support/Fakes.h"
#include "views/CNoteCataView.h"
#include "views/CommandIds.h"
#include "views/DateGroups.h"
#include "views/NoteClipboard.h"
#include "views/TreeItemKinds.h"
#include "views/UiText.h"
#include "views/qt/support/FakeWindow.h"
#include "views/qt/support/ViewTestHome.h"

using namespace tessely;

// Registers std::uint32_t with QMetaType so values of that type can be held in a QVariant.
Q_DECLARE_METATYPE(std::uint32_t)

namespace {

// A Wednesday noon in local time, and the start of that day.
std::time_t Wednesday() {
    // Value-initialising the struct zeroes the minutes, seconds and every other field not set
    // below.
    std::tm tm{};
    // tm_year counts years from 1900, so the subtraction gives the field its expected form.
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 9;
    tm.tm_hour = 12;
    // A negative tm_isdst makes mktime work out for itself whether daylight saving applies at that
    // local time.
    tm.tm_isdst = -1;
    // mktime reads the fields as local time and returns the matching time_t. It returns -1 if the
    // time cannot be represented.
    return std::mktime(&tm);
}

// Reduces a time to the start of its local day through LocalDayAt, so tests can date notes as
// offsets from that start. For example, start - 86400 is the start of the previous day.
std::int64_t DayStart(std::time_t t) { return LocalDayAt(t).start; }

// The notebook and one tree over it:
//   root: Alpha { Deep { d1 }, a1 (stored), a2 (link) }, Beta { b1 }, r1, and the notes
//   failed and later in Beta, waiting for an import.
struct Notebook {
    // With build = false only the empty root exists and every pointer member stays null, for tests
    // that make their own categories. The document is reset and its message sink attached before
    // anything is added.
    explicit Notebook(bool build = true) {
        doc.OnNewDocument();
        // The recording sink keeps the id of every message shown and replies from its answers
        // list, which is how tests confirm or decline questions.
        doc.SetMessageSink(&messages);
        // Leaves the empty notebook with only its root.
        if (!build) return;
        CNoteCata* root = doc.Root();
        alpha = root->NewChild("Alpha");
        deep = alpha->NewChild("Deep");
        beta = root->NewChild("Beta");
        d1 = deep->NewNote("d1");
        a1 = alpha->NewNote("a1");
        a2 = alpha->NewNote("a2");
        // Link storage is what makes a2 show the link-note image instead of the stored-note one.
        a2->m_storage = CNote::kLink;
        b1 = beta->NewNote("b1");
        r1 = root->NewNote("r1");
        failed = beta->NewNote("failed");
        // The failed state puts this note under the failed import group when the tree is built.
        failed->SetImportState(CNote::kFailed);
        later = beta->NewNote("later");
        // The scheduled state puts this note under the scheduled import group.
        later->SetImportState(CNote::kScheduled);
        // The import list holds both waiting notes in this order, and later tests compare the list
        // after deletions.
        doc.ImportList() = {failed, later};
        // Positions give the order on screen: Alpha, Beta, r1; Deep, a1, a2.
        alpha->m_position = 0;
        beta->m_position = 1;
        r1->m_position = 2;
        deep->m_position = 0;
        a1->m_position = 1;
        a2->m_position = 2;
        b1->m_position = 0;
        failed->m_position = 1;
        later->m_position = 2;
        // Clearing the flag after setup lets tests check IsModified after a change and !IsModified
        // after a refused one.
        doc.SetModifiedFlag(false);
    }
    // Creates the view on the first call only and returns the same one afterwards. The shown tests
    // call ShareContextOf first, so the view is built over the context it will use.
    CNoteCataView& Tree() {
        if (!tree) tree = std::make_unique<CNoteCataView>(doc, window);
        return *tree;
    }
    // One application holds both windows: they share the clipboard and the drag.
    void ShareContextOf(const Notebook& first) {
        // Takes over the other fixture's settings and context. The tests call this before Tree()
        // on this fixture.
        window.settings = first.window.settings;
        window.context = first.window.context;
    }

    CTesselyDoc doc;
    test::RecordingMessages messages;
    test::FakeWindow window;
    // Declared after doc and window, so it is destroyed before them: members are destroyed in
    // reverse order of declaration, which tears the view down while the document and window it was
    // built over still exist.
    std::unique_ptr<CNoteCataView> tree;
    // Set only by the building constructor, and left null when build is false.
    CNoteCata *alpha = nullptr, *deep = nullptr, *beta = nullptr;
    CNote *d1 = nullptr, *a1 = nullptr, *a2 = nullptr, *b1 = nullptr, *r1 = nullptr;
    CNote *failed = nullptr, *later = nullptr;
};

// Returns the column-0 text of each direct child in order. A null item gives an empty list.
QStringList Labels(const QTreeWidgetItem* item) {
    QStringList labels;
    for (int i = 0; item && i < item->childCount(); ++i) labels << item->child(i)->text(0);
    return labels;
}

// Returns the object behind each direct child in order. An item still waiting for its name has a
// null object, as newItemsCanBeDraggedOnceFiled shows.
std::vector<CNoteItem*> Objects(const QTreeWidgetItem* item) {
    std::vector<CNoteItem*> objects;
    for (int i = 0; item && i < item->childCount(); ++i) {
        objects.push_back(CNoteCataView::ObjectOf(item->child(i)));
    }
    return objects;
}

// The whole tree as text, to show that a refused operation changed nothing.
QString Dump(const QTreeWidgetItem* item) {
    QString out = item->text(0) + "(";
    for (int i = 0; i < item->childCount(); ++i) out += Dump(item->child(i)) + ",";
    return out + ")";
}
// Concatenates every top-level item, so the group items are part of the comparison as well as the
// root.
QString Dump(QTreeWidget& tree) {
    QString out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) out += Dump(tree.topLevelItem(i));
    return out;
}

// Writes child categories first and then note titles, each in the order its container iterates.
// Deep, for example, gives "Deep{d1,}".
std::string ModelDump(const CNoteCata& category) {
    std::string out = category.Name() + "{";
    for (const auto& [name, child] : category.Children()) out += ModelDump(*child) + ",";
    for (const auto& [title, note] : category.Notes()) out += title + ",";
    return out + "}";
}

// Says whether the pointer occurs anywhere in the list.
bool Holds(const std::vector<CNoteItem*>& objects, const CNoteItem* object) {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

}  // namespace

// Each private slot is one test function. Qt Test runs initTestCase before all of them.
class CategoryTreeTest : public QObject {
    Q_OBJECT

private:
    // Set once in initTestCase, before any test function runs.
    test::ViewTestHome m_home;

private slots:
    void initTestCase() { m_home.Set(); }

    // Each row gives a note's offset from the start of the day, the weekday of that day and the
    // three group memberships expected. The rows name their weekday, with 0 for Sunday and 3 for
    // Wednesday.
    void dateRule_data() {
        QTest::addColumn<qint64>("offset");  // note date minus the day's start, seconds
        QTest::addColumn<int>("weekday");
        QTest::addColumn<bool>("today");
        QTest::addColumn<bool>("yesterday");
        QTest::addColumn<bool>("week");
        // Seconds in one day.
        const qint64 day = 86400;
        QTest::newRow("midnight today") << qint64(0) << 3 << true << false << true;
        // -day / 3 is -28800 s, 16:00 on the previous day. The row still expects it in today and
        // this week, not yesterday.
        QTest::newRow("yesterday afternoon truncates to today")
            << -day / 3 << 3 << true << false << true;
        // Exactly -86400 s, the start of the previous day, counts as yesterday.
        QTest::newRow("exactly a day before") << -day << 3 << false << true << true;
        // On weekday 3 the week reaches back three whole days, to Sunday's start.
        QTest::newRow("three days back on Wednesday") << -3 * day << 3 << false << false << true;
        // Four days back is the Saturday before, so it falls outside the week.
        QTest::newRow("four days back on Wednesday") << -4 * day << 3 << false << false << false;
        QTest::newRow("two days ahead counts by distance")
            << 2 * day << 3 << false << false << true;
        QTest::newRow("Sunday holds today") << qint64(0) << 0 << true << false << true;
        // With weekday 0 the week starts that day, so the previous day is yesterday but not this
        // week.
        QTest::newRow("Sunday drops yesterday") << -day << 0 << false << true << false;
    }
    // Checks DateGroupsFor directly, without a tree or a clock, against a LocalDay with a fixed
    // start and the row's weekday.
    void dateRule() {
        QFETCH(qint64, offset);
        QFETCH(int, weekday);
        // The start of 1,800,000,000 leaves room on both sides: minus four days it is
        // 1,799,654,400, and plus two days it is 1,800,172,800, both within the 32-bit unsigned
        // range that note dates use.
        LocalDay day{1'800'000'000, weekday};
        const DateGroupMembership m =
            DateGroupsFor(static_cast<std::uint32_t>(day.start + offset), day);
        QTEST(m.today, "today");
        QTEST(m.yesterday, "yesterday");
        QTEST(m.thisWeek, "week");
    }

    // Dates are set relative to the fixed Wednesday's start so that each date group gets a known
    // set of notes.
    void buildsEveryGroup() {
        Notebook nb;
        const std::int64_t start = DayStart(Wednesday());
        nb.a1->m_date = static_cast<std::uint32_t>(start + 3600);        // today
        nb.a2->m_date = static_cast<std::uint32_t>(start - 86400);       // yesterday
        nb.b1->m_date = static_cast<std::uint32_t>(start - 3 * 86400);   // this week only
        nb.d1->m_date = static_cast<std::uint32_t>(start - 10 * 86400);  // none
        // The remaining notes share the ten-days-old date, so only a1, a2 and b1 can appear in any
        // date group.
        nb.r1->m_date = nb.d1->m_date;
        nb.failed->m_date = nb.later->m_date = nb.d1->m_date;
        CNoteCataView& tree = nb.Tree();
        // Tree() has already built the tree against the real clock. Setting the fixed clock and
        // then rebuilding recomputes the groups against Wednesday.
        tree.SetClock([] { return Wednesday(); });
        tree.RebuildTree();

        // The root plus two other top-level items.
        QCOMPARE(tree.topLevelItemCount(), 3);
        QTreeWidgetItem* root = tree.RootItem();
        QCOMPARE(root->text(0), UiText(33052));
        QCOMPARE(CNoteCataView::ObjectOf(root), static_cast<CNoteItem*>(nb.doc.Root()));
        QCOMPARE(CNoteCataView::ImageOf(root), int(kImgRoot));
        // Children appear in the order of the positions set by Notebook.
        QCOMPARE(Labels(root), QStringList({"Alpha", "Beta", "r1"}));
        QTreeWidgetItem* alpha = tree.FindCategoryItem(nb.alpha);
        QCOMPARE(Labels(alpha), QStringList({"Deep", "a1", "a2"}));
        // A note's image follows its storage: a1 is stored and a2 is a link.
        QCOMPARE(CNoteCataView::ImageOf(alpha->child(1)), int(kImgStoredNote));
        QCOMPARE(CNoteCataView::ImageOf(alpha->child(2)), int(kImgLinkNote));
        // A category shows the open folder only while expanded with children.
        QCOMPARE(CNoteCataView::ImageOf(alpha), int(kImgCategory));
        alpha->setExpanded(true);
        QCOMPARE(CNoteCataView::ImageOf(alpha), int(kImgCategoryOpen));
        // The image role stored on the item agrees with ImageOf once the category is expanded.
        QCOMPARE(alpha->data(0, CNoteCataView::kImageRole).toInt(), int(kImgCategoryOpen));

        QCOMPARE(tree.GroupItem(kGroupRecent)->text(0), UiText(33053));
        QCOMPARE(Objects(tree.GroupItem(kGroupToday)), std::vector<CNoteItem*>{nb.a1});
        QCOMPARE(Objects(tree.GroupItem(kGroupYesterday)), std::vector<CNoteItem*>{nb.a2});
        // This week also contains the notes of today and yesterday, so all three dated notes
        // appear.
        QCOMPARE(Labels(tree.GroupItem(kGroupThisWeek)), QStringList({"a1", "a2", "b1"}));
        // The import group holds four children, checked by their labels in this order.
        QCOMPARE(Labels(tree.GroupItem(kGroupImport)),
                 QStringList({UiText(33091), UiText(33090), UiText(33102), UiText(33092)}));
        QCOMPARE(Objects(tree.GroupItem(kGroupFailed)), std::vector<CNoteItem*>{nb.failed});
        QCOMPARE(Objects(tree.GroupItem(kGroupScheduled)), std::vector<CNoteItem*>{nb.later});
        // Every group item from kGroupRecent to kGroupFailed keeps its own code under kGroupRole.
        for (int code = kGroupRecent; code <= kGroupFailed; ++code) {
            QCOMPARE(tree.GroupItem(code)->data(0, CNoteCataView::kGroupRole).toInt(), code);
        }

        // Built with the root selected and its notes listed.
        QCOMPARE(tree.currentItem(), root);
        QCOMPARE(nb.window.listedCategory, nb.doc.Root());
        // Selecting by id reaches d1 inside the collapsed Deep and makes it the window's current
        // note.
        QVERIFY(tree.SelectNoteById(nb.d1->m_id));
        QCOMPARE(tree.SelectedObject(), static_cast<CNoteItem*>(nb.d1));
        QCOMPARE(nb.window.current, nb.d1);
        // Selecting a group item makes the window list that group.
        tree.setCurrentItem(tree.GroupItem(kGroupFailed));
        QCOMPARE(nb.window.listedGroup, int(kGroupFailed));
    }

    // After each state change, RefreshImportState moves the note's item to the group for its new
    // state. Going back to kNormal takes it out of every import group.
    void followsImportStates() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        nb.b1->SetImportState(CNote::kQueued);
        tree.RefreshImportState(nb.b1);
        QCOMPARE(Objects(tree.GroupItem(kGroupQueued)), std::vector<CNoteItem*>{nb.b1});
        nb.b1->SetImportState(CNote::kImporting);
        tree.RefreshImportState(nb.b1);
        QCOMPARE(tree.GroupItem(kGroupQueued)->childCount(), 0);
        QCOMPARE(Objects(tree.GroupItem(kGroupImporting)), std::vector<CNoteItem*>{nb.b1});
        nb.b1->SetImportState(CNote::kNormal);
        tree.RefreshImportState(nb.b1);
        QCOMPARE(tree.GroupItem(kGroupImporting)->childCount(), 0);
    }

    // Import commands are aimed at a failed note and then at a whole group. The window's queue
    // pointer is set for the duration of the test.
    void runsImportCommandsOnTheGroups() {
        Notebook nb;
        // No download starts here: only states move between waiting groups.
        ImportQueue queue(
            nb.doc, [] { return ImportEnvironment{}; }, [](std::function<void()>) {});
        // The window points at a local queue. Because queue is declared after nb and is destroyed
        // first, the pointer is cleared at the end of the test.
        nb.window.queue = &queue;
        CNoteCataView& tree = nb.Tree();
        QTreeWidgetItem* failedItem = tree.GroupItem(kGroupFailed)->child(0);
        // The context item aims commands at the failed note without selecting it.
        tree.SetContextItem(failedItem);
        // For a failed note, scheduling it for later is enabled, while cancelling is not.
        QVERIFY(tree.IsCommandEnabled(cmd::kImportLater));
        QVERIFY(!tree.IsCommandEnabled(cmd::kImportCancel));
        QVERIFY(tree.Execute(cmd::kImportLater));
        QCOMPARE(nb.failed->GetImportState(), CNote::kScheduled);
        QCOMPARE(tree.GroupItem(kGroupFailed)->childCount(), 0);
        // The rescheduled note is appended after the one already waiting.
        QCOMPARE(Labels(tree.GroupItem(kGroupScheduled)), QStringList({"later", "failed"}));

        tree.setCurrentItem(tree.GroupItem(kGroupScheduled));
        // The Yes answer goes to the single confirmation question, whose id is checked next.
        nb.messages.answers = {MessageAnswer::Yes};
        QVERIFY(tree.Execute(cmd::kImportDeleteAll));
        QCOMPARE(nb.messages.shown, std::vector<int>{33103});
        // Deleting everything waiting removes those notes from their category and from the import
        // list, not only from the group.
        QVERIFY(!nb.beta->HasNote("failed") && !nb.beta->HasNote("later"));
        QVERIFY(nb.doc.ImportList().empty());
        QCOMPARE(tree.GroupItem(kGroupScheduled)->childCount(), 0);
        QCOMPARE(Labels(tree.FindCategoryItem(nb.beta)), QStringList({"b1"}));
        nb.window.queue = nullptr;
    }

    void createsNotesAndCategories() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        QTreeWidgetItem* alphaItem = tree.FindCategoryItem(nb.alpha);
        tree.setCurrentItem(alphaItem);

        // A new note starts as an unnamed item at the end of the selected category, with label
        // editing open in kEditNewNote mode.
        QVERIFY(tree.Execute(cmd::kNoteNew));
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditNewNote);
        QTreeWidgetItem* fresh = alphaItem->child(alphaItem->childCount() - 1);
        QCOMPARE(fresh->text(0), UiText(33051));
        // A taken title is explained and the edit stays open for another.
        QCOMPARE(tree.FinishLabelEdit(fresh, "a1", false), CNoteCataView::EditResult::Reopened);
        QCOMPARE(nb.messages.shown, std::vector<int>{msg::kNameTaken});
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditNewNote);
        // Only an accepted name creates the model note: a stored note with extension "htm",
        // attached to the item it was typed into.
        QCOMPARE(tree.FinishLabelEdit(fresh, "fresh", false), CNoteCataView::EditResult::Accepted);
        CNote* note = nb.alpha->FindNote("fresh");
        QVERIFY(note);
        QCOMPARE(note->m_storage, std::int32_t(CNote::kStored));
        QCOMPARE(note->m_strExt, std::string("htm"));
        QCOMPARE(CNoteCataView::ObjectOf(fresh), static_cast<CNoteItem*>(note));
        QCOMPARE(nb.window.current, note);
        // The window is told the note is new and opens it in edit mode.
        QVERIFY(nb.window.lastNew);
        QCOMPARE(nb.window.lastMode, int(NotebookWindowOps::kModeEdit));
        // The new note gets a current date, so it lands under Today as well.
        QVERIFY(Holds(Objects(tree.GroupItem(kGroupToday)), note));

        // Giving up on a taken title takes the new item away instead of asking forever.
        tree.setCurrentItem(alphaItem);
        QVERIFY(tree.Execute(cmd::kNoteNew));
        QTreeWidgetItem* extra = alphaItem->child(alphaItem->childCount() - 1);
        QCOMPARE(tree.FinishLabelEdit(extra, "a1", false), CNoteCataView::EditResult::Reopened);
        const int withExtra = alphaItem->childCount();
        // Cancelling after a refused title removes the unnamed item and ends editing.
        QCOMPARE(tree.FinishLabelEdit(extra, QString(), true), CNoteCataView::EditResult::Removed);
        QCOMPARE(alphaItem->childCount(), withExtra - 1);
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditIdle);
        // Alpha still holds only a1, a2 and the first new note.
        QCOMPARE(nb.alpha->Notes().size(), std::size_t(3));
        QVERIFY(tree.SelectNoteById(note->m_id));
        // The note's position is its index among Alpha's items: Deep, a1, a2, then the new note,
        // which gives 3.
        QCOMPARE(note->m_position, alphaItem->childCount() - 1);
        QVERIFY(nb.doc.IsModified());
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditIdle);

        // A taken category name reopens the edit without a word.
        tree.setCurrentItem(alphaItem);
        nb.messages.shown.clear();
        QVERIFY(tree.Execute(cmd::kCataNew));
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditNewCategory);
        fresh = alphaItem->child(alphaItem->childCount() - 1);
        // A name already used by a sibling category reopens the edit, just as a taken note title
        // does, but shows no message.
        QCOMPARE(tree.FinishLabelEdit(fresh, "Deep", false), CNoteCataView::EditResult::Reopened);
        QVERIFY(nb.messages.shown.empty());
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditNewCategory);
        // Cancelling keeps the label the item has.
        fresh->setText(0, UiText(33050));
        QCOMPARE(tree.FinishLabelEdit(fresh, QString(), true), CNoteCataView::EditResult::Accepted);
        // The cancelled edit created a category named after the label the item already had.
        CNoteCata* made = nb.alpha->FindChild(UiText(33050).toStdString());
        QVERIFY(made);
        QCOMPARE(tree.FindCategoryItem(made), fresh);
        QCOMPARE(tree.SelectedObject(), static_cast<CNoteItem*>(made));

        // A second new item replaces one still waiting for its name.
        QTreeWidgetItem* betaItem = tree.FindCategoryItem(nb.beta);
        const int before = betaItem->childCount();
        tree.setCurrentItem(betaItem);
        QVERIFY(tree.Execute(cmd::kCataNew));
        // The second command replaces the still unnamed item instead of adding another, so Beta
        // gains only one child.
        QVERIFY(tree.Execute(cmd::kCataNew));
        QCOMPARE(betaItem->childCount(), before + 1);
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditNewCategory);
    }

    void renames() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        // Rebuilding with a fixed clock and a1 dated at that day's start puts a1 under Today, so
        // the rename can be checked there too.
        tree.SetClock([] { return Wednesday(); });
        nb.a1->m_date = static_cast<std::uint32_t>(DayStart(Wednesday()));
        tree.RebuildTree();
        QTreeWidgetItem* a1 = tree.FindNoteItem(nb.a1);
        tree.setCurrentItem(a1);
        QVERIFY(tree.Execute(cmd::kItemRename));
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditRename);
        // During a rename, a taken title is refused outright instead of reopening the edit, and
        // both the model and the label stay as they were.
        QCOMPARE(tree.FinishLabelEdit(a1, "a2", false), CNoteCataView::EditResult::Refused);
        QCOMPARE(nb.messages.shown, std::vector<int>{msg::kNameTaken});
        QCOMPARE(nb.a1->Title(), std::string("a1"));
        QCOMPARE(a1->text(0), QString("a1"));

        // After a refused rename, editing has to be started again.
        QVERIFY(tree.BeginLabelEdit(a1));
        QCOMPARE(tree.FinishLabelEdit(a1, "renamed", false), CNoteCataView::EditResult::Accepted);
        QCOMPARE(nb.a1->Title(), std::string("renamed"));
        QCOMPARE(a1->text(0), QString("renamed"));
        // The Today group's copy of the item takes the new title.
        QCOMPARE(Labels(tree.GroupItem(kGroupToday)), QStringList({"renamed"}));

        QTreeWidgetItem* deep = tree.FindCategoryItem(nb.deep);
        QVERIFY(tree.BeginLabelEdit(deep));
        // Cancelling a rename refuses it whatever text was typed.
        QCOMPARE(tree.FinishLabelEdit(deep, "Other", true), CNoteCataView::EditResult::Refused);
        QCOMPARE(nb.deep->Name(), std::string("Deep"));
        QVERIFY(tree.BeginLabelEdit(deep));
        QCOMPARE(tree.FinishLabelEdit(deep, "Lower", false), CNoteCataView::EditResult::Accepted);
        QCOMPARE(deep->text(0), QString("Lower"));
        // Neither the root nor a group item can be edited.
        QVERIFY(!tree.BeginLabelEdit(tree.RootItem()));
        QVERIFY(!tree.BeginLabelEdit(tree.GroupItem(kGroupToday)));
    }

    void editsThroughTheEditor() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        // The tree is shown and exposed so that a real line-edit editor opens on the item.
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QTreeWidgetItem* beta = tree.FindCategoryItem(nb.beta);
        tree.setCurrentItem(beta);
        // The open editor is the index widget on the item's model index. It is null when no editor
        // is open.
        auto editorOf = [&tree](QTreeWidgetItem* item) {
            return qobject_cast<QLineEdit*>(tree.indexWidget(tree.indexFromItem(item)));
        };

        QVERIFY(tree.Execute(cmd::kNoteNew));
        QTreeWidgetItem* fresh = beta->child(beta->childCount() - 1);
        QLineEdit* editor = editorOf(fresh);
        QVERIFY(editor);
        editor->setText("b1");
        // Return commits the text through the same checks FinishLabelEdit applies.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the editor closes
        QCOMPARE(nb.messages.shown, std::vector<int>{msg::kNameTaken});
        QCoreApplication::processEvents();  // and opens again
        // The editor is looked up again after it reopens instead of reusing the old pointer.
        editor = editorOf(fresh);
        QVERIFY(editor);
        editor->setText("b2");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(nb.beta->HasNote("b2"));
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditIdle);

        // Escape leaves a name as it was.
        QTreeWidgetItem* b1 = tree.FindNoteItem(nb.b1);
        tree.setCurrentItem(b1);
        QVERIFY(tree.Execute(cmd::kItemRename));
        editor = editorOf(b1);
        QVERIFY(editor);
        editor->setText("other");
        // Escape cancels the rename.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCOMPARE(nb.b1->Title(), std::string("b1"));
        QCOMPARE(b1->text(0), QString("b1"));
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditIdle);
    }

    void dropsThroughDragEvents() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QMimeData mime;
        // The mime data carries only the drag type with an empty payload. The objects being
        // dragged come from the shared drag state set below.
        mime.setData(DragSet::kMimeType, QByteArray());
        // x is measured from the item's left edge, and y is the row's centre. The drop counts as
        // done only if both the move and the drop events were accepted.
        auto dropAt = [&](QTreeWidgetItem* item, int x) {
            const QRect rect = tree.visualItemRect(item);
            const QPoint at(rect.left() + x, rect.center().y());
            // As Qt delivers a drag: enter, move, then the drop.
            QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tree.viewport(), &enter);
            QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tree.viewport(), &move);
            QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tree.viewport(), &drop);
            return move.isAccepted() && drop.isAccepted();
        };
        // The view reads what is being dragged from the window context, not from the mime data.
        nb.window.Context().Drag().dragging = true;
        nb.window.Context().Drag().objects = {nb.r1};
        // On a category's label: into it.
        QVERIFY(dropAt(tree.FindCategoryItem(nb.beta), 40));
        QCOMPARE(nb.r1->Parent(), nb.beta);
        QCOMPARE(tree.FindNoteItem(nb.r1)->parent(), tree.FindCategoryItem(nb.beta));
        // On its picture: after it, under its parent.
        nb.window.Context().Drag().objects = {nb.a1};
        QVERIFY(dropAt(tree.FindCategoryItem(nb.alpha), 2));
        QCOMPARE(nb.a1->Parent(), nb.doc.Root());
        // a1 lands directly after Alpha among the root's children. r1 has already moved into Beta,
        // leaving Alpha, a1, Beta.
        QCOMPARE(Labels(tree.RootItem()), QStringList({"Alpha", "a1", "Beta"}));
    }

    void deletesNotesWithTheQuestion() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        tree.setCurrentItem(tree.FindNoteItem(nb.b1));
        QCOMPARE(nb.window.current, nb.b1);
        // Answering No to the question leaves b1 where it was.
        nb.messages.answers = {MessageAnswer::No};
        QVERIFY(tree.Execute(cmd::kItemDelete));
        QCOMPARE(nb.messages.shown, std::vector<int>{33018});
        QCOMPARE(nb.beta->FindNote("b1"), nb.b1);

        // The id and the pointer are kept so the note can be looked for after it is gone.
        const std::uint32_t id = nb.b1->m_id;
        CNote* gone = nb.b1;
        nb.messages.answers = {MessageAnswer::Yes};
        QVERIFY(tree.Execute(cmd::kItemDelete));
        QVERIFY(!nb.beta->HasNote("b1"));
        QVERIFY(!tree.SelectNoteById(id));
        QVERIFY(!tree.FindNoteItem(gone));
        // Both the window's forgotten list and its forgotten-results list record the deleted note.
        QVERIFY(std::count(nb.window.forgotten.begin(), nb.window.forgotten.end(), gone) > 0);
        QVERIFY(std::count(nb.window.forgottenResults.begin(), nb.window.forgottenResults.end(),
                           gone) > 0);
        // The window no longer shows the deleted note.
        QVERIFY(nb.window.current != gone);
        QVERIFY(nb.doc.IsModified());

        // From the import group: the note goes from its category too.
        nb.messages.answers = {MessageAnswer::Yes};
        // Deleting from the failed group removes the note from its category and from the import
        // list, leaving only later.
        tree.setCurrentItem(tree.GroupItem(kGroupFailed)->child(0));
        QVERIFY(tree.Execute(cmd::kItemDelete));
        QVERIFY(!nb.beta->HasNote("failed"));
        QCOMPARE(tree.GroupItem(kGroupFailed)->childCount(), 0);
        QCOMPARE(nb.doc.ImportList(), std::vector<CNote*>{nb.later});
        QCOMPARE(Labels(tree.FindCategoryItem(nb.beta)), QStringList({"later"}));
    }

    void deletingACategoryForgetsEverythingBelow() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        // The id of a note inside Beta, used to show it cannot be selected once Beta is gone.
        const std::uint32_t inside = nb.later->m_id;
        // The clipboard holds a note of Beta, so deleting Beta must empty it.
        nb.window.Context().Clipboard().SetNote(nb.b1, false);
        tree.setCurrentItem(tree.FindNoteItem(nb.failed));
        QCOMPARE(nb.window.current, nb.failed);
        CNote* shown = nb.failed;

        tree.setCurrentItem(tree.FindCategoryItem(nb.beta));
        // Answering No keeps Beta with all three of its notes.
        nb.messages.answers = {MessageAnswer::No};
        QVERIFY(tree.Execute(cmd::kItemDelete));
        QCOMPARE(nb.messages.shown, std::vector<int>{33068});
        QVERIFY(nb.doc.Root()->HasChild("Beta"));
        QCOMPARE(nb.beta->CountNotes(), std::size_t(3));

        // Deleted from the list while the tree shows a note of it under Today.
        QTreeWidgetItem* today = tree.GroupItem(kGroupToday);
        for (int i = 0; i < today->childCount(); ++i) {
            if (CNoteCataView::ObjectOf(today->child(i)) == nb.failed)
                tree.setCurrentItem(today->child(i));
        }
        QCOMPARE(tree.SelectedObject(), static_cast<CNoteItem*>(nb.failed));
        nb.messages.answers = {MessageAnswer::Yes};
        // Clearing the events leaves only those raised by the deletion.
        nb.window.events.clear();
        // Called directly rather than through a command. The Yes answer is queued in case it asks.
        QVERIFY(tree.DeleteCategory(nb.beta, true));
        QVERIFY(!nb.doc.Root()->HasChild("Beta"));
        // The selection passing over notes on their way out never shows them.
        for (const std::string& event : nb.window.events) {
            QVERIFY2(event != "show b1" && event != "show failed" && event != "show later",
                     event.c_str());
        }
        QVERIFY(!tree.SelectNoteById(inside));
        QVERIFY(nb.doc.ImportList().empty());
        // The clipboard held b1 from Beta, so it is emptied.
        QCOMPARE(nb.window.Context().Clipboard().ContentKind(), NoteClipboard::kEmpty);
        QCOMPARE(tree.GroupItem(kGroupFailed)->childCount(), 0);
        QCOMPARE(tree.GroupItem(kGroupScheduled)->childCount(), 0);
        // Only Alpha and r1 are left under the root.
        QCOMPARE(Labels(tree.RootItem()), QStringList({"Alpha", "r1"}));
        // The note shown before is gone from the window too.
        QVERIFY(nb.window.current != shown);
        QVERIFY(std::count(nb.window.forgotten.begin(), nb.window.forgotten.end(), shown) > 0);

        // Emptying the root works the same way on everything left.
        const std::uint32_t deepId = nb.d1->m_id;
        // The clipboard now holds Deep, which the emptying below removes.
        nb.window.Context().Clipboard().SetCategory(nb.deep, true);
        tree.setCurrentItem(tree.RootItem());
        nb.messages.answers = {MessageAnswer::Yes};
        // Emptying the root removes every child category and note while keeping the root.
        QVERIFY(tree.Execute(cmd::kCataEmpty));
        QVERIFY(nb.doc.Root()->Children().empty() && nb.doc.Root()->Notes().empty());
        QCOMPARE(tree.RootItem()->childCount(), 0);
        QVERIFY(!tree.SelectNoteById(deepId));
        QCOMPARE(nb.window.Context().Clipboard().ContentKind(), NoteClipboard::kEmpty);
        // Date groups lose the removed notes as well.
        QCOMPARE(tree.GroupItem(kGroupThisWeek)->childCount(), 0);
    }

    void copiesCutsAndPastes() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        QTreeWidgetItem* betaItem = tree.FindCategoryItem(nb.beta);

        tree.setCurrentItem(tree.FindNoteItem(nb.a1));
        // Copying one note puts exactly one note on the clipboard.
        QVERIFY(tree.Execute(cmd::kItemCopy));
        QCOMPARE(nb.window.Context().Clipboard().ContentKind(), NoteClipboard::kOneNote);
        tree.setCurrentItem(betaItem);
        QVERIFY(tree.IsCommandEnabled(cmd::kItemPaste));
        // Pasting twice into Beta makes two copies. The first keeps the title a1, and the second
        // gets a1-1 because a1 is now taken.
        QVERIFY(tree.Execute(cmd::kItemPaste));
        QVERIFY(tree.Execute(cmd::kItemPaste));
        CNote* copy = nb.beta->FindNote("a1");
        CNote* second = nb.beta->FindNote("a1-1");
        QVERIFY(copy && second && copy != nb.a1);
        // A copy is a new object with a new id, and the original stays in Alpha.
        QVERIFY(copy->m_id != nb.a1->m_id);
        QCOMPARE(tree.FindNoteItem(copy)->parent(), betaItem);
        QVERIFY(tree.SelectNoteById(second->m_id));
        QCOMPARE(nb.alpha->FindNote("a1"), nb.a1);

        // A cut category moves: the same objects, their items now under Beta.
        const std::uint32_t id = nb.d1->m_id;
        tree.setCurrentItem(tree.FindCategoryItem(nb.deep));
        // Cutting Deep and pasting it into Beta moves the same category object, and the paste
        // empties the clipboard.
        QVERIFY(tree.Execute(cmd::kItemCut));
        tree.setCurrentItem(betaItem);
        QVERIFY(tree.Execute(cmd::kItemPaste));
        QCOMPARE(nb.deep->Parent(), nb.beta);
        QCOMPARE(tree.FindCategoryItem(nb.deep)->parent(), betaItem);
        QVERIFY(!nb.alpha->HasChild("Deep"));
        QCOMPARE(Labels(tree.FindCategoryItem(nb.alpha)), QStringList({"a1", "a2"}));
        // The moved category comes last among Beta's children.
        QCOMPARE(Labels(betaItem).back(), QString("Deep"));
        QVERIFY(tree.SelectNoteById(id));
        QCOMPARE(tree.SelectedObject(), static_cast<CNoteItem*>(nb.d1));
        QCOMPARE(nb.window.Context().Clipboard().ContentKind(), NoteClipboard::kEmpty);

        // Pasting a category into itself is refused.
        nb.window.Context().Clipboard().SetCategory(nb.beta, false);
        const QString before = Dump(tree);
        tree.setCurrentItem(tree.FindCategoryItem(nb.deep));
        nb.messages.shown.clear();
        QVERIFY(tree.Execute(cmd::kItemPaste));
        QCOMPARE(nb.messages.shown, std::vector<int>{33064});
        // The refusal shows one message and leaves every item as it was.
        QCOMPARE(Dump(tree), before);
    }

    void cutAcrossNotebooksDeletesTheSourceOnceFiled() {
        Notebook a;
        Notebook b(false);
        // Both trees see one clipboard, so a cut in one notebook can be pasted into the other.
        b.ShareContextOf(a);
        CNoteCataView& treeA = a.Tree();
        CNoteCataView& treeB = b.Tree();
        const std::uint32_t oldId = a.b1->m_id;
        treeA.setCurrentItem(treeA.FindNoteItem(a.b1));
        QVERIFY(treeA.Execute(cmd::kItemCut));
        treeB.setCurrentItem(treeB.RootItem());
        // Pasting a cut note into the other notebook creates a copy there and then deletes the
        // source from the first notebook.
        QVERIFY(treeB.Execute(cmd::kItemPaste));

        QVERIFY(!a.beta->HasNote("b1"));
        QVERIFY(!treeA.SelectNoteById(oldId));
        CNote* copy = b.doc.Root()->FindNote("b1");
        QVERIFY(copy);
        QCOMPARE(treeB.FindNoteItem(copy)->parent(), treeB.RootItem());
        QVERIFY(treeB.SelectNoteById(copy->m_id));
        // Once the paste is done, the clipboard of the shared context is empty.
        QCOMPARE(a.window.Context().Clipboard().ContentKind(), NoteClipboard::kEmpty);
        QVERIFY(a.doc.IsModified() && b.doc.IsModified());
    }

    void closingTheTreeEmptiesTheClipboardOfItsNotebook() {
        Notebook a;
        Notebook b(false);
        b.ShareContextOf(a);
        // Both trees exist, b's first, over one shared context.
        b.Tree();
        a.Tree();
        // The clipboard holds a note of notebook a.
        a.window.Context().Clipboard().SetNote(a.b1, true);
        // Destroying b's tree leaves the clipboard alone, because it holds a's note.
        b.tree.reset();
        QCOMPARE(a.window.Context().Clipboard().ContentKind(), NoteClipboard::kOneNote);
        // Destroying the tree of the notebook whose note is on the clipboard empties it.
        a.tree.reset();
        // Nothing would tell the clipboard when this notebook's objects go.
        QCOMPARE(a.window.Context().Clipboard().ContentKind(), NoteClipboard::kEmpty);
    }

    void dropsMoveAndRefuseTheirOwnSubtree() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        // Snapshots of the model and the items, so the refusals can be shown to change neither.
        const std::string model = ModelDump(*nb.doc.Root());
        const QString items = Dump(tree);
        nb.window.Context().Drag().dragging = true;
        nb.window.Context().Drag().objects = {nb.alpha};
        // Alpha cannot be dropped into itself, into its descendant Deep, or next to a note inside
        // it. Each attempt shows the same message once.
        QVERIFY(!tree.DropOn(tree.FindCategoryItem(nb.alpha), true));
        QVERIFY(!tree.DropOn(tree.FindCategoryItem(nb.deep), true));
        QVERIFY(!tree.DropOn(tree.FindNoteItem(nb.d1), false));
        QCOMPARE(nb.messages.shown, std::vector<int>({33064, 33064, 33064}));
        QCOMPARE(ModelDump(*nb.doc.Root()), model);
        QCOMPARE(Dump(tree), items);

        // Several notes dropped into a category land first, in reverse order.
        nb.window.Context().Drag().objects = {nb.a1, nb.r1};
        // With true the objects go into the target category. Several notes land at its start in
        // reverse drag order: r1, a1, then Beta's own notes.
        QVERIFY(tree.DropOn(tree.FindCategoryItem(nb.beta), true));
        QCOMPARE(Labels(tree.FindCategoryItem(nb.beta)),
                 QStringList({"r1", "a1", "b1", "failed", "later"}));
        QCOMPARE(nb.a1->Parent(), nb.beta);
        QCOMPARE(Labels(tree.RootItem()), QStringList({"Alpha", "Beta"}));
        QVERIFY(tree.SelectNoteById(nb.r1->m_id));

        // Dropped on a note: placed after it, in their order.
        nb.window.Context().Drag().objects = {nb.r1, nb.a1};
        // With false the objects go after the target note, in drag order: after failed come r1 and
        // a1.
        QVERIFY(tree.DropOn(tree.FindNoteItem(nb.failed), false));
        QCOMPARE(Labels(tree.FindCategoryItem(nb.beta)),
                 QStringList({"b1", "failed", "r1", "a1", "later"}));
        // r1's position is its new index among Beta's children, 2.
        QCOMPARE(nb.r1->m_position, 2);

        // An object that cannot move here (another notebook's) stays, and so does its item;
        // the rest moves.
        Notebook other;
        // A second notebook shares the drag state, so its note can appear among the dragged
        // objects.
        other.ShareContextOf(nb);
        other.Tree();
        nb.window.Context().Drag().objects = {other.b1, nb.a2};
        QVERIFY(tree.DropOn(tree.FindCategoryItem(nb.deep), true));
        QCOMPARE(nb.a2->Parent(), nb.deep);
        QCOMPARE(other.b1->Parent(), other.beta);
        QCOMPARE(other.tree->FindNoteItem(other.b1)->parent(),
                 other.tree->FindCategoryItem(other.beta));
        // The other notebook's note keeps its item in its own tree and gets none in this one.
        QVERIFY(!tree.FindNoteItem(other.b1));
        nb.window.Context().Drag().objects = {nb.a2};
        // Moves a2 back into Alpha for the checks that follow.
        QVERIFY(tree.DropOn(tree.FindCategoryItem(nb.alpha), true));

        // A note under a group is no place to drop on.
        nb.messages.shown.clear();
        nb.window.Context().Drag().objects = {nb.a2};
        // A note under a group item is refused as a drop target without any message.
        QVERIFY(!tree.DropOn(tree.GroupItem(kGroupFailed)->child(0), false));
        QVERIFY(nb.messages.shown.empty());
        QCOMPARE(nb.a2->Parent(), nb.alpha);

        // A category moves with everything below it.
        nb.window.Context().Drag().objects = {nb.deep};
        // Deep moves to the root with d1 still below it.
        QVERIFY(tree.DropOn(tree.RootItem(), true));
        QCOMPARE(tree.FindCategoryItem(nb.deep)->parent(), tree.RootItem());
        QCOMPARE(Labels(tree.FindCategoryItem(nb.deep)), QStringList({"d1"}));
        QVERIFY(tree.SelectNoteById(nb.d1->m_id));
    }

    // Each row gives a changing command and whether it runs with a1 selected or with Beta
    // selected.
    void writeProtectionRefusesChanges_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("onNote");
        QTest::newRow("new category") << cmd::kCataNew << false;
        QTest::newRow("new note") << cmd::kNoteNew << false;
        QTest::newRow("delete note") << cmd::kItemDelete << true;
        QTest::newRow("delete category") << cmd::kItemDelete << false;
        QTest::newRow("rename") << cmd::kItemRename << true;
        QTest::newRow("paste") << cmd::kItemPaste << false;
        QTest::newRow("empty category") << cmd::kCataEmpty << false;
        QTest::newRow("import dialog") << cmd::kNoteImport << false;
        QTest::newRow("edit") << cmd::kNoteEdit << true;
        QTest::newRow("import again") << cmd::kNoteReimport << true;
        QTest::newRow("open externally") << cmd::kNoteOpenExternal << true;
        QTest::newRow("delete all failed") << cmd::kImportDeleteAll << false;
    }
    void writeProtectionRefusesChanges() {
        QFETCH(int, command);
        QFETCH(bool, onNote);
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        // The clipboard holds a note so that a paste has something to insert.
        nb.window.Context().Clipboard().SetNote(nb.r1, false);
        QVERIFY(nb.doc.Protection().SetPassword("pw", CDocProtected::kWriteProtected));
        const std::string model = ModelDump(*nb.doc.Root());
        const QString items = Dump(tree);
        tree.setCurrentItem(onNote ? tree.FindNoteItem(nb.a1) : tree.FindCategoryItem(nb.beta));
        nb.window.events.clear();
        // Yes is queued for any question, so the single message checked below shows the protection
        // stops the command before it asks anything.
        nb.messages.answers = {MessageAnswer::Yes};
        // Execute returns true even when the command is refused.
        QVERIFY(tree.Execute(command));
        QCOMPARE(nb.messages.shown, std::vector<int>{msg::kWriteProtected});
        QCOMPARE(ModelDump(*nb.doc.Root()), model);
        QCOMPARE(Dump(tree), items);
        // Under protection no command leaves a label edit open, raises a window event or marks the
        // document modified.
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditIdle);
        QVERIFY(nb.window.events.empty());
        QVERIFY(!nb.doc.IsModified());
    }

    void writeProtectionLeavesReadingAlone() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        QVERIFY(nb.doc.Protection().SetPassword("pw", CDocProtected::kWriteProtected));
        QTreeWidgetItem* a1 = tree.FindNoteItem(nb.a1);
        tree.setCurrentItem(a1);
        // Copying only reads the notebook, so it still works.
        QVERIFY(tree.Execute(cmd::kItemCopy));
        QCOMPARE(nb.window.Context().Clipboard().ContentKind(), NoteClipboard::kOneNote);
        QVERIFY(tree.Execute(cmd::kItemCut));  // does nothing, says nothing
        // The cut leaves the clipboard without the cut mark and shows no message.
        QVERIFY(!nb.window.Context().Clipboard().IsCut());
        QVERIFY(tree.Execute(cmd::kNoteProperties));
        // Properties and export also only read, and the window records a1 as exported.
        QVERIFY(tree.Execute(cmd::kExportToFolder));
        QCOMPARE(nb.window.exported, std::vector<CNoteItem*>{nb.a1});
        QVERIFY(nb.messages.shown.empty());
        // The label edit and the drop are both refused. Between them they show the
        // write-protection message once.
        QVERIFY(!tree.BeginLabelEdit(a1));
        nb.window.Context().Drag().objects = {nb.a1};
        QVERIFY(!tree.DropOn(tree.RootItem(), true));
        QCOMPARE(nb.messages.shown, std::vector<int>{msg::kWriteProtected});
        // Menus: copy and open-with stay enabled, changes do not.
        QVERIFY(tree.IsMenuCommandEnabled(cmd::kItemCopy, a1));
        QVERIFY(tree.IsMenuCommandEnabled(cmd::kNoteOpenExternal, a1));
        QVERIFY(!tree.IsMenuCommandEnabled(cmd::kItemDelete, a1));
        QVERIFY(!tree.IsCommandEnabled(cmd::kItemDelete));
    }

    void contextMenuFollowsTheItem() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        std::unique_ptr<QMenu> menu(
            tree.CreateContextMenu(tree.GroupItem(kGroupFailed)->child(0), nullptr));
        QStringList enabled;
        // Collects the command id of each enabled action other than separators. The id is taken
        // from the action's data.
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                enabled << QString::number(action->data().toInt());
        }
        // A note under the failed group: the note commands and the failed-note imports.
        for (int id : {cmd::kItemDelete, cmd::kImportLater, cmd::kImportNow, cmd::kNoteBrowse}) {
            QVERIFY2(enabled.contains(QString::number(id)), qPrintable(QString::number(id)));
        }
        for (int id : {cmd::kCataNew, cmd::kImportCancel, cmd::kItemPaste}) {
            QVERIFY2(!enabled.contains(QString::number(id)), qPrintable(QString::number(id)));
        }
    }

    // A right click aims the menu at the item under the mouse; the selection and what the
    // window shows stay. The context-menu key opens the menu at the selected item's label.
    void rightClickKeepsTheSelection() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        // The size and expandAll make sure both Beta and a1 are visible to click on.
        tree.resize(400, 400);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.expandAll();
        QTreeWidgetItem* a1 = tree.FindNoteItem(nb.a1);
        tree.setCurrentItem(a1);
        CNote* shown = nb.window.current;
        QCOMPARE(shown, nb.a1);
        QTreeWidgetItem* beta = tree.FindCategoryItem(nb.beta);
        const QPoint at = tree.visualItemRect(beta).center();

        // What the open menu offers: a new category only for a category.
        bool newCategory = false;
        QPoint menuAt;
        // Armed before the context-menu event is sent, the timer fires while the menu is up. It
        // records the menu's position and whether the new-category command is enabled, then closes
        // the menu.
        auto closeMenu = [&] {
            QTimer::singleShot(50, [&] {
                QWidget* popup = QApplication::activePopupWidget();
                if (auto* menu = qobject_cast<QMenu*>(popup)) {
                    menuAt = menu->pos();
                    for (QAction* action : menu->actions()) {
                        if (action->data().toInt() == cmd::kCataNew)
                            newCategory = action->isEnabled();
                    }
                    menu->close();
                }
            });
        };
        // The press, the context-menu event and the release follow the sequence of a real right
        // click on Beta.
        QTest::mousePress(tree.viewport(), Qt::RightButton, {}, at);
        closeMenu();
        QContextMenuEvent byMouse(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree.viewport(), &byMouse);
        QTest::mouseRelease(tree.viewport(), Qt::RightButton, {}, at);
        // A menu aimed at Beta offers a new category.
        QVERIFY(newCategory);
        QCOMPARE(tree.currentItem(), a1);
        QCOMPARE(nb.window.current, shown);

        // The key: at the bottom right of "a1", well left of the row's end.
        newCategory = true;
        closeMenu();
        // A keyboard context event carries no item position. The view places the menu at the
        // selected item instead.
        QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
        QApplication::sendEvent(tree.viewport(), &byKey);
        QVERIFY(!newCategory);
        const QRect row = tree.visualItemRect(a1);
        const QPoint rowEnd = tree.viewport()->mapToGlobal(row.bottomRight());
        // The menu's top edge is at the bottom of a1's row, and its left edge lies inside the row,
        // at least 100 px short of the row's right end.
        QCOMPARE(menuAt.y(), rowEnd.y());
        QVERIFY2(menuAt.x() < rowEnd.x() - 100, qPrintable(QString::number(menuAt.x())));
        QVERIFY(menuAt.x() > tree.viewport()->mapToGlobal(row.bottomLeft()).x());
    }

    void walksToTheNextAndPreviousNote() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        tree.setCurrentItem(tree.FindNoteItem(nb.d1));
        QStringList forward;
        // Stepping forward six times from d1 visits the notes depth first in position order,
        // through Alpha, then Beta, and ends at r1 under the root.
        for (int i = 0; i < 6; ++i) {
            QVERIFY(tree.Execute(cmd::kGoNextNote));
            forward << tree.currentItem()->text(0);
        }
        QCOMPARE(forward, QStringList({"a1", "a2", "b1", "failed", "later", "r1"}));
        QCOMPARE(nb.window.current, nb.r1);
        // Stepping back from r1 gives later, and stepping back from a1 gives d1, the last note
        // inside Deep before it.
        QVERIFY(tree.SelectAdjacentNote(false));
        QCOMPARE(tree.SelectedObject(), static_cast<CNoteItem*>(nb.later));
        tree.setCurrentItem(tree.FindNoteItem(nb.a1));
        QVERIFY(tree.SelectAdjacentNote(false));
        QCOMPARE(tree.SelectedObject(), static_cast<CNoteItem*>(nb.d1));
    }

    void refusesCategoriesTooDeepForTheFile() {
        Notebook nb(false);
        CNoteCata* level = nb.doc.Root();
        // Builds a chain of kMaxCategoryDepth categories below the root, so the last one is
        // already as deep as allowed.
        for (int i = 0; i < CNoteCataView::kMaxCategoryDepth; ++i) level = level->NewChild("c");
        CNoteCataView& tree = nb.Tree();
        QTreeWidgetItem* deepest = tree.FindCategoryItem(level);
        QVERIFY(deepest);
        tree.setCurrentItem(deepest);
        // A new category below the deepest one is refused with the generic failure message, and no
        // item is added.
        QVERIFY(tree.Execute(cmd::kCataNew));
        QCOMPARE(nb.messages.shown, std::vector<int>{msg::kGenericFailure});
        QCOMPARE(deepest->childCount(), 0);
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditIdle);
        // A note still fits there.
        QVERIFY(tree.Execute(cmd::kNoteNew));
        QCOMPARE(deepest->childCount(), 1);

        // Neither may a category be dropped or pasted there.
        CNoteCata* other = nb.doc.Root()->NewChild("other");
        tree.InsertCategoryItem(other);
        nb.messages.shown.clear();
        nb.window.Context().Drag().objects = {other};
        // Both the drop and the paste of a category into the deepest level are refused, one
        // message each, and the category stays under the root.
        QVERIFY(!tree.DropOn(deepest, true));
        nb.window.Context().Clipboard().SetCategory(other, false);
        tree.setCurrentItem(deepest);
        QVERIFY(tree.Execute(cmd::kItemPaste));
        QCOMPARE(nb.messages.shown, std::vector<int>({msg::kGenericFailure, msg::kGenericFailure}));
        QCOMPARE(other->Parent(), nb.doc.Root());
        QVERIFY(level->Children().empty());
    }

    void buildsALargeNotebook() {
        Notebook nb(false);
        // 200 categories with 50 notes each gives 10,000 notes. The first note of each category is
        // failed and queued for import, which gives 200 failed notes.
        for (int c = 0; c < 200; ++c) {
            CNoteCata* category = nb.doc.Root()->NewChild("category " + std::to_string(c));
            for (int n = 0; n < 50; ++n) {
                CNote* note = category->NewNote("note " + std::to_string(n));
                if (n == 0) {
                    note->SetImportState(CNote::kFailed);
                    nb.doc.ImportList().push_back(note);
                }
            }
        }
        CNoteCataView& tree = nb.Tree();
        QElapsedTimer timer;
        timer.start();
        // Only the time taken is logged; no limit on it is asserted.
        tree.RebuildTree();
        qInfo("10,000 notes built in %lld ms", static_cast<long long>(timer.elapsed()));
        QCOMPARE(tree.RootItem()->childCount(), 200);
        QCOMPARE(tree.GroupItem(kGroupToday)->childCount(), 10000);
        QCOMPARE(tree.GroupItem(kGroupFailed)->childCount(), 200);
        // The document's IdCounter value is the id of a note the tree can select.
        QVERIFY(tree.SelectNoteById(nb.doc.IdCounter()));
    }

    void newItemsCanBeDraggedOnceFiled() {
        Notebook nb;
        CNoteCataView& tree = nb.Tree();
        // Runs once for a new category and once for a new note in Beta.
        for (int command : {cmd::kCataNew, cmd::kNoteNew}) {
            tree.setCurrentItem(tree.FindCategoryItem(nb.beta));
            QVERIFY(tree.Execute(command));
            QTreeWidgetItem* fresh = tree.FindCategoryItem(nb.beta)->child(0);
            // The new item is the child of Beta that has no object yet. If none is found, child(0)
            // is used.
            for (int i = 0; i < tree.FindCategoryItem(nb.beta)->childCount(); ++i) {
                QTreeWidgetItem* child = tree.FindCategoryItem(nb.beta)->child(i);
                if (!CNoteCataView::ObjectOf(child)) fresh = child;
            }
            // Before it has a name, the new item cannot be dragged.
            QVERIFY(!(fresh->flags() & Qt::ItemIsDragEnabled));
            const QString name = command == cmd::kCataNew ? "Fresh category" : "Fresh note";
            // Accepting a name attaches the new object and turns on both dragging and dropping.
            QCOMPARE(tree.FinishLabelEdit(fresh, name, false), CNoteCataView::EditResult::Accepted);
            QVERIFY(CNoteCataView::ObjectOf(fresh));
            QVERIFY2(fresh->flags() & Qt::ItemIsDragEnabled, qPrintable(name));
            QVERIFY2(fresh->flags() & Qt::ItemIsDropEnabled, qPrintable(name));
        }
    }

    void categoriesReachTheDepthLimitExactlyAndNoFurther() {
        Notebook nb(false);
        CNoteCata* level = nb.doc.Root();
        // Builds a chain of kMaxCategoryDepth - 1 categories, so a child of level sits exactly at
        // the limit.
        for (int i = 0; i < CNoteCataView::kMaxCategoryDepth - 1; ++i) level = level->NewChild("c");
        CNoteCata* leaf = nb.doc.Root()->NewChild("leaf");
        CNoteCata* dropped = nb.doc.Root()->NewChild("dropped");
        CNoteCataView& tree = nb.Tree();
        QTreeWidgetItem* levelItem = tree.FindCategoryItem(level);
        QVERIFY(levelItem);

        // A new category, a pasted copy and a dropped category may each end at the limit.
        tree.setCurrentItem(levelItem);
        // A new category, a pasted copy and a dropped category below level are each accepted
        // without any message.
        QVERIFY(tree.Execute(cmd::kCataNew));
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditNewCategory);
        QCOMPARE(levelItem->childCount(), 1);
        QCOMPARE(tree.FinishLabelEdit(levelItem->child(0), "last", false),
                 CNoteCataView::EditResult::Accepted);
        CNoteCata* last = level->FindChild("last");
        QVERIFY(last);
        nb.window.Context().Clipboard().SetCategory(leaf, false);
        tree.setCurrentItem(levelItem);
        QVERIFY(tree.Execute(cmd::kItemPaste));
        QVERIFY(level->HasChild("leaf"));
        nb.window.Context().Drag().objects = {dropped};
        QVERIFY(tree.DropOn(levelItem, true));
        QCOMPARE(dropped->Parent(), level);
        QVERIFY(nb.messages.shown.empty());

        // One level past, each is refused and nothing changes.
        CNoteCata* other = nb.doc.Root()->NewChild("other");
        tree.InsertCategoryItem(other);
        QTreeWidgetItem* lastItem = tree.FindCategoryItem(last);
        const QString items = Dump(tree);
        const std::string model = ModelDump(*nb.doc.Root());
        tree.setCurrentItem(lastItem);
        // Below last the limit is exceeded. The new-category command leaves no edit open, and the
        // paste and drop are refused too.
        QVERIFY(tree.Execute(cmd::kCataNew));
        QCOMPARE(tree.LabelEditMode(), CNoteCataView::kEditIdle);
        nb.window.Context().Clipboard().SetCategory(other, false);
        tree.setCurrentItem(lastItem);
        QVERIFY(tree.Execute(cmd::kItemPaste));
        nb.window.Context().Drag().objects = {other};
        QVERIFY(!tree.DropOn(lastItem, true));
        // Three generic failure messages, one each for the new category, the paste and the drop.
        QCOMPARE(nb.messages.shown, std::vector<int>(3, msg::kGenericFailure));
        QCOMPARE(Dump(tree), items);
        QCOMPARE(ModelDump(*nb.doc.Root()), model);

        // What the tree let through, the notebook reader takes back.
        MemorySink sink;
        // Writes the notebook into memory and reads it into a fresh document. The reader must
        // accept the deepest nesting the tree allowed and give back the same model.
        nb.doc.Write(sink);
        CTesselyDoc reread;
        MemorySource bytes(sink.Bytes());
        QVERIFY2(reread.Read(bytes), reread.ErrorText().c_str());
        QCOMPARE(ModelDump(*reread.Root()), model);
    }
};

// Creates the application object and runs every test slot. The moc output included next supplies
// the meta-object code for a Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(CategoryTreeTest)
#include "CategoryTreeTest.moc"
