// Editing notes in the notebook window: switching between the note view and the editor,
// what a store does when the window leaves the note or saves, a note fetched again while
// it is edited, and the format toolbar following the selection.

#include <QComboBox>
#include <QFontComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/CMainFrame.h"
#include "app/CTesselyApp.h"
#include "app/EditorMenus.h"
#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "platform/qt/WebScheme.h"
#include "views/CChildFrame.h"
#include "views/CNoteCataView.h"
#include "views/CNoteEditView.h"
#include "views/CommandIds.h"

using namespace tessely;

namespace {

// This timeout, in milliseconds, bounds every wait on the web editor: page loads, scripts and
// state updates.
constexpr int kTimeout = 30000;

// Writes two stored htm notes, Alpha and Beta. Each has a paragraph with id p, and a second
// paragraph with two font elements of different face and size. The ids are returned in creation
// order, so m_ids[0] is Alpha.
std::vector<std::uint32_t> WriteNotebook(const QString& path) {
    CTesselyDoc doc;
    CNoteCata* category = doc.Root()->NewChild("Pages");
    std::vector<std::uint32_t> ids;
    for (const char* title : {"Alpha", "Beta"}) {
        CNote* note = category->NewNote(title);
        note->m_storage = CNote::kStored;
        note->m_strExt = "htm";
        std::string html = std::string("<html><body><p id='p'>") + title +
                           " text</p><p><font face='Courier' size='5' id='f'>big</font> "
                           "<font face='Arial' size='2'>small</font></p></body></html>";
        note->m_content.assign(html.begin(), html.end());
        ids.push_back(note->m_id);
    }
    if (!doc.OnSaveDocument(path.toStdString())) qFatal("cannot write the test notebook");
    return ids;
}

// Copies the bytes into a string so the tests can search them with find.
std::string Text(const std::vector<char>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

class NoteEditingTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("TESSELY_HOME", m_home->path().toUtf8());
        m_path = m_home->filePath("book.tsl");
        m_ids = WriteNotebook(m_path);
        m_app = std::make_unique<CTesselyApp>();
        QVERIFY(m_app->Startup({"tessely", m_path}, m_home->path()));
        m_window = m_app->MainFrame()->ActiveWindow();
        QVERIFY(m_window);
    }
    void cleanup() {
        if (m_app) m_app->Shutdown();
        m_app.reset();
        m_home.reset();
    }

    // Edit, type, go to another note: the typing is in the note and the notebook is
    // modified; saved and read again, it is still there.
    void leavingTheEditorStoresTheNote() {
        // Selecting another note leaves the editor and stores the typing into Alpha. The notebook
        // is then saved and the app shut down, and the file is reopened from disk to check the
        // text was kept.
        CNote* alpha = Note(0);
        Edit(alpha);
        QVERIFY(m_window->IsCommandEnabled(cmd::kNoteEdit));
        Type("p", "typed words ");
        QVERIFY(m_window->SelectNoteById(m_ids[1]));
        QVERIFY(!m_window->EditorShown());
        QVERIFY(Text(alpha->m_content).find("typed words") != std::string::npos);
        QVERIFY(m_window->Document().IsModified());
        QVERIFY(m_app->MainFrame()->SaveNotebook(m_window, false));
        m_app->Shutdown();
        m_app.reset();

        CTesselyDoc again;
        QVERIFY(again.OnOpenDocument(m_path.toStdString(), nullptr));
        CNote* stored = again.FindNoteById(m_ids[0]);
        QVERIFY(stored);
        QVERIFY(Text(stored->m_content).find("typed words") != std::string::npos);
    }

    // Saving while editing stores the page and keeps the editor, with its undo.
    void savingWhileEditingKeepsTheEditor() {
        CNote* alpha = Note(0);
        Edit(alpha);
        Type("p", "kept ");
        QVERIFY(m_app->MainFrame()->RunCommand(cmd::kSaveNotebook));
        QVERIFY(m_window->EditorShown());
        QVERIFY(Text(alpha->m_content).find("kept") != std::string::npos);
        QVERIFY(!m_window->Document().IsModified());
        // Undo still removes the typed text after the save. This shows the save did not reload the
        // editor's page.
        m_window->Editor().triggerPageAction(QWebEnginePage::Undo);
        QTRY_VERIFY_WITH_TIMEOUT(
            !EditorEval("document.body.textContent.indexOf('kept') >= 0").toBool(), kTimeout);
    }

    // The switch command goes back and forth; an unchanged note is not modified.
    void switchingWithoutChangesKeepsTheNote() {
        CNote* alpha = Note(0);
        const std::vector<char> before = alpha->m_content;
        Edit(alpha);
        // Running kNoteEdit a second time switches back to the note view. The content stays byte
        // for byte the same, and the notebook is not marked modified.
        QVERIFY(m_window->Execute(cmd::kNoteEdit));
        QVERIFY(m_window->BrowserShown());
        QCOMPARE(alpha->m_content, before);
        QVERIFY(!m_window->Document().IsModified());
    }

