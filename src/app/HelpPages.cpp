#include "app/HelpPages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "platform/ResourcePaths.h"
#include "views/QtMessageSink.h"

namespace tessely {

namespace {
constexpr int kMsgHelpMissing = 33445;
}

QString HelpPagePath(const QString& fileName) {
    return QString::fromStdString(ResourcePaths::ResourceFolder()) + QStringLiteral("/help/") +
           fileName;
}

void OpenHelpPage(QWidget* parent, const QString& fileName) {
    const QString path = HelpPagePath(fileName);
    if (QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
    QtMessageSink messages(parent);
    messages.ShowMessage(kMsgHelpMissing, MessageButtons::Ok, {path.toStdString()});
}

}  // namespace tessely
