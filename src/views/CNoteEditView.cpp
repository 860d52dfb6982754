/*
 * Hosts one note at a time in a web engine view: HTML notes are edited in place, UTF-8 text notes
 * are edited as plain text, and link notes and all other files are shown read-only. LoadNote picks
 * the mode, writes the note's file into the working folder when needed, installs the editor start
 * script and loads the page. OnLoadFinished then marks the view loaded and asks the script for its
 * state, which ApplyState turns into the PageState the commands read. StoreNote waits until the
 * page has seen each key press counted by eventFilter, serialises a changed page, writes it and
 * reloads the note from that file. The document's deletion callbacks close the view when its note
 * goes away.
 */
#include "views/CNoteEditView.h"

#include <QApplication>
#include <QChildEvent>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <filesystem>

#include "content/AsciiText.h"
#include "content/NoteFiles.h"
#include "content/ResourceCapture.h"
#include "content/Url.h"
#include "model/ByteIO.h"
#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "model/FileUtil.h"
#include "platform/qt/WebScheme.h"
#include "views/AppSettings.h"
#include "views/CommandIds.h"
#include "views/CommandRegistry.h"
#include "views/EditorValues.h"
#include "views/FindBar.h"
#include "views/PageKeys.h"
#include "views/QuietWebPage.h"
#include "views/SpellCheck.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

// Q_INIT_RESOURCE may not be used inside a namespace, so the call sits in a file-level function
// outside tessely.
static void InitEditorResources() { Q_INIT_RESOURCE(editor); }

namespace tessely {

namespace {

// Nothing an edited page stores outlives the process; pages never save files.
QWebEngineProfile* EditorProfile() {
    // Created once on first use and shared by every editor view; parented to the application
    // object so it lives as long as that does. Downloads are cancelled as soon as they are
    // requested.
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(qApp);
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        InstallNoteSchemeHandler(*p);
        ApplySpellCheck(*p);
        QObject::connect(p, &QWebEngineProfile::downloadRequested,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });
        return p;
    }();
    return profile;
}

