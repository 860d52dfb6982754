#pragma once
// The note editor: the note's working page in a web view in design mode, driven by the
// editor script in a script world of its own. The page's scripts are switched off, so
// nothing a page brings can run a command, store or write a file. Stored pages are
// edited as HTML, "txt" notes as plain text; link notes, other file types and notes of
// a write-protected notebook are shown read-only. A store writes only what changed.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWebEngineView>
#include <functional>
#include <string>

#include "model/DocumentViews.h"
#include "views/FindBar.h"

class QMimeData;

namespace tessely {

class CNote;
class CTesselyDoc;
class CommandScope;
class ViewContext;
struct CommandState;

class CNoteEditView : public QWebEngineView, private DeletionListener {
    Q_OBJECT
public:
    enum class Mode { None, Html, Text, ReadOnly };

    // What the page reports about the selection; asked again after each key, click and
    // command.
    struct PageState {
        bool editable = false;
        bool bold = false, italic = false, underline = false;
        bool center = false, left = false, right = false;
        bool bullets = false, numbers = false;
        bool canIndent = false, canOutdent = false;
        bool inCell = false, textSelection = false, hasSelection = false;
        bool canPosition = false, absolute = false, locked = false, behindText = false;
        bool mixedName = false, mixedSize = false;
        QString fontName;
        int fontSize = 0;     // 1..7, 0 unknown
        int foreColour = -1;  // 0xRRGGBB, -1 unknown
        QString formatBlock;
    };

    CNoteEditView(ViewContext& context, QWidget* parent = nullptr);
    ~CNoteEditView() override;

    // Loads note for editing; false when it cannot be written to its working file (an
    // empty page shows, and nothing will be stored). pageLoaded follows.
    bool LoadNote(CNote* note, CTesselyDoc& doc);
    // Puts the edited page back into the note when it changed and editing is possible;
    // false when the page could not be read or written (the note keeps what it had).
    bool StoreNote();
    // Lets go of the note without storing and shows an empty page.
    void Close();

    CNote* Note() const { return m_note; }
    Mode EditMode() const { return m_mode; }
    bool IsLoaded() const { return m_loaded; }
    // A note is loaded, the notebook is not write-protected and the page is editable.
    bool EditingPossible() const;
    const PageState& State() const { return m_state; }
    // Shows or hides table borders and marks for line breaks and anchors, as the
    // options say (applied again whenever they change).
    void ApplyEditOptions();
    // Asks the page for its state now (the answer arrives later: statesChanged).
    void RefreshState();

    void AddCommands(CommandScope& scope);
    bool Execute(int commandId);
    CommandState StateOf(int commandId) const;

    // The font boxes: the name as chosen, the size box's index (0 is page size 1).
    void SetFontName(const QString& name);
    void SetFontSize(int boxIndex);
    // The names of the paragraph formats, in menu order.
    static QStringList ParagraphFormatNames();
    // The text colour menu's entry for the colour at the selection; -1 for none.
    int TextColourEntry() const;
    int BackColourEntry() const { return m_backColourEntry; }

    // Script calls in the editor's world. The synchronous one waits (without user input)
    // for the answer; an invalid value means none came.
    void RunScript(const QString& script, const std::function<void(const QVariant&)>& done = {});
    QVariant RunScriptAndWait(const QString& script, int timeoutMs = 15000);

    // Inserts a picture file (or image data) as a file beside the working page, so the
    // store takes it in as an attachment. False when it cannot be written.
    bool InsertPicture(const QByteArray& imageBytes, const QString& suffix);
    FindBar* Finder() const { return m_findBar; }
    void SetFindBar(FindBar* bar) { m_findBar = bar; }

    bool DecideNavigation(const QUrl& url, bool isMainFrame);

signals:
    void pageLoaded(bool ok);
    void statesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // text as a script string literal, to splice into the editor's calls.
    static QString ScriptString(const QString& text);
    void BeforeDelete(const CNoteItem* item) override;
    void BeforeEmpty(const CNoteCata* category) override;
    void BeforeClose(const CTesselyDoc* doc) override;
    void Watch(CTesselyDoc* doc);

    void LoadBlank();
    void InstallStartScript();
    void RemoveStartScript();
    void OnLoadFinished(bool ok);
    void ApplyState(const QVariant& value);
    bool IsWriteProtected() const;
    void Exec(const QString& name, const QString& value = QString());
    bool PasteSpecial(const QMimeData* data);
    bool DropPictures(const QMimeData* data, const QPoint& at);
    void InsertLink();
    void InsertTable();
    void InsertDate();
    void FontDialog();
    void SetBackColour(int entry);
    void SetTextColour(int entry);
    void PointDialog(int command);
    void Print(bool withDialog);

    ViewContext& m_context;
    CTesselyDoc* m_doc = nullptr;
    CNote* m_note = nullptr;
    Mode m_mode = Mode::None;
    bool m_loaded = false;
    bool m_storing = false;
    bool m_closing = false;  // set while the view is destroyed
    bool m_ownLoadPending = false;
    QUrl m_ownUrl;
    QString m_folder;       // the folder whose files the page may show
    QString m_workingFile;  // where a store writes; empty for read-only pages
    QString m_plainText;    // a text note's text, given to the page once it is there
    PageState m_state;
    QTimer m_stateTimer;
    int m_backColourEntry = -1;
    int m_keysSent = 0;  // key presses passed to the page since it became editable
    bool m_constrain = false;
    int m_gridX = 0, m_gridY = 0;
    QPointer<FindBar> m_findBar;
};

}  // namespace tessely
