// Requests reaching the main frame from outside (the socket, dropped files) and the import
// dialog they open, quick import with its notice, full screen and the notebook tabs.

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <future>
#include <thread>

#include "app/CMainFrame.h"
#include "app/CTesselyApp.h"
#include "app/ImportDialog.h"
#include "app/ImportHandOver.h"
#include "app/NoticeWindow.h"
#include "app/QuickImportDialog.h"
#include "app/SelectBySiteDialog.h"
#include "app/TrayIcon.h"
#include "content/ImportRequests.h"
#include "content/NoteImporter.h"
#include "model/CAppOption.h"
#include "model/CDocProtected.h"
#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "platform/InstanceMessage.h"
#include "platform/qt/SingleInstance.h"
#include "views/AppSettings.h"
#include "views/CChildFrame.h"
#include "views/CNoteCataView.h"
#include "views/CommandIds.h"
#include "views/UiText.h"

using namespace tessely;

namespace {

// The notebook "book.tsl" with one empty category.
void WriteNotebook(const QString& path) {
    // The save must succeed: every test opens this file, so a failure stops the whole run at once.
    CTesselyDoc doc;
    doc.Root()->NewChild("Pages");
    if (!doc.OnSaveDocument(path.toStdString())) qFatal("cannot write the test notebook");
}

// Sends a message over the socket as another program would; the answer comes from this
// process's event loop, so the sender runs on its own thread.
bool SendFromOutside(const InstanceMessage& message) {
    // std::launch::async forces a real thread. The reply to the message comes from this process's
    // own event loop, so the main thread pumps events in 10 ms slices until the future is ready.
    // Without that pumping, the send could only end by reaching its 5000 timeout. The message is
    // captured by value, so the thread works on its own copy.
    auto sent = std::async(std::launch::async,
                           [message] { return SingleInstance::Send(message, 5000).Accepted(); });
    while (sent.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return sent.get();
}

// Closes every message box that opens, keeping its text.
class MessageWatch : public QObject {
public:
    // Every 20 ms, it scans all top-level widgets for a visible QMessageBox. This catches boxes
    // opened at any moment, including from nested event loops. Each box found has its text
    // appended and is closed with Ok, so no box is left to block the test.
    MessageWatch() {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                texts << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start();
    }
    // The texts are stored in the order the boxes were seen. One box per message is expected,
    // because each box is closed on the same pass that records it.
    QStringList texts;

private:
    QTimer m_timer;
};

// NoteCount counts only the category's own notes, converted from size_t to int for QCOMPARE
// against int literals.
int NoteCount(CNoteCata* category) { return static_cast<int>(category->Notes().size()); }

}  // namespace

class MainFrameImportTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test. It creates a fresh home, a notebook with an empty Pages category, and
    // a file plain.txt holding "words". It then starts the app with the notebook path as an
    // argument. chooseFirstNotebook is left doing nothing, because the notebook comes from the
    // arguments.
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("TESSELY_HOME", m_home->path().toUtf8());
        m_path = m_home->filePath("book.tsl");
        WriteNotebook(m_path);
        m_file = m_home->filePath("plain.txt");
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("words");
        m_app = std::make_unique<CTesselyApp>();
        m_app->chooseFirstNotebook = [](CMainFrame&) {};
        QVERIFY(m_app->Startup({"tessely", m_path}, m_home->path()));
        m_frame = m_app->MainFrame();
        // shiftHeld reads m_shift, so a test can act as if Shift were held. confirmQuickImport
        // always answers yes, so no question blocks a quick import.
        m_frame->Imports().shiftHeld = [this] { return m_shift; };
        m_frame->Imports().confirmQuickImport = [] { return true; };
        m_shift = false;
        CChildFrame* window = m_frame->ActiveWindow();
        m_pages = window->Document().Root()->FindChild("Pages");
        // Pages is made the selected category. The tests expect imports without an explicit target
        // to land there.
        window->Tree().SelectObject(m_pages, true);
    }
    void cleanup() {
        // Any import dialog still open is rejected before shutdown, so each test leaves no dialog
        // for the next.
        if (ImportDialog* dialog = m_frame->Imports().Dialog()) dialog->reject();
        m_app->Shutdown();
        m_app.reset();
        m_home.reset();
    }

    // The page arrives through the real socket. Its capture is only held until the start message
    // arrives, and only then does the dialog open with one row titled "A".
    void aPageFromOutsideOpensTheDialog() {
        QVERIFY(SendFromOutside(InstanceMessage::MakeAddNoteFromIE("http://127.0.0.1:9/a", "A")));
        // Nothing happens before the capture says to start.
        QVERIFY(!m_frame->Imports().Dialog());
        QVERIFY(SendFromOutside(InstanceMessage::MakeStartImport()));
        ImportDialog* dialog = m_frame->Imports().Dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->Requests()->topLevelItemCount(), 1);
        QCOMPARE(dialog->Requests()->topLevelItem(0)->text(0), QString("A"));
        // The current category is chosen; a second capture joins the open dialog.
        QVERIFY(SendFromOutside(InstanceMessage::MakeAddNotesFromFiles({m_file.toStdString()})));
        QCOMPARE(dialog->Requests()->topLevelItemCount(), 2);
        // The page's row is unchecked, so ImportLater files only the text file. The note exists
        // with state kScheduled, and the dialog closes.
        dialog->Requests()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        dialog->ImportLater();
        QCOMPARE(NoteCount(m_pages), 1);
        CNote* note = m_pages->FindNote("plain.txt");
        QVERIFY(note);
        QCOMPARE(note->GetImportState(), CNote::kScheduled);
        QVERIFY(!m_frame->Imports().Dialog());
    }

    void aPageAsShownKeepsItsHtmlThroughTheDialog() {
        // HandleInstanceMessage is called directly, so no socket is involved. The second capture
        // carries HTML but a file: address, so it is expected to be dropped, leaving one row.
        // ImportNow then has up to 20000 ms to bring the note to kNormal, and the stored content
        // must keep the HTML sent with the message.
        m_frame->HandleInstanceMessage(InstanceMessage::MakeAddNoteFromIE(
            "http://127.0.0.1:9/built.html", "Built", 0, "<p>Built by a script</p>"));
        // A page as shown must be a web page.
        m_frame->HandleInstanceMessage(
            InstanceMessage::MakeAddNoteFromIE("file:///etc/hostname", "Local", 0, "<p>local</p>"));
        m_frame->HandleInstanceMessage(InstanceMessage::MakeStartImport());
        ImportDialog* dialog = m_frame->Imports().Dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->Requests()->topLevelItemCount(), 1);
        dialog->ImportNow();
        CNote* note = m_pages->FindNote("Built");
        QVERIFY(note);
        QTRY_COMPARE_WITH_TIMEOUT(int(note->GetImportState()), int(CNote::kNormal), 20000);
        const std::string content(note->m_content.begin(), note->m_content.end());
        QVERIFY(content.find("Built by a script") != std::string::npos);
    }

    // With quick import on, a file is filed straight into Pages without a dialog. A notice reports
    // the count and the notebook name, "book", and is expected to close on its own within 1300 ms.
    void quickImportFilesDirectlyWithANotice() {
        m_frame->Imports().SetQuickImport(true);
        QVERIFY(SendFromOutside(InstanceMessage::MakeAddNotesFromFiles({m_file.toStdString()})));
        QVERIFY(!m_frame->Imports().Dialog());
        QCOMPARE(NoteCount(m_pages), 1);
        NoticeWindow* notice = NoticeWindow::Current();
        QVERIFY(notice);
        QVERIFY(notice->Text().startsWith("1 notes added to book"));
        QTRY_VERIFY_WITH_TIMEOUT(!NoticeWindow::Current(), 1300);
    }

    // Holding Shift forces the dialog even with quick import on. Rejecting it may finish through
    // the event loop, hence the QTRY wait. In the second part, two page captures given before one
    // start message also open the dialog, and nothing is filed.
    void shiftOrSeveralCapturesForceTheDialog() {
        m_frame->Imports().SetQuickImport(true);
        m_shift = true;
        m_frame->HandleInstanceMessage(
            InstanceMessage::MakeAddNotesFromFiles({m_file.toStdString()}));
        QVERIFY(m_frame->Imports().Dialog());
        m_frame->Imports().Dialog()->reject();
        m_shift = false;
        QTRY_VERIFY(!m_frame->Imports().Dialog());
        // Two captures started at once are shown; one alone is filed.
        m_frame->HandleInstanceMessage(
            InstanceMessage::MakeAddNoteFromIE("http://127.0.0.1:9/a", "A"));
        m_frame->HandleInstanceMessage(
            InstanceMessage::MakeAddNoteFromIE("http://127.0.0.1:9/b", "B"));
        m_frame->HandleInstanceMessage(InstanceMessage::MakeStartImport());
        QVERIFY(m_frame->Imports().Dialog());
        QCOMPARE(NoteCount(m_pages), 0);
    }

    void aSelectionsLinksAreWebLinksAndAlwaysShown() {
        m_frame->Imports().SetQuickImport(true);
        m_frame->HandleInstanceMessage(InstanceMessage::MakeAddSelectFromIE(
            "http://127.0.0.1:9/page", "Page",
            "<a href='file:///etc/passwd'>x</a><a href='/one.html'>One</a>"));
        m_frame->HandleInstanceMessage(InstanceMessage::MakeStartImport());
        ImportDialog* dialog = m_frame->Imports().Dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->Requests()->topLevelItemCount(), 1);
        QCOMPARE(dialog->Requests()->topLevelItem(0)->text(1),
                 QString("http://127.0.0.1:9/one.html"));
        QCOMPARE(NoteCount(m_pages), 0);
    }

    // Protection is set directly on the document. MessageWatch closes each refusal box and keeps
    // its text. The quick path must show the write-protected text, file nothing and show no
    // notice. The dialog path must show a second box, file nothing, and keep the dialog open.
    void writeProtectionRefusesBothWays() {
        CChildFrame* window = m_frame->ActiveWindow();
        window->Document().Protection().m_mode = CDocProtected::kWriteProtected;
        QVERIFY(window->Document().Protection().IsWriteProtected());
        MessageWatch watch;
        m_frame->Imports().SetQuickImport(true);
        m_frame->HandleInstanceMessage(
            InstanceMessage::MakeAddNotesFromFiles({m_file.toStdString()}));
        QTRY_COMPARE(watch.texts.size(), 1);
        QCOMPARE(watch.texts[0], UiText(msg::kWriteProtected));
        QCOMPARE(NoteCount(m_pages), 0);
        QVERIFY(!NoticeWindow::Current());
        // Through the dialog: refused, and the dialog stays for another choice.
        m_frame->Imports().SetQuickImport(false);
        m_frame->HandleInstanceMessage(
            InstanceMessage::MakeAddNotesFromFiles({m_file.toStdString()}));
        ImportDialog* dialog = m_frame->Imports().Dialog();
        QVERIFY(dialog);
        dialog->ImportNow();
        QTRY_COMPARE(watch.texts.size(), 2);
        QCOMPARE(NoteCount(m_pages), 0);
        QVERIFY(m_frame->Imports().Dialog());
    }

    // The dialog is opened empty and filled through RequestsFromFiles. Setting an empty title is
    // refused, so the row keeps "plain.txt". SelectTarget with a null category picks the notebook
    // root. Clicking DirectChoice is expected to switch quick import on and leave its command
    // enabled.
    void theDialogsChoicesReachTheNotes() {
        m_frame->Imports().OpenDialog();
        ImportDialog* dialog = m_frame->Imports().Dialog();
        QVERIFY(dialog);
        dialog->AddRequests(RequestsFromFiles({m_file.toStdString()}));
        dialog->Requests()->topLevelItem(0)->setText(0, "");  // refused: the title stays
        QCOMPARE(dialog->Requests()->topLevelItem(0)->text(0), QString("plain.txt"));
        dialog->Requests()->topLevelItem(0)->setText(0, "Renamed");
        dialog->LinkOnly()->setChecked(true);
        // Into the notebook itself rather than the current category.
        QVERIFY(dialog->SelectTarget(m_frame->ActiveWindow(), nullptr));
        dialog->DirectChoice()->click();
        dialog->ImportNow();
        CNote* note = m_frame->ActiveWindow()->Document().Root()->FindNote("Renamed");
        QVERIFY(note);
        QCOMPARE(note->m_storage, CNote::kLink);
        QVERIFY(m_frame->Imports().QuickImport());
        QVERIFY(m_frame->IsCommandEnabled(cmd::kQuickImport));
    }

    // RequestReimport opens the dialog in import-again mode, where the link-only box and the
    // target list are hidden. The note keeps its storage and takes the new title. Its state may be
    // kImporting or kNormal, depending on whether the fetch has finished. The file handed over
    // meanwhile then opens a fresh, normal dialog with one row.
    void importAgainOffersNoLinkChoice() {
        CChildFrame* window = m_frame->ActiveWindow();
        CNote* note = m_pages->NewNote("Stored");
        note->m_storage = CNote::kStored;
        note->m_sourceType = kSourceLocalFile;
        note->m_source = m_file.toStdString();
        window->RequestReimport({note});
        ImportDialog* dialog = m_frame->Imports().Dialog();
        QVERIFY(dialog && dialog->ImportAgainMode());
        QVERIFY(dialog->LinkOnly()->isHidden());
        QVERIFY(dialog->Targets()->isHidden());
        dialog->Requests()->topLevelItem(0)->setText(0, "Fresh");
        // A file handed over meanwhile waits for this dialog, then gets its own.
        m_frame->HandleInstanceMessage(
            InstanceMessage::MakeAddNotesFromFiles({m_file.toStdString()}));
        QCOMPARE(m_frame->Imports().Dialog(), dialog);
        dialog->ImportNow();
        QCOMPARE(note->Title(), std::string("Fresh"));
        QCOMPARE(note->m_storage, CNote::kStored);
        QVERIFY(note->GetImportState() == CNote::kImporting ||
                note->GetImportState() == CNote::kNormal);
        QTRY_VERIFY(m_frame->Imports().Dialog() && !m_frame->Imports().Dialog()->ImportAgainMode());
        QCOMPARE(m_frame->Imports().Dialog()->Requests()->topLevelItemCount(), 1);
    }

    // The data holds a local file whose name contains a space, plus a web address. The enter event
    // must be accepted, or Qt would not deliver the drop. Only the local file becomes a row, and
    // its path is shown with the space, not escaped.
    void droppedLocalFilesAreOffered() {
        QMimeData data;
        // An escaped name is decoded as a URL; remote addresses are not taken.
        const QString spaced = m_home->filePath("my page.txt");
        QFile(m_file).copy(spaced);
        data.setUrls({QUrl::fromLocalFile(spaced), QUrl("http://127.0.0.1:9/x")});
        // Qt sends the drop to the widget that took the drag's entry.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_frame, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_frame, &drop);
        QTRY_VERIFY(m_frame->Imports().Dialog());
        QTreeWidget* rows = m_frame->Imports().Dialog()->Requests();
        QCOMPARE(rows->topLevelItemCount(), 1);
        QCOMPARE(rows->topLevelItem(0)->text(1), spaced);
    }

    // Full screen hides the tab bar. After CloseAll, the command must stay enabled so full screen
    // can be left with no notebook open. Once it is left, the bar is shown again and the command
    // becomes disabled.
    void fullScreenCanAlwaysBeLeft() {
        QVERIFY(m_frame->IsCommandEnabled(cmd::kFullScreen));
        QVERIFY(m_frame->RunCommand(cmd::kFullScreen));
        QVERIFY(m_frame->IsFullScreen());
        auto* tabs = m_frame->findChild<QTabWidget*>();
        QVERIFY(tabs->tabBar()->isHidden());
        // With the last notebook gone, the way back still works.
        QVERIFY(m_frame->CloseAll());
        QVERIFY(m_frame->IsCommandEnabled(cmd::kFullScreen));
        QVERIFY(m_frame->RunCommand(cmd::kFullScreen));
        QVERIFY(!m_frame->IsFullScreen());
        QVERIFY(!tabs->tabBar()->isHidden());
        QVERIFY(!m_frame->IsCommandEnabled(cmd::kFullScreen));
    }

    // The new notebook becomes active. The tabs sit at the bottom and show an icon. A text drag is
    // accepted on entry, and moving it over the centre of the first notebook's tab activates that
    // notebook. The move itself is not accepted, so nothing can be dropped on the bar.
    void draggingOverATabActivatesItsNotebook() {
        CChildFrame* first = m_frame->ActiveWindow();
        CChildFrame* second = m_frame->NewNotebook();
        QCOMPARE(m_frame->ActiveWindow(), second);
        auto* tabs = m_frame->findChild<QTabWidget*>();
        QCOMPARE(tabs->tabPosition(), QTabWidget::South);
        QTabBar* bar = tabs->tabBar();
        QVERIFY(!tabs->tabIcon(0).isNull());
        const QPoint over = bar->tabRect(tabs->indexOf(first)).center();
        QMimeData data;
        data.setText("note");
        QDragEnterEvent enter(over, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(over, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QCOMPARE(m_frame->ActiveWindow(), first);
        // The strip takes no drop.
        QVERIFY(!move.isAccepted());
    }

    // Three entries from two sites give two site rows. Ticks returns one flag per entry, in input
    // order. Checking the first site ticks both h.org entries. The filter "VEC" is expected to
    // keep only the Vec entry, whatever its case. The all-sites choice ticks every entry and
    // disables the list.
    void selectBySiteTicksTheChosenSitesMatchingTheFilter() {
        SelectBySiteDialog dialog({{"Vec", "http://h.org/std/vec.html"},
                                   {"Fs", "http://h.org/std/fs.html"},
                                   {"Other", "http://x.org/a/b.html"}});
        QCOMPARE(dialog.Sites()->count(), 2);
        dialog.Sites()->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(dialog.Ticks(), (std::vector<bool>{true, true, false}));
        dialog.Filter()->setText("VEC");
        QCOMPARE(dialog.Ticks(), (std::vector<bool>{true, false, false}));
        dialog.Filter()->clear();
        dialog.AllSites()->setChecked(true);
        QVERIFY(!dialog.Sites()->isEnabled());
        QCOMPARE(dialog.Ticks(), (std::vector<bool>{true, true, true}));
    }

    // The first dialog is rejected, so its change is not kept. The second is accepted, so both
    // options are stored. A quick import made afterwards must then file a link rather than a
    // stored copy.
    void quickImportSettingsAreKeptOnOkOnly() {
        {
            QuickImportDialog dialog(m_app->Settings());
            dialog.LinkOnly()->setChecked(true);
            dialog.reject();
        }
        QVERIFY(!m_app->Settings().Options().m_quickImportLinkOnly);
        QuickImportDialog dialog(m_app->Settings());
        dialog.LinkOnly()->setChecked(true);
        dialog.Later()->setChecked(true);
        dialog.accept();
        QVERIFY(m_app->Settings().Options().m_quickImportLinkOnly);
        QVERIFY(m_app->Settings().Options().m_quickImportLater);
        // Quick import now files links, scheduled for later.
        m_frame->Imports().SetQuickImport(true);
        m_frame->HandleInstanceMessage(
            InstanceMessage::MakeAddNotesFromFiles({m_file.toStdString()}));
        CNote* note = m_pages->FindNote("plain.txt");
        QVERIFY(note);
        QCOMPARE(note->m_storage, CNote::kLink);
    }

    // With every notebook closed, an incoming file first calls askForNotebook. If no notebook
    // exists afterwards, the request is dropped. If the callback creates one, the dialog opens for
    // that request.
    void withoutANotebookTheUserIsAskedFirst() {
        QVERIFY(m_frame->CloseAll());
        bool asked = false;
        m_frame->askForNotebook = [&] { asked = true; };
        m_frame->HandleInstanceMessage(
            InstanceMessage::MakeAddNotesFromFiles({m_file.toStdString()}));
        QVERIFY(asked);
        QVERIFY(!m_frame->Imports().Dialog());  // none opened: the request is dropped
        m_frame->askForNotebook = [this] { m_frame->NewNotebook(); };
        m_frame->HandleInstanceMessage(
            InstanceMessage::MakeAddNotesFromFiles({m_file.toStdString()}));
        QVERIFY(m_frame->Imports().Dialog());
    }

    void withoutATrayMinimisingDoesNotHide() {
        // This test only holds where no tray is in use. The 50 ms wait gives the window system
        // time to act on the minimise before visibility is checked.
        QVERIFY(!m_frame->Tray() || !TrayIcon::Available());
        m_frame->showMinimized();
        QTest::qWait(50);
        QVERIFY(m_frame->isVisible());
    }

    // The tray's menu must list exactly four actions in this order, with separators ignored, and
    // its first action in bold. A Trigger activation and the first action must each show the
    // hidden frame again.
    void theTrayIconsClickAndMenuBringTheWindowBack() {
        // Made here whether or not this desktop has a tray, to see what it offers.
        TrayIcon tray(*m_frame);
        QStringList texts;
        for (QAction* action : tray.Menu()->actions()) {
            if (!action->isSeparator()) texts << action->text();
        }
        QCOMPARE(texts, QStringList({UiText(cmd::kShowMainWindow), UiText(cmd::kNoteImport),
                                     UiText(cmd::kQuickImport), UiText(cmd::kExit)}));
        QVERIFY(tray.Menu()->actions().first()->font().bold());
        m_frame->hide();
        emit tray.Icon().activated(QSystemTrayIcon::Trigger);
        QVERIFY(m_frame->isVisible());
        m_frame->hide();
        tray.Menu()->actions().first()->trigger();
        QVERIFY(m_frame->isVisible());
    }

    // With no saved place, the width is min(750, screen width) and the window is centred
    // horizontally. For example, a screen 1920 wide at x 0 gives width 750 and x = (1920 - 750) /
    // 2 = 585.
    void theFirstPlaceIsCentredAndNarrow() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // This start had no saved place.
        const int width = std::min(750, screen.width());
        QCOMPARE(m_frame->geometry().width(), width);
        QCOMPARE(m_frame->geometry().x(), screen.x() + (screen.width() - width) / 2);
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<CTesselyApp> m_app;
    // m_frame and m_pages point into objects owned by m_app. They are set again by each init and
    // must not be used after cleanup.
    CMainFrame* m_frame = nullptr;
    CNoteCata* m_pages = nullptr;
    QString m_path;
    QString m_file;
    bool m_shift = false;
};

QTEST_MAIN(MainFrameImportTest)
#include "MainFrameImportTest.moc"
