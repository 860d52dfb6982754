#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>

#include "app/CTesselyApp.h"
#include "app/SplashWindow.h"
#include "platform/qt/WebScheme.h"

int main(int argc, char** argv) {
    // Chromium's sandbox cannot run as root; the pages are still kept from the disk and
    // from the application by the web view's own settings.
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    tessely::RegisterWebSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessely"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tessely"));
    QApplication::setApplicationVersion(QStringLiteral(TESSELY_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessely"));

    tessely::CTesselyApp app;
    app.splashMs = tessely::SplashWindow::kMinimumMs;
    if (!app.Startup(QApplication::arguments(), QDir::currentPath())) return app.ExitCode();
    int code = QApplication::exec();
    app.Shutdown();
    return code;
}
