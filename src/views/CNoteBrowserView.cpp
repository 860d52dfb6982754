#include "views/CNoteBrowserView.h"

#include <QApplication>
#include <QChildEvent>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>

#include "content/AsciiText.h"
#include "content/NoteFiles.h"
#include "content/Url.h"
#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "platform/qt/WebScheme.h"
#include "views/AppSettings.h"
#include "views/CommandIds.h"
#include "views/CommandRegistry.h"
#include "views/FindBar.h"
#include "views/PageKeys.h"
#include "views/PagePrinter.h"
#include "views/QuietWebPage.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

namespace tessely {

namespace {

// The user's click counts for a navigation that starts this soon after it; the web
// engine's own notion of a user gesture lasts as long.
constexpr qint64 kGestureMs = 5000;
// Clicks in quick succession each lead to their own navigation, later than the click.
constexpr std::size_t kMaxGestures = 8;
constexpr double kZoomFactors[] = {0.75, 0.9, 1.0, 1.2, 1.5};
constexpr int kMediumZoom = 2;
// Where the chosen text size is kept between runs.
constexpr char kZoomSetting[] = "View/TextSize";
// The page for a linked file the view cannot show: "%s" is its location.
constexpr int kTextUnshownLink = 33393;
constexpr int kTextOpenLink = 33394;
constexpr int kTextCopyLinkAddress = 33395;

// One profile for every note view: nothing a captured page stores outlives the process.
QWebEngineProfile* NoteProfile() {
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(qApp);
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        InstallNoteSchemeHandler(*p);
        // Pages never save files by themselves.
        QObject::connect(p, &QWebEngineProfile::downloadRequested,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });
        return p;
    }();
    return profile;
}

std::string NewToken() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    std::string token;
    for (quint32 w : words) token += QString::number(w, 16).rightJustified(8, '0').toStdString();
    return token;
}

bool IsWebScheme(const QString& scheme) { return scheme == "http" || scheme == "https"; }

// A note's location as something the view may load: web addresses and local files.
QUrl LocationUrl(const std::string& location) {
    Url parsed;
    if (ParseUrl(location, parsed)) {
        if (parsed.scheme == "http" || parsed.scheme == "https") {
            return QUrl::fromEncoded(QByteArray::fromStdString(location));
        }
        if (parsed.scheme == "file") {
            std::string path = FileUrlToPath(location);
            return path.empty() ? QUrl() : QUrl::fromLocalFile(QString::fromStdString(path));
        }
        return QUrl();
    }
    if (!location.empty() && location.front() == '/') {
        return QUrl::fromLocalFile(QString::fromStdString(location));
    }
    return QUrl();
}

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

bool CNoteBrowserView::CanShowLinkTarget(const CNote& note) {
    static const char* const kShown[] = {"htm", "sht", "xml", "mht", "asp", "php",
                                         "cgi", "jsp", "stm", "cfm", "las"};
    std::string ext = LowerAscii(std::string_view(note.m_strExt).substr(0, 3));
    for (const char* shown : kShown) {
        if (ext == shown) return true;
    }
    return StartsWithNoCase(note.m_source, "http:") || StartsWithNoCase(note.m_source, "https:");
}

CNoteBrowserView::CNoteBrowserView(BrowserHost* host, ViewContext& context, QWidget* parent)
    : QWebEngineView(parent), m_host(host), m_context(context) {
    m_clock.start();
    m_zoomLevel = std::clamp(
        m_context.Settings().Store().value(QLatin1String(kZoomSetting), kMediumZoom).toInt(), 0,
        int(std::size(kZoomFactors)) - 1);
    auto* page = new QuietWebPage(
        NoteProfile(), this,
        [this](const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
            return DecideNavigation(url, type, isMainFrame);
        });
    page->setUrlRequestInterceptor(new RequestGate(this, [this](const QUrl& url, bool mainFrame) {
        return PageMayRequest(url, mainFrame, m_allowedFolder, m_context.Offline());
    }));
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Without this a note page could not show its own attachments nor follow its note
    // links; which files it may reach is decided by the request filter (its folder only).
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // Unknown schemes would otherwise go to the desktop's handler for them.
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    setPage(page);
    setAcceptDrops(false);

    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { OnNewWindow(request); });
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_loading = true; });
    connect(this, &QWebEngineView::loadFinished, this, &CNoteBrowserView::OnLoadFinished);
}

