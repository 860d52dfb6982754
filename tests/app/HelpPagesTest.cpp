// Help: a page for every help context, opened in the browser for the part of the window in
// use, and an error the user sees when it cannot be opened.

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include "app/CMainFrame.h"
#include "app/CTesselyApp.h"
#include "app/HelpPages.h"
#include "views/CChildFrame.h"
#include "views/CNoteCataView.h"
#include "views/CommandIds.h"

using namespace tessely;

class HelpPagesTest : public QObject {
    Q_OBJECT

private slots:
    // Every context from help::kFirst to help::kLast, both ends included, must map to a page named
    // after its number under help/. For example, a context of 12 gives a path ending in
    // /help/12.html. The values 0 and 9999 are both expected to fall back to help/index.html.
    void everyContextHasItsPage() {
        for (int context = help::kFirst; context <= help::kLast; ++context) {
            const QString page = HelpPagePath(context);
            QVERIFY2(page.endsWith(QString("/help/%1.html").arg(context)), qPrintable(page));
        }
        QVERIFY(HelpPagePath(0).endsWith("/help/index.html"));
        QVERIFY(HelpPagePath(9999).endsWith("/help/index.html"));
    }

    void theWindowPartInUseChoosesThePage() {
        QTemporaryDir home;
        // TESSELY_HOME is pointed at the temporary directory so the app started below uses it as
        // its home for this run.
        qputenv("TESSELY_HOME", home.path().toUtf8());
        std::vector<std::string> opened;
        // The opener is replaced so that no browser starts. It records each URL it is asked to
        // open and reports success, so the test can check which page each command chose.
        SetHelpOpener([&](const std::string& url, std::string&) {
            opened.push_back(url);
            return true;
        });
        CTesselyApp app;
        app.chooseFirstNotebook = [](CMainFrame& frame) { frame.NewNotebook(); };
        QVERIFY(app.Startup({"tessely"}, home.path()));
        CMainFrame* frame = app.MainFrame();
        frame->show();
        frame->activateWindow();
        frame->ActiveWindow()->Tree().setFocus();
        // Focus changes arrive through the event loop, so the test waits for the tree to hold
        // focus. The help-window command depends on which part of the window has focus.
        QTRY_VERIFY(frame->ActiveWindow()->Tree().hasFocus());
        QVERIFY(frame->RunCommand(cmd::kHelpWindow));
        QVERIFY(frame->RunCommand(cmd::kHelpContents));
        // Two commands give two opened URLs. The first must be a file URL for the numbered page
        // chosen while the tree has focus. The second, from the contents command, is the index
        // page.
        QCOMPARE(opened.size(), std::size_t(2));
        QVERIFY(QString::fromStdString(opened[0]).startsWith("file:///"));
        QVERIFY(QString::fromStdString(opened[0]).endsWith("/help/4002.html"));
        QVERIFY(QString::fromStdString(opened[1]).endsWith("/help/index.html"));

        // A desktop without a browser: the user is told why.
        SetHelpOpener([](const std::string&, std::string& error) {
            error = "no browser";
            return false;
        });
        QString shown;
        // OpenHelp blocks while its message box runs its own event loop. This zero-delay timer
        // therefore fires inside that loop, copies the box's text and closes it with Ok. If no
        // modal box is active, it does nothing.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            shown = box->text();
            box->done(QMessageBox::Ok);
        });
        QVERIFY(!OpenHelp(help::kImportDialog, frame));
        QVERIFY(shown.contains("no browser"));
        // An empty opener is set back before the app shuts down.
        SetHelpOpener({});
        app.Shutdown();
    }
};

QTEST_MAIN(HelpPagesTest)
#include "HelpPagesTest.moc"