// Read once from the compiled-in resource. If the resource cannot be opened this is empty, and the
// start script then holds only the tsEditor.start call.
const QString& EditorScript() {
    static const QString script = [] {
        InitEditorResources();
        QFile file(QStringLiteral(":/editor/editor.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return script;
}

// Turns a link note's source into what the editor may load. http and https are used as written,
// file URLs become local paths (an empty path gives an invalid URL), and other schemes are
// refused. A string that does not parse but starts with '/' is taken as a local absolute path. An
// invalid result makes LoadNote show a blank page.
QUrl LinkLocation(const std::string& location) {
    Url parsed;
    if (ParseUrl(location, parsed)) {
        if (parsed.scheme == "http" || parsed.scheme == "https")
            return QUrl::fromEncoded(QByteArray::fromStdString(location));
        if (parsed.scheme == "file") {
            std::string path = FileUrlToPath(location);
            return path.empty() ? QUrl() : QUrl::fromLocalFile(QString::fromStdString(path));
        }
        return QUrl();
    }
    if (!location.empty() && location.front() == '/')
        return QUrl::fromLocalFile(QString::fromStdString(location));
    return QUrl();
}

// A stateless decoder judges the whole buffer in one call; the decoded text is thrown away and
// only the error flag counts, so empty content counts as valid.
bool IsValidUtf8(const std::vector<char>& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

}  // namespace

// Navigation goes through DecideNavigation. Each request goes through PageMayRequest with the
// folder and offline flag read at request time, so loading another note changes what may be
// fetched.
CNoteEditView::CNoteEditView(ViewContext& context, QWidget* parent)
    : QWebEngineView(parent), m_context(context) {
    auto* page =
        new QuietWebPage(EditorProfile(), this,
                         [this](const QUrl& url, QWebEnginePage::NavigationType, bool isMainFrame) {
                             return DecideNavigation(url, isMainFrame);
                         });
    page->setUrlRequestInterceptor(new RequestGate(this, [this](const QUrl& url, bool mainFrame) {
        return PageMayRequest(url, mainFrame, m_folder, m_context.Offline());
    }));
    QWebEngineSettings* s = page->settings();
    // The page's own scripts never run here; the editor's world runs regardless.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Lets a note's page show pictures and other files kept as files, while local pages may still
    // not reach remote addresses.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    setPage(page);

    // Single-shot with 30 ms, restarted by RefreshState: a burst of key releases, clicks and
    // selection changes asks the script for its state only once.
    m_stateTimer.setSingleShot(true);
    m_stateTimer.setInterval(30);
    connect(&m_stateTimer, &QTimer::timeout, this, [this] {
        if (!m_loaded) return;
        RunScript(QStringLiteral("window.tsEditor ? tsEditor.state() : null"),
                  [this](const QVariant& value) { ApplyState(value); });
    });
    connect(this, &QWebEngineView::loadFinished, this, &CNoteEditView::OnLoadFinished);
    connect(&m_context.Settings(), &AppSettings::changed, this, [this](AppSettings::Key key) {
        if (key == AppSettings::Key::EditorDisplay) ApplyEditOptions();
    });
    connect(page, &QWebEnginePage::selectionChanged, this, &CNoteEditView::RefreshState);
}

CNoteEditView::~CNoteEditView() {
    // Set first, so script answers that arrive while the view is being destroyed are dropped in
    // RunScript.
    m_closing = true;
    m_stateTimer.stop();
    if (m_doc) m_doc->RemoveDeletionListener(this);
}

// Moves the deletion-listener registration to doc. The same doc is a no-op, so the view is never
// registered twice.
void CNoteEditView::Watch(CTesselyDoc* doc) {
    if (doc == m_doc) return;
    if (m_doc) m_doc->RemoveDeletionListener(this);
    m_doc = doc;
    if (m_doc) m_doc->AddDeletionListener(this);
}

bool CNoteEditView::IsWriteProtected() const {
    return m_doc && m_doc->Protection().IsWriteProtected();
}

bool CNoteEditView::EditingPossible() const {
    // The script's editable flag is part of this, so nothing can edit until ApplyState has run
    // after a load.
    return m_note && m_loaded && !IsWriteProtected() &&
           (m_mode == Mode::Html || m_mode == Mode::Text) && m_state.editable;
}

bool CNoteEditView::LoadNote(CNote* note, CTesselyDoc& doc) {
    // Every per-note field is reset before the new note is examined, so a failed load leaves no
    // old folder, working file or state behind. Returns false when a blank page is shown instead.
    Watch(&doc);
    m_note = note;
    m_loaded = false;
    m_plainText.clear();
    m_workingFile.clear();
    m_folder.clear();
    m_state = PageState{};
    m_backColourEntry = -1;
    if (!note) {
        LoadBlank();
        return false;
    }
    if (note->m_storage == CNote::kLink) {
        // Never written: the editor does not touch what a link note points to.
        QUrl url = LinkLocation(note->m_source);
        if (!url.isValid()) {
            LoadBlank();
            return false;
        }
        m_mode = Mode::ReadOnly;
        // A local link sets the folder its frames may load from; a remote link leaves it empty.
        m_folder = url.isLocalFile() ? QFileInfo(url.toLocalFile()).absolutePath() : QString();
        m_ownUrl = url;
        // Lets DecideNavigation accept exactly this one main-frame navigation.
        m_ownLoadPending = true;
        InstallStartScript();
        page()->load(url);
        return true;
    }
    std::string path = GetNoteFilePath(*note, m_context.Working());
    std::error_code ec;
    // An existing file is used as it is unless the note is flagged for capture; otherwise
    // SaveNoteToFile writes it first. With an empty path or a failed write, a blank page is shown
    // and the note is dropped.
    bool ready =
        !path.empty() && ((std::filesystem::exists(path, ec) && !note->m_captureFlag) ||
                          SaveNoteToFile(*note, &m_context.Working(), std::string(), false));
    if (!ready) {
        LoadBlank();
        m_note = nullptr;
        return false;
    }
    const QString file = QString::fromStdString(path);
    m_folder = QFileInfo(file).absolutePath();
    const std::string ext = LowerAscii(note->m_strExt);
    const bool writable = !IsWriteProtected();
    if (ext == "txt") {
        // Text that is not UTF-8 is shown but not edited: a store would change its bytes.
        bool utf8 = IsValidUtf8(note->m_content);
        // For example, UTF-8 text in a write-protected notebook is ReadOnly: it is shown, but no
        // working file is set, so StoreNote returns early.
        m_mode = writable && utf8 ? Mode::Text : Mode::ReadOnly;
        // Latin-1 maps each byte to one character, so text that is not UTF-8 still shows in full.
        m_plainText =
            utf8 ? QString::fromUtf8(note->m_content.data(), qsizetype(note->m_content.size()))
                 : QString::fromLatin1(note->m_content.data(), qsizetype(note->m_content.size()));
        if (m_mode == Mode::Text) m_workingFile = file;
        m_ownUrl = QUrl();
        m_ownLoadPending = true;
        InstallStartScript();
        // The text itself goes to the start script, not into the markup. The folder base, with its
        // trailing slash, makes relative references resolve inside the note's folder. The data URL
        // this load produces is what DecideNavigation accepts while the own URL is empty.
        page()->setHtml(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                       "</head><body></body></html>"),
                        QUrl::fromLocalFile(m_folder + QLatin1Char('/')));
        return true;
    }
    // Any other extension, and htm or html when the notebook is write-protected, is loaded
    // straight from the file as ReadOnly.
    m_mode = writable && (ext == "htm" || ext == "html") ? Mode::Html : Mode::ReadOnly;
    if (m_mode == Mode::Html) m_workingFile = file;
    m_ownUrl = QUrl::fromLocalFile(file);
    m_ownLoadPending = true;
    InstallStartScript();
    page()->load(m_ownUrl);
    return true;
}

void CNoteEditView::LoadBlank() {
    // The start script is removed so the blank page gets no editor. The pending own load with an
    // empty URL lets the data URL of setHtml through. m_note is left for callers to clear.
    m_mode = Mode::None;
    m_loaded = false;
    m_ownUrl = QUrl();
    m_ownLoadPending = true;
    RemoveStartScript();
    page()->setHtml(QStringLiteral("<html><body></body></html>"),
                    QUrl(QStringLiteral("tessely:editor")));
}

void CNoteEditView::Close() {
    // The note is cleared first, so the blank page's load reports false in OnLoadFinished.
    // statesChanged lets the commands catch up with the empty state.
    m_note = nullptr;
    m_workingFile.clear();
    LoadBlank();
    m_state = PageState{};
    emit statesChanged();
}

void CNoteEditView::InstallStartScript() {
    RemoveStartScript();
    // The page becomes editable as soon as its document is there, without waiting for
    // its pictures, and before the load is reported.
    const QString mode = m_mode == Mode::Html    ? QStringLiteral("html")
                         : m_mode == Mode::Text  ? QStringLiteral("text")
                         : m_plainText.isEmpty() ? QStringLiteral("none")
                                                 : QStringLiteral("text");
    const bool readOnly = m_mode == Mode::ReadOnly;
    QWebEngineScript script;
    script.setName(QStringLiteral("tessely-editor"));
    // The application world keeps the editor apart from the page's own scripts, which are
    // disabled.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(EditorScript() +
                         QStringLiteral("\n;tsEditor.start(%1, %2, %3);")
                             .arg(ScriptString(mode), ScriptString(m_plainText),
                                  readOnly ? QStringLiteral("true") : QStringLiteral("false")));
    page()->scripts().insert(script);
    if (m_mode == Mode::Html) {
        // Editable from its first element on: switching a whole laid-out page to editing
        // afterwards costs the engine a second pass over it.
        QWebEngineScript early;
        // This uses the same name as the main script, so RemoveStartScript takes both away.
        early.setName(QStringLiteral("tessely-editor"));
        early.setInjectionPoint(QWebEngineScript::DocumentCreation);
        early.setWorldId(QWebEngineScript::ApplicationWorld);
        early.setRunsOnSubFrames(false);
        early.setSourceCode(QStringLiteral("document.designMode = 'on';"));
        page()->scripts().insert(early);
    }
}

void CNoteEditView::RemoveStartScript() {
    // Every script with the editor's name is removed, so repeated loads never pile up start
    // scripts.
    const QList<QWebEngineScript> old = page()->scripts().find(QStringLiteral("tessely-editor"));
    for (const QWebEngineScript& script : old) page()->scripts().remove(script);
}

void CNoteEditView::OnLoadFinished(bool ok) {
    if (!m_note || m_mode == Mode::None || !ok) {
        emit pageLoaded(false);
        return;
    }
    // m_loaded must be set before ApplyEditOptions, which returns early otherwise. The key count
    // starts again at zero for the new page.
    m_loaded = true;
    m_keysSent = 0;
    ApplyEditOptions();
    emit pageLoaded(true);
    // What the commands may do follows as soon as the page answers.
    RunScript(QStringLiteral("window.tsEditor ? tsEditor.state() : null"),
              [this](const QVariant& value) { ApplyState(value); });
}

void CNoteEditView::ApplyEditOptions() {
    // The border and detail aids are applied only to HTML pages being edited; they follow the
    // EditorDisplay setting through the connection made in the constructor.
    if (!m_loaded || m_mode != Mode::Html) return;
    const CAppOption& options = m_context.Settings().Options();
    RunScript(QStringLiteral("window.tsEditor && tsEditor.showAids(%1, %2)")
                  .arg(options.m_showBorders ? QStringLiteral("true") : QStringLiteral("false"),
                       options.m_showDetails ? QStringLiteral("true") : QStringLiteral("false")));
}

// The text is wrapped in a one-element JSON array and the brackets are cut off, leaving one quoted
// string. For example, a"b becomes ["a\"b"] and then "a\"b".
QString CNoteEditView::ScriptString(const QString& text) {
    // A JSON string is a valid script string literal once U+2028/9 are escaped.
    QString json =
        QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    json = json.mid(1, json.size() - 2);
    json.replace(QChar(0x2028), QStringLiteral("\\u2028"))
        .replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return json;
}

void CNoteEditView::RunScript(const QString& script,
                              const std::function<void(const QVariant&)>& done) {
    // With no callback, the script runs and any answer is ignored.
    if (!done) {
        page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
        return;
    }
    // The engine may answer while the view is going (its page goes with it): the answer
    // is then dropped.
    QPointer<CNoteEditView> self(this);
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [self, done](const QVariant& value) {
                              if (self && !self->m_closing) done(value);
                          });
}

