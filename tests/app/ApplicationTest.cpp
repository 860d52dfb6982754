// The application as a user meets it: start-up, a second start, the notebook window's
// note links and history, and the save question when a notebook closes.

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/CMainFrame.h"
#include "app/CTesselyApp.h"
#include "app/ImportHandOver.h"
#include "content/ImportQueue.h"
#include "model/CAppOption.h"
#include "model/CDocProtected.h"
#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "platform/InstanceMessage.h"
#include "platform/qt/WebScheme.h"
#include "support/Fakes.h"
#include "support/TempDir.h"
#include "views/AppSettings.h"
#include "views/CCataListView.h"
#include "views/CChildFrame.h"
#include "views/CNoteCataView.h"
#include "views/CommandIds.h"
#include "views/NoteClipboard.h"
#include "views/TreeItemKinds.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

using namespace tessely;

namespace {

// A notebook file with three pages in one category; returns the notes' IDs.
std::vector<std::uint32_t> WriteNotebook(const QString& path) {
    // Built with the model alone and no window, so every test starts from the same file: a Pages
    // category under the root holding Alpha, Beta and Gamma.
    CTesselyDoc doc;
    CNoteCata* category = doc.Root()->NewChild("Pages");
    std::vector<std::uint32_t> ids;
    for (const char* title : {"Alpha", "Beta", "Gamma"}) {
        CNote* note = category->NewNote(title);
        // Stored with the htm extension, each note carries its HTML in the notebook file; the copy
        // test later expects Beta's shown page text to be its h1 title.
        note->m_storage = CNote::kStored;
        note->m_strExt = "htm";
        std::string html = std::string("<html><body><h1>") + title + "</h1></body></html>";
        note->m_content.assign(html.begin(), html.end());
        // IDs rather than pointers are returned because the tests load the file into a new
        // document, where the notes are other objects found again by ID.
        ids.push_back(note->m_id);
    }
    // Every test opens this file, so a failed write stops the run at once instead of failing each
    // test separately.
    if (!doc.OnSaveDocument(path.toStdString())) qFatal("cannot write the test notebook");
    return ids;
}

}  // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh home folder, and TESSELY_HOME points there so settings, recent files
    // and recovered copies from one test never reach the next.
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("TESSELY_HOME", m_home->path().toUtf8());
        m_path = m_home->filePath("book.tsl");
        m_ids = WriteNotebook(m_path);
    }
    // Dropping the temporary folder deletes it with everything the test wrote.
    void cleanup() { m_home.reset(); }

    void startsWithTheNotebookNamed() {
        CTesselyApp app;
        bool asked = false;
        app.chooseFirstNotebook = [&](CMainFrame&) { asked = true; };
        // A notebook on the command line is opened directly, so the chooseFirstNotebook hook stays
        // uncalled, and its path heads the recent list.
        QVERIFY(app.Startup({"tessely", m_path}, m_home->path()));
        QCOMPARE(app.MainFrame()->WindowCount(), 1);
        QCOMPARE(QString::fromStdString(app.MainFrame()->ActiveWindow()->Document().PathName()),
                 m_path);
        QVERIFY(!asked);
        QCOMPARE(app.MainFrame()->RecentFiles().value(0), m_path);
        app.Shutdown();
    }

    void withoutANotebookAsksOrOpensTheLastOne() {
        {
            // The first application lives in its own block so it is destroyed, with its settings
            // stored by Shutdown, before the second starts in the same home.
            CTesselyApp app;
            bool asked = false;
            app.chooseFirstNotebook = [&](CMainFrame&) { asked = true; };
            QVERIFY(app.Startup({"tessely"}, m_home->path()));
            // With no notebook given and openLastNotebook not yet set, start-up falls to the hook
            // and opens no window.
            QVERIFY(asked);
            QCOMPARE(app.MainFrame()->WindowCount(), 0);
            // Opened once, it becomes the last notebook.
            QVERIFY(app.MainFrame()->OpenNotebook(m_path));
            app.Settings().Change([](CAppOption& o) { o.m_openLastNotebook = true; });
            app.Shutdown();
        }
        CTesselyApp again;
        bool asked = false;
        again.chooseFirstNotebook = [&](CMainFrame&) { asked = true; };
        // Same home, openLastNotebook now set: the notebook opened above is reopened and the hook
        // is skipped.
        QVERIFY(again.Startup({"tessely"}, m_home->path()));
        QVERIFY(!asked);
        QCOMPARE(again.MainFrame()->WindowCount(), 1);
        again.Shutdown();
    }

    void aSecondStartHandsItsNotebookOver() {
        CTesselyApp app;
        // An empty hook keeps this instance without a window, so a window appearing later can only
        // come from the hand-over.
        app.chooseFirstNotebook = [](CMainFrame&) {};
        QVERIFY(app.Startup({"tessely"}, m_home->path()));
        QCOMPARE(app.MainFrame()->WindowCount(), 0);

        // The real program, started as a file manager would start it for a double click.
        QProcess second;
        // The relative name resolves only against this working directory, and the child inherits
        // TESSELY_HOME from this process, so both run with the same home.
        second.setWorkingDirectory(m_home->path());
        second.start(QStringLiteral(TESSELY_BUILD_DIR "/tessely"), {QStringLiteral("book.tsl")});
        QVERIFY(second.waitForStarted(10000));
        // QTRY keeps the event loop turning, which this instance needs in order to receive and act
        // on the hand-over while the test waits.
        QTRY_COMPARE_WITH_TIMEOUT(app.MainFrame()->WindowCount(), 1, 30000);
        // It may have ended already, while the loop above waited.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
        // A normal exit with code 0 shows the second start ended cleanly after handing its
        // notebook over.
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(QString::fromStdString(app.MainFrame()->ActiveWindow()->Document().PathName()),
                 m_path);
        app.Shutdown();
    }

    void noteLinksAndHistory() {
        CTesselyApp app;
        QVERIFY(app.Startup({"tessely", m_path}, m_home->path()));
        CChildFrame* window = app.MainFrame()->ActiveWindow();
        QVERIFY(window);
        CTesselyDoc& doc = window->Document();
        std::vector<CNote*> notes;
        // The window's document is a fresh load of the file, so its notes are found by the IDs
        // WriteNotebook returned.
        for (std::uint32_t id : m_ids) notes.push_back(doc.FindNoteById(id));

        // A tessely: link selects its note, which the window then shows.
        for (CNote* note : notes) {
            QVERIFY(window->SelectNoteById(note->m_id));
            QCOMPARE(window->CurrentNote(), note);
        }
        // An unknown ID fails and changes nothing: Gamma, the last note selected, stays current.
        QVERIFY(!window->SelectNoteById(999999));
        QCOMPARE(window->CurrentNote(), notes[2]);

        // After Alpha, Beta, Gamma were selected, two steps back reach Alpha, pushing Gamma then
        // Beta onto the forward list, so Beta is its last entry.
        QVERIFY(window->Execute(cmd::kGoBack));
        QVERIFY(window->Execute(cmd::kGoBack));
        QCOMPARE(window->CurrentNote(), notes[0]);
        QCOMPARE(window->ForwardList().back(), notes[1]);
        // Alpha was the first note visited, so there is nothing further back.
        QVERIFY(!window->IsCommandEnabled(cmd::kGoBack));
        QVERIFY(window->Execute(cmd::kGoForward));
        QCOMPARE(window->CurrentNote(), notes[1]);
        // Moving through history also moves the tree's selection, not just the shown note.
        QCOMPARE(window->Tree().SelectedObject(), static_cast<CNoteItem*>(notes[1]));

        // A deleted note leaves the history.
        QVERIFY(window->Tree().DeleteNote(notes[0], false));
        // The back list held only Alpha, since Beta is current, so deleting Alpha empties it.
        QVERIFY(window->BackList().empty());
        app.Shutdown();
    }

    void copyCopiesThePageTextWhileThePageHasTheFocus() {
        CTesselyApp app;
        QVERIFY(app.Startup({"tessely", m_path}, m_home->path()));
        CMainFrame* frame = app.MainFrame();
        CChildFrame* window = frame->ActiveWindow();
        QVERIFY(window->SelectNoteById(m_ids[1]));
        // The page loads asynchronously; waiting for pageShown makes sure there is text to select
        // before the page takes the focus.
        QSignalSpy shown(&window->Browser(), &CNoteBrowserView::pageShown);
        QVERIFY(shown.wait(20000));
        // Clearing the system clipboard first keeps the checks below from passing on text left
        // there earlier.
        QApplication::clipboard()->clear();

        // With the tree focused, Copy takes the note onto the note clipboard.
        window->Tree().setFocus();
        QTRY_VERIFY(window->Tree().hasFocus());
        // Copy is routed by focus: from the tree it puts one note on the application's note
        // clipboard and leaves the system clipboard empty.
        QVERIFY(frame->RunCommand(cmd::kItemCopy));
        QCOMPARE(window->Context().Clipboard().ContentKind(), NoteClipboard::kOneNote);
        QVERIFY(QApplication::clipboard()->text().isEmpty());

        // With the page focused, the same command copies the page's selected text.
        window->Browser().setFocus();
        QTRY_VERIFY(window->PageHasFocus());
        // Select-all then copy puts the page text on the system clipboard; the page holds only
        // Beta's h1, and trimming drops the whitespace around it.
        QVERIFY(frame->RunCommand(cmd::kSelectAll));
        QVERIFY(frame->RunCommand(cmd::kItemCopy));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text().trimmed(), QString("Beta"),
                                  10000);
        app.Shutdown();
    }

    void theCountOfTheListedCategoryStaysTrue() {
        CTesselyApp app;
        QVERIFY(app.Startup({"tessely", m_path}, m_home->path()));
        CMainFrame* frame = app.MainFrame();
        CChildFrame* window = frame->ActiveWindow();
        CTesselyDoc& doc = window->Document();
        CNoteCata* pages = doc.Root()->FindChild("Pages");
        window->Tree().SelectObject(pages, true);
        QVERIFY(window->ListShown());
        // Pages holds three notes and no sub-categories, so the count is 3 + 0 through the plural
        // text.
        QCOMPARE(window->StatusText(), UiFormat(33248, 3));

        // A note deleted, one pasted: the count follows once the application looks again.
        QVERIFY(window->Tree().DeleteNote(doc.FindNoteById(m_ids[0]), false));
        // The status text changes only when command states are updated, so each count check
        // follows an UpdateCommandStates call.
        frame->UpdateCommandStates();
        QCOMPARE(window->StatusText(), UiFormat(33248, 2));
        window->Context().Clipboard().SetNote(doc.FindNoteById(m_ids[1]), false);
        window->List().setFocus();
        QTRY_VERIFY(window->List().hasFocus());
        // With the list focused and nothing selected, Paste puts the clipboard's note into the
        // listed category, taking the count from 2 back to 3.
        window->List().clearSelection();
        QVERIFY(frame->RunCommand(cmd::kItemPaste));
        frame->UpdateCommandStates();
        QCOMPARE(window->StatusText(), UiFormat(33248, 3));
        // Pointers are collected first because deleting notes while walking Notes() would change
        // the container being walked.
        std::vector<CNote*> notes;
        for (const auto& [title, note] : pages->Notes()) notes.push_back(note.get());
        // Deleting all but the first leaves one note, which takes the single-item text, checked
        // here as its loaded wording.
        for (std::size_t i = 1; i < notes.size(); ++i)
            QVERIFY(window->Tree().DeleteNote(notes[i], false));
        frame->UpdateCommandStates();
        QCOMPARE(window->StatusText(), QString("1 item"));

        // A group listing counts its rows: the four import groups.
        window->ShowGroupList(kGroupImport);
        frame->UpdateCommandStates();
        QCOMPARE(window->StatusText(), UiFormat(33248, 4));
        app.Shutdown();
    }

    void importedFilesJoinTheListedCategory() {
        CTesselyApp app;
        QVERIFY(app.Startup({"tessely", m_path}, m_home->path()));
        CChildFrame* window = app.MainFrame()->ActiveWindow();
        CNoteCata* pages = window->Document().Root()->FindChild("Pages");
        window->Tree().SelectObject(pages, true);
        // The category starts with the three notes WriteNotebook wrote.
        QCOMPARE(window->List().topLevelItemCount(), 3);
        QFile file(m_home->filePath("plain.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("words");
        file.close();
        // Quick import files them straight into the current category.
        app.MainFrame()->Imports().SetQuickImport(true);
        app.MainFrame()->Imports().shiftHeld = [] { return false; };
        // The row count is checked without waiting, so the note must join the list while the
        // message is handled.
        app.MainFrame()->HandleInstanceMessage(
            InstanceMessage::MakeAddNotesFromFiles({file.fileName().toStdString()}));
        QCOMPARE(window->List().topLevelItemCount(), 4);
        app.Shutdown();
    }

    // A page the browser sent as it showed it becomes a note from that HTML: the address is
    // never fetched (nothing listens there).
    void aPageAsShownIsCapturedFromItsHtml() {
        CTesselyApp app;
        QVERIFY(app.Startup({"tessely", m_path}, m_home->path()));
        CChildFrame* window = app.MainFrame()->ActiveWindow();
        CNoteCata* pages = window->Document().Root()->FindChild("Pages");
        window->Tree().SelectObject(pages, true);
        // Quick import files it straight into the current category once the capture starts.
        app.MainFrame()->Imports().SetQuickImport(true);
        app.MainFrame()->Imports().shiftHeld = [] { return false; };
        // The address is a local port with nothing listening; the test passes only if the note's
        // content comes from the HTML carried in the message.
        app.MainFrame()->HandleInstanceMessage(InstanceMessage::MakeAddNoteFromIE(
            "http://127.0.0.1:9/built.html", "Built page", 0,
            "<html><body><p>Text a script built</p></body></html>"));
        // Adding the page only queues it; this message starts the capture.
        app.MainFrame()->HandleInstanceMessage(InstanceMessage::MakeStartImport());
        CNote* note = nullptr;
        // The new note is found by the title the message gave it.
        for (const auto& [title, candidate] : pages->Notes()) {
            if (title == "Built page") note = candidate.get();
        }
        QVERIFY(note);
        // The state reaches normal only once the capture has finished; the note must then hold the
        // message's text and no error.
        QTRY_COMPARE_WITH_TIMEOUT(int(note->GetImportState()), int(CNote::kNormal), 20000);
        const std::string content(note->m_content.begin(), note->m_content.end());
        QVERIFY(content.find("Text a script built") != std::string::npos);
        QCOMPARE(QString::fromStdString(note->m_errorText), QString());
        app.Shutdown();
    }

    void anEndedSessionKeepsUnsavedWorkAndTheNextStartOffersIt() {
        // A named notebook's unsaved work is expected in this copy beside its file.
        const QString copy = m_home->filePath("book (recovered).tsl");
        {
            CTesselyApp app;
            QVERIFY(app.Startup({"tessely", m_path}, m_home->path()));
            // Autosave off, so the change is still unsaved when the session ends.
            app.Settings().Change([](CAppOption& o) { o.m_autosave = false; });
            CChildFrame* window = app.MainFrame()->ActiveWindow();
            CTesselyDoc& doc = window->Document();
            // Inserting through the tree marks the document modified, as the next check confirms.
            window->Tree().InsertCategoryItem(doc.Root()->NewChild("Unsaved"));
            QVERIFY(doc.IsModified());
            // An untitled notebook with changes has no folder of its own.
            CChildFrame* untitled = app.MainFrame()->NewNotebook();
            untitled->Tree().InsertCategoryItem(untitled->Document().Root()->NewChild("Draft"));
            app.MainFrame()->EndSession();
            app.Shutdown();
        }
        {
            // The notebook's own file is as it was; the copy beside it holds the change.
            CTesselyDoc original;
            // The original file lacks the new category while the recovered copy has it, so ending
            // the session did not write over the file.
            QVERIFY(original.OnOpenDocument(m_path.toStdString(), nullptr));
            QVERIFY(!original.Root()->FindChild("Unsaved"));
            CTesselyDoc kept;
            QVERIFY(kept.OnOpenDocument(copy.toStdString(), nullptr));
            QVERIFY(kept.Root()->FindChild("Unsaved"));
        }
        // An untitled notebook has no folder, so its copy goes into Recovered under the home.
        const QString draft = m_home->filePath("Recovered/Untitled (recovered).tsl");
        QVERIFY(QFileInfo::exists(draft));

        CTesselyApp next;
        QStringList offered;
        // The hook receives the named copy then the draft, and returning true opens both, giving
        // two windows.
        next.openRecovered = [&](const QStringList& copies) {
            offered = copies;
            return true;
        };
        next.chooseFirstNotebook = [](CMainFrame&) {};
        QVERIFY(next.Startup({"tessely"}, m_home->path()));
        QCOMPARE(offered, (QStringList{copy, draft}));
        QCOMPARE(next.MainFrame()->WindowCount(), 2);
        next.Shutdown();

        // Offered once: a later start asks no more.
        CTesselyApp third;
        bool asked = false;
        // The assignment inside return records the call and agrees to open; asked staying false
        // proves the copies are not offered a second time.
        third.openRecovered = [&](const QStringList&) { return asked = true; };
        third.chooseFirstNotebook = [](CMainFrame&) {};
        QVERIFY(third.Startup({"tessely"}, m_home->path()));
        QVERIFY(!asked);
        third.Shutdown();
    }

    void anEndedSessionSavesWhatAutosaveWouldHaveSaved() {
        {
            CTesselyApp app;
            QVERIFY(app.Startup({"tessely", m_path}, m_home->path()));
            // With autosave on and a one-minute interval, ending the session saves the notebook
            // itself.
            app.Settings().Change([](CAppOption& o) {
                o.m_autosave = true;
                o.m_autosaveInterval = 60000;
            });
            CTesselyDoc& doc = app.MainFrame()->ActiveWindow()->Document();
            app.MainFrame()->ActiveWindow()->Tree().InsertCategoryItem(
                doc.Root()->NewChild("Saved"));
            app.MainFrame()->EndSession();
            app.Shutdown();
        }
        CTesselyDoc reread;
        QVERIFY(reread.OnOpenDocument(m_path.toStdString(), nullptr));
        QVERIFY(reread.Root()->FindChild("Saved"));
        // No recovered copy is made when the notebook itself was saved.
        QVERIFY(!QFileInfo::exists(m_home->filePath("book (recovered).tsl")));
    }

    void anImportEndsInTheWindow() {
        CTesselyApp app;
        QVERIFY(app.Startup({"tessely", m_path}, m_home->path()));
        CChildFrame* window = app.MainFrame()->ActiveWindow();
        QFile page(m_home->filePath("page.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        // A page with one local picture, so a finished import holds one attachment.
        page.write(
            "<html><head><title>Captured</title></head><body><img src=\"dot.svg\"></body></html>");
        page.close();
        QFile picture(m_home->filePath("dot.svg"));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
        picture.close();

        // The request is built by hand and turned into a note under the root, then shown in the
        // tree.
        CImportRequest request;
        request.location = page.fileName().toStdString();
        request.sourceType = kSourceLocalFile;
        CNote* note = window->Queue()->NoteFromRequest(request, *window->Document().Root());
        QVERIFY(note);
        window->Tree().InsertNoteItem(note);
        // The download thread reports back through the window's event queue.
        QTRY_COMPARE_WITH_TIMEOUT(note->GetImportState(), CNote::kNormal, 30000);
        // Waiting for the import list to empty as well as the note's state keeps the later checks
        // from running while the import is still listed.
        QTRY_VERIFY(window->Document().ImportList().empty());
        QCOMPARE(note->m_attachments.size(), std::size_t(1));
        QVERIFY(window->SelectNoteById(note->m_id));
        QCOMPARE(window->CurrentNote(), note);
        // A finished import counts as a change to the document.
        QVERIFY(window->Document().IsModified());

        // A capture that stops at its limit keeps the page and says so in the status bar.
        app.Settings().Change([](CAppOption& o) { o.m_maxCaptureResources = 1; });
        QFile twice(m_home->filePath("two.html"));
        QVERIFY(twice.open(QIODevice::WriteOnly));
        twice.write("<html><body><img src=\"a.svg\"><img src=\"b.svg\"></body></html>");
        for (const char* name : {"a.svg", "b.svg"})
            QVERIFY(QFile::copy(picture.fileName(), m_home->filePath(name)));
        twice.close();
        // The request is reused with the same source type; only its location changes.
        request.location = twice.fileName().toStdString();
        CNote* limited = window->Queue()->NoteFromRequest(request, *window->Document().Root());
        QVERIFY(limited);
        window->Tree().InsertNoteItem(limited);
        QTRY_COMPARE_WITH_TIMEOUT(limited->GetImportState(), CNote::kNormal, 30000);
        QTRY_VERIFY(window->Document().ImportList().empty());
        QCOMPARE(limited->m_attachments.size(), std::size_t(1));
        // QVERIFY2 prints the actual status text when the expected text is missing from it.
        QVERIFY2(window->StatusText().contains(UiText(33264)), qPrintable(window->StatusText()));
        app.Shutdown();
    }

    void closingAsksToSaveChanges() {
        CTesselyApp app;
        QVERIFY(app.Startup({"tessely", m_path}, m_home->path()));
        CMainFrame* frame = app.MainFrame();
        CChildFrame* window = frame->ActiveWindow();
        test::RecordingMessages messages;
        // RecordingMessages stands in for the dialogs: it answers from answers and records each
        // message shown.
        window->Document().SetMessageSink(&messages);
        window->Document().Root()->NewChild("Added");
        // The category is added through the model, so the modified flag is set explicitly for the
        // close to see a change.
        window->Document().SetModifiedFlag(true);

        messages.answers = {MessageAnswer::Cancel};
        // Cancel refuses the close and the window stays open.
        QVERIFY(!frame->CloseNotebook(window));
        QCOMPARE(frame->WindowCount(), 1);
        QCOMPARE(messages.shown.back(), msg::kAskToSave);

        messages.answers = {MessageAnswer::Yes};
        // Yes saves and then closes; rereading the file proves the save happened.
        QVERIFY(frame->CloseNotebook(window));
        QCOMPARE(frame->WindowCount(), 0);
        CTesselyDoc reread;
        QVERIFY(reread.OnOpenDocument(m_path.toStdString(), nullptr));
        QVERIFY(reread.Root()->FindChild("Added"));
        app.Shutdown();
    }

    void aNotebookChangedOnDiskIsNeverSavedOverSilently() {
        CTesselyApp app;
        QVERIFY(app.Startup({"tessely", m_path}, m_home->path()));
        CMainFrame* frame = app.MainFrame();
        CChildFrame* window = frame->ActiveWindow();
        window->Document().Root()->NewChild("Mine");
        window->Document().SetModifiedFlag(true);
        // A sync tool puts another version in place.
        {
            CTesselyDoc theirs;
            theirs.Root()->NewChild("Theirs");
            QVERIFY(theirs.OnSaveDocument(m_home->filePath("theirs.tsl").toStdString()));
        }
        // QFile::rename does not replace an existing file, so the old one is removed first, the
        // way a sync tool swapping files would.
        QVERIFY(QFile::remove(m_path));
        QVERIFY(QFile::rename(m_home->filePath("theirs.tsl"), m_path));
        // Every later check compares against these bytes to prove the notebook's file was never
        // written.
        const std::string before = test::ReadFileBytes(m_path.toStdString());

        // Autosave must skip a file changed on disk, leaving both the file and the unsaved state
        // as they were.
        frame->Autosave();
        QCOMPARE(test::ReadFileBytes(m_path.toStdString()), before);
        QVERIFY(window->Document().IsModified());

        test::RecordingMessages messages;
        window->Document().SetMessageSink(&messages);
        messages.answers = {MessageAnswer::Reload};
        // The save is refused; the Reload answer then drops the window's changes.
        QVERIFY(!frame->SaveNotebook(window, false));
        QCOMPARE(messages.shown.back(), msg::kChangedOnDiskSave);
        // The window is replaced from the event loop, by one on the file's version.
        QTRY_VERIFY(frame->ActiveWindow() &&
                    frame->ActiveWindow()->Document().Root()->FindChild("Theirs"));
        // Still one window, now on the file's version: Theirs is present, Mine is gone and nothing
        // is modified.
        QCOMPARE(frame->WindowCount(), 1);
        CTesselyDoc& reloaded = frame->ActiveWindow()->Document();
        QVERIFY(!reloaded.Root()->FindChild("Mine"));
        QVERIFY(!reloaded.IsModified());
        QCOMPARE(test::ReadFileBytes(m_path.toStdString()), before);
        app.Shutdown();
    }

    void aWriteProtectedNotebookSaysSo() {
        {
            CTesselyDoc doc;
            // A second notebook, write protected by password, saved beside book.tsl.
            doc.Protection().SetPassword("pw", CDocProtected::kWriteProtected);
            QVERIFY(doc.OnSaveDocument(m_home->filePath("locked.tsl").toStdString()));
        }
        CTesselyApp app;
        // Both notebooks open; the last one given becomes the active window.
        QVERIFY(app.Startup({"tessely", m_path, m_home->filePath("locked.tsl")}, m_home->path()));
        CMainFrame* frame = app.MainFrame();
        const QString mark = UiText(33276);
        // A non-empty mark keeps the title checks from passing on an empty string.
        QVERIFY(!mark.isEmpty());
        QCOMPARE(frame->ActiveWindow()->DisplayTitle(), "locked " + mark);
        QVERIFY(frame->windowTitle().startsWith("locked " + mark));
        // The unprotected notebook's title carries no mark.
        QCOMPARE(frame->Windows().front()->DisplayTitle(), QString("book"));
        app.Shutdown();
    }

    void autosaveFollowsTheSettingsAndZeroIsOff() {
        CTesselyApp app;
        app.chooseFirstNotebook = [](CMainFrame&) {};
        QVERIFY(app.Startup({"tessely"}, m_home->path()));
        auto set = [&](bool on, int interval) {
            app.Settings().Change([&](CAppOption& o) {
                o.m_autosave = on;
                o.m_autosaveInterval = interval;
            });
        };
        set(true, 0);
        // Autosave on with a zero interval still leaves the timer stopped.
        QVERIFY(!app.MainFrame()->AutosaveRunning());
        set(true, 60000);
        QVERIFY(app.MainFrame()->AutosaveRunning());
        set(false, 60000);
        // Turning autosave off stops a running timer.
        QVERIFY(!app.MainFrame()->AutosaveRunning());
        app.Shutdown();
    }

    void openWindowsTakeANewImportLimitAtOnce() {
        CTesselyApp app;
        QVERIFY(app.Startup({"tessely", m_path}, m_home->path()));
        CChildFrame* window = app.MainFrame()->ActiveWindow();
        QVERIFY(window);
        // Settings().Change reaches windows already open, so the queue takes the new limit without
        // reopening.
        app.Settings().Change([](CAppOption& o) { o.m_maxSimultaneousImports = 7; });
        QCOMPARE(window->Queue()->MaxImports(), 7);
        app.Shutdown();
    }

    void theOptionsAreSavedAtTheEnd() {
        {
            CTesselyApp app;
            app.chooseFirstNotebook = [](CMainFrame&) {};
            QVERIFY(app.Startup({"tessely"}, m_home->path()));
            app.Settings().Change([](CAppOption& o) { o.m_maxSimultaneousImports = 9; });
            // Shutdown writes the options into the home, where a fresh CAppOption reads them back.
            app.Shutdown();
        }
        CAppOption stored;
        QVERIFY(stored.Load(m_home->path().toStdString()));
        QCOMPARE(stored.m_maxSimultaneousImports, 9);
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_path;
    std::vector<std::uint32_t> m_ids;
};

int main(int argc, char** argv) {
    // The schemes are registered and the shared OpenGL attribute set before QApplication exists,
    // since Qt expects application attributes of this kind before the application object is
    // created.
    RegisterWebSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
