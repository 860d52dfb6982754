#include "views/CChildFrame.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMetaMethod>
#include <QSplitter>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "content/ImportQueue.h"
#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "platform/CurlHttpSession.h"
#include "platform/DesktopOpen.h"
#include "views/AppSettings.h"
#include "views/CCataListView.h"
#include "views/CNoteCataView.h"
#include "views/CSearchForm.h"
#include "views/CTabView.h"
#include "views/CommandRegistry.h"
#include "views/FileDialogFolders.h"
#include "views/FindBar.h"
#include "views/NoteFileActions.h"
#include "views/NotePropertiesDialog.h"
#include "views/NotebookWindowCommands.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

namespace tessely {

namespace {

constexpr int kTextTreeTab = 33015;
constexpr int kTextSearchTab = 33016;
// "(write-protected)", after the notebook's title.
constexpr int kTextWriteProtectedMark = 33276;
constexpr int kEditorStoreFailed = 33021;

ImportEnvironment SnapshotEnvironment(const AppSettings& settings) {
    ImportEnvironment env = ImportEnvironment::FromOptions(settings.Options());
    env.makeSession = [] { return MakeHttpSession(); };
    env.messageText = [](int id) { return UiLanguage().Text(id); };
    return env;
}

// Lays out a page view in its pane with a find bar under it, and adds the pane to stack.
template <class View>
void AddPageWithFindBar(View& view, QWidget& pane, QStackedWidget& stack) {
    auto* finder = new FindBar(&view, &pane);
    view.SetFindBar(finder);
    auto* layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&view, 1);
    layout->addWidget(finder);
    stack.addWidget(&pane);
}

}  // namespace

CChildFrame::CChildFrame(std::unique_ptr<CTesselyDoc> doc, ViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_doc(std::move(doc)) {
    m_queue = std::make_unique<ImportQueue>(
        *m_doc, [this] { return SnapshotEnvironment(m_context.Settings()); },
        [this](std::function<void()> task) {
            // Dropped when the window is gone before the report arrives.
            QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
        });
    ApplySettings(AppSettings::Key::MaxImports);
    connect(&m_context.Settings(), &AppSettings::changed, this, &CChildFrame::ApplySettings);
    // The document reports the state change; a page that arrived may also bring its title.
    m_queue->onImportEnded = [this](CNote* note) {
        m_tree->RelabelItems(note);
        // A page kept without some of its resources (a capture limit) says so; failures
        // say why on their own status page.
        if (note->GetImportState() == CNote::kNormal && !note->m_errorText.empty()) {
            SetStatusText(QString::fromStdString(note->Title() + ": " + note->m_errorText));
        }
    };

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_tabs = new CTabView(m_splitter);
    m_tree = new CNoteCataView(*m_doc, *this, m_tabs);
    m_search = new CSearchForm(*m_doc, *this, *m_tree, m_tabs);
    m_tabs->AddPage(UiText(kTextTreeTab).left(9), m_tree);
    m_tabs->AddPage(UiText(kTextSearchTab).left(9), m_search);
    m_search->SetShowTreePageHook([this] { m_tabs->SelectPage(0); });
    m_search->SetTreeSelectionHook([this] { return m_tree->SelectedObject(); });
    m_search->SetShowNoteHook([this](CNote* note, int mode, const std::vector<std::string>& words) {
        m_searchWords = words;
        ShowNote(note, false, mode, false);
        m_searchWords.clear();
    });

    m_right = new QStackedWidget(m_splitter);
    m_list = new CCataListView(*m_doc, *this, *m_tree, m_right);
    m_browserPane = new QWidget(m_right);
    m_browser = new CNoteBrowserView(this, m_context, m_browserPane);
    AddPageWithFindBar(*m_browser, *m_browserPane, *m_right);
    m_editorPane = new QWidget(m_right);
    m_editor = new CNoteEditView(m_context, m_editorPane);
    AddPageWithFindBar(*m_editor, *m_editorPane, *m_right);
    m_right->addWidget(m_list);
    m_right->setCurrentWidget(m_browserPane);

    m_splitter->addWidget(m_tabs);
    m_splitter->addWidget(m_right);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 2);
    m_splitter->setSizes({300, 600});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    m_commands = std::make_unique<NotebookWindowCommands>(*this);
    // What the window shows decides what its commands may do.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { StatesChanged(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { StatesChanged(); });
    connect(m_browser, &QWebEngineView::loadStarted, this, [this] { StatesChanged(); });
    connect(m_browser, &CNoteBrowserView::pageShown, this, [this] { StatesChanged(); });
    connect(m_editor, &CNoteEditView::pageLoaded, this, [this] { StatesChanged(); });
    connect(m_editor, &CNoteEditView::statesChanged, this, [this] { StatesChanged(); });

    m_doc->SetWindow(this);
    // The tree selected its root while it was built, before the right pane existed.
    ShowCategoryList(m_doc->Root());
}

