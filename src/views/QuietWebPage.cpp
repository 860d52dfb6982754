/*
 * Decides what a page may reach: LiesInFolder compares canonical paths, and PageMayRequest uses it
 * for local files other than a main frame's own load.
 */
#include "views/QuietWebPage.h"

#include <QDir>
#include <QFileInfo>

namespace tessely {

bool LiesInFolder(const QUrl& url, const QString& folder) {
    if (!url.isLocalFile() || folder.isEmpty()) return false;
    const QString real = QDir(folder).canonicalPath();
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // The folder plus "/" keeps a sibling from passing, so /notes2/a fails for folder /notes; the
    // folder itself fails as well.
    if (real.isEmpty() || path.isEmpty() || !path.startsWith(real + QLatin1Char('/'))) return false;
    // Every part below the folder is checked, so /home/u/.ssh/id fails for folder /home/u.
    for (const QString& part : path.mid(real.size() + 1).split(QLatin1Char('/'))) {
        if (part.startsWith(QLatin1Char('.'))) return false;
    }
    return true;
}

bool PageMayRequest(const QUrl& url, bool isMainFrame, const QString& folder, bool offline) {
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !offline;
    if (url.isLocalFile()) return isMainFrame || LiesInFolder(url, folder);
    // Our scheme serves nothing; resources of the application are not for pages.
    return scheme != QLatin1String("tessely") && scheme != QLatin1String("qrc");
}

}  // namespace tessely
