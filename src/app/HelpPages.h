#pragma once
// The help pages of the dialogs: HTML files in the resource folder's "help" folder, opened in
// the desktop's browser.

#include <QString>

class QWidget;

namespace tessely {

// Opens help/<fileName> from the resource folder; tells the user when it cannot.
void OpenHelpPage(QWidget* parent, const QString& fileName);
QString HelpPagePath(const QString& fileName);

}  // namespace tessely
