/*
 * Turns a start's argument list into a CommandLine. Each argument after the program name is first
 * tried as a switch, until a lone "--" ends the switches. Anything that is not a switch becomes a
 * notebook path, made absolute against the current folder. SwitchArguments goes the other way: it
 * writes the two known switch kinds back out in one fixed spelling, ready to hand to a first
 * instance.
 */
#include "app/CommandLine.h"

#include <QDir>
#include <QUrl>

namespace tessely {

namespace {

// Which of the two known switch families a word names; None covers every other word.
enum class Switch { None, Automation, Unregister };

// The whole word must match, ignoring case, with its "-", "--" or "/" already cut off: "EMBEDDING"
// and "embedding" both give Automation, but "Embed" gives None.
Switch SwitchOf(const QString& word) {
    for (const char* name : {"Embedding", "Automation"}) {
        if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return Switch::Automation;
    }
    for (const char* name : {"Unregister", "Unregserver"}) {
        if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return Switch::Unregister;
    }
    return Switch::None;
}

// A notebook argument as an absolute, cleaned path. "file:" URLs are decoded, percent escapes
// and all; a URL that names no local file is taken as it stands.
QString NotebookPath(const QString& argument, const QString& currentFolder) {
    QString path = argument;
    // Only a URL that QUrl turns into a non-empty local path replaces the argument; otherwise the
    // raw "file:" text is joined with the folder like any relative path.
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QString local = QUrl(argument).toLocalFile();
        if (!local.isEmpty()) path = local;
    }
    // absoluteFilePath keeps an absolute path and joins a relative one to currentFolder. cleanPath
    // then folds "." and "..": "a/../b.tsy" from "/home/u" becomes "/home/u/b.tsy".
    return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(path));
}

}  // namespace

CommandLine CommandLine::Parse(const QStringList& arguments, const QString& currentFolder) {
    CommandLine result;
    bool switchesEnded = false;
    // Index 0 is the program name and is skipped. Empty arguments are dropped before any switch
    // test.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty()) continue;
        if (!switchesEnded) {
            if (argument == QLatin1String("--")) {
                switchesEnded = true;
                continue;
            }
            Switch kind = Switch::None;
            const bool hyphen = argument.startsWith(QLatin1Char('-'));
            if (hyphen) {
                // Two characters are cut for "--automation" and one for "-automation"; an unknown
                // word stays Switch::None.
                kind = SwitchOf(argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1));
            } else if (argument.startsWith(QLatin1Char('/'))) {
                kind = SwitchOf(argument.mid(1));
            }
            if (kind == Switch::Automation) {
                result.automation = true;
                continue;
            }
            if (kind == Switch::Unregister) {
                result.unregister = true;
                continue;
            }
            // A hyphen word that names no known switch is recorded and never opened. A "/" word
            // that is not a switch falls through and becomes a path.
            if (hyphen) {
                result.unknownSwitches.append(argument);
                continue;
            }
        }
        result.notebooks.append(NotebookPath(argument, currentFolder));
    }
    // Arguments naming the same file after cleaning are opened once, at the place of the first.
    result.notebooks.removeDuplicates();
    return result;
}

QStringList CommandLine::SwitchArguments() const {
    QStringList switches;
    if (automation) switches.append(QStringLiteral("-Automation"));
    if (unregister) switches.append(QStringLiteral("-Unregister"));
    return switches;
}

}  // namespace tessely
