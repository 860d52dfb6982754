/*
 * Binds a notebook window's commands to the parts that run them. There are three view scopes that
 * forward to the tree, the list and the search form, plus page and editor scopes that the browser
 * and editor fill. The window's own scope covers navigation, how a note is shown, protection,
 * properties and a note's file. Chain() orders these scopes for each lookup from the window's
 * current focus and what it shows. RunStatusCommand handles links on status pages through the
 * import queue and the tree.
 */
#include "views/NotebookWindowCommands.h"

#include <QDialog>
#include <array>

#include "content/ImportQueue.h"
#include "model/CNote.h"
#include "model/CTesselyDoc.h"
#include "platform/XdgMail.h"
#include "views/CCataListView.h"
#include "views/CChildFrame.h"
#include "views/CNoteCataView.h"
#include "views/CSearchForm.h"
#include "views/CommandIds.h"
#include "views/NoteFileActions.h"
#include "views/NotebookPropertiesDialog.h"
#include "views/PasswordDialog.h"
#include "views/ProtectionDialog.h"
#include "views/ViewContext.h"

namespace tessely {

namespace {

using namespace cmd;

// What the tree, the list and the search form each do with their selection.
constexpr std::array kObjectCommands = {
    kCataNew, kItemDelete, kNoteNew,      kItemRename,       kNoteImport,    kItemCopy,
    kItemCut, kItemPaste,  kNoteReimport, kNoteOpenExternal, kExportToFolder};
// Only the tree has these; the search form leaves them, and the list the last two, to it.
constexpr std::array kTreeOnlyCommands = {kCataEmpty, kCataResort};
// How the note of a list row is shown: the list answers while it has the focus.
constexpr std::array kShowCommands = {kNoteBrowse, kNoteEdit, kNoteShowSource};

}  // namespace

// The view scopes are filled first, then the window's own.
NotebookWindowCommands::NotebookWindowCommands(CChildFrame& window) : m_window(window) {
    AddViewCommands();
    AddWindowCommands();
}

void NotebookWindowCommands::AddTreeCommands(CommandScope& scope, const Run& run,
                                             const State& state) {
    // The tree answers for every object, import and tree-only command and for note properties. The
    // list and the search form rely on the tree coming after them in the chain for whatever they
    // leave out.
    scope.AddEach(kObjectCommands, run, state);
    scope.AddEach(kImportCommands, run, state);
    scope.AddEach(kTreeOnlyCommands, run, state);
    scope.AddEach(std::array{kNoteProperties}, run, state);
}

void NotebookWindowCommands::AddListCommands(CommandScope& scope, const Run& run,
                                             const State& state) {
    scope.AddEach(kObjectCommands, run, state);
    scope.AddEach(kImportCommands, run, state);
    // The list has the show commands but not the tree-only ones, which fall through to the tree
    // behind it in the chain.
    scope.AddEach(kShowCommands, run, state);
    scope.AddEach(std::array{kNoteProperties}, run, state);
}

void NotebookWindowCommands::AddSearchCommands(CommandScope& scope, const Run& run,
                                               const State& state) {
    // The search form answers only for object commands; the chain passes everything else on to the
    // tree.
    scope.AddEach(kObjectCommands, run, state);
}

void NotebookWindowCommands::AddViewCommands() {
    CNoteCataView& tree = m_window.Tree();
    // Each lambda holds a reference to its view, so the views must outlive this object's scopes.
    // The second CommandState field is always false for view commands.
    AddTreeCommands(
        m_tree, [&tree](int id) { tree.Execute(id); },
        [&tree](int id) {
            return CommandState{tree.IsCommandEnabled(id), false};
        });
    CCataListView& list = m_window.List();
    AddListCommands(
        m_list, [&list](int id) { list.Execute(id); },
        [&list](int id) {
            return CommandState{list.IsCommandEnabled(id), false};
        });
    CSearchForm& search = m_window.Search();
    AddSearchCommands(
        m_search, [&search](int id) { search.Execute(id); },
        [&search](int id) {
            return CommandState{search.IsCommandEnabled(id), false};
        });
    m_window.Browser().AddCommands(m_page);
    m_window.Editor().AddCommands(m_editor);
}

void NotebookWindowCommands::AddWindowCommands() {
    CChildFrame& w = m_window;
    // Used by commands that are enabled in every state.
    auto always = [] { return CommandState{true, false}; };
    m_own.Add(
        kGoBack, [&w] { w.GoBack(); },
        [&w] {
            // Back and forward are enabled only while the matching history list holds something.
            return CommandState{!w.BackList().empty(), false};
        });
    m_own.Add(
        kGoForward, [&w] { w.GoForward(); },
        [&w] {
            return CommandState{!w.ForwardList().empty(), false};
        });
    m_own.Add(
        kGoNextNote, [&w] { w.Tree().SelectAdjacentNote(true); }, always);
    m_own.Add(
        kGoPrevNote, [&w] { w.Tree().SelectAdjacentNote(false); }, always);

    // While the list is shown these act on its selection, wherever the focus is.
    m_own.Add(
        kNoteBrowse,
        [&w] {
            // While the list is shown, it decides and runs the command; otherwise the current note
            // is shown in browse mode, or nothing happens when there is none.
            if (w.ListShown()) {
                w.List().Execute(kNoteBrowse);
            } else if (w.CurrentNote()) {
                w.ShowNote(w.CurrentNote(), false, NotebookWindowOps::kModeBrowse, false);
            }
        },
        [&w] {
            bool enabled =
                w.ListShown() ? w.List().IsCommandEnabled(kNoteBrowse) : w.CurrentNote() != nullptr;
            // The second field marks the command while the browser is shown.
            return CommandState{enabled, w.BrowserShown()};
        });
    // Switches the shown note between the note view and the editor.
    m_own.Add(
        kNoteEdit,
        [&w] {
            // Toggles the view: in the editor it goes back to browsing; elsewhere it opens the
            // editor.
            if (w.ListShown()) {
                w.List().Execute(kNoteEdit);
            } else if (w.EditorShown()) {
                if (CNote* note = w.CurrentNote())
                    w.ShowNote(note, false, NotebookWindowOps::kModeBrowse, false);
            } else if (w.CurrentNote()) {
                w.ShowNote(w.CurrentNote(), false, NotebookWindowOps::kModeEdit, false);
            }
        },
        [&w] {
            if (w.ListShown()) return CommandState{w.List().IsCommandEnabled(kNoteEdit), false};
            // While the editor is shown, the command is always enabled and marked, so it can
            // always switch back.
            if (w.EditorShown()) return CommandState{true, true};
            CNote* note = w.CurrentNote();
            bool writable = !w.Document().Protection().IsWriteProtected();
            // Editing needs a current note, a notebook that isn't write-protected and a note in
            // the normal import state. A note that is still queued or importing, for example,
            // leaves the command disabled, as does source mode.
            bool editable = note && writable && note->GetImportState() == CNote::kNormal;
            return CommandState{editable && !w.SourceMode(), false};
        });
    m_own.Add(
        kNoteShowSource,
        [&w] {
            // kModeConfigured with source set to true shows the note's source.
            if (CNote* note = w.CurrentNote())
                w.ShowNote(note, false, NotebookWindowOps::kModeConfigured, true);
        },
        [&w] {
            CNote* note = w.CurrentNote();
            // Enabled only for a note whose storage is kStored and whose source isn't empty.
            return CommandState{
                note && note->m_storage == CNote::kStored && !note->m_source.empty(), false};
        });

    m_own.Add(
        kNoteMail,
        [&w] {
            if (CNote* note = w.CurrentNote()) {
                // The current note is committed first, before the file action reads it.
                w.CommitCurrentNote();
                NoteFileActions::Mail(&w, *note, w.Context().Working());
            }
        },
        [&w] {
            // Disabled when no mail handler is available, even with a note selected.
            return CommandState{w.CurrentNote() && IsMailAvailable(), false};
        });
    m_own.Add(
        kNoteSaveAs,
        [&w] {
            if (CNote* note = w.CurrentNote()) {
                w.CommitCurrentNote();
                NoteFileActions::SaveAs(&w, *note, w.Context().Working());
            }
        },
        [&w] {
            return CommandState{w.CurrentNote() != nullptr, false};
        });

    m_own.Add(
        kBookProtect, [this] { ProtectNotebook(); }, always);
    m_own.Add(
        kBookUnlock, [this] { UnlockNotebook(); },
        [&w] {
            // Unlocking is offered only when the notebook has a password.
            return CommandState{w.Document().Protection().HasPassword(), false};
        });
    m_own.Add(
        kBookProperties,
        [&w] {
            // Runs modally on the stack; the dialog writes any changes itself.
            NotebookPropertiesDialog dialog(w.Document(), &w);
            dialog.exec();
        },
        always);
}

// Identifies a scope by pointer identity, so only these six members match.
const char* NotebookWindowCommands::NameOf(const CommandScope* scope) const {
    if (scope == &m_tree) return "tree";
    if (scope == &m_list) return "list";
    if (scope == &m_search) return "search";
    if (scope == &m_own) return "window";
    if (scope == &m_page) return "page";
    if (scope == &m_editor) return "editor";
    return nullptr;
}

std::vector<const CommandScope*> NotebookWindowCommands::Chain() const {
    // The editor stands where the page stands when it is shown.
    if (m_window.EditorShown()) {
        // While the editor is shown, it takes the page's slot in Scopes. It always counts as
        // shown, and its own focus decides where it goes in the chain.
        return ChainFor(m_window.ActiveTarget(), true, m_window.EditorHasFocus(),
                        {&m_tree, &m_list, &m_search, &m_own, &m_editor});
    }
    return ChainFor(m_window.ActiveTarget(), m_window.BrowserShown(), m_window.PageHasFocus(),
                    {&m_tree, &m_list, &m_search, &m_own, &m_page});
}

std::vector<const CommandScope*> NotebookWindowCommands::ChainFor(CChildFrame::Target target,
                                                                  bool pageShown, bool pageFocused,
                                                                  const Scopes& scopes) {
    std::vector<const CommandScope*> chain;
    // Copy and Select All act on the page's text while the page has the focus.
    if (pageShown && pageFocused) chain.push_back(scopes.page);
    // Example: with the List target and the page shown but not focused, the chain is list, tree,
    // own, page; with the page focused it is page, list, tree, own. With the Tree target and the
    // page hidden it is tree, own.
    switch (target) {
        case CChildFrame::Target::List:
            chain.insert(chain.end(), {scopes.list, scopes.tree});
            break;
        case CChildFrame::Target::Search:
            chain.insert(chain.end(), {scopes.search, scopes.tree});
            break;
        case CChildFrame::Target::Tree: chain.push_back(scopes.tree); break;
    }
    chain.push_back(scopes.own);
    // The page goes last when it lacks the focus, so the views and the window answer first for
    // commands they share with it.
    if (pageShown && !pageFocused) chain.push_back(scopes.page);
    return chain;
}

void NotebookWindowCommands::ProtectNotebook() {
    CTesselyDoc& doc = m_window.Document();
    // Commits the current note before the dialog can change protection.
    m_window.CommitCurrentNote();
    ProtectionDialog dialog(doc.Protection(), doc.Messages(), &m_window);
    // A cancelled dialog changes nothing, not even the modified flag.
    if (dialog.exec() != QDialog::Accepted) return;
    doc.MarkModifiedAlways(true);
    m_window.TitleChanged(doc.Title());
    // After write protection is turned on, the note is shown again as configured and a notebook
    // with a path is saved at once. A notebook that has never been saved is only marked modified.
    if (doc.Protection().IsWriteProtected()) {
        if (CNote* note = m_window.CurrentNote())
            m_window.ShowNote(note, false, NotebookWindowOps::kModeConfigured, false);
        if (!doc.PathName().empty()) doc.OnSaveDocument(doc.PathName());
    }
}

void NotebookWindowCommands::UnlockNotebook() {
    CTesselyDoc& doc = m_window.Document();
    PasswordDialog dialog(doc.Protection(), true, doc.Messages(), &m_window);
    if (dialog.exec() == QDialog::Accepted) {
        doc.MarkModifiedAlways(true);
        m_window.TitleChanged(doc.Title());
    }
    // The note is shown again whether or not the password was accepted.
    if (CNote* note = m_window.CurrentNote())
        m_window.ShowNote(note, false, NotebookWindowOps::kModeConfigured, false);
}

void NotebookWindowCommands::RunStatusCommand(BrowserCommand command, CNote* note) {
    CTesselyDoc& doc = m_window.Document();
    // Opening externally goes through the window, and a null note does nothing.
    if (command == BrowserCommand::kOpenWithDefault) {
        // Asks first, and refuses on a write-protected notebook as the menu command does.
        if (note) m_window.OpenExternal(note);
        return;
    }
    if (doc.Protection().IsWriteProtected()) {
        doc.Messages().ShowMessage(msg::kWriteProtected);
        return;
    }
    // Every other command changes notes, so they come after the write-protection test.
    ImportQueue& queue = *m_window.Queue();
    CNoteCataView& tree = m_window.Tree();
    switch (command) {
        case BrowserCommand::kImportAllCancel:
            // The loop runs over a copy of the import list, so changes CancelImport makes to the
            // document's list don't disturb it. Only notes in the kImporting state are cancelled.
            for (CNote* n : std::vector<CNote*>(doc.ImportList())) {
                if (n->GetImportState() == CNote::kImporting) queue.CancelImport(n);
            }
            break;
        case BrowserCommand::kQueueAllLater: queue.QueueAllLater(); break;
        case BrowserCommand::kScheduledAllNow: queue.ScheduledAllNow(); break;
        case BrowserCommand::kFailedAllLater: queue.FailedAllLater(); break;
        case BrowserCommand::kFailedAllNow: queue.FailedAllNow(); break;
        case BrowserCommand::kImportAllDeleteNotes:
            tree.DeleteByImportState(CNote::kImporting);
            break;
        case BrowserCommand::kQueueAllDeleteNotes: tree.DeleteByImportState(CNote::kQueued); break;
        case BrowserCommand::kScheduledAllDeleteNotes:
            tree.DeleteByImportState(CNote::kScheduled);
            break;
        case BrowserCommand::kFailedAllDeleteNotes: tree.DeleteByImportState(CNote::kFailed); break;
        case BrowserCommand::kCancelImporting:
            // The single-note commands do nothing when the note has gone since the page was shown.
            if (note) queue.CancelImport(note);
            break;
        case BrowserCommand::kImportLater:
            if (note) queue.ImportLater(note);
            break;
        case BrowserCommand::kImportNow:
            if (note) queue.ImportNow(note);
            break;
        case BrowserCommand::kDeleteTheNote:
            if (note) tree.DeleteNote(note, false);
            break;
        case BrowserCommand::kOpenWithDefault: break;  // handled before the protection test
    }
}

}  // namespace tessely
