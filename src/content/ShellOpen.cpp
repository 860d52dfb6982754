/*
 * Decides whether a note's file or address may be handed to the desktop opener, and hands it over.
 * OpenWithShell finds the note's path, makes sure something is there to open (a linked note as it
 * is, otherwise an existing file or a fresh save), and calls the supplied opener only after
 * IsSafeToOpen agrees.
 */
#include "content/ShellOpen.h"

#include <sys/stat.h>

#include <filesystem>

#include "content/FileNames.h"
#include "content/NoteFiles.h"
#include "content/Url.h"
#include "model/CNote.h"

namespace tessely {

bool IsSafeToOpen(const std::string& path) {
    Url url;
    // A parsed address with any scheme but "file" is allowed only for http and https. Unparsable
    // text keeps url.scheme empty and is checked as a local path.
    if (ParseUrl(path, url) && url.scheme != "file")
        return url.scheme == "http" || url.scheme == "https";
    std::string local = url.scheme == "file" ? FileUrlToPath(path) : path;
    static const char* const kRunnable[] = {
        ".sh",  ".bash", ".zsh", ".csh", ".py",  ".pl",      ".rb",  ".php", ".js",       ".jar",
        ".exe", ".bat",  ".cmd", ".com", ".msi", ".desktop", ".run", ".bin", ".appimage", ".deb",
        ".rpm", ".elf",  ".so",  ".ps1", ".vbs", ".command", ".app", ".lnk", ".scr",      ".cpl"};
    std::string ext = LowerAscii(PathExtension(local));
    for (const char* bad : kRunnable) {
        if (ext == bad) return false;
    }
    struct stat st {};
    // Also refuses a regular file with any execute bit, whatever its extension; a path that stat
    // cannot read stays allowed.
    if (::stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111)) return false;
    return true;
}

bool OpenWithShell(CNote& note, WorkingArea& area, const ShellOpener& open) {
    std::string path = GetNoteFilePath(note, area);
    if (path.empty()) return false;
    std::error_code ec;
    bool ready = note.m_storage == CNote::kLink || std::filesystem::exists(path, ec) ||
                 SaveNoteToFile(note, &area, std::string(), false);
    // Short-circuit order means the opener is never called for a note without a file, an unsafe
    // path or an empty opener.
    return ready && IsSafeToOpen(path) && open && open(path);
}

}  // namespace tessely
