/*
 * Manages the private folder under m_root that holds documents' working files. Prepare creates the
 * root and accepts it only as a real folder, not a link, owned by the effective user, forcing mode
 * 0700. Without a root, GetWorkingFolder's mkdir fails and it returns empty. GetWorkingFolder
 * picks a free "tsl…N_files" name once per document, keeps it in the document and creates that
 * folder. DeleteWorkingFiles removes every root entry whose name starts with "tsl".
 */
#include "content/WorkingArea.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "content/FileNames.h"
#include "model/CTesselyDoc.h"

namespace fs = std::filesystem;

namespace tessely {

bool WorkingArea::Prepare(std::string& error) {
    std::error_code ec;
    // Errors here are ignored; the lstat below reports a root that is still missing.
    fs::create_directories(m_root, ec);
    struct stat st {};
    if (::lstat(m_root.c_str(), &st) != 0) {
        error = m_root + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        error = m_root + ": not a folder of this user";
        return false;
    }
    // Any other mode, 0755 or 0700 plus a sticky bit alike, is reset to exactly 0700.
    if ((st.st_mode & 07777) != 0700 && ::chmod(m_root.c_str(), 0700) != 0) {
        error = m_root + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string WorkingArea::GetWorkingFolder(CTesselyDoc& doc, bool fullPath) {
    std::error_code ec;
    if (doc.m_workingFolderName.empty()) {
        std::string title = doc.PathName().empty() ? "NewTSL" : PathStem(doc.PathName());
        std::string stem = "tsl" + SafeFileName(title, "NewTSL", 100);
        // Counts up from 0 until no entry, not even a dangling link (symlink_status), has the
        // name. For a stem S it tries S0_files, then S1_files, and so on.
        for (int n = 0;; ++n) {
            std::string name = stem + std::to_string(n) + "_files";
            if (!fs::exists(fs::symlink_status(fs::path(m_root) / name, ec))) {
                doc.m_workingFolderName = name;
                break;
            }
        }
    }
    fs::path full = fs::path(m_root) / doc.m_workingFolderName;
    // Create the folder ourselves; an entry of that name that is not a real folder
    // (a link planted there, say) is refused.
    if (::mkdir(full.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    if (!fs::is_directory(fs::symlink_status(full, ec))) return std::string();
    return fullPath ? full.string() : doc.m_workingFolderName;
}

namespace {
void RemoveTree(const fs::path& path) {
    std::error_code ec;
    // remove_all does not follow symbolic links: a link is removed, never its target.
    fs::remove_all(path, ec);
}
}  // namespace

void WorkingArea::DeleteWorkingFiles() {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(m_root, ec))) return;
    for (const auto& entry : fs::directory_iterator(m_root, ec)) {
        // The "tsl" prefix matches every name GetWorkingFolder builds.
        if (entry.path().filename().string().rfind("tsl", 0) == 0) RemoveTree(entry.path());
    }
}

}  // namespace tessely
