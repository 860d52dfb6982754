/*
 * Loads and saves the application options as one archive of longs, booleans and strings in a fixed
 * order, so ReadFrom and WriteTo must list the fields alike. A marker string separates the first
 * block from the later fields, and the hot key and connection settings end the record. A read
 * failure before the connection settings resets the options through SetDefaults, which keeps a few
 * fields. Save writes through AtomicWriteFile and leaves the file private to the user.
 */
#include "model/CAppOption.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>

#include "model/ArchiveReader.h"
#include "model/ArchiveWriter.h"
#include "model/ByteIO.h"
#include "model/FileUtil.h"

namespace tessely {

namespace {

// Any nonzero long reads as true, and true is written as 1.
bool ReadBool(ArchiveReader& ar) { return ar.ReadLong() != 0; }
void WriteBool(ArchiveWriter& ar, bool v) { ar.WriteLong(v ? 1 : 0); }

// Only ASCII letters are folded; every other byte must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Creates the missing folders of path, each private to the user.
bool MakeFolders(const std::string& folder, std::string& error) {
    // Folders are rebuilt one component at a time from the normalized path. Existing ones are
    // skipped with their modes untouched, and EEXIST is accepted when another process creates a
    // folder first. The closing check catches a path whose last part exists but is not a folder.
    std::filesystem::path partial;
    for (const auto& part : std::filesystem::path(folder).lexically_normal()) {
        partial /= part;
        struct stat st {};
        if (::stat(partial.c_str(), &st) == 0) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            error = partial.string() + ": cannot create the folder: " + std::strerror(errno);
            return false;
        }
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = folder + ": is not a folder";
        return false;
    }
    return true;
}

}  // namespace

// Starts from a default-constructed object and carries over the date format, search history, last
// tree item, quick-import settings and download limit; every other field is reset.
void CAppOption::SetDefaults() {
    CAppOption fresh;
    fresh.m_dateFormat = std::move(m_dateFormat);
    fresh.m_searchHistory = std::move(m_searchHistory);
    fresh.m_lastTreeItem = m_lastTreeItem;
    fresh.m_quickImportLinkOnly = m_quickImportLinkOnly;
    fresh.m_quickImportLater = m_quickImportLater;
    fresh.m_maxDownloadBytes = m_maxDownloadBytes;
    *this = std::move(fresh);
}

// With no flag set the result is 1. Otherwise the flags add 2, 8 and 16, so the first and third
// together give 18.
std::int32_t CAppOption::LoadingControl() const {
    if (!m_loadingFlag1 && !m_loadingFlag2 && !m_loadingFlag3) return 1;
    return (m_loadingFlag1 ? 2 : 0) + (m_loadingFlag2 ? 8 : 0) + (m_loadingFlag3 ? 16 : 0);
}

std::string CAppOption::FilePath(const std::string& dataFolder) {
    return (std::filesystem::path(dataFolder) / kFileName).string();
}

bool CAppOption::Load(const std::string& dataFolder) {
    const std::string path = FilePath(dataFolder);
    std::error_code ec;
    // A missing file leaves the options as they are and counts as success. If existence cannot be
    // determined, opening is tried anyway.
    if (!std::filesystem::exists(path, ec) && !ec) return true;
    FileSource source;
    if (!source.Open(path)) {
        SetDefaults();
        return false;
    }
    return ReadFrom(source);
}

bool CAppOption::Save(const std::string& dataFolder, std::string& error) const {
    if (!MakeFolders(dataFolder, error)) return false;
    const std::string path = FilePath(dataFolder);
    if (!AtomicWriteFile(
            path, [this](ByteSink& sink) { WriteTo(sink); }, error, 0600)) {
        return false;
    }
    // A file from an older version may have been readable by others; the new one
    // inherited that mode, and it holds the proxy password.
    struct stat st {};
    // Strips the group and other bits, so 0644 becomes 0600.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        ::chmod(path.c_str(), st.st_mode & 0700);
    }
    return true;
}

bool CAppOption::ReadFrom(ByteSource& source) {
    try {
        ArchiveReader ar(source);
        m_dockAtScreenEdge = ReadBool(ar);
        m_dockingEdge = ar.ReadLong();
        m_snapToCorner = ReadBool(ar);
        m_autosave = ReadBool(ar);
        m_autosaveInterval = ar.ReadLong();
        m_loadingFlag1 = ReadBool(ar);
        m_loadingFlag2 = ReadBool(ar);
        m_loadingFlag3 = ReadBool(ar);
        m_showDetails = ReadBool(ar);
        m_showBorders = ReadBool(ar);
        m_reserved = ar.ReadLong();
        m_activateDesignTimeControls = ReadBool(ar);
        m_activateEmbeddedControls = ReadBool(ar);
        m_activateApplets = ReadBool(ar);
        m_maxSimultaneousImports = ar.ReadLong();
        m_openNotesForViewing = ar.ReadLong();
        m_dateFormat = ar.ReadString();
        m_windowRect.left = ar.ReadLong();
        m_windowRect.top = ar.ReadLong();
        m_windowRect.right = ar.ReadLong();
        m_windowRect.bottom = ar.ReadLong();
        // Past another marker lies a layout we do not know.
        if (!EqualsIgnoringCase(ar.ReadString(), kMarker)) return true;
        m_openLastNotebook = ReadBool(ar);
        m_popupBlocking = ReadBool(ar);
        m_editPageOption = ReadBool(ar);
        // A damaged hot key throws to the outer handler and resets everything, unlike the
        // connection settings.
        m_hotKey.Read(ar);
        try {
            m_connection.Read(ar);
        } catch (const std::exception&) {
            // The connection settings came last in every version; a damaged tail
            // costs only the fields it held.
        }
        return true;
    } catch (const std::exception&) {
        // SetDefaults keeps the carried-over fields, including a date format this read may already
        // have replaced.
        SetDefaults();
        return false;
    }
}

void CAppOption::WriteTo(ByteSink& sink) const {
    ArchiveWriter ar(sink);
    WriteBool(ar, m_dockAtScreenEdge);
    ar.WriteLong(m_dockingEdge);
    WriteBool(ar, m_snapToCorner);
    WriteBool(ar, m_autosave);
    ar.WriteLong(m_autosaveInterval);
    WriteBool(ar, m_loadingFlag1);
    WriteBool(ar, m_loadingFlag2);
    WriteBool(ar, m_loadingFlag3);
    WriteBool(ar, m_showDetails);
    WriteBool(ar, m_showBorders);
    ar.WriteLong(m_reserved);
    WriteBool(ar, m_activateDesignTimeControls);
    WriteBool(ar, m_activateEmbeddedControls);
    WriteBool(ar, m_activateApplets);
    ar.WriteLong(m_maxSimultaneousImports);
    ar.WriteLong(m_openNotesForViewing);
    ar.WriteString(m_dateFormat);
    ar.WriteLong(m_windowRect.left);
    ar.WriteLong(m_windowRect.top);
    ar.WriteLong(m_windowRect.right);
    ar.WriteLong(m_windowRect.bottom);
    ar.WriteString(kMarker);
    WriteBool(ar, m_openLastNotebook);
    WriteBool(ar, m_popupBlocking);
    WriteBool(ar, m_editPageOption);
    m_hotKey.Write(ar);
    m_connection.Write(ar);
}

}  // namespace tessely
