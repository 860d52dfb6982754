#pragma once
// The note view of a notebook window: shows the selected note in a web view, a
// status page with command links for notes waiting to be imported, or an empty page.
// Captured pages are untrusted: their scripts cannot open windows, leave the page,
// read files outside the note's folder or make the application act. Only the user's
// clicks on note links and on our own status pages' links reach the host.

#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "content/NoteLinks.h"
#include "model/DocumentViews.h"

class QWebEngineNewWindowRequest;

namespace tessely {

class FindBar;
class CNote;
class CTesselyDoc;
class CommandScope;
class ViewContext;
struct CommandState;

// What the note view asks of the notebook window that holds it.
class BrowserHost {
public:
    virtual ~BrowserHost() = default;
    // The user clicked a note link; false when the notebook has no such note.
    virtual bool SelectNoteById(std::uint32_t id) = 0;
    // The user clicked a command link of a status page. note is the note the page was
    // shown for, or null when it has gone since; a command on that one note is then
    // not passed on at all.
    virtual void RunStatusCommand(BrowserCommand command, CNote* note) = 0;
    // The user asked to open an http or https address in a new window.
    virtual void OpenAddressExternally(const QUrl& url) = 0;
};

class CNoteBrowserView : public QWebEngineView, private DeletionListener {
    Q_OBJECT
public:
    // context is the application's: notes are written to its working area, and the offline
    // switch is shared by every note view.
    CNoteBrowserView(BrowserHost* host, ViewContext& context, QWidget* parent = nullptr);
    ~CNoteBrowserView() override;

    // Shows note (an empty page for null). Stored notes are written to their working
    // file first (an existing working file is shown as it is); notes being imported
    // show a status page. showSource shows the note's source location instead. Link
    // notes to files the web view cannot show are never opened with another program
    // here; that takes the window's explicit, confirmed command. searchWords are
    // highlighted as whole words once the page is there.
    void ShowNote(CNote* note, CTesselyDoc& doc, bool showSource = false,
                  const std::vector<std::string>& searchWords = {});
    void ShowEmpty();
    // Stops listening to the notebook; call before the document goes if the view
    // outlives it.
    void DetachDocument();

    CNote* CurrentNote() const { return m_note; }
    // The find bar that Find opens (the window puts it below the view); may be null.
    void SetFindBar(FindBar* finder) { m_finder = finder; }
    FindBar* Finder() const { return m_finder; }
    // Whether the view shows a linked file that it cannot show itself (a PDF, a program's
    // document): it then offers the desktop's program for it.
    static bool CanShowLinkTarget(const CNote& note);
    bool IsShowingUnshownLink() const { return m_pageKind == PageKind::kUnshownLink; }
    bool IsSourceMode() const { return m_sourceMode; }
    bool IsShowingStatusPage() const { return m_pageKind == PageKind::kStatus; }

    // The view's commands (print, find, copy, select all, stop, refresh, text sizes,
    // offline) with their states.
    void AddCommands(CommandScope& scope);
    // Runs a command of the view when it is enabled; false otherwise.
    bool Execute(int commandId);
    CommandState StateOf(int commandId) const;

    // Used by the page: whether a navigation may go ahead, acting on it when it is
    // one of ours.
    bool DecideNavigation(const QUrl& url, int type, bool isMainFrame);

signals:
    // A page of this view finished loading (also status and empty pages).
    void pageShown(bool ok);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    enum class PageKind { kNone, kEmpty, kStatus, kNote, kSource, kUnshownLink };

    void BeforeDelete(const CNoteItem* item) override;
    void BeforeEmpty(const CNoteCata* category) override;
    void BeforeClose(const CTesselyDoc* doc) override;

    void WatchDocument(CTesselyDoc* doc);
    void ShowStatusPage(int importState);
    void ShowUnshownLinkPage();
    bool PopupAllowed() const;
    void LoadOwnUrl(const QUrl& url, PageKind kind);
    void LoadOwnHtml(const std::string& html, PageKind kind);
    void OnLoadFinished(bool ok);
    void OnNewWindow(QWebEngineNewWindowRequest& request);
    void HighlightSearchWords();
    void NoteUserGesture();
    bool TakeUserGesture();
    void PostCommand(BrowserCommand command);
    void PostSelectNote(std::uint32_t id);
    void Print();
    void Find();
    void ApplyZoom();

    BrowserHost* m_host;
    ViewContext& m_context;
    CTesselyDoc* m_doc = nullptr;
    CNote* m_note = nullptr;
    // The note a command of the shown status page acts on, by ID: it may go meanwhile.
    std::uint32_t m_statusNoteId = 0;
    bool m_hasStatusNote = false;
    PageKind m_pageKind = PageKind::kNone;
    bool m_sourceMode = false;
    // Set while a load we started ourselves has not reached the navigation check.
    bool m_ownLoadPending = false;
    // Folder whose files the shown page may open (its own folder); empty: none.
    QString m_allowedFolder;
    // Changed for every status page, so only the page shown now can give commands.
    std::string m_token;
    std::vector<std::string> m_searchWords;
    bool m_highlightPending = false;
    // When the user clicked or pressed a key on the page, oldest first; each serves
    // one navigation.
    QElapsedTimer m_clock;
    std::deque<qint64> m_gestures;
    QUrl m_ownUrl;  // the address of that load; empty for a page given as HTML
    FindBar* m_finder = nullptr;
    int m_zoomLevel = 2;  // 0 smallest .. 4 largest
    bool m_loading = false;
};

}  // namespace tessely
