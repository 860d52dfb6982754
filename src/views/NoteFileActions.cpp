/*
 * Carries out four actions on note files for a notebook window, each asking the user for what it
 * needs and reporting its own failure. Exporting asks for a folder and writes under a wait cursor.
 * Save As suggests a cleaned-up title in the documents folder. Mailing writes the files on the
 * calling thread, hands them to xdg-email on the global thread pool, and reports a failure back on
 * the GUI thread through a queued call. Opening externally is blocked in a write-protected
 * notebook and needs a yes from the user.
 */
#include "views/NoteFileActions.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QThreadPool>

#include "content/FolderExport.h"
#include "content/MailHandOver.h"
#include "content/NoteFiles.h"
#include "content/ShellOpen.h"
#include "model/CNote.h"
#include "model/CTesselyDoc.h"
#include "platform/DesktopOpen.h"
#include "platform/XdgMail.h"
#include "views/CommandMenu.h"
#include "views/FileDialogFolders.h"
#include "views/UiText.h"

namespace tessely::NoteFileActions {

namespace {

constexpr int kMsgCannotOpenExternally = 33255;
constexpr int kMsgAskOpenExternally = 33263;
constexpr int kTextExportFolder = 33250;

// The generic failure text comes first, with the specific error on its own line below it.
void ShowFailure(QWidget* parent, const std::string& error) {
    QMessageBox::warning(parent, QApplication::applicationDisplayName(),
                         UiText(msg::kGenericFailure) + "\n" + QString::fromStdString(error));
}

}  // namespace

void ExportToFolder(QWidget* parent, const std::vector<CNoteItem*>& objects) {
    if (objects.empty()) return;
    QString folder =
        QFileDialog::getExistingDirectory(parent, UiText(kTextExportFolder), DocumentsFolder());
    // A cancelled folder dialog returns an empty string, so nothing is exported.
    if (folder.isEmpty()) return;
    std::string error;
    bool ok;
    {
        // The inner scope ends the wait cursor before any failure box is shown.
        WaitCursor wait;
        ok = ExportSelection(objects, folder.toStdString(), &error);
    }
    if (!ok) ShowFailure(parent, error);
}

void SaveAs(QWidget* parent, CNote& note, WorkingArea& area) {
    QString ext = QString::fromStdString(note.m_strExt);
    QString path = QFileDialog::getSaveFileName(
        parent, QString(),
        QDir(DocumentsFolder()).filePath(QString::fromStdString(CleanExportName(note.Title()))),
        QStringLiteral("(*.%1)").arg(ext));
    if (path.isEmpty()) return;
    // The extension is added only when the typed name has no suffix: with ext "htm", "notes"
    // becomes "notes.htm", while "notes.txt" is left as it is.
    if (!ext.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += "." + ext;
    std::string error;
    if (!SaveNoteToFile(note, &area, path.toStdString(), true, &error)) ShowFailure(parent, error);
}

void Mail(QWidget* parent, CNote& note, WorkingArea& area) {
    // The mail program may hold xdg-email until its window closes: hand over off this thread
    // once the files are written.
    std::string error;
    std::vector<std::string> files;
    // The callback only records the written paths and reports success; the actual hand-over to the
    // mail program happens afterwards, on another thread.
    bool written = SendByMail(
        note, area,
        [&files](const std::vector<std::string>& paths, std::string&) {
            files = paths;
            return true;
        },
        &error);
    if (!written) {
        ShowFailure(parent, error);
        return;
    }
    // A desktop without a mail program makes xdg-email fail: the user hears why, once the
    // hand-over has ended, if the window is still there.
    QPointer<QWidget> window(parent);
    // The lambda captures files and window by value because it runs after this function has
    // returned.
    QThreadPool::globalInstance()->start([files, window] {
        std::string error;
        if (SendWithXdgEmail(files, error)) return;
        // A message box must be created on the GUI thread, so the warning is queued to qApp
        // instead of being shown from the pool thread.
        QMetaObject::invokeMethod(
            qApp,
            [window, error] {
                QMessageBox::warning(
                    window, QApplication::applicationDisplayName(),
                    UiText(msg::kGenericFailure) + "\n" + QString::fromStdString(error));
            },
            Qt::QueuedConnection);
    });
}

bool OpenExternally(CTesselyDoc& doc, CNote& note, WorkingArea& area) {
    if (doc.Protection().IsWriteProtected()) {
        doc.Messages().ShowMessage(msg::kWriteProtected);
        return false;
    }
    // Another program runs only when the user has said yes to this very file.
    std::string shown = note.m_storage == CNote::kLink ? note.m_source : note.Title();
    if (doc.Messages().ShowMessage(kMsgAskOpenExternally, MessageButtons::YesNo, {shown}) !=
        MessageAnswer::Yes) {
        return false;
    }
    // The desktop's error text is not passed on; any failure is reported with one fixed message.
    if (!OpenWithShell(note, area, [](const std::string& path) {
            std::string error;
            return OpenWithDesktop(path, error);
        })) {
        doc.Messages().ShowMessage(kMsgCannotOpenExternally);
        return false;
    }
    return true;
}

}  // namespace tessely::NoteFileActions
