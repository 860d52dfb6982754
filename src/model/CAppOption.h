#pragma once
// The application's settings: one record for the whole process, made with defaults
// at start-up, read from "AppOption.data" in the data folder and written back at exit.
//
// Download threads read some fields (capture resources, attempts, retry, proxy
// settings, the body limit) while the UI thread may change them. No lock is taken
// by design: the fields stay plain values, written only on the UI thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/ConnectionSettings.h"
#include "model/HotKey.h"

namespace tessely {

class ByteSink;
class ByteSource;

class CAppOption {
public:
    static constexpr std::string_view kFileName = "AppOption.data";
    // Written after the window rectangle; files without it stop there. Compared
    // without regard to case.
    static constexpr std::string_view kMarker = "#Tessely25#";
    static constexpr std::int64_t kDefaultMaxDownloadBytes = 64 * 1024 * 1024;
    static constexpr std::int64_t kDefaultMaxCaptureBytes = 256 * 1024 * 1024;
    static constexpr std::int32_t kDefaultMaxCaptureResources = 2000;

    struct WindowRect {
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t right = 0;
        std::int32_t bottom = 0;
        bool operator==(const WindowRect&) const = default;
        bool IsSaved() const { return left != right; }
    };

    // Every stored field back to its default, both sub-records included. The date
    // format and the fields the file does not hold keep their values.
    void SetDefaults();

    // The page-loading flags as one value for the web view: 1 when no flag is set,
    // else 2, 8 and 16 for flags 1, 2 and 3.
    std::int32_t LoadingControl() const;

    static std::string FilePath(const std::string& dataFolder);

    // No file: nothing changes and the result is true. A file that cannot be opened or
    // read leaves the defaults (SetDefaults) and the result is false; the user is not told.
    bool Load(const std::string& dataFolder);
    // Creates the folder (0700) when missing and replaces the file atomically (0600:
    // it holds the proxy password); on failure the old file stays whole and error
    // says why. The caller shows the generic failure message.
    bool Save(const std::string& dataFolder, std::string& error) const;

    // Fills the fields the bytes hold; fields after a foreign marker keep their values.
    // A failure inside the connection settings keeps what was read; any other failure
    // calls SetDefaults and gives false.
    bool ReadFrom(ByteSource& source);
    // Throws what the sink throws.
    void WriteTo(ByteSink& sink) const;

    bool operator==(const CAppOption&) const = default;

    bool m_dockAtScreenEdge = false;
    std::int32_t m_autosaveInterval = 30 * 60 * 1000;  // milliseconds
    bool m_autosave = true;
    HotKey m_hotKey;
    bool m_snapToCorner = false;
    WindowRect m_windowRect;  // last normal position of the main window
    bool m_loadingFlag1 = true;
    bool m_loadingFlag2 = true;
    bool m_loadingFlag3 = true;
    bool m_showDetails = false;  // editor display options
    bool m_showBorders = false;
    std::int32_t m_reserved = 0;                // stored only
    bool m_activateDesignTimeControls = false;  // editor options no page edits
    bool m_activateEmbeddedControls = false;
    bool m_activateApplets = false;
    std::int32_t m_openNotesForViewing = 1;  // 1: in the browser view, 0: in the editor
    std::int32_t m_maxSimultaneousImports = 5;
    ConnectionSettings m_connection;
    std::int32_t m_dockingEdge = 1;            // 0 to 3
    std::vector<std::string> m_searchHistory;  // not stored
    void* m_lastTreeItem = nullptr;            // not stored; the tree view's own handle
    std::string m_dateFormat;                  // the last pattern chosen in the insert-date dialog
    bool m_openLastNotebook = false;
    bool m_quickImportLinkOnly = false;  // not stored
    bool m_quickImportLater = false;     // not stored
    bool m_popupBlocking = true;
    bool m_editPageOption = true;  // stored and edited on the edit page; nothing else reads it
    // Largest body a download accepts. An in-memory setting for now: the file layout
    // is fixed and has no room for it.
    std::int64_t m_maxDownloadBytes = kDefaultMaxDownloadBytes;
    // What one capture takes at most: the resources' bytes together, and the number of
    // resources fetched. In-memory settings too, for the same reason.
    std::int64_t m_maxCaptureBytes = kDefaultMaxCaptureBytes;
    std::int32_t m_maxCaptureResources = kDefaultMaxCaptureResources;
};

}  // namespace tessely
