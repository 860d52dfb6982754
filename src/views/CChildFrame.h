#pragma once
// The window of one open notebook: the tab view with the category tree and the search
// form on the left, the note list or the note's page on the right. It keeps the current
// note and the back and forward history, and routes commands to the view in use.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/DocumentViews.h"
#include "views/AppSettings.h"
#include "views/CNoteBrowserView.h"
#include "views/NotebookWindowOps.h"

class QSplitter;
class QStackedWidget;

namespace tessely {

class CCataListView;
class CNoteCataView;
class CSearchForm;
class CTabView;
class CTesselyDoc;
class ImportQueue;
class MessageSink;
class ViewContext;

class CChildFrame : public QWidget,
                    public NotebookWindowOps,
                    public NotebookWindowLink,
                    public BrowserHost {
    Q_OBJECT
public:
    // Takes the notebook; context is the application's and must outlive the window.
    CChildFrame(std::unique_ptr<CTesselyDoc> doc, ViewContext& context, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CTesselyDoc& Document() { return *m_doc; }
    CNoteCataView& Tree() { return *m_tree; }
    CCataListView& List() { return *m_list; }
    CNoteBrowserView& Browser() { return *m_browser; }
    CSearchForm& Search() { return *m_search; }
    bool ListShown() const;
    // The window's last status bar text, for when it becomes the active window.
    const QString& StatusText() const { return m_status; }
    const std::vector<CNote*>& BackList() const { return m_back; }
    const std::vector<CNote*>& ForwardList() const { return m_forward; }

    // Commands of menus, toolbars and keys by number. Execute is false for a command
    // this window does not know.
    bool Execute(int commandId);
    bool IsCommandEnabled(int commandId) const;
    bool IsCommandChecked(int commandId) const;

    // Puts a change made in the shown page back into the current note.
    void CommitCurrentNote();
    // Asks what the closing of a notebook asks (imports, unsaved changes); true when
    // the window may go.
    bool CanClose();
    bool SelectNoteById(std::uint32_t id) override;

    // NotebookWindowOps
    void ShowCategoryList(CNoteCata* category) override;
    void ShowGroupList(int groupCode) override;
    void ShowNote(CNote* note, bool isNew, int mode, bool source) override;
    CNote* CurrentNote() const override { return m_current; }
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

    // BrowserHost
    void RunStatusCommand(BrowserCommand command, CNote* note) override;
    void OpenAddressExternally(const QUrl& url) override;

signals:
    void titleChanged(const QString& title);
    void statusText(const QString& text);
    // The window asks the application to open its import dialog.
    void importRequested(CChildFrame* window);
    void madeCurrent(CChildFrame* window);

private:
    enum class Target { Tree, List, Search };
    void ApplySettings(AppSettings::Key key);
    Target ActiveTarget() const;
    bool RouteToView(int commandId, bool execute, bool* enabled) const;
    void ShowBrowser();
    // Shows the note list in the right pane; false while the window is being built.
    bool SwitchToList();
    void GoBack();
    void GoForward();
    void SaveCurrentNoteAs();
    void MailCurrentNote();

    ViewContext& m_context;
    std::unique_ptr<CTesselyDoc> m_doc;
    std::unique_ptr<ImportQueue> m_queue;
    QSplitter* m_splitter = nullptr;
    CTabView* m_tabs = nullptr;
    CNoteCataView* m_tree = nullptr;
    CSearchForm* m_search = nullptr;
    QStackedWidget* m_right = nullptr;
    CCataListView* m_list = nullptr;
    CNoteBrowserView* m_browser = nullptr;

    CNote* m_current = nullptr;
    bool m_sourceMode = false;
    // Words the search form wants highlighted in the note it shows.
    std::vector<std::string> m_searchWords;
    std::vector<CNote*> m_back;
    std::vector<CNote*> m_forward;
    QString m_status;
};

}  // namespace tessely
