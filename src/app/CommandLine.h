#pragma once
// What a start of Tessely was asked to do: the notebooks named on the command line and the
// switches "Embedding", "Automation", "Unregister" and "Unregserver". A switch is written after
// "-", "--" or "/" in any case ("-automation", "/Embedding"); "--" alone ends the switches.
// Because Linux paths start with "/", "/word" counts as a switch only for those four words;
// anything else is a path. "file:" URLs (as a desktop may hand over) are decoded to paths.

#include <QString>
#include <QStringList>

namespace tessely {

class CommandLine {
public:
    // Notebooks to open, absolute and cleaned, in the order given. The first one is the
    // notebook of the shell's open request.
    QStringList notebooks;
    // "Embedding" or "Automation": started for another program; no splash window.
    bool automation = false;
    // "Unregister" or "Unregserver": remove the desktop registration and end.
    bool unregister = false;
    // Switches that mean nothing here, as written, so that the caller may mention them.
    QStringList unknownSwitches;

    // arguments as from QCoreApplication::arguments(): the program name first, and Qt's own
    // options already taken out. Relative paths are made absolute against currentFolder.
    static CommandLine Parse(const QStringList& arguments, const QString& currentFolder);

    bool ShowSplash() const { return !automation; }
    bool OpensNotebook() const { return !notebooks.isEmpty(); }
    // The switches of this start as a second start hands them to the first instance
    // ("-Automation", "-Unregister"); the notebooks travel apart.
    QStringList SwitchArguments() const;

    bool operator==(const CommandLine&) const = default;
};

}  // namespace tessely