CNoteBrowserView::~CNoteBrowserView() { DetachDocument(); }

void CNoteBrowserView::DetachDocument() {
    if (m_doc) m_doc->RemoveDeletionListener(this);
    m_doc = nullptr;
    m_note = nullptr;
    m_hasStatusNote = false;
}

void CNoteBrowserView::WatchDocument(CTesselyDoc* doc) {
    if (doc == m_doc) return;
    if (m_doc) m_doc->RemoveDeletionListener(this);
    m_doc = doc;
    if (m_doc) m_doc->AddDeletionListener(this);
}

void CNoteBrowserView::ShowNote(CNote* note, CTesselyDoc& doc, bool showSource,
                                const std::vector<std::string>& searchWords) {
    WatchDocument(&doc);
    m_note = note;
    m_sourceMode = false;
    m_highlightPending = false;
    m_hasStatusNote = false;
    m_searchWords = searchWords;
    if (!note) {
        LoadOwnHtml(EmptyStatusPage(), PageKind::kEmpty);
        return;
    }
    if (showSource) {
        m_sourceMode = true;
        QUrl url = LocationUrl(note->m_source);
        if (!url.isValid()) {
            LoadOwnHtml(EmptyStatusPage(), PageKind::kEmpty);
            return;
        }
        m_allowedFolder = url.isLocalFile() ? FolderOf(url.toLocalFile()) : QString();
        LoadOwnUrl(url, PageKind::kSource);
        return;
    }
    int state = note->GetImportState();
    if (state != CNote::kNormal) {
        if (StatusTextId(state) != 0) {
            ShowStatusPage(state);
        } else {
            LoadOwnHtml(EmptyStatusPage(), PageKind::kEmpty);
        }
        return;
    }
    if (note->m_storage == CNote::kLink) {
        // Files the web view cannot show are opened only by the window's explicit
        // command, after the user agrees: never just because the note was selected. The
        // page says so and offers that command.
        if (!CanShowLinkTarget(*note)) {
            ShowUnshownLinkPage();
            return;
        }
        QUrl url = LocationUrl(note->m_source);
        if (!url.isValid()) {
            LoadOwnHtml(EmptyStatusPage(), PageKind::kEmpty);
            return;
        }
        m_allowedFolder = url.isLocalFile() ? FolderOf(url.toLocalFile()) : QString();
        LoadOwnUrl(url, PageKind::kNote);
        return;
    }
    std::string path = GetNoteFilePath(*note, m_context.Working());
    std::error_code ec;
    // A working file that exists already is shown as it is: it may hold changes made
    // outside the notebook.
    bool ready =
        !path.empty() && (std::filesystem::exists(path, ec) ||
                          SaveNoteToFile(*note, &m_context.Working(), std::string(), false));
    if (!ready) {
        LoadOwnHtml(EmptyStatusPage(), PageKind::kEmpty);
        return;
    }
    QString file = QString::fromStdString(path);
    m_allowedFolder = FolderOf(file);
    m_highlightPending = !m_searchWords.empty();
    LoadOwnUrl(QUrl::fromLocalFile(file), PageKind::kNote);
}

void CNoteBrowserView::ShowEmpty() {
    m_note = nullptr;
    m_sourceMode = false;
    m_highlightPending = false;
    m_hasStatusNote = false;
    LoadOwnHtml(EmptyStatusPage(), PageKind::kEmpty);
}

void CNoteBrowserView::ShowStatusPage(int importState) {
    m_token = NewToken();
    m_statusNoteId = m_note->m_id;
    m_hasStatusNote = true;
    std::string html = BuildStatusPage(UiLanguage().Text(StatusTextId(importState)),
                                       m_note->m_source, m_note->m_errorText, m_token);
    LoadOwnHtml(html, PageKind::kStatus);
}

