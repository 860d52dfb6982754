/*
 * Runs a real CNoteBrowserView inside a QApplication with its web engine and checks what reaches
 * the host, the document and the page. init gives every test a fresh ViewContext over a working
 * folder in a temporary directory, a new document and a shown view whose host calls RecordingHost
 * collects. Tests build notes with Page, show them with ShowAndWait, then read the page through
 * Eval and act on it through Click. Many checks end with a legitimate click, so that once its
 * result arrives, earlier refused actions are known to have been decided.
 */
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "content/NoteLinks.h"
#include "content/WorkingArea.h"
#include "model/CTesselyDoc.h"
#include "platform/LanguageResources.h"
#include "platform/qt/WebScheme.h"
#include "support/Fakes.h"
#include "views/AppSettings.h"
#include "views/CNoteBrowserView.h"
#include "views/CommandIds.h"
#include "views/CommandRegistry.h"
#include "views/FindBar.h"
#include "views/PagePrinter.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

using namespace tessely;

namespace {

// Milliseconds, used for every wait on loads, signals, scripts and host callbacks.
constexpr int kLoadTimeout = 30000;

// Keeps each host call in order of arrival, so tests can check both what was asked and what was
// not; SelectNoteById reports success every time.
class RecordingHost : public BrowserHost {
public:
    bool SelectNoteById(std::uint32_t id) override {
        selected.push_back(id);
        return true;
    }
    void RunStatusCommand(BrowserCommand command, CNote* note) override {
        commands.emplace_back(command, note);
    }
    void OpenAddressExternally(const QUrl& url) override { opened.push_back(url); }

    std::vector<std::uint32_t> selected;
    std::vector<std::pair<BrowserCommand, CNote*>> commands;
    std::vector<QUrl> opened;
};

// Copies the characters without a terminating zero, the form that note content and WriteFile take
// here.
std::vector<char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A 4 by 4 image, so an image that loaded reports naturalWidth 4 and one that was blocked reports
// 0.
std::vector<char> TinyPng() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {data.begin(), data.end()};
}

}  // namespace

class BrowserViewTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests; if the language file fails to load, no test runs.
    void initTestCase() {
        QVERIFY(m_language.LoadFile(TESSELY_SOURCE_DIR "/resources/Language/TSLEng.txt"));
        SetUiLanguage(&m_language);
    }

    void init() {
        QVERIFY(m_dir.isValid());
        // The working folder lies inside the temporary directory, and Prepare must succeed before
        // any note is shown.
        m_context =
            std::make_unique<ViewContext>(m_settings, m_dir.path().toStdString() + "/tempfile");
        std::string error;
        QVERIFY2(m_context->Working().Prepare(error), error.c_str());
        m_doc = std::make_unique<CTesselyDoc>();
        m_doc->OnNewDocument();
        m_doc->SetMessageSink(&m_messages);
        // Clears the records of the previous test; the view built next keeps a pointer to this
        // host.
        m_host = RecordingHost{};
        m_view = std::make_unique<CNoteBrowserView>(&m_host, *m_context);
        m_view->resize(800, 600);
        m_view->show();
        // Clicks only reach the page once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup() {
        // The view goes before the document it shows; a test may already have reset the document.
        m_view.reset();
        m_doc.reset();
    }

    // A stored page is written to the working folder with its attachment beside it
    // and loaded from there; files outside that folder stay out of reach.
    void showsNoteFromWorkingFile() {
        // A readable PNG outside the working folder, referred to by an absolute file address.
        std::string outside = m_dir.filePath("outside.png").toStdString();
        std::vector<char> png = TinyPng();
        WriteFile(outside, png);
        m_doc->NewAttachment("tslpic.png", "http://example.com/pic.png", &png);
        CNote* note = Page("Pictures",
                           "<img id='inside' src='tslpic.png'>"
                           "<img id='outside' src='file://" +
                               outside + "'>");
        // Ties the attachment to the note; the inside image loads by its bare name from beside the
        // working file.
        note->m_attachments.push_back("tslpic.png");

        QVERIFY(ShowAndWait(note));
        QUrl shown = m_view->page()->url();
        QVERIFY(shown.isLocalFile());
        // The page is loaded from the note's working file on disk, not from memory.
        QCOMPARE(shown.toLocalFile().toStdString(), note->m_workingFile);
        QVERIFY(std::filesystem::exists(note->m_workingFile));
        QCOMPARE(Eval("document.getElementById('inside').naturalWidth").toInt(), 4);
        // Zero width means the outside image never loaded.
        QCOMPARE(Eval("document.getElementById('outside').naturalWidth").toInt(), 0);
    }

    void clickedNoteLinkSelectsNote() {
        CNote* target = m_doc->Root()->NewNote("Target");
        CNote* note = Page("Links", "<p><a id='go' href='" + MakeNoteLink(target->m_id, "Target") +
                                        "'>to the target</a></p>");
        QVERIFY(ShowAndWait(note));
        Click("#go");
        QTRY_COMPARE_WITH_TIMEOUT(m_host.selected.size(), std::size_t(1), kLoadTimeout);
        QCOMPARE(m_host.selected.front(), target->m_id);
        // A note link selects through the host and runs no command.
        QVERIFY(m_host.commands.empty());
    }

    // The page's own links to command words, a guessed command link, and script
    // navigations to note links, command links and local files all come to nothing.
    void capturedPageCannotMakeTheApplicationAct() {
        CNote* other = m_doc->Root()->NewNote("Other");
        CNote* clicked = m_doc->Root()->NewNote("Clicked");
        CNote* note = Page("Captured",
                           "<a id='word' href='ImporteNow' style='display:block'>word</a>"
                           "<a id='forged' href='tessely:command/00ff/DeleteTheNote' "
                           "style='display:block'>forged</a>"
                           "<a id='go' href='tessely:" +
                               std::to_string(clicked->m_id) + "' style='display:block'>legit</a>");
        QVERIFY(ShowAndWait(note));
        QUrl shown = m_view->page()->url();

        // Each script ends in 1, so its result is a plain number whatever the navigation itself
        // returns.
        Eval("location.href = 'tessely:" + std::to_string(other->m_id) + "'; 1");
        Eval("location.href = 'tessely:command/00ff/DeleteTheNote'; 1");
        Eval("location.href = 'file:///etc/passwd'; 1");
        Eval("window.open('http://127.0.0.1:9/'); 1");
        Click("#word");
        Click("#forged");
        // A real click last: once it has arrived, everything before it has been decided.
        Click("#go");
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_host.selected.empty() && m_host.selected.back() == clicked->m_id, kLoadTimeout);
        // Only the clicked note was selected; the script navigation to other was not.
        QCOMPARE(m_host.selected, std::vector<std::uint32_t>{clicked->m_id});
        QVERIFY(m_host.commands.empty());
        QVERIFY(m_host.opened.empty());
        // None of the navigations replaced the page, and the shown note still exists after the
        // forged delete link.
        QCOMPARE(m_view->page()->url(), shown);
        QVERIFY(m_doc->FindNoteById(note->m_id) != nullptr);
    }

    void statusPageCommandActs() {
        CNote* note = m_doc->Root()->NewNote("Failed");
        // Query characters and quotes in the address, and markup in the error text, test how the
        // status page writes them out.
        note->m_source = "http://example.com/a?b=1&c=\"2\"";
        note->m_errorText = "Server <em>gone</em>";
        note->SetImportState(CNote::kFailed);
        QVERIFY(ShowAndWait(note));
        QVERIFY(m_view->IsShowingStatusPage());
        // No b, em or script elements means that neither value was taken as markup.
        QCOMPARE(Eval("document.querySelectorAll('b, em, script').length").toInt(), 0);

        // The link whose address ends in ImporteNow gives the host the import-now command together
        // with the note shown.
        Click("a[href$='ImporteNow']");
        QTRY_COMPARE_WITH_TIMEOUT(m_host.commands.size(), std::size_t(1), kLoadTimeout);
        QCOMPARE(m_host.commands.front().first, BrowserCommand::kImportNow);
        QCOMPARE(m_host.commands.front().second, note);

        // The page's own address goes to the desktop's browser, as it was written.
        Click("a[href^='tessely:open/']");
        QTRY_COMPARE_WITH_TIMEOUT(m_host.opened.size(), std::size_t(1), kLoadTimeout);
        QCOMPARE(m_host.opened.front(), QUrl(QString::fromStdString(note->m_source)));
    }

    // A command link of an old status page no longer acts once another note shows.
    void oldStatusPageTokenIsRefused() {
        CNote* waiting = m_doc->Root()->NewNote("Waiting");
        waiting->SetImportState(CNote::kQueued);
        QVERIFY(ShowAndWait(waiting));
        // The delete link of the queued note's status page, a real command address while that page
        // shows.
        QString oldLink =
            Eval("document.querySelector(\"a[href$='DeleteTheNote']\").href").toString();
        QVERIFY(oldLink.startsWith("tessely:command/"));

        CNote* captured =
            Page("Captured", "<a id='old' href='" + oldLink.toStdString() +
                                 "' style='display:block'>old</a><a id='go' href='tessely:" +
                                 std::to_string(waiting->m_id) + "'>go</a>");
        QVERIFY(ShowAndWait(captured));
        // The old link is clicked before the go link; once the selection arrives, the old link has
        // had its turn and ran no command.
        Click("#old");
        Click("#go");
        QTRY_COMPARE_WITH_TIMEOUT(m_host.selected.size(), std::size_t(1), kLoadTimeout);
        QVERIFY(m_host.commands.empty());
    }

    // A linked file the view cannot show is not run: the page says so and offers the
    // desktop's program, which the window asks about before it opens anything.
    void linkNoteToProgramOffersOpenWith() {
        CNote* note = m_doc->Root()->NewNote("Script");
        note->m_storage = CNote::kLink;
        note->m_strExt = "sh";
        note->m_source = m_dir.filePath("run.sh").toStdString();
        // Running this script would create the file ran, so its absence shows that nothing was
        // executed.
        WriteFile(note->m_source,
                  Bytes("#!/bin/sh\ntouch " + m_dir.filePath("ran").toStdString() + "\n"));
        QVERIFY(ShowAndWait(note));
        QVERIFY(m_view->IsShowingUnshownLink());
        QCOMPARE(m_view->CurrentNote(), note);
        // The page names the linked file's path.
        QVERIFY(Eval("document.body.textContent").toString().contains(m_dir.filePath("run.sh")));
        QVERIFY(!QFile::exists(m_dir.filePath("ran")));

        Click("a[href$='OpenWithDefault']");
        QTRY_COMPARE_WITH_TIMEOUT(m_host.commands.size(), std::size_t(1), kLoadTimeout);
        // The host only records the command, so no program starts here either.
        QCOMPARE(m_host.commands.front().first, BrowserCommand::kOpenWithDefault);
        QCOMPARE(m_host.commands.front().second, note);
        QVERIFY(!QFile::exists(m_dir.filePath("ran")));

        // A page the view shows itself offers nothing of the kind.
        note->m_strExt = "shtml";
        note->m_source = m_dir.filePath("page.shtml").toStdString();
        WriteFile(note->m_source, Bytes("<p>shown</p>"));
        QVERIFY(ShowAndWait(note));
        QVERIFY(!m_view->IsShowingUnshownLink());
    }

    // Only a click on a link to a web address opens a window, and then the desktop's
    // browser through the host.
    void newWindowsOnlyForClickedWebAddresses() {
        CNote* note = Page("Windows",
                           "<a id='web' target='_blank' href='http://127.0.0.1:9/page' "
                           "style='display:block'>web</a>"
                           "<a id='file' target='_blank' href='file:///etc/passwd' "
                           "style='display:block'>file</a>");
        QVERIFY(ShowAndWait(note));
        // A script popup and a click on a file link with a new-window target both come before the
        // web link; only the web link reaches the host.
        Eval("window.open('http://127.0.0.1:9/popup'); 1");
        Click("#file");
        Click("#web");
        QTRY_COMPARE_WITH_TIMEOUT(m_host.opened.size(), std::size_t(1), kLoadTimeout);
        QCOMPARE(m_host.opened.front(), QUrl("http://127.0.0.1:9/page"));
    }

    // Dialogs of a page would hold up the whole window; the view answers them itself.
    void pageDialogsDoNotBlock() {
        CNote* note = Page("Dialogs",
                           "<script>alert('a'); confirm('b'); prompt('c');"
                           "document.title = 'done';</script>");
        QVERIFY(ShowAndWait(note));
        // The title is set after the three dialogs, so seeing it shows that none of them waited
        // for an answer.
        QCOMPARE(m_view->page()->title(), QString("done"));
    }

    void highlightsWholeWordsOnly() {
        // The page's own styles try to make the marks unreadable.
        CNote* note = Page("Words",
                           "<style>span{color:white!important;background:white}</style>"
                           "<p>cat concatenate Cat. dog-cat</p><script>1</script>");
        QSignalSpy shown(m_view.get(), &CNoteBrowserView::pageShown);
        // The extra arguments ask for matches of "cat" to be marked.
        m_view->ShowNote(note, *m_doc, false, {"cat"});
        QVERIFY(shown.wait(kLoadTimeout));
        // Three marks: "cat", "Cat" and the "cat" after the hyphen; "concatenate" holds the
        // letters but not the word.
        QTRY_COMPARE_WITH_TIMEOUT(Eval("document.querySelectorAll('p span').length").toInt(), 3,
                                  kLoadTimeout);
        // Marking wraps the words without changing the text.
        QCOMPARE(Eval("document.querySelector('p').textContent").toString(),
                 QString("cat concatenate Cat. dog-cat"));
        // The marks keep the view's colours despite the page's important rule for span.
        QCOMPARE(Eval("getComputedStyle(document.querySelector('p span')).color").toString(),
                 QString("rgb(0, 0, 0)"));
        QCOMPARE(
            Eval("getComputedStyle(document.querySelector('p span')).backgroundColor").toString(),
            QString("rgb(255, 230, 0)"));
    }

    void deletedOrClosedNoteLeavesTheView() {
        CNote* note = Page("Going", "<p>text</p>");
        QVERIFY(ShowAndWait(note));
        // Deleting the shown note from the document clears the view's note at once.
        QVERIFY(note->DeleteSelf());
        QCOMPARE(m_view->CurrentNote(), static_cast<CNote*>(nullptr));

        CNote* other = Page("Staying", "<p>text</p>");
        QVERIFY(ShowAndWait(other));
        // cleanup then resets the view with no document left.
        m_doc.reset();  // the notebook closes before its view
        QCOMPARE(m_view->CurrentNote(), static_cast<CNote*>(nullptr));
    }

    // A linked page may use the files of its folder, but not hidden ones below it.
    void linkedLocalPageReachesItsFolderButNotHiddenFiles() {
        QDir dir(m_dir.path());
        // A hidden folder below the page's folder, holding the same image as the visible one.
        QVERIFY(dir.mkpath("site/.secret"));
        std::vector<char> png = TinyPng();
        WriteFile(dir.filePath("site/pic.png").toStdString(), png);
        WriteFile(dir.filePath("site/.secret/pic.png").toStdString(), png);
        WriteFile(dir.filePath("site/page.html").toStdString(),
                  Bytes("<img id='shown' src='pic.png'><img id='hidden' src='.secret/pic.png'>"));
        CNote* note = m_doc->Root()->NewNote("Linked");
        note->m_storage = CNote::kLink;
        note->m_strExt = "html";
        note->m_source = dir.filePath("site/page.html").toStdString();
        QVERIFY(ShowAndWait(note));
        // Same name and content in both places, so only the hidden path decides that the second
        // image stays blank.
        QCOMPARE(Eval("document.getElementById('shown').naturalWidth").toInt(), 4);
        QCOMPARE(Eval("document.getElementById('hidden').naturalWidth").toInt(), 0);
    }

    void commandStates() {
        CommandScope scope;
        m_view->AddCommands(scope);
        // No note is shown in this test; print is off and RunIfEnabled refuses it.
        QVERIFY(!scope.StateOf(cmd::kPrint).enabled);
        QVERIFY(!scope.RunIfEnabled(cmd::kPrint));
        QVERIFY(scope.RunIfEnabled(cmd::kTextLarger));
        // The text sizes act as one choice: larger is checked, medium is not, and the zoom becomes
        // 1.2.
        QVERIFY(scope.StateOf(cmd::kTextLarger).checked);
        QVERIFY(!scope.StateOf(cmd::kTextMedium).checked);
        QCOMPARE(m_view->zoomFactor(), 1.2);
        QVERIFY(scope.RunIfEnabled(cmd::kTextSmallest));
        QVERIFY(scope.StateOf(cmd::kTextSmallest).checked);
        QVERIFY(!scope.StateOf(cmd::kTextLarger).checked);
        QVERIFY(scope.RunIfEnabled(cmd::kOffline));
        QVERIFY(scope.StateOf(cmd::kOffline).checked);
        // The offline command changes the shared context, not only the view.
        QVERIFY(m_context->Offline());
        // Back is not among the commands this view adds to a scope, and an unknown id is not
        // executed.
        QVERIFY(!scope.Has(cmd::kGoBack));
        QVERIFY(!m_view->Execute(12345));
        // The text size chosen last is where the next view starts.
        CNoteBrowserView next(&m_host, *m_context);
        // The second view shares m_context and starts at the size chosen last in the first.
        QVERIFY(next.StateOf(cmd::kTextSmallest).checked);
        QVERIFY(next.Execute(cmd::kTextMedium));
        // Choosing a size writes View/TextSize to the settings store.
        QVERIFY(!m_context->Settings().Store().value("View/TextSize").isNull());
    }

    // Print goes through the print dialog's choice of printer; here a PDF file.
    void printsThroughThePrintPath() {
        const QString pdf = m_dir.filePath("note.pdf");
        int asked = 0;
        // Stands in for the print dialog: counts each call, sends the output to a PDF file, and
        // returns true to go on printing.
        SetPrinterChoice([&](QPrinter& printer, QWidget*) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        CNote* note = Page("Printed", "<h1>Printed page</h1>");
        QVERIFY(ShowAndWait(note));
        QSignalSpy finished(m_view.get(), &QWebEngineView::printFinished);
        QVERIFY(m_view->Execute(cmd::kPrint));
        // One print at a time.
        QVERIFY(!m_view->StateOf(cmd::kPrint).enabled);
        QVERIFY(finished.wait(kLoadTimeout));
        // Removes the hook once this print is done.
        SetPrinterChoice({});
        QCOMPARE(asked, 1);
        // printFinished carried true.
        QVERIFY(finished.front().front().toBool());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF file starts with these five bytes.
        QVERIFY(file.read(5) == "%PDF-");
        // Print is enabled again once the first print has finished.
        QVERIFY(m_view->StateOf(cmd::kPrint).enabled);
    }

    // The view's own menu in place of the web engine's.
    void contextMenuHasTheViewsCommands() {
        CNote* note = Page("Menu", "<p>text</p>");
        QVERIFY(ShowAndWait(note));
        QStringList texts;
        QTimer poll;
        // Every 20 ms, looks for an open popup menu, keeps its action texts without separators and
        // closes it so that the test is not held up.
        connect(&poll, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions()) {
                    if (!action->isSeparator()) texts << action->text();
                }
                menu->close();
            }
        });
        poll.start(20);
        // A right click on the page, as the web engine sees it.
        QWidget* target = m_view->focusProxy() ? m_view->focusProxy() : m_view.get();
        QTest::mouseClick(target, Qt::RightButton, {}, QPoint(10, 10));
        QTRY_VERIFY_WITH_TIMEOUT(!texts.isEmpty(), kLoadTimeout);
        QStringList expected;
        // The texts are compared in this order and taken through UiText, so they follow the loaded
        // language.
        for (int id : {cmd::kCopy, cmd::kSelectAll, 33394, 33395, cmd::kGoBack, cmd::kGoForward,
                       cmd::kPrint, cmd::kFind, cmd::kNoteShowSource}) {
            expected << UiText(id);
        }
        QCOMPARE(texts, expected);
    }

    // Find opens the view's find bar with the page's selection.
    void findOpensTheFindBar() {
        FindBar bar(m_view.get());
        // The bar is local to this test and the view outlives it, so the view is detached from the
        // bar at the end.
        m_view->SetFindBar(&bar);
        CNote* note = Page("Found", "<p id='p'>alpha beta alpha</p>");
        QVERIFY(ShowAndWait(note));
        QSignalSpy searched(&bar, &FindBar::searched);
        // Find shows the bar; typing into its field searches the page, which holds alpha twice.
        QVERIFY(m_view->Execute(cmd::kFind));
        QVERIFY(bar.isVisibleTo(bar.parentWidget() ? bar.parentWidget() : &bar) || !bar.isHidden());
        bar.Field()->setText("alpha");
        QTRY_COMPARE_WITH_TIMEOUT(bar.Matches(), 2, kLoadTimeout);
        m_view->SetFindBar(nullptr);
    }

