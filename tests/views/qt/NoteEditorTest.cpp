/*
 * Qt Test cases that drive CNoteEditView, a web-engine page, with real notebook notes. Each test
 * makes a note, loads it with LoadAndWait, changes the page by script or key clicks, then calls
 * StoreNote and checks the note's bytes, its flags or the page's state. init builds a fresh
 * temporary directory, ViewContext, document and shown view for every test, and cleanup frees them
 * in the reverse order. Eval runs page scripts and blocks on the asynchronous runJavaScript
 * callback. Most checks use QTRY because commands take effect in the page later. main registers
 * the web schemes and sets AA_ShareOpenGLContexts before it creates the QApplication, as Qt
 * WebEngine needs.
 */
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineScript>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "model/CDocProtected.h"
#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "platform/LanguageResources.h"
#include "platform/qt/WebScheme.h"
#include "support/Fakes.h"
#include "views/AppSettings.h"
#include "views/CNoteEditView.h"
#include "views/CommandIds.h"
#include "views/CommandRegistry.h"
#include "views/FindBar.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

using namespace tessely;

namespace {

// The upper bound, in milliseconds, for every wait on the page: loads, script round trips and
// state updates.
constexpr int kTimeout = 30000;

// Bytes and Text copy each char as it is, with no encoding step. Comparisons of non-ASCII content
// are therefore byte for byte.
std::vector<char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
std::string Text(const std::vector<char>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

class NoteEditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_language.LoadFile(TESSELY_SOURCE_DIR "/resources/Language/TSLEng.txt"));
        SetUiLanguage(&m_language);
    }

    void init() {
        // A new directory for each test, so working files never carry over from one test to the
        // next.
        m_dir = std::make_unique<QTemporaryDir>();
        m_context =
            std::make_unique<ViewContext>(m_settings, m_dir->path().toStdString() + "/tempfile");
        std::string error;
        // The working area must be prepared before a view uses the context. On failure the error
        // text becomes the failure message.
        QVERIFY2(m_context->Working().Prepare(error), error.c_str());
        m_doc = std::make_unique<CTesselyDoc>();
        m_doc->OnNewDocument();
        // m_messages is declared before m_doc, so the sink outlives the document that reports to
        // it.
        m_doc->SetMessageSink(&m_messages);
        m_view = std::make_unique<CNoteEditView>(*m_context);
        m_view->resize(800, 600);
        m_view->show();
        // The window must be exposed before the page can take focus and receive key clicks.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup() {
        // The view goes first and the directory last, because each one depends on the one freed
        // after it.
        m_view.reset();
        m_doc.reset();
        m_context.reset();
        m_dir.reset();
    }

    // Typing, then bold: the page reports bold latched, and the store keeps both.
    void typedBoldTextIsStored() {
        CNote* note = Page("Typed", "<p id='p'>x</p>");
        QVERIFY(LoadAndWait(note));
        QCOMPARE(m_view->EditMode(), CNoteEditView::Mode::Html);
        SelectContents("p");
        TypeText("hello");
        // Selects all the typed text so that bold covers it. The trailing 1 gives Eval a result.
        Eval("document.execCommand('selectAll'); 1");
        CommandScope scope;
        m_view->AddCommands(scope);
        QVERIFY(scope.RunIfEnabled(cmd::kBold));
        // The bold state comes back from the page asynchronously, so the check is retried.
        QTRY_VERIFY_WITH_TIMEOUT(scope.StateOf(cmd::kBold).checked, kTimeout);
        QVERIFY(m_view->StoreNote());
        const std::string stored = Text(note->m_content);
        QVERIFY2(stored.find("<b>hello</b>") != std::string::npos, stored.c_str());
        QVERIFY(m_doc->IsModified());
        // The page itself stays as it is: undo still reaches the typing.
        QVERIFY(scope.RunIfEnabled(cmd::kEditUndo));
        QTRY_VERIFY_WITH_TIMEOUT(!Eval("document.querySelector('b') !== null").toBool(), kTimeout);
    }

    // Storing right after typing, with no wait for the page, keeps the text.
    void storeRightAfterTypingKeepsText() {
        CNote* note = Page("Quick", "<p id='p'>start</p>");
        QVERIFY(LoadAndWait(note));
        SelectContents("p");
        const std::string typed = "quick words typed just before the store, every one of them";
        // Unlike TypeText, this does not wait for the text to reach the page, which is the case
        // being tested.
        QTest::keyClicks(m_view->focusProxy(), QString::fromStdString(typed));
        QVERIFY(m_view->StoreNote());
        QVERIFY2(Text(note->m_content).find(typed) != std::string::npos,
                 Text(note->m_content).c_str());
    }

    // Opening and leaving a note without a change keeps it byte for byte and does not mark
    // the notebook modified; the same for a link note and a txt note.
    void unchangedNotesKeepTheirBytes() {
        // Upper-case tags, an unquoted attribute, an unclosed B and a non-ASCII byte, all of which
        // a round trip through a DOM could rewrite. The byte comparison shows that an unchanged
        // note is not rewritten.
        const std::string odd = "<HTML><BODY BGCOLOR=#fff><P>caf\xe9 <B>bold</P></BODY></HTML>";
        CNote* page = m_doc->Root()->NewNote("Legacy");
        page->m_strExt = "htm";
        page->m_content = Bytes(odd);
        CNote* text = m_doc->Root()->NewNote("Plain");
        text->m_strExt = "txt";
        text->m_content = Bytes("line one\r\n  <not html> & more\n");
        // The link note's source is a real file in the test directory, so the later check can read
        // it back.
        const std::string linked = m_dir->filePath("outside.htm").toStdString();
        {
            QFile file(QString::fromStdString(linked));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<p id='p'>outside</p>");
        }
        CNote* link = m_doc->Root()->NewNote("Link");
        link->m_storage = CNote::kLink;
        link->m_strExt = "htm";
        link->m_source = linked;
        // The flag is cleared after setup, so only the load and store loop below could set it.
        m_doc->SetModifiedFlag(false);
        // Each note is loaded and stored in turn. When the loop ends, the view still holds the
        // link note, and the checks that follow apply to it.
        for (CNote* note : {page, text, link}) {
            const std::vector<char> before = note->m_content;
            QVERIFY(LoadAndWait(note));
            QVERIFY(m_view->StoreNote());
            QCOMPARE(note->m_content, before);
        }
        QVERIFY(!m_doc->IsModified());
        // The link note is read-only: typing changes nothing outside.
        QCOMPARE(m_view->EditMode(), CNoteEditView::Mode::ReadOnly);
        QVERIFY(!m_view->StateOf(cmd::kBold).enabled);
        // The store reports success yet does not write to the linked file, which the read below
        // confirms.
        QVERIFY(m_view->StoreNote());
        QFile file(QString::fromStdString(linked));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("<p id='p'>outside</p>"));
    }

    // A txt note is edited as text and stored as the same plain text, never as HTML.
    void textNoteStaysText() {
        CNote* note = m_doc->Root()->NewNote("Plain");
        note->m_strExt = "txt";
        note->m_content = Bytes("a < b & c\n");
        QVERIFY(LoadAndWait(note));
        QCOMPARE(m_view->EditMode(), CNoteEditView::Mode::Text);
        // Moves the caret to the end of the textarea, so the keys below add to the text instead of
        // replacing it.
        Eval(
            "const t = document.querySelector('textarea'); t.focus();"
            " t.setSelectionRange(t.value.length, t.value.length); 1");
        QTest::keyClicks(m_view->focusProxy(), "<b>d</b>");
        QVERIFY(m_view->StoreNote());
        // The typed markup is stored as literal characters, not escaped and not turned into HTML.
        QCOMPARE(Text(note->m_content), std::string("a < b & c\n<b>d</b>"));
        QVERIFY(!m_view->StateOf(cmd::kBold).enabled);
    }

    // A write-protected notebook: nothing is edited, stored or marked modified.
    void writeProtectedStoresNothing() {
        CNote* note = Page("Protected", "<p id='p'>text</p>");
        const std::vector<char> before = note->m_content;
        // Protection is set before loading, so the view opens the note read-only.
        m_doc->Protection().SetPassword("secret", CDocProtected::kWriteProtected);
        QVERIFY(LoadAndWait(note));
        QCOMPARE(m_view->EditMode(), CNoteEditView::Mode::ReadOnly);
        // The DOM is changed by script, not by editing. The store still returns true, yet the
        // bytes stay the same.
        Eval("document.getElementById('p').textContent = 'changed'; 1");
        QVERIFY(m_view->StoreNote());
        QCOMPARE(note->m_content, before);
        QVERIFY(!m_doc->IsModified());
    }

    // The page's own scripts do not run in the editor and cannot reach it.
    void pageScriptsCannotReachTheEditor() {
        // If the inline script ran, it would change the title and try to bold through tsEditor.
        // The two checks below show that neither happened.
        CNote* note = Page("Scripted",
                           "<p id='p'>text</p><script>document.title = 'ran';"
                           "window.tsEditor && tsEditor.exec('bold');</script>");
        QVERIFY(LoadAndWait(note));
        QVERIFY(m_view->page()->title() != "ran");
        QCOMPARE(Eval("document.querySelectorAll('b').length").toInt(), 0);
    }

    // The page background: the automatic entry is the window-text colour; colours are
    // written as upper-case "#RRGGBB".
    void backgroundColours() {
        CNote* note = Page("Colours", "<p id='p'>text</p>");
        QVERIFY(LoadAndWait(note));
        SelectContents("p");
        CommandScope scope;
        m_view->AddCommands(scope);
        // Entry 16 is checked against the palette's WindowText colour, upper-cased to match the
        // "#RRGGBB" form.
        QVERIFY(scope.RunIfEnabled(cmd::kBackColourFirst + 16));
        QTRY_COMPARE_WITH_TIMEOUT(
            Eval("document.body.getAttribute('bgcolor')").toString(),
            QApplication::palette().color(QPalette::WindowText).name().toUpper(), kTimeout);
        QVERIFY(scope.StateOf(cmd::kBackColourFirst + 16).checked);
        QVERIFY(scope.RunIfEnabled(cmd::kBackColourFirst + 9));
        QTRY_COMPARE_WITH_TIMEOUT(Eval("document.body.getAttribute('bgcolor')").toString(),
                                  QString("#FF0000"), kTimeout);
        // Choosing entry 9 unchecks the automatic entry, so only one background entry is checked
        // at a time.
        QVERIFY(!scope.StateOf(cmd::kBackColourFirst + 16).checked);
    }

    // Text colour: the menu checks the current colour's entry, and none for any other.
    void textColourMenuChecks() {
        CNote* note = Page("Text colours",
                           "<p id='p'><span style='color:#123456'>odd</span> "
                           "<span id='red' style='color:red'>red</span></p>");
        QVERIFY(LoadAndWait(note));
        CommandScope scope;
        m_view->AddCommands(scope);
        SelectContents("p span");
        // RefreshState asks the page for the state again. The first span's colour, 0x123456, is
        // not on the menu, so no entry is checked.
        m_view->RefreshState();
        QTRY_VERIFY_WITH_TIMEOUT(m_view->State().foreColour == 0x123456, kTimeout);
        for (int i = 0; i < cmd::kColourCount; ++i)
            QVERIFY(!scope.StateOf(cmd::kTextColourFirst + i).checked);
        SelectContents("#red");
        // Entry 9 is the one for red, the same index that gave #FF0000 for the background.
        QTRY_VERIFY_WITH_TIMEOUT(scope.StateOf(cmd::kTextColourFirst + 9).checked, kTimeout);
    }

    // The font boxes: index 0 is page size 1; a mixed selection reports itself.
    void fontBoxes() {
        CNote* note = Page("Fonts",
                           "<p id='p'><font face='Courier'>a</font> "
                           "<font face='Arial' size=5>b</font></p>");
        QVERIFY(LoadAndWait(note));
        SelectContents("p");
        m_view->RefreshState();
        // The selection covers two faces and two sizes, so both mixed flags are set.
        QTRY_VERIFY_WITH_TIMEOUT(m_view->State().mixedName && m_view->State().mixedSize, kTimeout);
        // Box index 0 turns into size="1", so box indexes are the page sizes minus one.
        m_view->SetFontSize(0);
        QTRY_VERIFY_WITH_TIMEOUT(
            Eval("document.querySelectorAll('font[size=\"1\"]').length > 0").toBool(), kTimeout);
    }

    // Tables: the empty caption makes none; cells are added and removed at the selection.
    void tableCommands() {
        CNote* note = Page("Table", "<p id='p'>before</p>");
        QVERIFY(LoadAndWait(note));
        SelectContents("p");
        // 2 rows by 3 columns makes 6 cells. The onclick attribute is dropped from the table, and
        // the empty caption argument adds no caption.
        QVERIFY(Eval("tsEditor.insertTable(2, 3, 'border=1 onclick=alert(1)', 'bgcolor=white', '')")
                    .toBool());
        QCOMPARE(Eval("document.querySelectorAll('caption').length").toInt(), 0);
        QCOMPARE(Eval("document.querySelectorAll('td').length").toInt(), 6);
        QCOMPARE(Eval("document.querySelector('table').getAttribute('onclick')").toString(),
                 QString());
        CommandScope scope;
        m_view->AddCommands(scope);
        SelectContents("td");
        m_view->RefreshState();
        QTRY_VERIFY_WITH_TIMEOUT(scope.StateOf(cmd::kInsertRow).enabled, kTimeout);
        // Inserting a row turns 2 rows into 3, which is 9 cells.
        QVERIFY(scope.RunIfEnabled(cmd::kInsertRow));
        QTRY_COMPARE_WITH_TIMEOUT(Eval("document.querySelectorAll('tr').length").toInt(), 3,
                                  kTimeout);
        // Deleting the selected column leaves 3 rows of 2 cells, so 6 remain. The two undos then
        // bring back 9 cells and then 2 rows.
        QVERIFY(scope.RunIfEnabled(cmd::kDeleteColumns));
        QTRY_COMPARE_WITH_TIMEOUT(Eval("document.querySelectorAll('td').length").toInt(), 6,
                                  kTimeout);
        // Each change is one step of undo.
        QVERIFY(scope.RunIfEnabled(cmd::kEditUndo));
        QTRY_COMPARE_WITH_TIMEOUT(Eval("document.querySelectorAll('td').length").toInt(), 9,
                                  kTimeout);
        QVERIFY(scope.RunIfEnabled(cmd::kEditUndo));
        QTRY_COMPARE_WITH_TIMEOUT(Eval("document.querySelectorAll('tr').length").toInt(), 2,
                                  kTimeout);
    }

    // Paragraph styles: the menu checks the current one, and a chosen one is stored.
    void paragraphStyles() {
        CNote* note = Page("Styles", "<p id='p'>words</p>");
        QVERIFY(LoadAndWait(note));
        CommandScope scope;
        m_view->AddCommands(scope);
        SelectContents("#p");
        m_view->RefreshState();
        // A plain p checks the first style entry. Entry 2 is then applied and is found as an h2 in
        // the stored note.
        QTRY_VERIFY_WITH_TIMEOUT(scope.StateOf(cmd::kStyleFirst).checked, kTimeout);
        QVERIFY(scope.RunIfEnabled(cmd::kStyleFirst + 2));
        QTRY_VERIFY_WITH_TIMEOUT(scope.StateOf(cmd::kStyleFirst + 2).checked, kTimeout);
        QVERIFY(!scope.StateOf(cmd::kStyleFirst).checked);
        QVERIFY(m_view->StoreNote());
        QVERIFY(Text(note->m_content).find("<h2") != std::string::npos);
    }

    // A picture pasted from the clipboard is stored as an attachment of the note.
    void pastedPictureBecomesAttachment() {
        CNote* note = Page("Picture", "<p id='p'>see</p>");
        QVERIFY(LoadAndWait(note));
        SelectContents("p");
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // setMimeData takes ownership of the QMimeData, so it is not deleted here.
        auto* data = new QMimeData;
        data->setImageData(image);
        QApplication::clipboard()->setMimeData(data);
        CommandScope scope;
        m_view->AddCommands(scope);
        QVERIFY(scope.RunIfEnabled(cmd::kEditPaste));
        // naturalWidth 6 matches the width of the image that was made, so the pasted picture has
        // loaded.
        QTRY_COMPARE_WITH_TIMEOUT(
            Eval("document.images.length ? document.images[0].naturalWidth : 0").toInt(), 6,
            kTimeout);
        QVERIFY(m_view->StoreNote());
        QCOMPARE(note->m_attachments.size(), std::size_t(1));
        const std::string stored = Text(note->m_content);
        // The stored page refers to the attachment by the name kept in m_attachments.
        QVERIFY2(stored.find(note->m_attachments.front()) != std::string::npos, stored.c_str());
    }

    // Positioning: absolute, locked, in front and behind, nudged; the display aids stay
    // out of the stored page.
    void positioningAndDisplayAids() {
        CNote* note = Page("Layout", "<div id='box'>box</div><p id='p'>text</p>");
        // Borders are turned on before loading so that the display aids are in the page. The
        // stored note must then contain no "dotted".
        m_settings.Change([](CAppOption& o) { o.m_showBorders = true; });
        QVERIFY(LoadAndWait(note));
        CommandScope scope;
        m_view->AddCommands(scope);
        SelectContents("#box");
        m_view->RefreshState();
        QTRY_VERIFY_WITH_TIMEOUT(scope.StateOf(cmd::kMakeAbsolute).enabled, kTimeout);
        // Stacking order is not offered until the element is positioned absolutely.
        QVERIFY(!scope.StateOf(cmd::kBringToFront).enabled);
        QVERIFY(scope.RunIfEnabled(cmd::kMakeAbsolute));
        QTRY_VERIFY_WITH_TIMEOUT(scope.StateOf(cmd::kMakeAbsolute).checked, kTimeout);
        QVERIFY(scope.RunIfEnabled(cmd::kBehindText));
        QTRY_VERIFY_WITH_TIMEOUT(scope.StateOf(cmd::kBehindText).checked, kTimeout);
        QVERIFY(scope.RunIfEnabled(cmd::kBringToFront));
        QTRY_VERIFY_WITH_TIMEOUT(
            Eval("parseInt(document.getElementById('box').style.zIndex)").toInt() > 0, kTimeout);
        // Moves the box by 5 and -3. The new left value is read and then looked for in the stored
        // page.
        QVERIFY(Eval("tsEditor.position('nudge', 5, -3)").toBool());
        const int left = Eval("parseInt(document.getElementById('box').style.left)").toInt();
        QVERIFY(scope.RunIfEnabled(cmd::kLockElement));
        QTRY_VERIFY_WITH_TIMEOUT(scope.StateOf(cmd::kLockElement).checked, kTimeout);
        // The display aids live in one adopted style sheet, not in the DOM, so storing the page
        // leaves them out.
        QCOMPARE(Eval("document.adoptedStyleSheets.length").toInt(), 1);
        QVERIFY(m_view->StoreNote());
        const std::string stored = Text(note->m_content);
        QVERIFY2(stored.find("position: absolute") != std::string::npos, stored.c_str());
        QVERIFY(stored.find("left: " + std::to_string(left) + "px") != std::string::npos);
        QVERIFY(stored.find("dotted") == std::string::npos);
    }

    // The link dialog is filled from the link at the selection; a link is made around
    // the selected text, or as its own text at the caret.
    void linksAtTheSelection() {
        CNote* note =
            Page("Links", "<p id='p'>plain <a id='a' href='tessely:7 = Seven'>seven</a></p>");
        QVERIFY(LoadAndWait(note));
        SelectContents("#a");
        QCOMPARE(Eval("tsEditor.linkAtSelection()").toString(), QString("tessely:7 = Seven"));
        // Selects the first 5 characters of the text node, "plain", outside any link.
        // linkAtSelection then returns the selected text.
        Eval(
            "(function(){const t = document.getElementById('p').firstChild;"
            " const r = document.createRange(); r.setStart(t, 0); r.setEnd(t, 5);"
            " const s = document.getSelection(); s.removeAllRanges(); s.addRange(r); return "
            "1;})()");
        QCOMPARE(Eval("tsEditor.linkAtSelection()").toString(), QString("plain"));
        // The link is made around the selected text, so its text content stays "plain".
        QVERIFY(Eval("tsEditor.createLink('http://example.com/')").toBool());
        QCOMPARE(Eval("document.querySelector('a[href=\"http://example.com/\"]').textContent")
                     .toString(),
                 QString("plain"));
    }

    // The find bar counts the matches in the page.
    void findBarFindsText() {
        CNote* note = Page("Find", "<p>needle one</p><p>needle two</p><p>hay</p>");
        QVERIFY(LoadAndWait(note));
        FindBar bar(m_view.get());
        QSignalSpy searched(&bar, &FindBar::searched);
        bar.Open(QStringLiteral("needle"));
        // Two paragraphs hold "needle", so the count is 2. Changing the field starts a new search
        // that finds 0.
        QTRY_VERIFY_WITH_TIMEOUT(bar.Matches() == 2, kTimeout);
        bar.Field()->setText(QStringLiteral("absent"));
        QTRY_COMPARE_WITH_TIMEOUT(bar.Matches(), 0, kTimeout);
    }

    // A new note starts empty and takes what is written into it.
    void emptyNewNoteCanBeWritten() {
        CNote* note = m_doc->Root()->NewNote("New");
        note->m_strExt = "htm";
        QVERIFY(LoadAndWait(note));
        QVERIFY(m_view->EditingPossible());
        // Focus goes to both the view and its focus proxy before the script writes into the empty
        // body.
        m_view->setFocus();
        m_view->focusProxy()->setFocus();
        QVERIFY(
            Eval("document.body.focus(); document.execCommand('insertText', false, 'first words')")
                .toBool());
        QVERIFY(m_view->StoreNote());
        QVERIFY(Text(note->m_content).find("first words") != std::string::npos);
    }

    // A store that cannot write keeps the note as it was and says so; the edits stay in
    // the page for the next try.
    void failedStoreKeepsTheNote() {
        CNote* note = Page("Blocked", "<p id='p'>old</p>");
        QVERIFY(LoadAndWait(note));
        QVERIFY(Eval("document.getElementById('p').textContent = 'new'; 1").toInt() == 1);
        const std::vector<char> before = note->m_content;
        // Something that is no file stands where the page is to be written.
        std::filesystem::remove(note->m_workingFile);
        std::filesystem::create_directory(note->m_workingFile);
        QVERIFY(!m_view->StoreNote());
        QCOMPARE(note->m_content, before);
        QVERIFY(!m_doc->IsModified());
        // With the directory gone, the next store writes the edit that stayed in the page.
        std::filesystem::remove(note->m_workingFile);
        QVERIFY(m_view->StoreNote());
        QVERIFY(Text(note->m_content).find("new") != std::string::npos);
    }