    // A note queued again while it is edited leaves the editor; the page being edited
    // never overwrites what the import brings.
    void noteQueuedAgainLeavesTheEditorUnstored() {
        CNote* alpha = Note(0);
        const std::vector<char> before = alpha->m_content;
        Edit(alpha);
        Type("p", "stale ");
        // Setting kQueued and reporting the change makes the window drop the editor without
        // storing. The later CommitCurrentNote has no note attached and changes nothing. The state
        // is reset to kNormal at the end.
        alpha->SetImportState(CNote::kQueued);
        m_window->NoteStateChanged(alpha);
        QVERIFY(!m_window->EditorShown());
        QVERIFY(m_window->Editor().Note() == nullptr);
        QCOMPARE(alpha->m_content, before);
        m_window->CommitCurrentNote();
        QCOMPARE(alpha->m_content, before);
        alpha->SetImportState(CNote::kNormal);
    }

    // The font boxes show the selection's font and size, and nothing for a mixed one.
    void fontBoxesFollowTheSelection() {
        Edit(Note(0));
        CMainFrame* frame = m_app->MainFrame();
        FormatToolBar* bar = frame->FormatBar();
        QVERIFY(bar);
        Select("#f");
        CNoteEditView& editor = m_window->Editor();
        // RefreshState asks the page for its state, and the answer comes back asynchronously,
        // hence the QTRY wait. The size 5 of the Courier element shows as index 4 in the size box.
        editor.RefreshState();
        QTRY_COMPARE_WITH_TIMEOUT(editor.State().fontSize, 5, kTimeout);
        frame->UpdateCommandStates();
        QVERIFY(bar->FontSizeBox()->isEnabled());
        QCOMPARE(bar->FontSizeBox()->currentIndex(), 4);
        // "p + p" selects the second paragraph, whose two fonts differ. Both boxes must then show
        // no entry, index -1.
        Select("p + p");
        QTRY_VERIFY_WITH_TIMEOUT(editor.State().mixedSize, kTimeout);
        frame->UpdateCommandStates();
        QCOMPARE(bar->FontSizeBox()->currentIndex(), -1);
        QCOMPARE(bar->FontNameBox()->currentIndex(), -1);
        // Leaving the editor empties and disables the boxes.
        QVERIFY(m_window->Execute(cmd::kNoteEdit));
        frame->UpdateCommandStates();
        QVERIFY(!bar->FontSizeBox()->isEnabled());
    }

    // Deleting the note being edited lets the editor go without a store.
    void deletingTheEditedNote() {
        CNote* alpha = Note(0);
        Edit(alpha);
        Type("p", "gone ");
        // Deleting the note detaches it from the editor, so the following CommitCurrentNote has
        // nothing to store.
        QVERIFY(m_window->Tree().DeleteNote(alpha, false));
        QVERIFY(m_window->Editor().Note() == nullptr);
        QVERIFY(!m_window->Document().FindNoteById(m_ids[0]));
        m_window->CommitCurrentNote();
    }

private:
    CNote* Note(int i) { return m_window->Document().FindNoteById(m_ids[std::size_t(i)]); }

    // The spy is made before the command so the pageLoaded signal cannot be missed. Its first
    // argument must be true, meaning the load succeeded. Editing is then awaited separately,
    // because a loaded page may not yet be editable.
    void Edit(CNote* note) {
        QVERIFY(m_window->SelectNoteById(note->m_id));
        QSignalSpy loaded(&m_window->Editor(), &CNoteEditView::pageLoaded);
        QVERIFY(m_window->Execute(cmd::kNoteEdit));
        QVERIFY(m_window->EditorShown());
        QVERIFY(loaded.wait(kTimeout));
        QVERIFY(loaded.front().front().toBool());
        QTRY_VERIFY_WITH_TIMEOUT(m_window->Editor().EditingPossible(), kTimeout);
    }

    QVariant EditorEval(const QString& script) {
        return m_window->Editor().RunScriptAndWait(script, kTimeout);
    }

    void Select(const QString& selector) {
        // Selects the whole contents of the first element matching the selector. The selector is
        // put inside a quoted script string, so it must not contain a single quote.
        QVERIFY(EditorEval(QStringLiteral("(function(){const e = document.querySelector('%1');"
                                          " const r = document.createRange();"
                                          " r.selectNodeContents(e); const s = "
                                          "document.getSelection(); s.removeAllRanges();"
                                          " s.addRange(r); return true;})()")
                               .arg(selector))
                    .toBool());
    }

    void Type(const QString& selector, const QString& text) {
        // Puts the caret at the start of the element and inserts the text through execCommand. The
        // text is put inside a quoted script string, so it must not contain a single quote.
        QVERIFY(EditorEval(QStringLiteral("(function(){const e = document.querySelector('%1');"
                                          " const r = document.createRange();"
                                          " r.setStart(e, 0); r.collapse(true); const s = "
                                          "document.getSelection(); s.removeAllRanges();"
                                          " s.addRange(r);"
                                          " return document.execCommand('insertText', false, "
                                          "'%2');})()")
                               .arg(selector, text))
                    .toBool());
    }

    std::unique_ptr<QTemporaryDir> m_home;
    QString m_path;
    std::vector<std::uint32_t> m_ids;
    std::unique_ptr<CTesselyApp> m_app;
    CChildFrame* m_window = nullptr;
};

// A custom main is used because the web schemes and the shared GL contexts attribute must be set
// before the QApplication is constructed, which QTEST_MAIN does not allow.
int main(int argc, char** argv) {
    RegisterWebSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    NoteEditingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NoteEditingTest.moc"
