// Every command of a notebook window reachable from the menus, toolbar or keys, and handled
// by the part of the window that the focus gives it to; the group listing's Enter; the About
// box's links; the start-up window.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <ctime>

#include "app/AboutDialog.h"
#include "app/CMainFrame.h"
#include "app/CTesselyApp.h"
#include "app/SplashWindow.h"
#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "views/CCataListView.h"
#include "views/CChildFrame.h"
#include "views/CNoteBrowserView.h"
#include "views/CNoteCataView.h"
#include "views/CommandIds.h"
#include "views/TreeItemKinds.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

using namespace tessely;

namespace {

// "book.tsl": the category Pages with the note Today, dated now.
void WriteNotebook(const QString& path) {
    CTesselyDoc doc;
    CNoteCata* pages = doc.Root()->NewChild("Pages");
    CNote* note = pages->NewNote("Today");
    note->m_strExt = "htm";
    note->m_content = {'<', 'p', '>', 'x'};
    note->m_date = static_cast<std::uint32_t>(std::time(nullptr));
    if (!doc.OnSaveDocument(path.toStdString())) qFatal("cannot write the test notebook");
}

struct Route {
    int id;
    const char* handler;  // the window's part, or "frame"
};

}  // namespace

class WindowCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("TESSELY_HOME", m_home->path().toUtf8());
        m_path = m_home->filePath("book.tsl");
        WriteNotebook(m_path);
        m_app = std::make_unique<CTesselyApp>();
        m_app->chooseFirstNotebook = [](CMainFrame&) {};
        QVERIFY(m_app->Startup({"tessely", m_path}, m_home->path()));
        m_frame = m_app->MainFrame();
        m_window = m_frame->ActiveWindow();
        QVERIFY(m_window);
        m_pages = m_window->Document().Root()->FindChild("Pages");
        m_note = m_pages->Notes().begin()->second.get();
    }
    void cleanup() {
        m_app->Shutdown();
        m_app.reset();
        m_home.reset();
    }

    // With a note shown and the tree in use, each command has a menu entry (or toolbar
    // button) and goes to the part of the window that the command tables give it to.
    void everyCommandIsReachableAndRouted() {
        using namespace cmd;
        m_window->Tree().SelectObject(m_note, true);
        QTRY_VERIFY(m_window->BrowserShown());
        m_window->Tree().setFocus();
        const Route routes[] = {
            {kCataNew, "tree"},
            {kItemDelete, "tree"},
            {kNoteNew, "tree"},
            {kItemRename, "tree"},
            {kNoteImport, "tree"},
            {kItemCopy, "tree"},
            {kItemCut, "tree"},
            {kItemPaste, "tree"},
            {kNoteReimport, "tree"},
            {kNoteOpenExternal, "tree"},
            {kExportToFolder, "tree"},
            {kNoteProperties, "tree"},
            {kCataEmpty, "tree"},
            {kCataResort, "tree"},
            {kNoteBrowse, "window"},
            {kNoteEdit, "window"},
            {kNoteShowSource, "window"},
            {kNoteMail, "window"},
            {kNoteSaveAs, "window"},
            {kBookProtect, "window"},
            {kBookUnlock, "window"},
            {kBookProperties, "window"},
            {kGoBack, "window"},
            {kGoForward, "window"},
            {kGoNextNote, "window"},
            {kGoPrevNote, "window"},
            {kPrint, "page"},
            {kFind, "page"},
            {kStop, "page"},
            {kRefresh, "page"},
            {kTextLargest, "page"},
            {kTextLarger, "page"},
            {kTextMedium, "page"},
            {kTextSmaller, "page"},
            {kTextSmallest, "page"},
            {kOffline, "page"},
            {kQuickImport, "frame"},
            {kPrintSetup, "frame"},
            {kAbout, "frame"},
        };
        for (int id : kImportCommands) QCOMPARE(m_window->CommandHandler(id), "tree");
        for (const Route& route : routes) {
            const QByteArray what = QByteArray::number(route.id);
            QVERIFY2(m_frame->ActionFor(route.id), what + " has no menu entry");
            const char* handler = m_window->CommandHandler(route.id);
            QVERIFY2(handler || QByteArray(route.handler) == "frame", what + " reaches nothing");
            QCOMPARE(QByteArray(handler ? handler : "frame"), QByteArray(route.handler));
        }
        // The keys the menus show.
        QCOMPARE(m_frame->ActionFor(kPrint)->shortcut(), QKeySequence(QKeySequence::Print));
        QCOMPARE(m_frame->ActionFor(kFind)->shortcut(), QKeySequence(QKeySequence::Find));
        QCOMPARE(m_frame->ActionFor(kRefresh)->shortcut(), QKeySequence(QKeySequence::Refresh));

        // Checked states reach the menus.
        QVERIFY(m_frame->RunCommand(kTextLargest));
        m_frame->UpdateCommandStates();
        QVERIFY(m_frame->ActionFor(kTextLargest)->isChecked());
        QVERIFY(!m_frame->ActionFor(kTextMedium)->isChecked());
        QCOMPARE(m_window->Browser().zoomFactor(), 1.5);
        QVERIFY(m_frame->RunCommand(kOffline));
        m_frame->UpdateCommandStates();
        QVERIFY(m_frame->ActionFor(kOffline)->isChecked());
        QVERIFY(m_window->Browser().StateOf(kOffline).checked);
        QVERIFY(m_frame->ActionFor(kQuickImport)->isCheckable());
    }

    // While the list is in use it answers for the object commands; the tree keeps the
    // category commands.
    void theListAnswersWhileInUse() {
        using namespace cmd;
        m_window->Tree().SelectObject(m_pages, true);
        QVERIFY(m_window->ListShown());
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        m_window->List().setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), &m_window->List());
        for (int id : {kCataNew, kItemDelete, kItemCopy, kItemPaste, kNoteProperties, kImportNow,
                       kNoteBrowse, kExportToFolder}) {
            QCOMPARE(m_window->CommandHandler(id), "list");
        }
        QCOMPARE(m_window->CommandHandler(kCataEmpty), "tree");
        QCOMPARE(m_window->CommandHandler(kGoBack), "window");
        // A listed category allows Copy with nothing selected.
        m_window->List().clearSelection();
        QVERIFY(m_frame->IsCommandEnabled(kItemCopy));
    }

    // Enter on a note of a date group selects the note inside that group: the tree stays
    // there and the window shows the note.
    void enterInAGroupListingStaysInTheGroup() {
        CNoteCataView& tree = m_window->Tree();
        QTreeWidgetItem* today = tree.GroupItem(kGroupToday);
        QVERIFY(today);
        tree.setCurrentItem(today);
        QVERIFY(m_window->ListShown());
        CCataListView& list = m_window->List();
        QCOMPARE(list.topLevelItemCount(), 1);
        list.setCurrentItem(list.topLevelItem(0));
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(m_window->CurrentNote(), m_note);
        QVERIFY(tree.currentItem());
        QCOMPARE(tree.currentItem()->parent(), today);
    }

    void aboutShowsItsLinks() {
        std::vector<QUrl> opened;
        auto saved = LinkLabel::Opener();
        LinkLabel::Opener() = [&](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        AboutDialog about(m_frame);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.MailLink()->text(), UiText(33072));
        QCOMPARE(about.SiteLink()->text(), UiText(33113));
        QVERIFY(!about.MailLink()->Visited());
        QTest::mouseClick(about.MailLink(), Qt::LeftButton);
        QCOMPARE(opened.size(), std::size_t(1));
        QCOMPARE(opened.front().scheme(), QString("mailto"));
        QVERIFY(about.MailLink()->Visited());
        QVERIFY(!about.SiteLink()->Visited());
        LinkLabel::Opener() = saved;
    }

    // The start-up window stays its time, but never covers a dialog, and a key press
    // closes it without reaching anything else.
    void splashGivesWayToDialogsAndKeys() {
        QElapsedTimer started;
        started.start();
        QPointer<SplashWindow> splash = new SplashWindow(started, 60000, m_frame);
        QVERIFY(splash->isVisible());
        QDialog dialog(m_frame);
        dialog.show();
        QTRY_VERIFY(!splash);

        splash = new SplashWindow(started, 60000, m_frame);
        QVERIFY(splash->isVisible());
        m_window->Tree().setFocus();
        QTreeWidgetItem* before = m_window->Tree().currentItem();
        QTest::keyClick(&m_window->Tree(), Qt::Key_Down);
        QTRY_VERIFY(!splash);
        QCOMPARE(m_window->Tree().currentItem(), before);

        splash = new SplashWindow(started, 10, m_frame);
        QTRY_VERIFY(!splash);
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_path;
    std::unique_ptr<CTesselyApp> m_app;
    CMainFrame* m_frame = nullptr;
    CChildFrame* m_window = nullptr;
    CNoteCata* m_pages = nullptr;
    CNote* m_note = nullptr;
};

QTEST_MAIN(WindowCommandsTest)
#include "WindowCommandsTest.moc"
