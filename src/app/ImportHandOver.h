#pragma once
// The main frame's receiving end for import requests: pages and selections captured in the
// web browser (queued until the capture says to start), files handed over or dropped, and
// the notebook windows' import commands. Requests are filed straight into the active
// notebook when quick import is on, or offered in the import dialog.

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "app/ImportDialog.h"
#include "content/ImportQueue.h"

namespace tessely {

class CMainFrame;
class CChildFrame;
class CNote;
class ImportDialog;
class InstanceMessage;

class ImportHandOver : public QObject {
    Q_OBJECT
public:
    explicit ImportHandOver(CMainFrame& frame);

    // The automation methods: captures join the pending list, "StartImport" hands it on,
    // files are handed on at once. False for a message that is none of these.
    bool HandleAutomation(const InstanceMessage& message);
    // A list of requests arrives. fromBrowser: a capture (several of them always go through
    // the dialog); showDialog: the user must see the list whatever quick import says.
    void Receive(std::vector<CImportRequest> list, bool fromBrowser, bool showDialog);
    // The import dialog, empty, for the window's import command.
    void OpenDialog();
    // The import dialog in import-again mode for notes of window.
    void OpenImportAgain(CChildFrame& window, const std::vector<CNote*>& notes);

    ImportDialog* Dialog() const { return m_dialog; }
    // The quick-import switch: off at start, never stored.
    bool QuickImport() const { return m_quickImport; }
    void SetQuickImport(bool on) { m_quickImport = on; }
    // The quick-import command: off when on, else on after the settings dialog's OK.
    void ToggleQuickImport();
    const std::vector<CImportRequest>& Pending() const { return m_pending; }

    // Whether Shift is held now (the keyboard by default; tests replace it).
    std::function<bool()> shiftHeld;
    // Asked instead of the quick-import settings dialog when set (tests); true is OK.
    std::function<bool()> confirmQuickImport;

signals:
    // A dialog was opened (tests and the frame's modal-idle bookkeeping).
    void dialogOpened(tessely::ImportDialog* dialog);

private:
    bool ImportDirectly(std::vector<CImportRequest>& list);
    void ShowDialog(ImportDialog* dialog);

    CMainFrame& m_frame;
    std::vector<CImportRequest> m_pending;
    // A selection's links are always shown before they are imported.
    bool m_pendingNeedsDialog = false;
    bool m_quickImport = false;
    // Requests that arrived while notes were being offered for importing again.
    std::vector<CImportRequest> m_deferred;
    QPointer<ImportDialog> m_dialog;
};

}  // namespace tessely
