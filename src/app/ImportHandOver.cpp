/*
 * Turns automation messages and the frame's import commands into notes. Browser captures gather in
 * m_pending until a start message hands them to Receive, while files go to Receive at once.
 * Receive either files a list into the active notebook through ImportDirectly or gives it to the
 * single modal ImportDialog held in m_dialog. Requests that arrive while that dialog is importing
 * notes again wait in m_deferred and are offered in a new dialog after it finishes.
 */
#include "app/ImportHandOver.h"

#include <QGuiApplication>
#include <QTimer>

#include "app/CMainFrame.h"
#include "app/ImportDialog.h"
#include "app/NoticeWindow.h"
#include "app/QuickImportDialog.h"
#include "content/ImportRequests.h"
#include "content/Url.h"
#include "model/CAppOption.h"
#include "model/CNote.h"
#include "model/CTesselyDoc.h"
#include "model/MessageSink.h"
#include "platform/InstanceMessage.h"
#include "views/AppSettings.h"
#include "views/CChildFrame.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kMsgNotesAdded = 33146;
constexpr int kMsgPathTooLong = 33359;
// However many captures a script queues, one start hands at most this many on.
constexpr std::size_t kMaxPending = 10 * kMaxSelectionLinks;
}  // namespace

ImportHandOver::ImportHandOver(CMainFrame& frame) : QObject(&frame), m_frame(frame) {}

bool ImportHandOver::HandleAutomation(const InstanceMessage& message) {
    using Kind = InstanceMessage::Kind;
    std::vector<CImportRequest> requests;
    switch (message.kind) {
        case Kind::AddNoteFromIE:
            // With a page and any type but 3, the captured HTML is kept in each request; otherwise
            // requests are built from the address alone, and type 3 makes the dialog show at
            // start.
            if (!message.page.empty() && message.type != 3) {
                // The page as the browser showed it: captured from that HTML, its resources
                // fetched. Only web pages come this way.
                if (!IsHttpUrl(message.url)) return true;
                requests = RequestsFromCapture(message.url, message.title, 0);
                for (CImportRequest& request : requests) request.shownPage = message.page;
                break;
            }
            requests = RequestsFromCapture(message.url, message.title, message.type);
            if (message.type == 3) m_pendingNeedsDialog = true;
            break;
        case Kind::AddSelectFromIE:
            // The selection's web links when it has any, else the page itself.
            requests = RequestsFromCapture(message.url, message.html, 3);
            // Links were found, so the user must see them before the import starts.
            if (!requests.empty()) {
                m_pendingNeedsDialog = true;
            } else {
                requests = RequestsFromCapture(message.url, message.title, 0);
            }
            break;
        case Kind::StartImport: {
            std::vector<CImportRequest> list;
            // The pending list is emptied and the flag reset before Receive, so captures that
            // arrive while a dialog is open start a new batch.
            list.swap(m_pending);
            const bool needsDialog = m_pendingNeedsDialog;
            m_pendingNeedsDialog = false;
            Receive(std::move(list), true, needsDialog);
            return true;
        }
        case Kind::AddNotesFromFiles: {
            // Each refused path gets its own message naming it, and the other files still go on.
            std::vector<std::string> refused;
            std::vector<CImportRequest> files = RequestsFromFiles(message.paths, &refused);
            for (const std::string& path : refused) {
                m_frame.Messages().ShowMessage(kMsgPathTooLong, MessageButtons::Ok, {path});
            }
            Receive(std::move(files), false, false);
            return true;
        }
        default: return false;
    }
    for (CImportRequest& request : requests) {
        // Once the list is full, the rest of this message's requests and any later captures are
        // dropped until StartImport empties it.
        if (m_pending.size() >= kMaxPending) break;
        m_pending.push_back(std::move(request));
    }
    return true;
}

