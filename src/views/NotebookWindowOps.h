#pragma once
// What the organisation views ask of the notebook window that holds them. The window
// implements it; view tests fake it.

#include <QString>
#include <vector>

namespace tessely {

class CNote;
class CNoteCata;
class CNoteItem;
class CTesselyDoc;
class ImportQueue;
class ViewContext;

class NotebookWindowOps {
public:
    // How a note is shown: as configured, in the browser, or in the editor.
    enum ShowMode { kModeConfigured = -1, kModeBrowse = 0, kModeEdit = 1 };

    virtual ~NotebookWindowOps() = default;

    virtual void ShowCategoryList(CNoteCata* category) = 0;
    virtual void ShowGroupList(int groupCode) = 0;
    // note may be null: the right pane then shows no note.
    virtual void ShowNote(CNote* note, bool isNew, int mode, bool source) = 0;
    virtual CNote* CurrentNote() const = 0;
    // Drops the note from the back and forward history.
    virtual void ForgetNote(CNote* note) = 0;
    // Drops the note from the search form's results.
    virtual void ForgetSearchResult(CNote* note) = 0;

    virtual void ExportSelectionToFolder(const std::vector<CNoteItem*>& objects) = 0;
    // Opens the import dialog (new pages), or its import-again mode for notes.
    virtual void RequestImport() = 0;
    virtual void RequestReimport(const std::vector<CNote*>& notes) = 0;
    // Opens the note with the program the desktop associates with its file, after the
    // user has confirmed. Once the program has it, the window lets go of the note (it shows
    // none), so that the two never edit it at once; otherwise the pane stays as it was.
    virtual void OpenExternal(CNote* note) = 0;
    virtual void ShowNoteProperties(CNote* note) = 0;

    virtual void SetStatusText(const QString& text) = 0;
    // The notebook the import dialog preselects.
    virtual void MakeCurrentNotebook() = 0;
    // The document's import queue; null when imports are not possible.
    virtual ImportQueue* Queue() = 0;
    // What the application shares with every window: settings, clipboard, drag, working area.
    virtual ViewContext& Context() = 0;
};

}  // namespace tessely
