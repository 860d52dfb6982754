/*
 * Finds and opens help pages in the help directory of the resource folder. A context number maps
 * to "<number>.html", falling back to index.html. The chosen path is opened as a file URL, through
 * the replaceable opener when one is set and the desktop otherwise. Every open function returns
 * whether the page opened; a failure, including a missing help folder, is shown in a message box.
 */
#include "app/HelpPages.h"

#include <QFileInfo>
#include <QUrl>

#include "platform/DesktopOpen.h"
#include "platform/ResourcePaths.h"
#include "views/QtMessageSink.h"

namespace tessely {

namespace {

constexpr int kMsgHelpFailed = 33363;

// A function-local static shared by every call, so it exists before first use. While it is empty,
// OpenWithDesktop is used.
std::function<bool(const std::string&, std::string&)>& Opener() {
    static std::function<bool(const std::string&, std::string&)> opener;
    return opener;
}

// Opens the help page at path (empty: there are none), telling the user when it cannot.
bool OpenHelpFile(const QString& page, QWidget* parent) {
    std::string error;
    bool opened = false;
    if (page.isEmpty()) {
        error = "no help pages in " + ResourcePaths::ResourceFolder() + "/help";
    } else {
        // As an address, so that the browser rather than an editor gets the page.
        const std::string url = QUrl::fromLocalFile(page).toString().toStdString();
        // The opener fills error on failure, and that text goes into the message shown below.
        opened = Opener() ? Opener()(url, error) : OpenWithDesktop(url, error);
    }
    if (!opened) {
        QtMessageSink messages(parent);
        messages.ShowMessage(kMsgHelpFailed, MessageButtons::Ok, {error});
    }
    return opened;
}

}  // namespace

QString HelpPagePath(int context) {
    const QString folder =
        QString::fromStdString(ResourcePaths::ResourceFolder()) + QStringLiteral("/help/");
    // Contexts outside kFirst..kLast, including 0, go straight to the contents page, as does a
    // context whose page file is missing.
    if (context >= help::kFirst && context <= help::kLast) {
        const QString page = folder + QString::number(context) + QStringLiteral(".html");
        if (QFileInfo::exists(page)) return page;
    }
    const QString index = folder + QStringLiteral("index.html");
    return QFileInfo::exists(index) ? index : QString();
}

bool OpenHelp(int context, QWidget* parent) { return OpenHelpFile(HelpPagePath(context), parent); }

bool OpenHelpPage(QWidget* parent, const QString& fileName) {
    const QString page = QString::fromStdString(ResourcePaths::ResourceFolder()) +
                         QStringLiteral("/help/") + fileName;
    // HelpPagePath(0) is the contents page, or empty, in which case OpenHelpFile reports that no
    // help pages were found.
    return OpenHelpFile(QFileInfo::exists(page) ? page : HelpPagePath(0), parent);
}

void SetHelpOpener(std::function<bool(const std::string&, std::string&)> opener) {
    Opener() = std::move(opener);
}

}  // namespace tessely
