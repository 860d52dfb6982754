/*
 * Runs the main window: one tab per open notebook, menus and a toolbar whose actions all go
 * through the command registry, the recent-file list, autosave, and keeping unsaved notebooks when
 * the session ends. Each action runs its id through RunCommand; enabled and checked states come
 * back from the registry in UpdateCommandStates, which a zero-interval single-shot timer gathers
 * so many triggers cost one pass. The chain offered to the registry is the active window's scopes
 * followed by the frame's own. AppSettings supplies the options and the store that also holds
 * recent files and recovery copies.
 */
#include "app/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>
#include <cstdio>

#include "app/AboutDialog.h"
#include "app/CNotebookTabBar.h"
#include "app/EditorMenus.h"
#include "app/FullScreenMode.h"
#include "app/ImportHandOver.h"
#include "app/ScreenEdgeDock.h"
#include "content/ImportQueue.h"
#include "model/ByteIO.h"
#include "model/CAppOption.h"
#include "model/CNote.h"
#include "model/CTesselyDoc.h"
#include "model/FileUtil.h"
#include "model/MessageSink.h"
#include "platform/InstanceMessage.h"
#include "platform/qt/GlobalHotKey.h"
#include "views/AppSettings.h"
#include "views/CChildFrame.h"
#include "views/CNoteCataView.h"
#include "views/CommandIds.h"
#include "views/CommandRegistry.h"
#include "views/FileDialogFolders.h"
#include "views/PagePrinter.h"
#include "views/QtPasswordPrompt.h"
#include "views/TreeImages.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

