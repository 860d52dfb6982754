#pragma once
// Where file dialogs start: beside the notebook a command is about, else in the user's
// documents (the home folder when the desktop has no documents folder).

#include <QString>
#include <string>

namespace tessely {

QString DocumentsFolder();
// The folder of notebookPath, or the documents folder for a notebook never saved.
QString StartFolderFor(const std::string& notebookPath);

}  // namespace tessely