// Runs a nested event loop until the answer comes or timeoutMs passes, returning an invalid
// QVariant on a timeout. User input is held back meanwhile, so no key reaches the page during the
// wait. An answer that comes after this returns finds the guard null and touches nothing.
QVariant CNoteEditView::RunScriptAndWait(const QString& script, int timeoutMs) {
    QEventLoop loop;
    QVariant result;
    bool answered = false;
    QPointer<QEventLoop> guard(&loop);
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [&result, &answered, guard](const QVariant& value) {
                              if (!guard) return;
                              result = value;
                              answered = true;
                              guard->quit();
                          });
    if (!answered) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return answered ? result : QVariant();
}

bool CNoteEditView::StoreNote() {
    // True means nothing failed. A view with no loaded, editable, writable working page, or a note
    // not in the normal import state, stores nothing. False means the note changed during a wait,
    // the script did not answer, or the write or reload failed.
    if (!m_note || !m_loaded || m_storing) return true;
    if (m_mode != Mode::Html && m_mode != Mode::Text) return true;
    if (IsWriteProtected() || m_workingFile.isEmpty()) return true;
    // A note being fetched again gets its page from the import, never from here.
    if (m_note->GetImportState() != CNote::kNormal) return true;
    // Nested event loops below can deliver events that call StoreNote again; the flag refuses
    // those, and Reset clears it on every return.
    m_storing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_storing};
    // Another note can be loaded while a nested loop runs, so each wait is followed by a check
    // that the note is still this one.
    CNote* note = m_note;
    // Key presses travel to the page apart from scripts and may still be on their way.
    for (int tries = 0; tries < 40; ++tries) {
        // Up to 40 rounds with a 50 ms pause between them. For example, with m_keysSent at 5 and
        // the script reporting 3, it pauses and asks again. It stops once the count is reached, on
        // no answer, or on -1 when no editor is present.
        QVariant seen = RunScriptAndWait(QStringLiteral("window.tsEditor ? tsEditor.keys() : -1"));
        if (!seen.isValid() || seen.toInt() < 0 || seen.toInt() >= m_keysSent || note != m_note)
            break;
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (note != m_note) return false;
    // Only a changed page is written: a note opened and left as it was keeps its bytes.
    const QVariant changed =
        RunScriptAndWait(QStringLiteral("window.tsEditor ? tsEditor.changed() : false"));
    if (note != m_note || !changed.isValid()) return false;
    if (!changed.toBool()) return true;
    QVariant value = RunScriptAndWait(QStringLiteral("tsEditor.serialise()"));
    if (note != m_note || !value.isValid()) return false;
    const QString page = value.toString();
    const QByteArray bytes = page.toUtf8();
    const std::string path = m_workingFile.toStdString();
    std::string error;
    // The working file is replaced whole, so a failed write leaves the previous page on disk.
    if (!AtomicWriteFile(
            path, [&](ByteSink& sink) { sink.Write(bytes.constData(), std::size_t(bytes.size())); },
            error)) {
        return false;
    }
    bool ok;
    if (m_mode == Mode::Html) {
        CaptureSettings settings;
        const CAppOption& options = m_context.Settings().Options();
        // Negative limits from the options become 0. For example, m_maxCaptureResources of -1
        // gives maxResources 0.
        settings.maxTotalBytes =
            std::uint64_t(std::max<std::int64_t>(0, options.m_maxCaptureBytes));
        settings.maxResources = std::size_t(std::max(0, options.m_maxCaptureResources));
        ok = ReloadAndCapture(*note, path, settings, &error);
    } else {
        ok = ReloadFromFile(*note, path, &error);
    }
    if (!ok) return false;
    // This runs only after the note has taken in the new bytes; the notebook is then marked
    // modified.
    RunScriptAndWait(QStringLiteral("tsEditor.stored()"));
    m_doc->SetModifiedFlag(true);
    return true;
}

