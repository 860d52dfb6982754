#pragma once
// The help pages: one HTML page per help context in the "help" folder of the resources,
// opened in the desktop's web browser.

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace tessely {

namespace help {
constexpr int kMainFrame = 4001;
constexpr int kCategoryTree = 4002;
constexpr int kImportDialog = 4003;
constexpr int kNoteView = 4004;
constexpr int kEditor = 4005;
constexpr int kNoteList = 4006;
constexpr int kNotebookProperties = 4007;
constexpr int kSetPassword = 4008;
constexpr int kEnterPassword = 4009;
constexpr int kSearchForm = 4010;
constexpr int kOptions = 4011;
constexpr int kFirst = kMainFrame;
constexpr int kLast = kOptions;
}  // namespace help

// The page of a context ("help/4003.html"); the contents page ("help/index.html") for 0 or a
// context without a page of its own. Empty when the help folder is missing.
QString HelpPagePath(int context);
// Opens the page of a context; a failure is shown to the user (parent owns the message box).
bool OpenHelp(int context, QWidget* parent);
// Opens a page of its own by file name ("tip-of-the-day.html"), for what has no context; the
// contents page when it is missing.
bool OpenHelpPage(QWidget* parent, const QString& fileName);
// Replaces the desktop's opener (tests); an empty function restores it.
void SetHelpOpener(std::function<bool(const std::string& path, std::string& error)> opener);

}  // namespace tessely