void CNoteBrowserView::ShowUnshownLinkPage() {
    m_token = NewToken();
    m_statusNoteId = m_note->m_id;
    m_hasStatusNote = true;
    std::string html =
        BuildStatusPage(UiLanguage().Text(kTextUnshownLink), m_note->m_source, {}, m_token);
    LoadOwnHtml(html, PageKind::kUnshownLink);
}

void CNoteBrowserView::LoadOwnUrl(const QUrl& url, PageKind kind) {
    m_pageKind = kind;
    m_token.clear();
    m_ownLoadPending = true;
    m_ownUrl = url;
    page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    page()->load(url);
}

void CNoteBrowserView::LoadOwnHtml(const std::string& html, PageKind kind) {
    m_pageKind = kind;
    if (kind != PageKind::kStatus && kind != PageKind::kUnshownLink) m_token.clear();
    m_allowedFolder.clear();
    m_ownLoadPending = true;
    m_ownUrl = QUrl();
    // Our own pages need no script; none can run in them.
    page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    // A base in our scheme lets the page's links reach it (it only takes local pages).
    page()->setHtml(QString::fromStdString(html), QUrl(QStringLiteral("tessely:status")));
}

void CNoteBrowserView::NoteUserGesture() {
    if (m_gestures.size() >= kMaxGestures) m_gestures.pop_front();
    m_gestures.push_back(m_clock.elapsed());
}

bool CNoteBrowserView::TakeUserGesture() {
    const qint64 now = m_clock.elapsed();
    while (!m_gestures.empty() && now - m_gestures.front() >= kGestureMs) m_gestures.pop_front();
    if (m_gestures.empty()) return false;
    m_gestures.pop_front();
    return true;
}

bool CNoteBrowserView::DecideNavigation(const QUrl& url, int type, bool isMainFrame) {
    using Page = QWebEnginePage;
    // Loads we started ourselves. Pages cannot start top-level loads of data: pages.
    if (isMainFrame && m_ownLoadPending) {
        bool ours = m_ownUrl.isEmpty() ? url.scheme() == QLatin1String("data")
                                       : url.adjusted(QUrl::RemoveFragment) ==
                                             m_ownUrl.adjusted(QUrl::RemoveFragment);
        if (ours) {
            m_ownLoadPending = false;
            return true;
        }
    }
    // Scripts' navigations come as link clicks too; the user's own click or key press
    // on the view tells them apart. One gesture serves one navigation.
    const bool clicked =
        (type == Page::NavigationTypeLinkClicked || type == Page::NavigationTypeFormSubmitted) &&
        TakeUserGesture();
    const std::string address = url.toString(QUrl::FullyEncoded).toStdString();

    if (HasNoteScheme(address)) {
        if (auto command = ParseCommandLink(address)) {
            const bool ownPage =
                m_pageKind == PageKind::kStatus || m_pageKind == PageKind::kUnshownLink;
            if (isMainFrame && ownPage && !m_token.empty() && command->token == m_token &&
                clicked) {
                PostCommand(command->command);
            }
        } else if (auto target = ParseOpenLink(address)) {
            QUrl web = QUrl::fromEncoded(QByteArray::fromStdString(*target));
            if (isMainFrame && clicked && IsWebScheme(web.scheme()) && m_host) {
                m_host->OpenAddressExternally(web);
            }
        } else if (auto id = ParseNoteLink(address)) {
            if (isMainFrame && clicked) PostSelectNote(*id);
        }
        return false;
    }
    if (address.starts_with("tsl")) {
        // "tsl<address>": the address in the desktop's browser, on the user's click.
        QUrl web = QUrl::fromEncoded(QByteArray::fromStdString(address.substr(3)));
        if (isMainFrame && clicked && IsWebScheme(web.scheme()) && m_host) {
            m_host->OpenAddressExternally(web);
        }
        return false;
    }
    // Command words reach us only as command links of our own status pages; the old
    // form ".../ImporteNow" is never acted on, from any page.
    std::string path = url.path(QUrl::FullyDecoded).toStdString();
    std::size_t slash = path.rfind('/');
    if (FindCommandWord(slash == std::string::npos ? path : path.substr(slash + 1))) return false;

    const QString scheme = url.scheme();
    const bool web = IsWebScheme(scheme);
    if (web && m_context.Offline()) return false;
    if (!isMainFrame) {
        // Frames of the shown page: its own files, web pages, and inline documents.
        return web || LiesInFolder(url, m_allowedFolder) || scheme == QLatin1String("about") ||
               scheme == QLatin1String("data");
    }
    if (type == Page::NavigationTypeRedirect) return web;
    if (type == Page::NavigationTypeReload) {
        return url.adjusted(QUrl::RemoveFragment) == page()->url().adjusted(QUrl::RemoveFragment);
    }
    // Leaving the page takes the user's click, and goes only to the page's own folder
    // or to the web.
    if (!clicked || !(web || LiesInFolder(url, m_allowedFolder))) return false;
    // Whatever comes now is not one of our pages: its links give no commands.
    m_pageKind = m_pageKind == PageKind::kStatus || m_pageKind == PageKind::kEmpty ||
                         m_pageKind == PageKind::kUnshownLink
                     ? PageKind::kSource
                     : m_pageKind;
    m_token.clear();
    page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    return true;
}