void CNoteEditView::RefreshState() {
    // Before a load finishes there is no script to ask, so nothing is scheduled.
    if (m_loaded) m_stateTimer.start();
}

void CNoteEditView::ApplyState(const QVariant& value) {
    // Missing keys read as false, 0 or empty. A null answer, given when no editor is present,
    // makes every field false, so EditingPossible stays false. foreColour is -1 when the key is
    // absent.
    const QVariantMap map = value.toMap();
    PageState s;
    s.editable = map.value(QStringLiteral("editable")).toBool();
    const QVariantMap latched = map.value(QStringLiteral("latched")).toMap();
    const QVariantMap enabled = map.value(QStringLiteral("enabled")).toMap();
    s.bold = latched.value(QStringLiteral("bold")).toBool();
    s.italic = latched.value(QStringLiteral("italic")).toBool();
    s.underline = latched.value(QStringLiteral("underline")).toBool();
    s.center = latched.value(QStringLiteral("justifyCenter")).toBool();
    s.left = latched.value(QStringLiteral("justifyLeft")).toBool();
    s.right = latched.value(QStringLiteral("justifyRight")).toBool();
    s.bullets = latched.value(QStringLiteral("insertUnorderedList")).toBool();
    s.numbers = latched.value(QStringLiteral("insertOrderedList")).toBool();
    s.canIndent = enabled.value(QStringLiteral("indent")).toBool();
    s.canOutdent = enabled.value(QStringLiteral("outdent")).toBool();
    s.hasSelection = map.value(QStringLiteral("hasSelection")).toBool();
    s.textSelection = map.value(QStringLiteral("textSelection")).toBool();
    s.inCell = map.value(QStringLiteral("inCell")).toBool();
    s.canPosition = map.value(QStringLiteral("canPosition")).toBool();
    s.absolute = map.value(QStringLiteral("absolute")).toBool();
    s.locked = map.value(QStringLiteral("locked")).toBool();
    s.behindText = map.value(QStringLiteral("behindText")).toBool();
    s.mixedName = map.value(QStringLiteral("mixedName")).toBool();
    s.mixedSize = map.value(QStringLiteral("mixedSize")).toBool();
    s.fontName = map.value(QStringLiteral("fontName")).toString();
    s.fontSize = map.value(QStringLiteral("fontSize")).toInt();
    s.foreColour = map.contains(QStringLiteral("foreColor"))
                       ? map.value(QStringLiteral("foreColor")).toInt()
                       : -1;
    s.formatBlock = map.value(QStringLiteral("formatBlock")).toString();
    m_state = s;
    emit statesChanged();
    m_context.Commands().StatesChanged();
}