CChildFrame::~CChildFrame() {
    // Threads first: they report to this window.
    m_queue.reset();
    m_doc->SetWindow(nullptr);
    m_doc->SetListView(nullptr);
    // The notebook's objects leave with it: the clipboard must not keep any of them.
    m_context.Clipboard().ForgetDocument(m_doc.get());
    // The views unregister from the document as they go, so they go before it.
    delete m_splitter;
    m_splitter = nullptr;
}

void CChildFrame::ApplySettings(AppSettings::Key key) {
    if (key == AppSettings::Key::MaxImports) {
        m_queue->SetMaxImports(m_context.Settings().Options().m_maxSimultaneousImports);
        // More slots take queued notes at once; fewer let running downloads finish.
        m_queue->StartQueuedImports();
    }
}

bool CChildFrame::ListShown() const { return m_right->currentWidget() == m_list; }

bool CChildFrame::BrowserShown() const { return m_right->currentWidget() == m_browserPane; }

bool CChildFrame::EditorShown() const { return m_right->currentWidget() == m_editorPane; }

bool CChildFrame::EditorHasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return EditorShown() && focus &&
           (focus == m_editor || m_editor->isAncestorOf(focus) ||
            m_editor->Finder()->isAncestorOf(focus));
}

bool CChildFrame::PageHasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return BrowserShown() && focus &&
           (focus == m_browser || m_browser->isAncestorOf(focus) ||
            m_browser->Finder()->isAncestorOf(focus));
}

void CChildFrame::StatesChanged() const { m_context.Commands().StatesChanged(); }

void CChildFrame::ShowBrowser() {
    if (EditorShown()) LeaveEditor();
    if (m_right->currentWidget() != m_browserPane) {
        m_doc->SetListView(nullptr);
        m_right->setCurrentWidget(m_browserPane);
    }
}

void CChildFrame::CommitCurrentNote() {
    CNote* current = m_history.Current();
    if (m_doc->Protection().IsWriteProtected() || !current) return;
    if (current->GetImportState() == CNote::kBeingDeleted) return;
    // Pages are changed only in the editor.
    if (EditorShown() && m_editor->Note() == current && !m_editor->StoreNote()) {
        m_doc->Messages().ShowMessage(kEditorStoreFailed);
    }
}

void CChildFrame::LeaveEditor() {
    CommitCurrentNote();
    m_editor->Close();
}

bool CChildFrame::EditsIn(int mode) const {
    if (mode == kModeEdit) return true;
    if (mode == kModeBrowse) return false;
    // As configured: 0 opens notes in the editor.
    return m_context.Settings().Options().m_openNotesForViewing == 0;
}

bool CChildFrame::SwitchToList() {
    if (!m_list || !m_browser) return false;  // still being built
    if (EditorShown()) {
        LeaveEditor();
    } else {
        CommitCurrentNote();
    }
    m_history.Leave();
    m_sourceMode = false;
    m_right->setCurrentWidget(m_list);
    m_doc->SetListView(m_list);
    StatesChanged();
    return true;
}

void CChildFrame::ShowCategoryList(CNoteCata* category) {
    if (SwitchToList()) m_list->ShowCategory(category);
}

void CChildFrame::ShowGroupList(int groupCode) {
    if (SwitchToList()) m_list->ShowGroup(groupCode);
}