void CNoteBrowserView::PostCommand(BrowserCommand command) {
    // Run after the navigation check returns: the command may delete notes and change
    // what this view shows.
    QMetaObject::invokeMethod(
        this,
        [this, command, id = m_statusNoteId, hasNote = m_hasStatusNote, doc = m_doc] {
            if (!m_host) return;
            CNote* note = hasNote && doc && doc == m_doc ? doc->FindNoteById(id) : nullptr;
            if (CommandNeedsNote(command) && !note) return;
            m_host->RunStatusCommand(command, note);
        },
        Qt::QueuedConnection);
}

void CNoteBrowserView::PostSelectNote(std::uint32_t id) {
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (m_host) m_host->SelectNoteById(id);
        },
        Qt::QueuedConnection);
}

void CNoteBrowserView::OnNewWindow(QWebEngineNewWindowRequest& request) {
    // Never a window of our own: web addresses the user asked for go to the desktop's
    // browser, anything else is dropped.
    QUrl url = request.requestedUrl();
    // The click that asked for the window is spent on it.
    bool clicked = request.isUserInitiated() && TakeUserGesture();
    if (clicked && PopupAllowed() && IsWebScheme(url.scheme()) && !m_context.Offline() && m_host) {
        m_host->OpenAddressExternally(url);
    }
}

bool CNoteBrowserView::PopupAllowed() const {
    // While a page is still loading, its pop-ups wait for the user's consent in the options.
    return !m_loading || !m_context.Settings().Options().m_popupBlocking;
}

void CNoteBrowserView::OnLoadFinished(bool ok) {
    m_loading = false;
    ApplyZoom();
    if (ok && m_highlightPending) HighlightSearchWords();
    m_highlightPending = false;
    emit pageShown(ok);
}