bool CNoteEditView::DecideNavigation(const QUrl& url, bool isMainFrame) {
    if (isMainFrame && m_ownLoadPending) {
        bool ours = m_ownUrl.isEmpty() ? url.scheme() == QLatin1String("data")
                                       : url.adjusted(QUrl::RemoveFragment) ==
                                             m_ownUrl.adjusted(QUrl::RemoveFragment);
        if (ours) {
            m_ownLoadPending = false;
            return true;
        }
    }
    // Frames of the page show what they showed; nothing leaves the page being edited.
    if (!isMainFrame) {
        // Sub-frames may load web addresses unless the context is offline.
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            return !m_context.Offline();
        return scheme == QLatin1String("about") || scheme == QLatin1String("data") ||
               LiesInFolder(url, m_folder);
    }
    return false;
}

void CNoteEditView::BeforeDelete(const CNoteItem* item) {
    // Closes when the note itself is deleted, or a category it lies under.
    if (!m_note) return;
    const auto* category = dynamic_cast<const CNoteCata*>(item);
    if (item == m_note || (category && m_note->IsDescendantOf(category))) Close();
}

void CNoteEditView::BeforeEmpty(const CNoteCata* category) {
    if (m_note && m_note->IsDescendantOf(category)) Close();
}

// Only the watched notebook closing matters. The view then drops its registration and forgets the
// notebook.
void CNoteEditView::BeforeClose(const CTesselyDoc* doc) {
    if (doc != m_doc) return;
    Close();
    if (m_doc) m_doc->RemoveDeletionListener(this);
    m_doc = nullptr;
}

