#pragma once
// The window of one open notebook: the tab view with the category tree and the search
// form on the left, the note list or the note's page on the right. It keeps the current
// note and the back and forward history; its commands are NotebookWindowCommands'.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/CNote.h"
#include "model/DocumentViews.h"
#include "views/AppSettings.h"
#include "views/CNoteBrowserView.h"
#include "views/CNoteEditView.h"
#include "views/NoteHistory.h"
#include "views/NotebookWindowOps.h"

class QSplitter;
class QStackedWidget;

namespace tessely {

class CCataListView;
class CNoteCataView;
class CSearchForm;
class CTabView;
class CTesselyDoc;
class CommandScope;
class ImportQueue;
class NotebookWindowCommands;
class ViewContext;
struct CommandState;

class CChildFrame : public QWidget,
                    public NotebookWindowOps,
                    public NotebookWindowLink,
                    public BrowserHost {
    Q_OBJECT
public:
    // The view that has the focus, or that commands go to when the page or nothing has it.
    enum class Target { Tree, List, Search };

    // Takes the notebook; context is the application's and must outlive the window.
    CChildFrame(std::unique_ptr<CTesselyDoc> doc, ViewContext& context, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CTesselyDoc& Document() { return *m_doc; }
    // The notebook's title for the tab and the window: with "*" while modified, and a mark
    // while write-protected.
    QString DisplayTitle() const;
    CNoteCataView& Tree() { return *m_tree; }
    CCataListView& List() { return *m_list; }
    CNoteBrowserView& Browser() { return *m_browser; }
    CNoteEditView& Editor() { return *m_editor; }
    const CNoteEditView& Editor() const { return *m_editor; }
    CSearchForm& Search() { return *m_search; }
    bool ListShown() const;
    bool BrowserShown() const;
    // Whether the note is shown in the editor.
    bool EditorShown() const;
    bool EditorHasFocus() const;
    // Whether the keyboard focus is in the page of the note shown.
    bool PageHasFocus() const;
    Target ActiveTarget() const;
    // Whether the shown page is the note's source location rather than the note.
    bool SourceMode() const { return m_sourceMode; }
    // The window's last status bar text, for when it becomes the active window.
    const QString& StatusText() const { return m_status; }
    const std::vector<CNote*>& BackList() const { return m_history.BackList(); }
    const std::vector<CNote*>& ForwardList() const { return m_history.ForwardList(); }

    // The scopes that see commands now, most specific first: the focused view, the views
    // that stand in for it, the window, the page.
    std::vector<const CommandScope*> CommandChain() const;
    // Runs a command through that chain as a menu would; false when nothing ran it.
    bool Execute(int commandId);
    bool IsCommandEnabled(int commandId) const;
    // The part of the window that answers for a command now ("tree", "list", "page", ...;
    // see NotebookWindowCommands::NameOf), or null when none of them does.
    const char* CommandHandler(int commandId) const;

    // Shows a note just made from an import request wherever its category is shown: in the
    // tree, and in the list when the list shows that category.
    void AddImportedNote(CNote* note);
    // Brings the status text's count of the listed category up to date after a change (a
    // paste, a delete, an import); the application calls it whenever it asks command states.
    void RefreshStatus();

    // Puts a change made in the shown page back into the current note.
    void CommitCurrentNote();
    // Asks what the closing of a notebook asks (imports, unsaved changes); true when
    // the window may go.
    bool CanClose();
    bool SelectNoteById(std::uint32_t id) override;
    void GoBack();
    void GoForward();

    // NotebookWindowOps
    void ShowCategoryList(CNoteCata* category) override;
    void ShowGroupList(int groupCode) override;
    void ShowNote(CNote* note, bool isNew, int mode, bool source) override;
    CNote* CurrentNote() const override { return m_history.Current(); }
    void ForgetNote(CNote* note) override;
    void ForgetSearchResult(CNote* note) override;
    void ExportSelectionToFolder(const std::vector<CNoteItem*>& objects) override;
    void RequestImport() override;
    void RequestReimport(const std::vector<CNote*>& notes) override;
    void OpenExternal(CNote* note) override;
    void ShowNoteProperties(CNote* note) override;
    void SetStatusText(const QString& text) override;
    void MakeCurrentNotebook() override;
    ImportQueue* Queue() override { return m_queue.get(); }
    ViewContext& Context() override { return m_context; }

    // NotebookWindowLink
    void StoreEditedNote() override { CommitCurrentNote(); }
    void NoteStateChanged(CNote* note) override;
    void TitleChanged(const std::string& title) override;
    bool ChooseSavePath(std::string& path) override;
    void ReloadFromDisk() override { emit reloadRequested(this); }

    // BrowserHost
    void RunStatusCommand(BrowserCommand command, CNote* note) override;
    void OpenAddressExternally(const QUrl& url) override;

signals:
    void titleChanged(const QString& title);
    void statusText(const QString& text);
    // The window asks the application to open its import dialog.
    void importRequested(CChildFrame* window);
    // The window asks the application to offer notes for importing again.
    void reimportRequested(CChildFrame* window, const std::vector<CNote*>& notes);
    void madeCurrent(CChildFrame* window);
    // The window asks to be replaced by its notebook's version on disk.
    void reloadRequested(CChildFrame* window);

private:
    void ApplySettings(AppSettings::Key key);
    void ShowBrowser();
    // Shows the note list in the right pane; false while the window is being built.
    bool SwitchToList();
    // Shows the history's current note in the page, or in the editor when edit is set
    // and the note can be edited now.
    void Display(CNote* note, bool source, bool edit = false);
    // Stores the note being edited and lets the editor go.
    void LeaveEditor();
    // Whether a note shown with mode goes to the editor.
    bool EditsIn(int mode) const;
    // What the window shows has changed: so may the states of commands.
    void StatesChanged() const;

    ViewContext& m_context;
    std::unique_ptr<CTesselyDoc> m_doc;
    std::unique_ptr<ImportQueue> m_queue;
    QSplitter* m_splitter = nullptr;
    CTabView* m_tabs = nullptr;
    CNoteCataView* m_tree = nullptr;
    CSearchForm* m_search = nullptr;
    QStackedWidget* m_right = nullptr;
    CCataListView* m_list = nullptr;
    QWidget* m_browserPane = nullptr;  // the note view with its find bar
    CNoteBrowserView* m_browser = nullptr;
    QWidget* m_editorPane = nullptr;  // the editor with its find bar
    CNoteEditView* m_editor = nullptr;
    std::unique_ptr<NotebookWindowCommands> m_commands;

    NoteHistory m_history;
    bool m_sourceMode = false;
    // Words the search form wants highlighted in the note it shows.
    std::vector<std::string> m_searchWords;
    QString m_status;
};

}  // namespace tessely
