#pragma once

#include <string>

namespace tessely {

// Where the program finds its read-only resources and keeps its writable files.
// Paths come without a trailing slash; an empty path means it could not be determined.
// Nothing here creates a folder.
class ResourcePaths {
public:
    // The folder of the running executable.
    static std::string ExecutableFolder();
    // The folder that holds "Language/": $TESSELY_RESOURCES when set; else the executable's
    // folder when it has "Language/" (the build tree); else "<exe folder>/../share/tessely"
    // (an installed program).
    static std::string ResourceFolder();
    // Options and settings: $TESSELY_HOME, else $XDG_CONFIG_HOME/tessely, else
    // $HOME/.config/tessely.
    static std::string DataFolder();
    // Working files: $TESSELY_HOME, else $XDG_CACHE_HOME/tessely, else $HOME/.cache/tessely.
    static std::string CacheFolder();
};

}  // namespace tessely