void ImportHandOver::Receive(std::vector<CImportRequest> list, bool fromBrowser, bool showDialog) {
    if (list.empty()) return;
    const bool shift =
        shiftHeld ? shiftHeld() : (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
    // Direct filing needs quick import on, an open notebook, no Shift, no forced dialog, and
    // either one capture or files from outside the browser. For example, three captured links go
    // to the dialog, but three dropped files are filed directly. When ImportDirectly returns
    // false, the list goes to the dialog.
    if (m_quickImport && m_frame.WindowCount() > 0 && (list.size() == 1 || !fromBrowser) &&
        !shift && !showDialog && ImportDirectly(list)) {
        return;
    }
    // An open dialog takes the list, so a second dialog never opens.
    if (m_dialog) {
        if (!m_dialog->ImportAgainMode()) {
            m_dialog->AddRequests(list);
        } else {
            // Offered once the notes to import again have been dealt with.
            for (CImportRequest& request : list) m_deferred.push_back(std::move(request));
        }
        return;
    }
    m_frame.ShowMainWindow();
    // The check is made again after askForNotebook: if there is still no notebook, or a dialog now
    // exists, this list is dropped.
    if (m_frame.WindowCount() == 0 && m_frame.askForNotebook) m_frame.askForNotebook();
    if (m_frame.WindowCount() == 0 || m_dialog) return;
    auto* dialog = new ImportDialog(m_frame.Windows(), m_frame.ActiveWindow(), m_quickImport,
                                    m_frame.Settings(), &m_frame);
    dialog->AddRequests(list);
    ShowDialog(dialog);
}

bool ImportHandOver::ImportDirectly(std::vector<CImportRequest>& list) {
    CChildFrame* window = m_frame.ActiveWindow();
    // Only a missing active window gives false. Every other outcome gives true, so Receive shows
    // no dialog, even when a write-protected notebook gets nothing.
    if (!window) return false;
    CTesselyDoc& doc = window->Document();
    if (doc.Protection().IsWriteProtected()) {
        m_frame.Messages().ShowMessage(msg::kWriteProtected);
        return true;
    }
    const CAppOption& options = m_frame.Settings().Options();
    CNoteCata* category = doc.TargetCategory();
    int added = 0;
    // Each request takes its storage and import-now flag from the quick-import options. Requests
    // for which NoteFromRequest gives no note are not counted, and the notice appears only when at
    // least one note was added.
    for (CImportRequest& request : list) {
        request.storage = options.m_quickImportLinkOnly ? CNote::kLink : CNote::kStored;
        request.importNow = !options.m_quickImportLater;
        if (CNote* note = window->Queue()->NoteFromRequest(request, *category)) {
            window->AddImportedNote(note);
            ++added;
        }
    }
    if (added > 0)
        NoticeWindow::Show(UiFormat(kMsgNotesAdded, added, NotebookTitle(doc).toStdString()));
    return true;
}

void ImportHandOver::OpenDialog() {
    // An open dialog is brought to the front rather than replaced.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    if (m_frame.WindowCount() == 0) return;
    ShowDialog(new ImportDialog(m_frame.Windows(), m_frame.ActiveWindow(), m_quickImport,
                                m_frame.Settings(), &m_frame));
}

void ImportHandOver::OpenImportAgain(CChildFrame& window, const std::vector<CNote*>& notes) {
    if (m_dialog || notes.empty()) return;
    ShowDialog(new ImportDialog(window, notes, m_quickImport, m_frame.Settings(), &m_frame));
}

void ImportHandOver::ShowDialog(ImportDialog* dialog) {
    m_dialog = dialog;
    // The dialog deletes itself when it closes, and m_dialog, a QPointer, then reads null.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (confirmQuickImport) dialog->confirmQuickImport = confirmQuickImport;
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        // Import now and cancel both keep the choice for next time.
        if (result != ImportDialog::kImportLater) m_quickImport = dialog->QuickImportChoice();
        // Cleared only while m_dialog still refers to this dialog.
        if (m_dialog == dialog) m_dialog.clear();
        m_frame.UpdateCommandStates();
        if (!m_deferred.empty()) {
            std::vector<CImportRequest> deferred;
            deferred.swap(m_deferred);
            // After the dialog has gone: a new one must not open inside its ending.
            QTimer::singleShot(0, this, [this, deferred = std::move(deferred)]() mutable {
                // With showDialog true, deferred requests are always offered in a dialog and never
                // filed directly.
                Receive(std::move(deferred), false, true);
            });
        }
    });
    dialog->setModal(true);
    dialog->show();
    emit dialogOpened(dialog);
}

void ImportHandOver::ToggleQuickImport() {
    // Turning quick import off needs no confirmation; it is turned on only when the confirmation
    // says yes.
    if (m_quickImport) {
        m_quickImport = false;
        return;
    }
    const bool ok = confirmQuickImport ? confirmQuickImport() : [this] {
        QuickImportDialog dialog(m_frame.Settings(), &m_frame);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (ok) m_quickImport = true;
}

}  // namespace tessely