bool CNoteEditView::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the engine's own input widgets by childEvent.
    if (PassMenuKeys(event)) return true;
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // A paste the special paste does not handle falls through to the page as a normal key.
            if (key->matches(QKeySequence::Paste) && m_mode == Mode::Html && EditingPossible() &&
                PasteSpecial(QApplication::clipboard()->mimeData())) {
                return true;
            }
            if (key->matches(QKeySequence::Find) && m_findBar) {
                Execute(cmd::kFind);
                return true;
            }
            // Only key presses that reach the page are counted; StoreNote waits until the script
            // reports seeing that many. Presses taken by paste or find never reach it and are not
            // counted.
            if (m_loaded) ++m_keysSent;
            break;
        }
        case QEvent::KeyRelease: RefreshState(); break;
        case QEvent::MouseButtonRelease:
        case QEvent::FocusIn: RefreshState(); break;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Picture drops are handled here for HTML pages being edited. Other drops go to the
            // engine, which does not navigate on a drop.
            if (m_mode == Mode::Html && EditingPossible() &&
                DropPictures(drop->mimeData(), drop->position().toPoint())) {
                drop->acceptProposedAction();
                return true;
            }
            break;
        }
        default: break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

void CNoteEditView::childEvent(QChildEvent* event) {
    // The web engine takes input in a child widget it makes itself.
    if (event->type() == QEvent::ChildAdded && event->child()->isWidgetType()) {
        event->child()->installEventFilter(this);
    }
    QWebEngineView::childEvent(event);
}

