/*
 * Resolves the program's folders from environment variables, the executable's link in /proc and,
 * when $HOME is missing, the password database. In each public function an override variable wins
 * outright; otherwise an XDG variable or the home folder gives a base, and "tessely" is appended
 * to it. A step that finds nothing yields an empty text, and Under passes that on unchanged, so
 * callers get an empty result rather than a relative path.
 */
#include "platform/ResourcePaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace tessely {

namespace {

namespace fs = std::filesystem;

// An unset variable and one set to an empty value both come back empty, so callers treat them
// alike.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// XDG base directories must be absolute; anything else is to be ignored.
std::string XdgBase(const char* name, const char* homeRelative) {
    const std::string value = Env(name);
    // For example XDG_CONFIG_HOME="cfg" is relative and falls through to "$HOME/.config".
    if (!value.empty() && value.front() == '/') return value;
    std::string home = Env("HOME");
    if (home.empty()) {
        // Services and sudo may run without $HOME; the password database still knows it.
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) home = entry->pw_dir;
    }
    if (home.empty()) return "";
    return (fs::path(home) / homeRelative).string();
}

std::string Under(const std::string& base) {
    return base.empty() ? "" : (fs::path(base) / "tessely").string();
}

}  // namespace

std::string ResourcePaths::ExecutableFolder() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    // When /proc/self/exe cannot be read, the error code is set instead of an exception being
    // thrown, and the folder counts as unknown.
    if (error || exe.empty()) return "";
    return exe.parent_path().string();
}

std::string ResourcePaths::ResourceFolder() {
    if (std::string fromEnv = Env("TESSELY_RESOURCES"); !fromEnv.empty()) return fromEnv;
    const std::string exeFolder = ExecutableFolder();
    if (exeFolder.empty()) return "";
    std::error_code error;
    if (fs::is_directory(fs::path(exeFolder) / "Language", error)) return exeFolder;
    return (fs::path(exeFolder).parent_path() / "share" / "tessely").string();
}

std::string ResourcePaths::DataFolder() {
    if (std::string home = Env("TESSELY_HOME"); !home.empty()) return home;
    return Under(XdgBase("XDG_CONFIG_HOME", ".config"));
}

std::string ResourcePaths::CacheFolder() {
    if (std::string home = Env("TESSELY_HOME"); !home.empty()) return home;
    return Under(XdgBase("XDG_CACHE_HOME", ".cache"));
}

}  // namespace tessely