private:
    // A stored note under the root with extension htm, holding a full HTML document whose title
    // matches the note's; title and body go in unescaped.
    CNote* Page(const std::string& title, const std::string& body) {
        CNote* note = m_doc->Root()->NewNote(title);
        note->m_strExt = "htm";
        note->m_content = Bytes("<html><head><title>" + title + "</title></head><body>" + body +
                                "</body></html>");
        return note;
    }

    static void WriteFile(const std::string& path, const std::vector<char>& bytes) {
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Writes the bytes as given, replacing any older file.
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    bool ShowAndWait(CNote* note) {
        QSignalSpy shown(m_view.get(), &CNoteBrowserView::pageShown);
        m_view->ShowNote(note, *m_doc);
        // False on timeout; otherwise the first value of the first pageShown emission.
        if (!shown.wait(kLoadTimeout)) return false;
        return shown.front().front().toBool();
    }

    // Runs script beside the page's own scripts (those of our pages are off).
    QVariant Eval(const std::string& script) {
        QVariant result;
        bool done = false;
        // ApplicationWorld keeps these scripts apart from the page's own, so they see the DOM but
        // not the page's variables.
        m_view->page()->runJavaScript(QString::fromStdString(script),
                                      QWebEngineScript::ApplicationWorld,
                                      [&](const QVariant& value) {
                                          result = value;
                                          done = true;
                                      });
        // On timeout it warns and returns an empty QVariant, which makes the caller's comparison
        // fail.
        if (!QTest::qWaitFor([&] { return done; }, kLoadTimeout)) qWarning("script timed out");
        return result;
    }

    // A real mouse click in the middle of the first element that matches selector.
    void Click(const std::string& selector) {
        // Returns the element's centre in viewport coordinates, or null when nothing matches,
        // which fails the size check with the selector in the message.
        QVariant centre = Eval("(function(){const e=document.querySelector(\"" + selector +
                               "\"); if(!e) return null; const r=e.getBoundingClientRect();"
                               " return [r.left + r.width/2, r.top + r.height/2];})()");
        QVariantList xy = centre.toList();
        QVERIFY2(xy.size() == 2, selector.c_str());
        QPoint point(qRound(xy[0].toDouble()), qRound(xy[1].toDouble()));
        QWidget* target = m_view->focusProxy();
        QVERIFY(target);
        // A real left click on the focus proxy at that point, so it takes the same input path as a
        // user's click.
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
    }

    // Members are destroyed in reverse order, so the view goes before the document, context,
    // settings and host it uses, and the temporary directory goes last.
    QTemporaryDir m_dir;
    LanguageResources m_language;
    test::RecordingMessages m_messages;
    RecordingHost m_host;
    AppSettings m_settings;
    std::unique_ptr<ViewContext> m_context;
    std::unique_ptr<CTesselyDoc> m_doc;
    std::unique_ptr<CNoteBrowserView> m_view;
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    // Points TESSELY_HOME at a temporary directory that lasts for the whole run.
    qputenv("TESSELY_HOME", home.path().toUtf8());
    // The scheme must be known before the web engine starts.
    RegisterWebSchemes();
    // Qt WebEngine needs shared OpenGL contexts set before the QApplication is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    BrowserViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BrowserViewTest.moc"