namespace tessely {

namespace {

// Most paths kept in the list: RecentFiles reads up to ten stored entries, and AddRecentFile trims
// to this count on every write.
constexpr int kMaxRecentFiles = 6;

constexpr int kTextFileMenu = 120;
constexpr int kTextEditMenu = 121;
constexpr int kTextNoteMenu = 122;
constexpr int kTextImportMenu = 123;
constexpr int kTextGoMenu = 124;
constexpr int kTextHelpMenu = 125;
constexpr int kTextRecentMenu = 126;
constexpr int kTextToolbar = 127;
constexpr int kTextViewMenu = 33390;
constexpr int kTextTextSizeMenu = 33391;

}  // namespace

CMainFrame::CMainFrame(ViewContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_settings(context.Settings()), m_messages(this) {
    setWindowTitle(QStringLiteral("Tessely"));
    setWindowIcon(AppIcon());
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->setTabsClosable(true);
    m_tabs->setMovable(true);
    setCentralWidget(m_tabs);
    new CNotebookTabBar(*m_tabs);
    m_imports = new ImportHandOver(*this);
    setAcceptDrops(true);
    connect(m_tabs, &QTabWidget::tabCloseRequested, this, [this](int index) {
        // Closing a tab goes through CloseNotebook, so the window may still refuse and the tab
        // then stays.
        CloseNotebook(qobject_cast<CChildFrame*>(m_tabs->widget(index)));
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        UpdateWindowTitle();
        ScheduleCommandStates();
        CChildFrame* window = ActiveWindow();
        // A window's status text comes back when its tab becomes current; with no tab left the bar
        // is emptied.
        statusBar()->showMessage(window ? window->StatusText() : QString());
    });
    BuildMenus();
    statusBar()->showMessage(QString());
    PlaceWindow();

    connect(&m_autosave, &QTimer::timeout, this, &CMainFrame::Autosave);
    connect(&m_settings, &AppSettings::changed, this, [this](AppSettings::Key key) {
        // Only a change to the autosave setting restarts the timer; other keys are ignored here.
        if (key == AppSettings::Key::Autosave) RestartAutosave();
    });
    RestartAutosave();
    // Command states are asked again when something they depend on changes, once per
    // round of the event loop however many changes there were.
    AddFrameCommands();
    AddShellCommands();
    SetUpDesktop();
    CommandRegistry& commands = m_context.Commands();
    // Given as a function, so the chain is built from whichever window is active at each call.
    commands.SetChain([this] { return CommandChain(); });
    commands.SetStatesChangedListener([this] { ScheduleCommandStates(); });
    // ScheduleCommandStates starts this timer only when it is not already pending, and
    // UpdateCommandStates stops it, so a pass run directly also cancels a pending one.
    m_commandStates.setSingleShot(true);
    m_commandStates.setInterval(0);
    connect(&m_commandStates, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
    connect(qApp, &QApplication::focusChanged, this, &CMainFrame::ScheduleCommandStates);
    // Installed on the application, so eventFilter sees events for every object, not only this
    // window's.
    qApp->installEventFilter(this);
    // A first pass at once, so the actions have their states before the first round of events.
    UpdateCommandStates();
}

CMainFrame::~CMainFrame() {
    // The widgets below go after our members: focus and tab changes while they go must not
    // reach this half-destroyed frame.
    qApp->removeEventFilter(this);
    // The focus connection and the tabs' signals are cut before any window is deleted below.
    disconnect(qApp, nullptr, this, nullptr);
    m_tabs->disconnect(this);
    CommandRegistry& commands = m_context.Commands();
    // Cleared before the windows are deleted, so nothing they report while going reaches this
    // frame's timer.
    commands.SetStatesChangedListener({});
    // Windows still open here were refused nothing: they go without questions.
    for (CChildFrame* window : Windows()) delete window;
    // Cleared last, after the windows whose scopes it returned are gone.
    commands.SetChain({});
}

QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QKeySequence& keys) {
    auto* action = menu->addAction(UiText(id));
    // Each menu is hooked to aboutToShow once, however many actions it gets, so its states are
    // fresh when it opens even if the scheduled pass has not run.
    if (m_menusWatched.insert(menu).second) {
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    }
    action->setData(id);
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    // Kept in insertion order; ActionFor returns the first action with an id and
    // UpdateCommandStates walks all of them.
    m_actions.emplace_back(id, action);
    return action;
}

QAction* CMainFrame::ActionFor(int id) const {
    for (const auto& [actionId, action] : m_actions) {
        if (actionId == id) return action;
    }
    // nullptr for an id never added; the toolbar helper in BuildMenus uses the result directly, so
    // each id it names must be added before it.
    return nullptr;
}

void CMainFrame::BuildMenus() {
    using namespace cmd;
    QMenu* file = menuBar()->addMenu(UiText(kTextFileMenu));
    AddCommand(file, kNewNotebook, QKeySequence::New);
    AddCommand(file, kOpenNotebook, QKeySequence::Open);
    // The recent-files submenu holds no command ids; UpdateRecentMenu refills it.
    m_recentMenu = file->addMenu(UiText(kTextRecentMenu));
    AddCommand(file, kSaveNotebook, QKeySequence::Save);
    AddCommand(file, kSaveNotebookAs, QKeySequence::SaveAs);
    AddCommand(file, kCloseNotebook, QKeySequence(Qt::CTRL | Qt::Key_W));
    file->addSeparator();
    AddCommand(file, kBookProtect);
    AddCommand(file, kBookUnlock);
    AddCommand(file, kBookProperties);
    file->addSeparator();
    AddCommand(file, kPrint, QKeySequence::Print);
    AddCommand(file, kPrintSetup);
    file->addSeparator();
    AddCommand(file, kExit, QKeySequence::Quit);

    QMenu* edit = menuBar()->addMenu(UiText(kTextEditMenu));
    AddCommand(edit, kItemCut, QKeySequence::Cut);
    AddCommand(edit, kItemCopy, QKeySequence::Copy);
    AddCommand(edit, kItemPaste, QKeySequence::Paste);
    AddCommand(edit, kItemDelete);
    AddCommand(edit, kItemRename, QKeySequence(Qt::Key_F2));
    edit->addSeparator();
    AddCommand(edit, kFullScreen, QKeySequence(Qt::Key_F11))->setCheckable(true);

    // The page shown: the note view's commands.
    QMenu* view = menuBar()->addMenu(UiText(kTextViewMenu));
    AddCommand(view, kStop);
    AddCommand(view, kRefresh, QKeySequence::Refresh);
    QMenu* textSize = view->addMenu(UiText(kTextTextSizeMenu));
    // Each text-size entry takes its check mark from the registry like any other checkable
    // command.
    for (int id : kTextSizes) AddCommand(textSize, id)->setCheckable(true);
    view->addSeparator();
    AddCommand(view, kOffline)->setCheckable(true);

    QMenu* note = menuBar()->addMenu(UiText(kTextNoteMenu));
    AddCommand(note, kCataNew);
    AddCommand(note, kNoteNew, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    AddCommand(note, kNoteImport, QKeySequence(Qt::CTRL | Qt::Key_I));
    AddCommand(note, kQuickImport)->setCheckable(true);
    note->addSeparator();
    AddCommand(note, kNoteBrowse)->setCheckable(true);
    AddCommand(note, kNoteEdit, QKeySequence(Qt::CTRL | Qt::Key_E))->setCheckable(true);
    AddCommand(note, kNoteShowSource);
    AddCommand(note, kNoteOpenExternal);
    AddCommand(note, kNoteProperties, QKeySequence(Qt::ALT | Qt::Key_Return));
    note->addSeparator();
    AddCommand(note, kNoteSaveAs);
    AddCommand(note, kNoteMail);
    AddCommand(note, kExportToFolder);
    note->addSeparator();
    AddCommand(note, kCataEmpty);
    AddCommand(note, kCataResort);

    QMenu* imports = menuBar()->addMenu(UiText(kTextImportMenu));
    for (int id : kImportCommands) AddCommand(imports, id);
    imports->addSeparator();
    AddCommand(imports, kNoteReimport);

    QMenu* go = menuBar()->addMenu(UiText(kTextGoMenu));
    AddCommand(go, kGoBack, QKeySequence::Back);
    AddCommand(go, kGoForward, QKeySequence::Forward);
    AddCommand(go, kGoNextNote, QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    AddCommand(go, kGoPrevNote, QKeySequence(Qt::CTRL | Qt::Key_PageUp));

    QMenu* help = menuBar()->addMenu(UiText(kTextHelpMenu));
    AddCommand(help, kHelpContents);
    AddCommand(help, kHelpWindow, QKeySequence::HelpContents);
    help->addSeparator();
    // These helpers add into menus made above, so they must run after those menus exist; the
    // editor menus are placed relative to the import menu's action.
    AddOptionsCommands(edit, help);
    AddCommand(help, kAbout);
    AddEditorMenus(menuBar(), edit, imports->menuAction(),
                   [this](QMenu* menu, int id, const QKeySequence& keys) {
                       return AddCommand(menu, id, keys);
                   });

    QToolBar* bar = addToolBar(UiText(kTextToolbar));
    bar->setObjectName(QStringLiteral("MainToolBar"));
    auto tool = [&](int id, QStyle::StandardPixmap icon) {
        QAction* action = ActionFor(id);
        action->setIcon(style()->standardIcon(icon));
        bar->addAction(action);
    };
    tool(kNewNotebook, QStyle::SP_FileIcon);
    tool(kOpenNotebook, QStyle::SP_DialogOpenButton);
    tool(kSaveNotebook, QStyle::SP_DialogSaveButton);
    bar->addSeparator();
    tool(kCataNew, QStyle::SP_FileDialogNewFolder);
    tool(kNoteNew, QStyle::SP_FileDialogDetailedView);
    tool(kNoteImport, QStyle::SP_ArrowDown);
    bar->addSeparator();
    tool(kGoBack, QStyle::SP_ArrowBack);
    tool(kGoForward, QStyle::SP_ArrowForward);
    bar->addSeparator();
    tool(kItemDelete, QStyle::SP_TrashIcon);
    addToolBarBreak();
    // The format bar looks actions up by id and asks for the editor each time, so it follows tab
    // changes without being rebuilt.
    m_formatBar = new FormatToolBar([this](int id) { return ActionFor(id); },
                                    [this] { return ActiveEditor(); }, this);
    addToolBar(m_formatBar);
    // Filled during construction, so the submenu starts disabled when there are no recent files.
    UpdateRecentMenu();
}

void CMainFrame::AddFrameCommands() {
    using namespace cmd;
    // The two state providers: always enabled, or enabled while a notebook tab is current; none
    // reports checked.
    auto always = [] { return CommandState{true, false}; };
    auto withWindow = [this] { return CommandState{ActiveWindow() != nullptr, false}; };
    m_scope.Add(
        kNewNotebook, [this] { NewNotebook(); }, always);
    m_scope.Add(
        kOpenNotebook,
        [this] {
            CChildFrame* active = ActiveWindow();
            // The dialog starts from the folder derived from the active notebook's path, or from
            // an empty path with no notebook open.
            QString path = QFileDialog::getOpenFileName(
                this, QString(), StartFolderFor(active ? active->Document().PathName() : ""),
                QStringLiteral("Tessely (*.tsl)"));
            if (!path.isEmpty()) OpenNotebook(path);
        },
        always);
    m_scope.Add(
        kSaveNotebook, [this] { SaveNotebook(ActiveWindow(), false); }, withWindow);
    m_scope.Add(
        kSaveNotebookAs, [this] { SaveNotebook(ActiveWindow(), true); }, withWindow);
    m_scope.Add(
        kCloseNotebook, [this] { CloseNotebook(ActiveWindow()); }, withWindow);
    m_scope.Add(
        kExit, [this] { close(); }, always);
    m_scope.Add(
        kShowMainWindow, [this] { ShowMainWindow(); }, always);
    m_scope.Add(
        kPrintSetup, [this] { ShowPageSetup(this); }, always);
    m_scope.Add(
        kAbout,
        [this] {
            AboutDialog dialog(this);
            dialog.exec();
        },
        always);
}

std::vector<const CommandScope*> CMainFrame::CommandChain() const {
    std::vector<const CommandScope*> chain;
    // The frame's scope always ends the chain, after the active window's own scopes.
    if (CChildFrame* window = ActiveWindow()) chain = window->CommandChain();
    chain.push_back(&m_scope);
    return chain;
}

bool CMainFrame::RunCommand(int id) {
    try {
        return m_context.Commands().Run(id);
    } catch (const std::exception&) {
        m_messages.ShowMessage(msg::kGenericFailure, MessageButtons::Ok, {});
        return true;
    }
}

bool CMainFrame::IsCommandEnabled(int id) const { return m_context.Commands().State(id).enabled; }

void CMainFrame::ScheduleCommandStates() {
    if (!m_commandStates.isActive()) m_commandStates.start();
}

void CMainFrame::UpdateCommandStates() {
    // Stopped first, so a pass run directly, as from aboutToShow, cancels the pending one.
    m_commandStates.stop();
    if (CChildFrame* window = ActiveWindow()) window->RefreshStatus();
    const CommandRegistry& commands = m_context.Commands();
    for (const auto& [id, action] : m_actions) {
        CommandState state = commands.State(id);
        action->setEnabled(state.enabled);
        // Only checkable actions take the checked state.
        if (action->isCheckable()) action->setChecked(state.checked);
    }
    if (m_formatBar) m_formatBar->Sync();
}

CNoteEditView* CMainFrame::ActiveEditor() const {
    CChildFrame* window = ActiveWindow();
    // An editor counts only while it is shown; a hidden one gives nullptr.
    return window && window->EditorShown() ? &window->Editor() : nullptr;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Whatever the user did may have changed what commands may do: ask again once the
    // event has been handled, as an idle pass would.
    switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        // Release rather than press: the states are asked after the click or key has done its
        // work.
        case QEvent::FocusIn: ScheduleCommandStates(); break;
        default: break;
    }
    // The event is never consumed here: the filter only watches.
    return QMainWindow::eventFilter(watched, event);
}

CChildFrame* CMainFrame::ActiveWindow() const {
    // nullptr when no tab is open or the current widget is no notebook window.
    return qobject_cast<CChildFrame*>(m_tabs->currentWidget());
}

std::vector<CChildFrame*> CMainFrame::Windows() const {
    std::vector<CChildFrame*> windows;
    for (int i = 0; i < m_tabs->count(); ++i) {
        // Tabs that are no notebook window are skipped, so this can hold fewer entries than
        // WindowCount, which counts all tabs.
        if (auto* window = qobject_cast<CChildFrame*>(m_tabs->widget(i))) windows.push_back(window);
    }
    return windows;
}

int CMainFrame::WindowCount() const { return m_tabs->count(); }

void CMainFrame::AddWindow(CChildFrame* window) {
    CTesselyDoc& doc = window->Document();
    int index = m_tabs->addTab(window, window->DisplayTitle());
    // The tooltip shows the full path; a new notebook gets an empty one until SaveNotebook sets
    // it.
    m_tabs->setTabToolTip(index, QString::fromStdString(doc.PathName()));
    m_tabs->setCurrentIndex(index);
    connect(window, &CChildFrame::titleChanged, this, [this, window](const QString& title) {
        // Looked up again on every change, since tabs are movable and their indexes shift.
        int i = m_tabs->indexOf(window);
        if (i >= 0) m_tabs->setTabText(i, title);
        UpdateWindowTitle();
    });
    connect(window, &CChildFrame::statusText, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    connect(window, &CChildFrame::importRequested, this, [this] { m_imports->OpenDialog(); });
    connect(window, &CChildFrame::reimportRequested, this,
            [this](CChildFrame* w, const std::vector<CNote*>& notes) {
                m_imports->OpenImportAgain(*w, notes);
            });
    m_tabs->setTabIcon(m_tabs->indexOf(window), AppIcon());
    // Queued: the request comes from inside the window's own save.
    connect(window, &CChildFrame::reloadRequested, this, &CMainFrame::ReloadNotebook,
            Qt::QueuedConnection);
    UpdateWindowTitle();
}

CChildFrame* CMainFrame::NewNotebook() {
    auto doc = std::make_unique<CTesselyDoc>();
    doc->SetMessageSink(&m_messages);
    // The sink is set before OnNewDocument, so messages from the new document go through this
    // frame.
    doc->OnNewDocument();
    auto* window = new CChildFrame(std::move(doc), m_context);
    AddWindow(window);
    return window;
}

bool CMainFrame::OpenNotebook(const QString& path) {
    // Paths are compared in absolute form, so opening an already open file by another relative
    // path just makes its tab current.
    QString absolute = QFileInfo(path).absoluteFilePath();
    for (CChildFrame* window : Windows()) {
        if (QString::fromStdString(window->Document().PathName()) == absolute) {
            m_tabs->setCurrentWidget(window);
            return true;
        }
    }
    auto doc = std::make_unique<CTesselyDoc>();
    doc->SetMessageSink(&m_messages);
    QtPasswordPrompt prompt(this, &m_messages);
    // The document takes the notebook's writers' lock and keeps it until its window
    // closes; a notebook another Tessely or tessely-cli is writing is refused with a
    // message rather than opened, since its changes would be overwritten by ours.
    if (!doc->OnOpenDocument(absolute.toStdString(), &prompt)) return false;
    AddWindow(new CChildFrame(std::move(doc), m_context));
    // Only a notebook that really opened joins the recent list; switching to an open one does not
    // touch it.
    AddRecentFile(absolute);
    return true;
}

bool CMainFrame::SaveNotebook(CChildFrame* window, bool askPath) {
    if (!window) return false;
    CTesselyDoc& doc = window->Document();
    std::string path = doc.PathName();
    // A path is asked for on Save As or when the notebook has none; a cancelled choice returns
    // false with nothing saved.
    if ((askPath || path.empty()) && !window->ChooseSavePath(path)) return false;
    if (!doc.OnSaveDocument(path)) return false;
    // After a successful save the path heads the recent list and the tab's tooltip follows a
    // changed path.
    AddRecentFile(QString::fromStdString(path));
    int i = m_tabs->indexOf(window);
    if (i >= 0) m_tabs->setTabToolTip(i, QString::fromStdString(path));
    return true;
}

bool CMainFrame::CloseNotebook(CChildFrame* window) {
    if (!window || !window->CanClose()) return false;
    m_tabs->removeTab(m_tabs->indexOf(window));
    // Removed from the tabs before deletion, so any currentChanged it causes runs while the window
    // still exists.
    delete window;
    UpdateWindowTitle();
    return true;
}

bool CMainFrame::CloseAll() {
    // Every window stores its edited note first, so nothing typed is lost if one refuses.
    for (CChildFrame* window : Windows()) window->CommitCurrentNote();
    for (CChildFrame* window : Windows()) {
        // Each window is made current before it may ask, so its question appears over its own tab;
        // the first refusal stops the loop and leaves the rest open.
        m_tabs->setCurrentWidget(window);
        if (!CloseNotebook(window)) return false;
    }
    return true;
}

bool CMainFrame::ReloadNotebook(CChildFrame* window) {
    const int index = m_tabs->indexOf(window);
    // A notebook never saved has no file to read back, so it is not reloaded.
    if (index < 0 || window->Document().PathName().empty()) return false;
    const QString path = QString::fromStdString(window->Document().PathName());
    // The changes made here are what the user chose to drop: no question to save them.
    window->CommitCurrentNote();
    window->Document().MarkModifiedAlways(false);
    if (!CloseNotebook(window)) return false;
    if (!OpenNotebook(path)) return false;
    // OpenNotebook appends the tab at the end; it is moved back to its old place, clamped to the
    // last index. Example: the second of three tabs (index 1) closes, leaving two, reopens at
    // index 2, and moves to min(1, 2) = 1.
    m_tabs->tabBar()->moveTab(m_tabs->currentIndex(), std::min(index, m_tabs->count() - 1));
    return true;
}

// Offers a reload for each notebook changed on disk, one question per window.
void CMainFrame::CheckDiskChanges() {
    // The question's own box changes the activation; one round of questions at a time.
    if (m_checkingDisk) return;
    m_checkingDisk = true;
    for (CChildFrame* window : Windows()) {
        CTesselyDoc& doc = window->Document();
        // A window with nothing to offer is passed over without switching tabs.
        if (!doc.TakeDiskChangeToOffer()) continue;
        m_tabs->setCurrentWidget(window);
        const std::string& path = doc.PathName();
        if (m_messages.ShowMessage(msg::kChangedOnDiskReload, MessageButtons::YesNo,
                                   {path.substr(path.rfind('/') + 1)}) == MessageAnswer::Yes) {
            ReloadNotebook(window);
        }
    }
    m_checkingDisk = false;
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Deferred through a zero timer, so the check runs after the activation has been handled
        // rather than inside changeEvent.
        QTimer::singleShot(0, this, &CMainFrame::CheckDiskChanges);
    }
    HideWhenMinimised(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (m_fullScreen->IsOn()) m_fullScreen->Leave();
    // A refusal ignores the close, so the window and the notebooks still open stay.
    if (!CloseAll()) {
        event->ignore();
        return;
    }
    // Nothing can refuse the exit any more: only now does the hot key go.
    if (m_hotKey) m_hotKey->Unregister();
    // A maximised or minimised geometry is not stored, so the saved rectangle stays the last
    // normal one.
    if (!isMaximized() && !isMinimized()) {
        QRect r = geometry();
        m_settings.Change([&](CAppOption& o) {
            // QRect's right and bottom are inclusive, hence the +1: a window 800 pixels wide at
            // left 0 has right() 799 and is stored with right 800.
            o.m_windowRect = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        });
    }
    event->accept();
}

void CMainFrame::RestartAutosave() {
    // Stopped first, so a changed interval or turned-off autosave takes effect at once.
    m_autosave.stop();
    const CAppOption& options = m_settings.Options();
    // An interval of 0 would save without pause: it means off.
    if (options.m_autosave && options.m_autosaveInterval > 0)
        m_autosave.start(options.m_autosaveInterval);
}

void CMainFrame::Autosave() {
    for (CChildFrame* window : Windows()) {
        CTesselyDoc& doc = window->Document();
        // A notebook without a file, or whose file another program changed, would need a
        // question; autosave never asks. The changed one is offered for reload on activation.
        if (doc.IsModified() && !doc.PathName().empty() && !doc.ChangedOnDisk())
            doc.OnSaveDocument(doc.PathName());
    }
}

QStringList CMainFrame::RecentFiles() const {
    QSettings& s = m_settings.Store();
    QStringList files;
    // Reads File1 to File10 and skips empty entries, so gaps in the stored list close up.
    for (int i = 1; i <= 10; ++i) {
        QString path = s.value(QStringLiteral("Recent File List/File%1").arg(i)).toString();
        if (!path.isEmpty()) files << path;
    }
    return files;
}

void CMainFrame::AddRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    // removeAll before prepend moves an already listed path to the front instead of listing it
    // twice.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kMaxRecentFiles) files.removeLast();
    QSettings& s = m_settings.Store();
    // The whole group is removed before rewriting, so entries beyond the new count do not survive.
    s.remove(QStringLiteral("Recent File List"));
    for (int i = 0; i < files.size(); ++i)
        s.setValue(QStringLiteral("Recent File List/File%1").arg(i + 1), files[i]);
    m_settings.SyncStore();
    UpdateRecentMenu();
}

void CMainFrame::UpdateRecentMenu() {
    m_recentMenu->clear();
    int n = 1;
    for (const QString& path : RecentFiles()) {
        // The '&' before the number makes it the entry's mnemonic: the first entry reads "&1 "
        // followed by its path.
        QAction* action = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(path));
        // The path is captured by value, so the entry opens what it showed even after the list is
        // rebuilt.
        connect(action, &QAction::triggered, this, [this, path] { OpenNotebook(path); });
    }
    // Disabled when no recent file is listed.
    m_recentMenu->setEnabled(!m_recentMenu->isEmpty());
}

void CMainFrame::UpdateWindowTitle() {
    CChildFrame* window = ActiveWindow();
    setWindowTitle(window ? window->DisplayTitle() + QStringLiteral(" - Tessely")
                          : QStringLiteral("Tessely"));
}

namespace {

// A free name for the recovery copy of path in folder: "NAME (recovered).tsl", then with a
// number.
QString RecoveryPath(const QString& folder, const QString& baseName) {
    QDir dir(folder);
    QString candidate = dir.filePath(baseName + QStringLiteral(" (recovered).tsl"));
    // The plain name counts as the first, so numbering goes on at 2: "Notes (recovered).tsl", then
    // "Notes (recovered 2).tsl", then "Notes (recovered 3).tsl".
    for (int n = 2; QFileInfo::exists(candidate); ++n) {
        candidate = dir.filePath(baseName + QStringLiteral(" (recovered %1).tsl").arg(n));
    }
    return candidate;
}

}  // namespace

// Keeps every modified notebook when the session ends without asking: saved in place when autosave
// is on, else copied to a recovery file whose path is recorded for TakeRecoveredNotebooks.
void CMainFrame::EndSession() {
    const CAppOption& options = m_settings.Options();
    // The same rule as RestartAutosave: a zero interval means autosave is off.
    const bool autosaving = options.m_autosave && options.m_autosaveInterval > 0;
    const QString recoveredFolder =
        QString::fromStdString(m_settings.DataFolder()) + QStringLiteral("/Recovered");
    SilentMessageSink silent;
    QStringList copies;
    for (CChildFrame* window : Windows()) {
        // The edited note is stored into the document before the modified test, so unsaved typing
        // counts.
        window->CommitCurrentNote();
        CTesselyDoc& doc = window->Document();
        if (!doc.IsModified()) continue;
        // Nobody is there to answer a question about a failed save.
        doc.SetMessageSink(&silent);
        const QString path = QString::fromStdString(doc.PathName());
        // Saved in place only when autosave is on and the notebook has a file; otherwise, or when
        // that save fails, a recovery copy is written and the file is left as it was.
        bool kept = autosaving && !path.isEmpty() && doc.OnSaveDocument(doc.PathName());
        // The frame's sink is restored at once, whatever the save did.
        doc.SetMessageSink(&m_messages);
        if (kept) continue;
        QFileInfo info(path);
        QStringList folders;
        // The notebook's own folder is tried first and the Recovered folder under the data folder
        // second; an untitled notebook goes straight to the latter.
        if (!path.isEmpty()) folders << info.absolutePath();
        folders << recoveredFolder;
        for (const QString& folder : folders) {
            QDir().mkpath(folder);
            const QString copy = RecoveryPath(
                folder, path.isEmpty() ? QStringLiteral("Untitled") : info.completeBaseName());
            std::string error;
            if (AtomicWriteFile(
                    copy.toStdString(), [&doc](ByteSink& sink) { doc.Write(sink); }, error)) {
                copies << copy;
                break;
            }
            // A failed copy falls through to the next folder; when every folder fails, the
            // notebook is only reported on stderr.
            std::fprintf(stderr, "tessely: could not keep %s: %s\n", qPrintable(copy),
                         error.c_str());
        }
    }
    if (copies.isEmpty()) return;
    QSettings& s = m_settings.Store();
    QStringList offered = s.value(QStringLiteral("Recovery/Files")).toStringList();
    // Appended to copies still listed from an earlier session, so none is forgotten before
    // TakeRecoveredNotebooks collects them.
    offered << copies;
    s.setValue(QStringLiteral("Recovery/Files"), offered);
    m_settings.SyncStore();
}

// Hands over the recovery copies recorded by earlier sessions and forgets them.
QStringList CMainFrame::TakeRecoveredNotebooks() {
    QSettings& s = m_settings.Store();
    QStringList files;
    for (const QString& path : s.value(QStringLiteral("Recovery/Files")).toStringList()) {
        // Entries whose file has gone are dropped.
        if (QFileInfo::exists(path)) files << path;
    }
    // The whole group is cleared once read, so each copy is offered only once.
    s.remove(QStringLiteral("Recovery"));
    m_settings.SyncStore();
    return files;
}

void CMainFrame::ShowMainWindow() {
    // showNormal first undoes a minimised state, which show alone would leave.
    if (isMinimized()) showNormal();
    show();
    // A screen-edge dock among the window's children slides back in before the window is raised.
    if (auto* dock = findChild<ScreenEdgeDock*>()) dock->SlideIn();
    raise();
    activateWindow();
}

void CMainFrame::HandleInstanceMessage(const InstanceMessage& message) {
    switch (message.kind) {
        case InstanceMessage::Kind::Show: ShowMainWindow(); break;
        case InstanceMessage::Kind::Open:
            ShowMainWindow();
            for (const std::string& path : message.paths)
                OpenNotebook(QString::fromStdString(path));
            break;
        case InstanceMessage::Kind::AddNoteFromIE:
        case InstanceMessage::Kind::AddSelectFromIE:
        case InstanceMessage::Kind::AddNotesFromFiles:
        // All four import kinds go to the import hand-over, which decides what each does.
        case InstanceMessage::Kind::StartImport: m_imports->HandleAutomation(message); break;
    }
}

}  // namespace tessely
