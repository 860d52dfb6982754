/*
 * Picks the folders file dialogs open in, with two fallbacks: the notebook's own folder when it
 * exists, then the documents location, then the home folder.
 */
#include "views/FileDialogFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tessely {

QString DocumentsFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString StartFolderFor(const std::string& notebookPath) {
    if (notebookPath.empty()) return DocumentsFolder();
    QFileInfo info(QString::fromStdString(notebookPath));
    return info.absoluteDir().exists() ? info.absolutePath() : DocumentsFolder();
}

}  // namespace tessely
