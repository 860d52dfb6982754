/*
 * Finds or makes a spell check dictionary for the system locale and lets web profiles use it.
 * PrepareSpellCheck runs first: when the data folder has no converted dictionary for the language,
 * it converts the hunspell one there, then points the web engine at that folder through the
 * environment and remembers the language. ApplySpellCheck turns spell checking on in a profile for
 * that language, and does nothing when preparation failed.
 */
#include "views/SpellCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QWebEngineProfile>

namespace tessely {

namespace {

QString& PreparedLanguage() {
    static QString language;
    return language;
}

QString Converter() {
    const QString path =
        QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/qwebengine_convert_dict";
    return QFileInfo(path).isExecutable() ? path : QString();
}

}  // namespace

QString PrepareSpellCheck(const QString& dataFolder) {
    // Cleared first, so that a failed call leaves ApplySpellCheck doing nothing, even after an
    // earlier success.
    PreparedLanguage().clear();
    const QString language = QLocale::system().name();  // "en_US"
    if (language.isEmpty() || language == QLatin1String("C") || dataFolder.isEmpty()) return {};
    const QString folder = dataFolder + "/dictionaries";
    const QString bdic = folder + "/" + language + ".bdic";
    if (!QFileInfo::exists(bdic)) {
        const QString source = "/usr/share/hunspell/" + language + ".dic";
        const QString converter = Converter();
        // A missing hunspell dictionary, a missing converter or a folder that cannot be made each
        // leave spell checking off.
        if (!QFileInfo::exists(source) || converter.isEmpty() || !QDir().mkpath(folder)) return {};
        // Written beside and renamed, so that a cut-off run leaves nothing half made.
        const QString partial = bdic + ".part";
        QProcess convert;
        convert.start(converter, {source, partial});
        // A converter still running after 30 seconds is killed and its partial file removed, as
        // after a crash, a non-zero exit or a failed rename.
        if (!convert.waitForFinished(30000) || convert.exitStatus() != QProcess::NormalExit ||
            convert.exitCode() != 0 || !QFile::rename(partial, bdic)) {
            convert.kill();
            QFile::remove(partial);
            return {};
        }
    }
    // The web engine looks for the converted dictionaries in this folder.
    qputenv("QTWEBENGINE_DICTIONARIES_PATH", QFile::encodeName(folder));
    PreparedLanguage() = language;
    return language;
}

void ApplySpellCheck(QWebEngineProfile& profile) {
    const QString language = PreparedLanguage();
    if (language.isEmpty()) return;
    profile.setSpellCheckLanguages({language});
    profile.setSpellCheckEnabled(true);
}

}  // namespace tessely