void CChildFrame::ShowNote(CNote* note, bool isNew, int mode, bool source) {
    if (!m_list || !m_browser) return;  // still being built
    // A new note is written at once.
    const bool edit = (isNew && note) || EditsIn(mode);
    if (edit && note && !source && EditorShown() && m_editor->Note() == note) {
        // Already being edited: the page and its undo history stay.
        m_history.Visit(note);
        return;
    }
    if (EditorShown()) {
        LeaveEditor();
    } else {
        CommitCurrentNote();
    }
    m_history.Visit(note);
    Display(note, source, edit);
}

void CChildFrame::Display(CNote* note, bool source, bool edit) {
    m_sourceMode = false;
    // Notes being imported show their status page; the source is only ever viewed.
    if (edit && note && !source && note->GetImportState() == CNote::kNormal) {
        if (EditorShown() && m_editor->Note() != note) LeaveEditor();
        m_doc->SetListView(nullptr);
        m_right->setCurrentWidget(m_editorPane);
        if (m_editor->Note() != note) m_editor->LoadNote(note, *m_doc);
        m_editor->setFocus();
        StatesChanged();
        return;
    }
    ShowBrowser();
    if (!note) {
        m_browser->ShowEmpty();
    } else {
        m_sourceMode = source && !note->m_source.empty();
        m_browser->ShowNote(note, *m_doc, m_sourceMode, m_searchWords);
    }
    StatesChanged();
}

void CChildFrame::ForgetNote(CNote* note) { m_history.Forget(note); }

void CChildFrame::ForgetSearchResult(CNote* note) { m_search->ForgetNote(note); }

bool CChildFrame::SelectNoteById(std::uint32_t id) { return m_tree->SelectNoteById(id); }

void CChildFrame::GoBack() {
    const bool edit = EditorShown();
    if (edit) {
        LeaveEditor();
    } else {
        CommitCurrentNote();
    }
    if (CNote* note = m_history.StepBack()) {
        Display(note, false, edit);
        m_tree->SelectNote(note, false, false);
    }
}

void CChildFrame::GoForward() {
    const bool edit = EditorShown();
    if (edit) {
        LeaveEditor();
    } else {
        CommitCurrentNote();
    }
    if (CNote* note = m_history.StepForward()) {
        Display(note, false, edit);
        m_tree->SelectNote(note, false, false);
    }
}

void CChildFrame::NoteStateChanged(CNote* note) {
    const bool edited = note && EditorShown() && m_editor->Note() == note;
    const int state = note ? note->GetImportState() : CNote::kNormal;
    if (edited && (state == CNote::kQueued || state == CNote::kImporting)) {
        // A note queued or fetched again leaves the editor unstored, before anything else
        // may store it: its page is on the way, and the page being edited must not
        // overwrite it.
        m_editor->Close();
        Display(note, false, false);
    }
    m_tree->RefreshImportState(note);
    if (ListShown()) m_list->RefreshImportState(note);
    if (!edited && note && note == m_history.Current() && BrowserShown()) {
        // A status page becomes the captured page once its import has ended.
        m_browser->ShowNote(note, *m_doc, m_sourceMode);
    }
    StatesChanged();
}

void CChildFrame::TitleChanged(const std::string&) { emit titleChanged(DisplayTitle()); }

QString CChildFrame::DisplayTitle() const {
    QString title = QString::fromStdString(m_doc->Title());
    if (m_doc->Protection().IsWriteProtected()) title += ' ' + UiText(kTextWriteProtectedMark);
    return title;
}