void CNoteEditView::Exec(const QString& name, const QString& value) {
    // A null value gives the one-argument call; an empty but non-null value is passed as an empty
    // second argument. The state is refreshed once the command has run.
    QString call =
        value.isNull()
            ? QStringLiteral("tsEditor.exec(%1)").arg(ScriptString(name))
            : QStringLiteral("tsEditor.exec(%1, %2)").arg(ScriptString(name), ScriptString(value));
    RunScript(call, [this](const QVariant&) { RefreshState(); });
}

void CNoteEditView::SetFontName(const QString& name) {
    if (EditingPossible() && m_mode == Mode::Html && !name.isEmpty())
        Exec(QStringLiteral("fontName"), name);
}

void CNoteEditView::SetFontSize(int boxIndex) {
    // The box index is zero-based and the script's sizes start at one: index 2 sends "3".
    if (EditingPossible() && m_mode == Mode::Html && boxIndex >= 0 &&
        boxIndex < int(kFontSizePoints.size()))
        Exec(QStringLiteral("fontSize"), QString::number(boxIndex + 1));
}

QStringList CNoteEditView::ParagraphFormatNames() {
    QStringList names;
    for (const ParagraphFormat& format : kParagraphFormats) names << UiText(format.textId);
    return names;
}

int CNoteEditView::TextColourEntry() const {
    // -1 when the page reported no text colour.
    if (m_state.foreColour < 0) return -1;
    return PaletteIndexOf(m_state.foreColour);
}

bool CNoteEditView::InsertPicture(const QByteArray& imageBytes, const QString& suffix) {
    // The picture gets a random hexadecimal name beside the working page, for example tslpaste
    // followed by hex digits, then .png. It is written whole, then inserted by that relative name,
    // so the page refers to it within its own folder.
    if (m_folder.isEmpty() || m_mode != Mode::Html || imageBytes.isEmpty()) return false;
    // A name of ours beside the working page: the store takes it in as an attachment.
    QString name;
    for (int tries = 0; tries < 8; ++tries) {
        name = QStringLiteral("tslpaste%1.%2")
                   .arg(QRandomGenerator::global()->generate64(), 0, 16)
                   .arg(suffix);
        if (!QFileInfo::exists(m_folder + QLatin1Char('/') + name)) break;
    }
    std::string error;
    const std::string path = (m_folder + QLatin1Char('/') + name).toStdString();
    if (!AtomicWriteFile(
            path,
            [&](ByteSink& sink) {
                sink.Write(imageBytes.constData(), std::size_t(imageBytes.size()));
            },
            error)) {
        return false;
    }
    RunScript(QStringLiteral("tsEditor.insertImage(%1)").arg(ScriptString(name)),
              [this](const QVariant&) { RefreshState(); });
    return true;
}

}  // namespace tessely