void CNoteBrowserView::HighlightSearchWords() {
    QJsonArray words;
    for (const std::string& word : m_searchWords) words.append(QString::fromStdString(word));
    // Runs apart from the page's scripts; marks whole words only.
    static const char kScript[] = R"JS((function (words) {
  const esc = s => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  let first = null;
  for (const w of words) {
    if (!w || !document.body) continue;
    const re = new RegExp('(^|[^\\p{L}\\p{N}_])(' + esc(w) + ')(?=$|[^\\p{L}\\p{N}_])', 'giu');
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    const nodes = [];
    while (walker.nextNode()) {
      const p = walker.currentNode.parentNode;
      if (p && !/^(SCRIPT|STYLE|TEXTAREA)$/i.test(p.nodeName)) nodes.push(walker.currentNode);
    }
    for (const n of nodes) {
      const text = n.nodeValue;
      const frag = document.createDocumentFragment();
      let m, last = 0;
      re.lastIndex = 0;
      while ((m = re.exec(text)) !== null) {
        const start = m.index + m[1].length;
        frag.appendChild(document.createTextNode(text.slice(last, start)));
        const mark = document.createElement('span');
        // Black on yellow, as browsers mark what they find: readable on any page and
        // any desktop theme, and the page's own styles cannot undo it.
        mark.style.setProperty('background-color', '#FFE600', 'important');
        mark.style.setProperty('color', '#000000', 'important');
        mark.textContent = m[2];
        frag.appendChild(mark);
        if (!first) first = mark;
        last = start + m[2].length;
        re.lastIndex = last;
      }
      if (last > 0) {
        frag.appendChild(document.createTextNode(text.slice(last)));
        n.parentNode.replaceChild(frag, n);
      }
    }
  }
  if (first) first.scrollIntoView();
}))JS";
    QString call = QString::fromLatin1(kScript) + QLatin1Char('(') +
                   QString::fromUtf8(QJsonDocument(words).toJson(QJsonDocument::Compact)) +
                   QStringLiteral(");");
    page()->runJavaScript(call, QWebEngineScript::ApplicationWorld);
}

bool CNoteBrowserView::eventFilter(QObject* watched, QEvent* event) {
    if (PassMenuKeys(event)) return true;
    switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::MiddleButton) {
                NoteUserGesture();
            }
            break;
        }
        case QEvent::KeyPress: {
            int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape && m_loading) {
                Execute(cmd::kStop);
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                NoteUserGesture();
            }
            break;
        }
        default: break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

void CNoteBrowserView::childEvent(QChildEvent* event) {
    // The web engine draws and takes input in a child widget it makes itself.
    if (event->type() == QEvent::ChildAdded && event->child()->isWidgetType()) {
        event->child()->installEventFilter(this);
    }
    QWebEngineView::childEvent(event);
}

void CNoteBrowserView::BeforeDelete(const CNoteItem* item) {
    if (!m_note) return;
    const auto* asCategory = dynamic_cast<const CNoteCata*>(item);
    if (item == m_note || (asCategory && m_note->IsDescendantOf(asCategory))) ShowEmpty();
}

void CNoteBrowserView::BeforeEmpty(const CNoteCata* category) {
    if (m_note && m_note->IsDescendantOf(category)) ShowEmpty();
}

void CNoteBrowserView::BeforeClose(const CTesselyDoc* doc) {
    if (doc != m_doc) return;
    ShowEmpty();
    // The document may be on its way out; the next note shown watches it again.
    DetachDocument();
}

void CNoteBrowserView::AddCommands(CommandScope& scope) {
    static constexpr std::array kCommands = {cmd::kPrint,     cmd::kFind, cmd::kCopy,
                                             cmd::kSelectAll, cmd::kStop, cmd::kRefresh,
                                             cmd::kOffline};
    auto run = [this](int id) { Execute(id); };
    auto state = [this](int id) { return StateOf(id); };
    scope.AddEach(kCommands, run, state);
    scope.AddEach(cmd::kTextSizes, run, state);
    // The Edit menu's Copy and its key copy the page's text while the page has the focus.
    scope.Add(
        cmd::kItemCopy, [this] { Execute(cmd::kCopy); }, [this] { return StateOf(cmd::kCopy); });
}

namespace {
// The zoom level of a text-size command: 4 for the largest to 0 for the smallest; -1 for
// any other command.
int ZoomLevelOf(int commandId) {
    auto it = std::find(cmd::kTextSizes.begin(), cmd::kTextSizes.end(), commandId);
    if (it == cmd::kTextSizes.end()) return -1;
    return 4 - static_cast<int>(it - cmd::kTextSizes.begin());
}
}  // namespace