private:
    // Builds a full HTML note under the root, with the given title and body.
    CNote* Page(const std::string& title, const std::string& body) {
        CNote* note = m_doc->Root()->NewNote(title);
        note->m_strExt = "htm";
        note->m_content = Bytes("<html><head><title>" + title + "</title></head><body>" + body +
                                "</body></html>");
        return note;
    }

    // Both spies are made before LoadNote, so signals sent during the call are still caught.
    // pageLoaded's first argument must be true.
    bool LoadAndWait(CNote* note) {
        QSignalSpy loaded(m_view.get(), &CNoteEditView::pageLoaded);
        QSignalSpy states(m_view.get(), &CNoteEditView::statesChanged);
        if (!m_view->LoadNote(note, *m_doc)) return false;
        if (!loaded.wait(kTimeout) || !loaded.front().front().toBool()) return false;
        // What the commands may do arrives just after.
        return QTest::qWaitFor([&] { return !states.isEmpty(); }, kTimeout);
    }

    // runJavaScript returns at once. qWaitFor runs the event loop until the callback has stored
    // the result. On a timeout, the invalid QVariant is returned and a warning is printed.
    QVariant Run(const std::string& script, QWebEngineScript::ScriptWorldId world) {
        QVariant result;
        bool done = false;
        m_view->page()->runJavaScript(QString::fromStdString(script), world,
                                      [&](const QVariant& value) {
                                          result = value;
                                          done = true;
                                      });
        if (!QTest::qWaitFor([&] { return done; }, kTimeout)) qWarning("script timed out");
        return result;
    }
    // ApplicationWorld shares the DOM with the page but not its script globals. tsEditor is
    // reached from this world.
    QVariant Eval(const std::string& script) {
        return Run(script, QWebEngineScript::ApplicationWorld);
    }

    // The selector is spliced into a single-quoted script string. If nothing matches, the script
    // returns false and the check fails.
    void SelectContents(const std::string& selector) {
        m_view->setFocus();
        m_view->focusProxy()->setFocus();
        QVERIFY(Eval("(function(){const e = document.querySelector('" + selector +
                     "'); if (!e) return false; const r = document.createRange();"
                     " r.selectNodeContents(e); const s = document.getSelection();"
                     " s.removeAllRanges(); s.addRange(r); return true;})()")
                    .toBool());
    }

    // Waits until the typed text appears in the body. The text is spliced into a quoted script
    // string, just as in SelectContents.
    void TypeText(const std::string& text) {
        QTest::keyClicks(m_view->focusProxy(), QString::fromStdString(text));
        QTRY_VERIFY_WITH_TIMEOUT(
            Eval("document.body.textContent.indexOf('" + text + "') >= 0").toBool(), kTimeout);
    }

    LanguageResources m_language;
    test::RecordingMessages m_messages;
    // Members are destroyed in reverse order, so m_settings and m_messages outlive the context,
    // document and view built from them.
    AppSettings m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ViewContext> m_context;
    std::unique_ptr<CTesselyDoc> m_doc;
    std::unique_ptr<CNoteEditView> m_view;
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("TESSELY_HOME", home.path().toUtf8());
    RegisterWebSchemes();
    // Qt WebEngine needs this attribute set before the QApplication is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    NoteEditorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NoteEditorTest.moc"