bool CChildFrame::ChooseSavePath(std::string& path) {
    // Start beside the notebook, or in the user's documents for one never saved.
    QString start = QString::fromStdString(path);
    if (start.isEmpty()) start = DocumentsFolder();
    QString chosen =
        QFileDialog::getSaveFileName(this, QString(), start, QStringLiteral("Tessely (*.tsl)"));
    if (chosen.isEmpty()) return false;
    if (!chosen.endsWith(QStringLiteral(".tsl"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".tsl");
    path = chosen.toStdString();
    return true;
}

bool CChildFrame::CanClose() {
    CommitCurrentNote();
    return m_doc->CanCloseFrame();
}

CChildFrame::Target CChildFrame::ActiveTarget() const {
    const QWidget* focus = QApplication::focusWidget();
    auto within = [focus](const QWidget* view) {
        return focus && (focus == view || view->isAncestorOf(focus));
    };
    if (ListShown() && within(m_list)) return Target::List;
    if (within(m_tree)) return Target::Tree;
    if (within(m_search)) return Target::Search;
    // The page or nothing has the focus: the left pane's visible page decides.
    return m_tabs->currentWidget() == m_search ? Target::Search : Target::Tree;
}

std::vector<const CommandScope*> CChildFrame::CommandChain() const { return m_commands->Chain(); }

bool CChildFrame::Execute(int id) {
    const CommandScope* scope = CommandRegistry::FirstWith(CommandChain(), id);
    bool ran = scope && scope->RunIfEnabled(id);
    if (ran) StatesChanged();
    return ran;
}

const char* CChildFrame::CommandHandler(int id) const {
    return m_commands->NameOf(CommandRegistry::FirstWith(CommandChain(), id));
}

bool CChildFrame::IsCommandEnabled(int id) const {
    const CommandScope* scope = CommandRegistry::FirstWith(CommandChain(), id);
    return scope && scope->StateOf(id).enabled;
}

void CChildFrame::ExportSelectionToFolder(const std::vector<CNoteItem*>& objects) {
    NoteFileActions::ExportToFolder(this, objects);
}

void CChildFrame::RequestImport() {
    if (m_doc->Protection().IsWriteProtected()) {
        m_doc->Messages().ShowMessage(msg::kWriteProtected);
        return;
    }
    emit importRequested(this);
}

void CChildFrame::RequestReimport(const std::vector<CNote*>& notes) {
    // The application shows the notes first; a window on its own imports them at once.
    if (isSignalConnected(QMetaMethod::fromSignal(&CChildFrame::reimportRequested))) {
        emit reimportRequested(this, notes);
        return;
    }
    for (CNote* note : notes) m_queue->RefreshFromSource(note);
}

void CChildFrame::OpenExternal(CNote* note) {
    if (!note) return;
    // Once the program has the note, the window lets go of it; otherwise it stays shown.
    if (NoteFileActions::OpenExternally(*m_doc, *note, m_context.Working())) {
        ShowNote(nullptr, false, kModeConfigured, false);
    }
}

void CChildFrame::ShowNoteProperties(CNote* note) {
    if (!note) return;
    NotePropertiesDialog dialog(*note, *m_doc, this);
    dialog.exec();
}

void CChildFrame::AddImportedNote(CNote* note) {
    m_tree->InsertNoteItem(note);
    if (ListShown() && m_list->ListMode() == 0 && m_list->ShownCategory() == note->Parent()) {
        m_list->ShowCategory(note->Parent());
    }
}

void CChildFrame::RefreshStatus() {
    // A drag says what it does, and a selection of several rows says how many it holds.
    if (!ListShown() || m_context.Drag().dragging) return;
    if (m_list->selectionModel()->selectedRows(0).size() >= 2) return;
    const CNoteCata* category = m_list->ShownCategory();
    // A group listing (recent notes, imports) counts its rows.
    if (!category && m_list->ListMode() == 0) return;
    const QString text =
        category ? ItemCountText(*category) : ItemCountText(m_list->topLevelItemCount());
    if (text != m_status) SetStatusText(text);
}

void CChildFrame::SetStatusText(const QString& text) {
    m_status = text;
    emit statusText(text);
}

void CChildFrame::MakeCurrentNotebook() { emit madeCurrent(this); }

void CChildFrame::RunStatusCommand(BrowserCommand command, CNote* note) {
    m_commands->RunStatusCommand(command, note);
    StatesChanged();
}

void CChildFrame::OpenAddressExternally(const QUrl& url) {
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return;
    std::string error;
    OpenWithDesktop(url.toString(QUrl::FullyEncoded).toStdString(), error);
}

}  // namespace tessely