bool CNoteBrowserView::Execute(int commandId) {
    if (!StateOf(commandId).enabled) return false;
    switch (commandId) {
        case cmd::kPrint: Print(); return true;
        case cmd::kFind: Find(); return true;
        case cmd::kCopy: triggerPageAction(QWebEnginePage::Copy); return true;
        case cmd::kSelectAll: triggerPageAction(QWebEnginePage::SelectAll); return true;
        case cmd::kStop:
            triggerPageAction(QWebEnginePage::Stop);
            m_loading = false;
            return true;
        case cmd::kRefresh:
            if (m_pageKind == PageKind::kStatus || m_pageKind == PageKind::kEmpty ||
                m_pageKind == PageKind::kUnshownLink) {
                // Our pages are made again: the import may have moved on.
                if (m_note && m_doc) {
                    ShowNote(m_note, *m_doc, m_sourceMode, m_searchWords);
                } else {
                    ShowEmpty();
                }
            } else {
                triggerPageAction(QWebEnginePage::Reload);
            }
            return true;
        case cmd::kOffline: m_context.SetOffline(!m_context.Offline()); return true;
        default: break;
    }
    if (int level = ZoomLevelOf(commandId); level >= 0) {
        m_zoomLevel = level;
        m_context.Settings().Store().setValue(QLatin1String(kZoomSetting), level);
        ApplyZoom();
        return true;
    }
    return false;
}

CommandState CNoteBrowserView::StateOf(int commandId) const {
    switch (commandId) {
        case cmd::kPrint: return {m_note != nullptr && !IsPrinting(this), false};
        case cmd::kFind: return {m_pageKind != PageKind::kNone, false};
        case cmd::kStop: return {m_loading, false};
        case cmd::kCopy:
        case cmd::kSelectAll:
        case cmd::kRefresh: return {true, false};
        case cmd::kOffline: return {true, m_context.Offline()};
        default: break;
    }
    int level = ZoomLevelOf(commandId);
    return {level >= 0, level >= 0 && level == m_zoomLevel};
}

void CNoteBrowserView::ApplyZoom() { setZoomFactor(kZoomFactors[m_zoomLevel]); }

void CNoteBrowserView::Print() { PrintPage(this, true); }

void CNoteBrowserView::Find() {
    if (m_finder) {
        m_finder->Open(selectedText());
        return;
    }
    QString label = UiText(cmd::kFind).remove(QLatin1Char('&')).remove(QStringLiteral("..."));
    bool ok = false;
    QString text = QInputDialog::getText(this, label, label, QLineEdit::Normal, QString(), &ok);
    if (ok && !text.isEmpty()) findText(text);
}

}  // namespace tessely

namespace tessely {

void CNoteBrowserView::contextMenuEvent(QContextMenuEvent* event) {
    // Our own menu in place of the web engine's: its entries that save or show pages
    // would act beside the notebook.
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    const QUrl link = request ? request->linkUrl() : QUrl();
    const CommandRegistry& commands = m_context.Commands();
    QMenu menu(this);
    auto add = [&menu](const QString& text, bool enabled, std::function<void()> run) {
        QAction* action = menu.addAction(text);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, &menu, std::move(run));
    };
    auto own = [&](int id) { add(UiText(id), StateOf(id).enabled, [this, id] { Execute(id); }); };
    // The window's commands, through whoever answers for them now.
    auto routed = [&](int id) {
        add(UiText(id), commands.State(id).enabled, [&commands, id] { commands.Run(id); });
    };
    own(cmd::kCopy);
    own(cmd::kSelectAll);
    menu.addSeparator();
    add(UiText(kTextOpenLink), link.isValid(), [this] {
        // The user's choice counts as the click on the link.
        NoteUserGesture();
        triggerPageAction(QWebEnginePage::OpenLinkInThisWindow);
    });
    add(UiText(kTextCopyLinkAddress), link.isValid(),
        [this] { triggerPageAction(QWebEnginePage::CopyLinkToClipboard); });
    menu.addSeparator();
    routed(cmd::kGoBack);
    routed(cmd::kGoForward);
    menu.addSeparator();
    own(cmd::kPrint);
    own(cmd::kFind);
    routed(cmd::kNoteShowSource);
    menu.exec(event->globalPos());
}

}  // namespace tessely
