#include "views/CChildFrame.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QThreadPool>
#include <QUrl>
#include <algorithm>

#include "content/FolderExport.h"
#include "content/ImportQueue.h"
#include "content/MailHandOver.h"
#include "content/NoteFiles.h"
#include "content/ShellOpen.h"
#include "content/WorkingArea.h"
#include "model/CAppOption.h"
#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "platform/CurlHttpSession.h"
#include "platform/DesktopOpen.h"
#include "platform/XdgMail.h"
#include "views/AppSettings.h"
#include "views/CCataListView.h"
#include "views/CNoteCataView.h"
#include "views/CSearchForm.h"
#include "views/CTabView.h"
#include "views/CommandIds.h"
#include "views/CommandMenu.h"
#include "views/NoteClipboard.h"
#include "views/NotePropertiesDialog.h"
#include "views/NotebookPropertiesDialog.h"
#include "views/PasswordDialog.h"
#include "views/ProtectionDialog.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

namespace tessely {

namespace {

constexpr int kMsgWindowNotCreated = 33045;
constexpr int kMsgEditorStoreFailed = 33021;
constexpr int kMsgCannotOpenExternally = 33255;
constexpr int kMsgAskOpenExternally = 33263;
constexpr int kTextTreeTab = 33015;
constexpr int kTextSearchTab = 33016;
constexpr int kTextExportFolder = 33250;

ImportEnvironment SnapshotEnvironment(const AppSettings& settings) {
    ImportEnvironment env = ImportEnvironment::FromOptions(settings.Options());
    env.makeSession = [] { return MakeHttpSession(); };
    env.messageText = [](int id) { return UiLanguage().Text(id); };
    return env;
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
    m_queue->onImportEnded = [this](CNote* note) { m_tree->RelabelItems(note); };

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
    m_browser = new CNoteBrowserView(this, m_context.Working(), m_right);
    m_right->addWidget(m_browser);
    m_right->addWidget(m_list);
    m_right->setCurrentWidget(m_browser);

    m_splitter->addWidget(m_tabs);
    m_splitter->addWidget(m_right);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 2);
    m_splitter->setSizes({300, 600});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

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

void CChildFrame::ShowBrowser() {
    if (m_right->currentWidget() != m_browser) {
        m_doc->SetListView(nullptr);
        m_right->setCurrentWidget(m_browser);
    }
}

void CChildFrame::CommitCurrentNote() {
    if (m_doc->Protection().IsWriteProtected() || !m_current) return;
    if (m_current->GetImportState() == CNote::kBeingDeleted) return;
    // Pages are changed only in the editor, which stores its text itself.
}

bool CChildFrame::SwitchToList() {
    if (!m_list || !m_browser) return false;  // still being built
    CommitCurrentNote();
    m_current = nullptr;
    m_sourceMode = false;
    m_right->setCurrentWidget(m_list);
    m_doc->SetListView(m_list);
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
    (void)isNew;
    (void)mode;  // Every note is shown in the browser until the editor arrives.
    CommitCurrentNote();

    bool backTop = note && !m_back.empty() && m_back.back() == note;
    bool forwardTop = note && !m_forward.empty() && m_forward.back() == note;
    if (m_current && m_current != note && !backTop) m_back.push_back(m_current);
    if (!backTop && !forwardTop) m_forward.clear();

    m_current = note;
    m_sourceMode = false;
    ShowBrowser();
    if (!note) {
        m_browser->ShowEmpty();
        return;
    }
    m_sourceMode = source && !note->m_source.empty();
    m_browser->ShowNote(note, *m_doc, m_sourceMode, m_searchWords);
}

void CChildFrame::ForgetNote(CNote* note) {
    std::erase(m_back, note);
    std::erase(m_forward, note);
    if (m_current == note) m_current = nullptr;
}

void CChildFrame::ForgetSearchResult(CNote* note) { m_search->ForgetNote(note); }

bool CChildFrame::SelectNoteById(std::uint32_t id) { return m_tree->SelectNoteById(id); }

void CChildFrame::GoBack() {
    if (m_back.empty()) return;
    CNote* note = m_back.back();
    if (m_current) m_forward.push_back(m_current);
    ShowNote(note, false, kModeConfigured, false);
    m_tree->SelectNote(note, false, false);
    if (!m_back.empty() && m_back.back() == note) m_back.pop_back();
}

void CChildFrame::GoForward() {
    if (m_forward.empty()) return;
    CNote* note = m_forward.back();
    if (note == m_current) {
        m_forward.pop_back();
        if (m_forward.empty()) return;
        note = m_forward.back();
    }
    ShowNote(note, false, kModeConfigured, false);
    m_tree->SelectNote(note, false, false);
    if (!m_forward.empty() && m_forward.back() == note) m_forward.pop_back();
}

void CChildFrame::NoteStateChanged(CNote* note) {
    m_tree->RefreshImportState(note);
    if (ListShown()) m_list->RefreshImportState(note);
    // A status page becomes the captured page once its import has ended.
    if (note && note == m_current) m_browser->ShowNote(note, *m_doc, m_sourceMode);
}

void CChildFrame::TitleChanged(const std::string& title) {
    emit titleChanged(QString::fromStdString(title));
}

bool CChildFrame::ChooseSavePath(std::string& path) {
    QString chosen = QFileDialog::getSaveFileName(this, QString(), QDir::homePath(),
                                                  QStringLiteral("Tessely (*.tsl)"));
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

bool CChildFrame::RouteToView(int id, bool execute, bool* enabled) const {
    using namespace cmd;
    Target target = ActiveTarget();
    bool objectCommand = (id >= kCataNew && id <= kNoteImport) ||
                         (id >= kItemCopy && id <= kItemPaste) || id == kNoteReimport ||
                         id == kNoteOpenExternal || id == kExportToFolder;
    bool importCommand = id >= kImportLater && id <= kImportDeleteAll;
    if (objectCommand) {
        // The views handle these themselves; no fallback to the tree for the search form.
    } else if (id == kNoteProperties || importCommand) {
        if (target == Target::Search || (importCommand && target != Target::List))
            target = Target::Tree;
    } else if (id == kCataEmpty || id == kCataResort) {
        target = Target::Tree;
    } else {
        return false;
    }
    switch (target) {
        case Target::List:
            if (execute) return m_list->Execute(id);
            *enabled = m_list->IsCommandEnabled(id);
            return true;
        case Target::Search:
            if (execute) return m_search->Execute(id);
            *enabled = m_search->IsCommandEnabled(id);
            return true;
        case Target::Tree:
            if (execute) return m_tree->Execute(id);
            *enabled = m_tree->IsCommandEnabled(id);
            return true;
    }
    return false;
}

bool CChildFrame::Execute(int id) {
    using namespace cmd;
    if (RouteToView(id, true, nullptr)) return true;
    switch (id) {
        case kGoBack: GoBack(); return true;
        case kGoForward: GoForward(); return true;
        case kGoNextNote: m_tree->SelectAdjacentNote(true); return true;
        case kGoPrevNote: m_tree->SelectAdjacentNote(false); return true;
        case kNoteBrowse:
            if (ListShown()) return m_list->Execute(id);
            if (m_current) ShowNote(m_current, false, kModeBrowse, false);
            return true;
        case kNoteEdit:
            if (ListShown()) return m_list->Execute(id);
            if (m_current) ShowNote(m_current, false, kModeEdit, false);
            return true;
        case kNoteShowSource:
            if (ListShown() && ActiveTarget() == Target::List) return m_list->Execute(id);
            if (m_current) ShowNote(m_current, false, kModeConfigured, true);
            return true;
        case kNoteMail: MailCurrentNote(); return true;
        case kNoteSaveAs: SaveCurrentNoteAs(); return true;
        case kBookProtect: {
            CommitCurrentNote();
            ProtectionDialog dialog(m_doc->Protection(), m_doc->Messages(), this);
            if (dialog.exec() == QDialog::Accepted) {
                m_doc->MarkModifiedAlways(true);
                if (m_doc->Protection().IsWriteProtected()) {
                    if (m_current) ShowNote(m_current, false, kModeConfigured, false);
                    if (!m_doc->PathName().empty()) m_doc->OnSaveDocument(m_doc->PathName());
                }
            }
            return true;
        }
        case kBookUnlock: {
            PasswordDialog dialog(m_doc->Protection(), true, m_doc->Messages(), this);
            if (dialog.exec() == QDialog::Accepted) m_doc->MarkModifiedAlways(true);
            if (m_current) ShowNote(m_current, false, kModeConfigured, false);
            return true;
        }
        case kBookProperties: {
            NotebookPropertiesDialog dialog(*m_doc, this);
            dialog.exec();
            return true;
        }
        default:
            if (m_right->currentWidget() == m_browser) return m_browser->Execute(id);
            return false;
    }
}

bool CChildFrame::IsCommandEnabled(int id) const {
    using namespace cmd;
    bool enabled = false;
    if (RouteToView(id, false, &enabled)) return enabled;
    bool protectedBook = m_doc->Protection().IsWriteProtected();
    switch (id) {
        case kGoBack: return !m_back.empty();
        case kGoForward: return !m_forward.empty();
        case kGoNextNote:
        case kGoPrevNote: return true;
        case kNoteBrowse: return ListShown() ? m_list->IsCommandEnabled(id) : m_current != nullptr;
        case kNoteEdit:
            return ListShown() ? m_list->IsCommandEnabled(id)
                               : m_current && !protectedBook && !m_sourceMode;
        case kNoteShowSource:
            if (ListShown() && ActiveTarget() == Target::List) return m_list->IsCommandEnabled(id);
            return m_current && m_current->m_storage == CNote::kStored &&
                   !m_current->m_source.empty();
        case kNoteMail: return m_current && IsMailAvailable();
        case kNoteSaveAs: return m_current != nullptr;
        case kBookProtect:
        case kBookProperties: return true;
        case kBookUnlock: return m_doc->Protection().HasPassword();
        default: return m_right->currentWidget() == m_browser && m_browser->IsCommandEnabled(id);
    }
}

bool CChildFrame::IsCommandChecked(int id) const {
    if (id == cmd::kNoteBrowse) return m_right->currentWidget() == m_browser;
    return false;
}

void CChildFrame::ExportSelectionToFolder(const std::vector<CNoteItem*>& objects) {
    if (objects.empty()) return;
    QString folder =
        QFileDialog::getExistingDirectory(this, UiText(kTextExportFolder), QDir::homePath());
    if (folder.isEmpty()) return;
    std::string error;
    bool ok;
    {
        WaitCursor wait;
        ok = ExportSelection(objects, folder.toStdString(), &error);
    }
    if (!ok) {
        QMessageBox::warning(this, QApplication::applicationDisplayName(),
                             UiText(msg::kGenericFailure) + "\n" + QString::fromStdString(error));
    }
}

void CChildFrame::SaveCurrentNoteAs() {
    if (!m_current) return;
    CommitCurrentNote();
    QString ext = QString::fromStdString(m_current->m_strExt);
    QString path = QFileDialog::getSaveFileName(
        this, QString(),
        QDir::home().filePath(QString::fromStdString(CleanExportName(m_current->Title()))),
        QStringLiteral("(*.%1)").arg(ext));
    if (path.isEmpty()) return;
    if (!ext.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += "." + ext;
    std::string error;
    if (!SaveNoteToFile(*m_current, &m_context.Working(), path.toStdString(), true, &error)) {
        QMessageBox::warning(this, QApplication::applicationDisplayName(),
                             UiText(msg::kGenericFailure) + "\n" + QString::fromStdString(error));
    }
}

void CChildFrame::MailCurrentNote() {
    if (!m_current) return;
    CommitCurrentNote();
    // The mail program may hold xdg-email until its window closes: hand over off this thread
    // once the files are written.
    std::string error;
    std::vector<std::string> files;
    bool written = SendByMail(
        *m_current, m_context.Working(),
        [&files](const std::vector<std::string>& paths, std::string&) {
            files = paths;
            return true;
        },
        &error);
    if (!written) {
        QMessageBox::warning(this, QApplication::applicationDisplayName(),
                             UiText(msg::kGenericFailure) + "\n" + QString::fromStdString(error));
        return;
    }
    QThreadPool::globalInstance()->start([files] {
        std::string ignored;
        SendWithXdgEmail(files, ignored);
    });
}

void CChildFrame::RequestImport() {
    if (m_doc->Protection().IsWriteProtected()) {
        m_doc->Messages().ShowMessage(msg::kWriteProtected);
        return;
    }
    emit importRequested(this);
}

void CChildFrame::RequestReimport(const std::vector<CNote*>& notes) {
    for (CNote* note : notes) m_queue->RefreshFromSource(note);
}

void CChildFrame::OpenExternal(CNote* note) {
    if (!note) return;
    if (m_doc->Protection().IsWriteProtected()) {
        m_doc->Messages().ShowMessage(msg::kWriteProtected);
        return;
    }
    // Another program runs only when the user has said yes to this very file.
    std::string shown = note->m_storage == CNote::kLink ? note->m_source : note->Title();
    if (m_doc->Messages().ShowMessage(kMsgAskOpenExternally, MessageButtons::YesNo, {shown}) !=
        MessageAnswer::Yes) {
        return;
    }
    if (!OpenWithShell(*note, m_context.Working(), [](const std::string& path) {
            std::string error;
            return OpenWithDesktop(path, error);
        })) {
        m_doc->Messages().ShowMessage(kMsgCannotOpenExternally);
    }
    ShowNote(nullptr, false, kModeConfigured, false);
}

void CChildFrame::ShowNoteProperties(CNote* note) {
    if (!note) return;
    NotePropertiesDialog dialog(*note, *m_doc, this);
    dialog.exec();
}

void CChildFrame::SetStatusText(const QString& text) {
    m_status = text;
    emit statusText(text);
}

void CChildFrame::MakeCurrentNotebook() { emit madeCurrent(this); }

void CChildFrame::RunStatusCommand(BrowserCommand command, CNote* note) {
    if (m_doc->Protection().IsWriteProtected()) {
        m_doc->Messages().ShowMessage(msg::kWriteProtected);
        return;
    }
    ImportQueue& queue = *m_queue;
    switch (command) {
        case BrowserCommand::kImportAllCancel:
            for (CNote* n : std::vector<CNote*>(m_doc->ImportList())) {
                if (n->GetImportState() == CNote::kImporting) queue.CancelImport(n);
            }
            break;
        case BrowserCommand::kQueueAllLater: queue.QueueAllLater(); break;
        case BrowserCommand::kScheduledAllNow: queue.ScheduledAllNow(); break;
        case BrowserCommand::kFailedAllLater: queue.FailedAllLater(); break;
        case BrowserCommand::kFailedAllNow: queue.FailedAllNow(); break;
        case BrowserCommand::kImportAllDeleteNotes:
            m_tree->DeleteByImportState(CNote::kImporting);
            break;
        case BrowserCommand::kQueueAllDeleteNotes:
            m_tree->DeleteByImportState(CNote::kQueued);
            break;
        case BrowserCommand::kScheduledAllDeleteNotes:
            m_tree->DeleteByImportState(CNote::kScheduled);
            break;
        case BrowserCommand::kFailedAllDeleteNotes:
            m_tree->DeleteByImportState(CNote::kFailed);
            break;
        case BrowserCommand::kCancelImporting:
            if (note) queue.CancelImport(note);
            break;
        case BrowserCommand::kImportLater:
            if (note) queue.ImportLater(note);
            break;
        case BrowserCommand::kImportNow:
            if (note) queue.ImportNow(note);
            break;
        case BrowserCommand::kDeleteTheNote:
            if (note) m_tree->DeleteNote(note, false);
            break;
    }
}

void CChildFrame::OpenAddressExternally(const QUrl& url) {
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return;
    std::string error;
    OpenWithDesktop(url.toString(QUrl::FullyEncoded).toStdString(), error);
}

}  // namespace tessely
