/*
 * Tests CSearchForm. It covers searching a notebook's notes by title, remark and content,
 * searching within earlier results, keeping results in step with deletions, and the commands,
 * selection, renaming and sorting of the result list. init() builds a fresh document with set
 * notes in the root and in a "Travel" category, and a form over it with test::FakeWindow and
 * FakeTree. cleanup() destroys the form before the document and resets the fakes. Tests set the
 * form's check boxes and search text, call Search(), and compare result titles in order with
 * expected lists and recorded messages.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "model/CTesselyDoc.h"
#include "support/Fakes.h"
#include "views/CSearchForm.h"
#include "views/CategoryTreeOps.h"
#include "views/CommandIds.h"
#include "views/NoteClipboard.h"
#include "views/UiText.h"
#include "views/qt/support/FakeWindow.h"
#include "views/qt/support/ViewTestHome.h"

using namespace tessely;

namespace {

// The category tree as the search form sees it: deletions go through the document.
class FakeTree : public CategoryTreeOps {
public:
    // Insertions are ignored. Relabels, deletions and selections are recorded for the tests to
    // check.
    void InsertCategoryItem(CNoteCata*) override {}
    void InsertNoteItem(CNote*) override {}
    void RelabelItems(CNoteItem* object) override { relabelled.push_back(object); }
    // Deleting through the document's DeleteItem lets the form hear of it the way it hears of any
    // deletion. The flag argument is ignored and true is returned.
    bool DeleteNote(CNote* note, bool) override {
        note->Document()->DeleteItem(note);
        ++deleted;
        return true;
    }
    // Categories are deleted the same way but are not added to deleted.
    bool DeleteCategory(CNoteCata* category, bool) override {
        category->Document()->DeleteItem(category);
        return true;
    }
    void DeleteByImportState(int) override {}
    void SelectObject(CNoteItem* object, bool notify) override {
        selected = object;
        selectNotified = notify;
    }
    void SelectGroup(int) override {}
    bool DropDraggedInto(CNoteCata*) override { return false; }

    std::vector<CNoteItem*> relabelled;
    CNoteItem* selected = nullptr;
    bool selectNotified = false;
    int deleted = 0;
};

void SetContent(CNote* note, const std::string& text) {
    // The content is stored as the string's raw bytes, markup included.
    note->m_content.assign(text.begin(), text.end());
}

QStringList Titles(const CSearchForm& form) {
    QStringList titles;
    // Titles come in the order of Results(), which is the order the expected lists use.
    for (CNote* note : form.Results()) titles << QString::fromStdString(note->Title());
    return titles;
}

}  // namespace

class SearchFormTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_home.Set(); }

    void init() {
        // A new document per test; the form is built last, after all notes exist.
        m_doc = std::make_unique<CTesselyDoc>();
        m_doc->SetMessageSink(&m_messages);
        // Assigning keeps the same object, so the pointer the document got from SetMessageSink
        // stays valid.
        m_messages = {};
        CNoteCata* root = m_doc->Root();
        CNote* pie = root->NewNote("Apple pie");
        SetContent(pie, "<p>Bake with <b>cinnamon</b></p>");
        CNote* magpies = root->NewNote("Magpies");
        magpies->m_remark = "birds seen in spring";
        CNoteCata* travel = root->NewChild("Travel");
        CNote* paris = travel->NewNote("Paris trip");
        paris->m_remark = "Cinnamon rolls at the station";
        SetContent(paris, "<html>museum</html>");
        CNote* spaced = travel->NewNote("a   b");
        SetContent(spaced, "nothing");
        // A page still being downloaded: its content belongs to the download thread.
        CNote* importing = travel->NewNote("Loading");
        // The importing note's content matches "cinnamon" and "museum", but the rows below find it
        // only by its title.
        importing->SetImportState(CNote::kImporting);
        SetContent(importing, "cinnamon museum");
        m_form = std::make_unique<CSearchForm>(*m_doc, m_window, m_tree);
    }

    void cleanup() {
        // The form goes before the document it refers to.
        m_form.reset();
        m_doc.reset();
        m_window = {};
        m_tree = {};  // a fresh window brings a fresh clipboard
    }

    void findsNotesByTheChosenFields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("titles");
        QTest::addColumn<bool>("remarks");
        QTest::addColumn<QStringList>("found");
        // Rows list notes of a category before those of its sub-categories.
        QTest::newRow("neither box: titles, remarks and markup-included content")
            << "CINNAMON" << false << false << QStringList{"Apple pie", "Paris trip"};
        // "Pie" also matches inside "Magpies", so a match needs neither the same case nor a whole
        // word.
        QTest::newRow("capitalised word in a longer lower-case title")
            << "Pie" << true << false << QStringList{"Apple pie", "Magpies"};
        QTest::newRow("titles only: a word only in content does not match")
            << "museum" << true << false << QStringList{};
        // "cinnamon" is in Paris trip's remark but only in Apple pie's content, so only Paris trip
        // is found.
        QTest::newRow("remarks only") << "cinnamon" << false << true << QStringList{"Paris trip"};
        // The semicolon separates two words: "spring" matches Magpies' remark and "trip" matches
        // Paris trip's title.
        QTest::newRow("titles and remarks")
            << "spring;trip" << true << true << QStringList{"Magpies", "Paris trip"};
        // A space also separates words, and a note matching either word is found.
        QTest::newRow("either of two words")
            << "museum magpies" << false << false << QStringList{"Magpies", "Paris trip"};
        QTest::newRow("markup is searched too")
            << "<b>" << false << false << QStringList{"Apple pie"};
        // A text of nothing but delimiters is kept as one word of three spaces, which only "a   b"
        // contains.
        QTest::newRow("delimiters only are one word")
            << "   " << false << false << QStringList{"a   b"};
        QTest::newRow("an importing note is found by its title")
            << "loading" << false << false << QStringList{"Loading"};
    }

    void findsNotesByTheChosenFields() {
        QFETCH(QString, text);
        QFETCH(bool, titles);
        QFETCH(bool, remarks);
        QFETCH(QStringList, found);
        m_form->TitlesBox()->setChecked(titles);
        m_form->RemarksBox()->setChecked(remarks);
        m_form->SearchTextBox()->setEditText(text);
        QVERIFY(m_form->Search());
        QCOMPARE(Titles(*m_form), found);
        // The count label is formatted with the number of results.
        QCOMPARE(m_form->CountLabel()->text(), UiFormat(33057, found.size()));
        QVERIFY(m_messages.shown.empty());
    }

    void emptyTextIsRefused() {
        m_form->SearchTextBox()->setEditText("");
        QVERIFY(!m_form->Search());
        // Empty text makes Search() return false and show message 33026.
        QCOMPARE(m_messages.shown, std::vector<int>{33026});
    }

    void aSmallFormStillShowsItsResults() {
        // The left pane of a small window: the results keep most of the height.
        m_form->resize(190, 260);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        auto* results = m_form->findChild<QTreeWidget*>();
        QVERIFY(results);
        // The results must keep at least a third of 260, that is 86 pixels.
        QVERIFY2(results->height() >= 260 / 3, qPrintable(QString::number(results->height())));
    }

    void searchesWithinTheResults() {
        m_form->WithinResultsBox()->setChecked(true);
        m_form->SearchTextBox()->setEditText("pie");
        m_form->Search();  // within an empty list: nothing
        QCOMPARE(Titles(*m_form), QStringList{});

        m_form->WithinResultsBox()->setChecked(false);
        m_form->Search();
        // "pie" over the whole notebook finds two notes. Searching "cinnamon" within those keeps
        // Apple pie and leaves out Paris trip, which was not among them.
        QCOMPARE(Titles(*m_form), (QStringList{"Apple pie", "Magpies"}));
        m_form->WithinResultsBox()->setChecked(true);
        m_form->SearchTextBox()->setEditText("cinnamon");
        m_form->Search();
        QCOMPARE(Titles(*m_form), QStringList{"Apple pie"});
        QCOMPARE(m_form->CountLabel()->text(), UiFormat(33057, 1));
        // Each searched text is offered once.
        QCOMPARE(m_form->SearchTextBox()->count(), 2);
        // The search words are those of the last search only.
        QCOMPARE(m_form->SearchWords(), std::vector<std::string>{"cinnamon"});
    }

    void deletedNotesLeaveTheResults() {
        m_form->SearchTextBox()->setEditText("a");
        m_form->Search();
        QCOMPARE(Titles(*m_form),
                 (QStringList{"Apple pie", "Magpies", "Loading", "Paris trip", "a   b"}));
        CNote* pie = m_doc->Root()->FindNote("Apple pie");
        // ForgetNote drops one note from the results and brings the count down to 4.
        m_form->ForgetNote(pie);
        QCOMPARE(Titles(*m_form), (QStringList{"Magpies", "Loading", "Paris trip", "a   b"}));
        QCOMPARE(m_form->CountLabel()->text(), UiFormat(33057, 4));

        // Deletions anywhere in the notebook reach the form through the document.
        m_doc->DeleteItem(m_doc->Root()->FindNote("Magpies"));
        QCOMPARE(Titles(*m_form), (QStringList{"Loading", "Paris trip", "a   b"}));
        // Deleting the Travel category removes all of its notes from the results.
        m_doc->DeleteItem(m_doc->Root()->FindChild("Travel"));
        QCOMPARE(Titles(*m_form), QStringList{});
        QCOMPARE(m_form->CountLabel()->text(), UiFormat(33057, 0));
    }

    void deleteCommandAsksAndDeletesTheSelectedRows() {
        m_form->SearchTextBox()->setEditText("p");
        m_form->Search();
        QCOMPARE(Titles(*m_form), (QStringList{"Apple pie", "Magpies", "Paris trip"}));
        QTreeWidget* list = m_form->ResultList();
        // Rows 0 and 2 are Apple pie and Paris trip.
        list->topLevelItem(0)->setSelected(true);
        list->topLevelItem(2)->setSelected(true);
        QVERIFY(m_form->IsCommandEnabled(cmd::kItemDelete));

        // A No answer still makes Execute return true, but nothing is deleted.
        m_messages.answers = {MessageAnswer::No};
        QVERIFY(m_form->Execute(cmd::kItemDelete));
        QCOMPARE(m_tree.deleted, 0);

        m_messages.answers = {MessageAnswer::Yes};
        QVERIFY(m_form->Execute(cmd::kItemDelete));
        // Message 33259 is asked once per Execute; after the Yes, only Magpies remains.
        QCOMPARE(m_messages.shown, (std::vector<int>{33259, 33259}));
        QCOMPARE(Titles(*m_form), QStringList{"Magpies"});
        QVERIFY(!m_doc->Root()->HasNote("Apple pie"));
        QVERIFY(!m_doc->Root()->FindChild("Travel")->HasNote("Paris trip"));
    }

    void writeProtectionRefusesChangingCommands() {
        m_form->SearchTextBox()->setEditText("pie");
        m_form->Search();
        m_form->ResultList()->topLevelItem(0)->setSelected(true);
        CNote* magpies = m_doc->Root()->FindNote("Magpies");
        // The clipboard gets a note before protection is set, so the cut below has something to
        // clear.
        m_window.Context().Clipboard().SetNote(magpies, false);
        m_doc->Protection().SetPassword("pw", CDocProtected::kWriteProtected);

        for (int id : {cmd::kItemDelete, cmd::kItemRename, cmd::kItemCut, cmd::kNoteEdit,
                       cmd::kNoteReimport}) {
            QVERIFY2(!m_form->IsCommandEnabled(id), qPrintable(QString::number(id)));
        }
        for (int id : {cmd::kItemCopy, cmd::kNoteProperties, cmd::kNoteBrowse, cmd::kExportToFolder,
                       cmd::kNoteLocate}) {
            QVERIFY2(m_form->IsCommandEnabled(id), qPrintable(QString::number(id)));
        }
        m_form->Execute(cmd::kItemDelete);
        m_form->Execute(cmd::kNoteReimport);
        // The refused Delete and Reimport each show 33076: both results remain and nothing is
        // reimported.
        QCOMPARE(m_messages.shown, (std::vector<int>{33076, 33076}));
        QCOMPARE(Titles(*m_form).size(), 2);
        QVERIFY(m_window.reimported.empty());

        // A cut only empties the clipboard; a copy still works.
        m_form->Execute(cmd::kItemCut);
        QCOMPARE(m_window.Context().Clipboard().ContentKind(), NoteClipboard::kEmpty);
        m_form->Execute(cmd::kItemCopy);
        QCOMPARE(m_window.Context().Clipboard().ContentKind(), NoteClipboard::kOneNote);
        QVERIFY(!m_window.Context().Clipboard().IsCut());

        // Renaming in place is refused and the label goes back.
        QTreeWidgetItem* row = m_form->ResultList()->topLevelItem(0);
        // Editing the row's text starts the form's renaming; under protection the old label comes
        // back.
        row->setText(0, "Renamed");
        QCOMPARE(row->text(0), QString("Apple pie"));
        QVERIFY(m_doc->Root()->HasNote("Apple pie"));
    }

    void selectingAndOpeningAResult() {
        m_form->SearchTextBox()->setEditText("museum");
        m_form->Search();
        QCOMPARE(Titles(*m_form), QStringList{"Paris trip"});
        CNote* paris = m_form->Results().front();
        m_form->ResultList()->topLevelItem(0)->setSelected(true);
        // Selecting a row selects its note in the tree, with notification.
        QCOMPARE(m_tree.selected, static_cast<CNoteItem*>(paris));
        QVERIFY(m_tree.selectNotified);

        CNote* shown = nullptr;
        std::vector<std::string> words;
        // The hook receives the note and the current search words; the int argument is ignored
        // here.
        m_form->SetShowNoteHook([&](CNote* note, int, const std::vector<std::string>& w) {
            shown = note;
            words = w;
        });
        m_form->OpenSelected();
        QCOMPARE(shown, paris);
        QCOMPARE(words, std::vector<std::string>{"museum"});

        std::vector<CNoteItem*> selection;
        // The selected note is collected and passed to the window by the export command.
        QVERIFY(m_form->CollectSelection(selection));
        QCOMPARE(selection, std::vector<CNoteItem*>{paris});
        QVERIFY(m_form->Execute(cmd::kExportToFolder));
        QCOMPARE(m_window.exported, selection);
    }

    void renamingAResult() {
        m_form->SearchTextBox()->setEditText("pie");
        m_form->Search();
        QTreeWidgetItem* row = m_form->ResultList()->topLevelItem(0);
        row->setText(0, "Magpies");  // taken by a sibling
        // The taken name shows kNameTaken and the row goes back to its old title.
        QCOMPARE(m_messages.shown, std::vector<int>{msg::kNameTaken});
        QCOMPARE(row->text(0), QString("Apple pie"));

        // A free name renames the note, relabels its tree item once and marks the document
        // modified.
        row->setText(0, "Cherry pie");
        CNote* cherry = m_doc->Root()->FindNote("Cherry pie");
        QVERIFY(cherry);
        QCOMPARE(m_tree.relabelled, std::vector<CNoteItem*>{cherry});
        QVERIFY(m_doc->IsModified());
    }

    void headerClickSortsTitlesDescending() {
        m_form->SearchTextBox()->setEditText("a");
        m_form->Search();
        // Emitting sectionClicked for column 0 sorts the results by title, first in descending
        // order. Lower-case "a   b" comes above the titles that start with capitals.
        emit m_form->ResultList()->header()->sectionClicked(0);
        QCOMPARE(Titles(*m_form),
                 (QStringList{"a   b", "Paris trip", "Magpies", "Loading", "Apple pie"}));
    }

private:
    test::ViewTestHome m_home;
    // Declared before m_doc, so the recorder outlives the document that holds a pointer to it.
    test::RecordingMessages m_messages;
    test::FakeWindow m_window;
    FakeTree m_tree;
    // Members are destroyed in reverse order, so m_form goes before m_doc even without cleanup().
    std::unique_ptr<CTesselyDoc> m_doc;
    std::unique_ptr<CSearchForm> m_form;
};

QTEST_MAIN(SearchFormTest)
#include "SearchFormTest.moc"
