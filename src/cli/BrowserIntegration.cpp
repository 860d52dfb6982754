/*
 * Installs and removes native-messaging manifests for Chromium, Chrome and Firefox that name the
 * host program, and keeps a record in the data folder of each manifest written and each folder
 * made for one. Install adds to that record, so repeated installs accumulate. Uninstall deletes
 * only the files whose text is a manifest this code writes, then whichever recorded folders are
 * empty, deepest first, and then the record itself.
 */
#include "cli/BrowserIntegration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <utility>

#include "cli/JsonWriter.h"
#include "model/ByteIO.h"
#include "model/FileUtil.h"

namespace tessely::cli {

namespace {

constexpr const char* kDescription = "Tessely: add web pages to notebooks";
// Manifests are small; anything larger at their place is not one of ours.
constexpr std::uint64_t kMaxManifestBytes = 64 * 1024;

// An unset variable reads as empty, which IsAbsolute then rejects.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// Firefox names the allowed extension by id, the Chromium family by origin URL with a trailing
// slash; the text ends in a newline.
std::string ManifestText(const std::string& hostPath, bool firefox) {
    JsonWriter json;
    json.BeginObject();
    json.Field("name", BrowserIntegration::kHostName);
    json.Field("description", kDescription);
    json.Field("path", hostPath);
    json.Field("type", "stdio");
    if (firefox) {
        json.Key("allowed_extensions");
        json.BeginArray();
        json.String(BrowserIntegration::kFirefoxExtensionId);
    } else {
        json.Key("allowed_origins");
        json.BeginArray();
        json.String(std::string("chrome-extension://") + BrowserIntegration::kChromiumExtensionId +
                    "/");
    }
    json.EndArray();
    json.EndObject();
    return json.Text() + "\n";
}

struct Record {
    std::vector<std::string> dirs;   // in the order they were made
    std::vector<std::string> files;  // in the order they were written
};

std::string RecordPath(const std::string& dataFolder) {
    return dataFolder + "/" + BrowserIntegration::kRecordName;
}

// Each line is a kind, a tab and an absolute path; any other line, a relative path or an unknown
// kind, is skipped. A missing record reads as empty.
Record ReadRecord(const std::string& dataFolder) {
    Record record;
    std::ifstream in(RecordPath(dataFolder));
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string kind = line.substr(0, tab);
        // Split at the first tab only, so a path that holds tabs stays whole.
        std::string path = line.substr(tab + 1);
        if (!IsAbsolute(path)) continue;
        if (kind == "dir") record.dirs.push_back(std::move(path));
        if (kind == "file") record.files.push_back(std::move(path));
    }
    return record;
}

bool WriteRecord(const std::string& dataFolder, const Record& record, std::string& error) {
    // The data folder is made private when missing; an existing one is used as it is.
    if (::mkdir(dataFolder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dataFolder + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    for (const std::string& dir : record.dirs) text += "dir\t" + dir + "\n";
    for (const std::string& file : record.files) text += "file\t" + file + "\n";
    // Written atomically with mode 0600: all dirs first, then all files, each list in order.
    return AtomicWriteFile(
        RecordPath(dataFolder), [&](ByteSink& sink) { sink.Write(text.data(), text.size()); },
        error, 0600);
}

// A linear search keeps each value at its first place, so the order of creation survives repeats.
template <class T>
void AddOnce(std::vector<T>& list, const T& value) {
    for (const T& item : list) {
        if (item == value) return;
    }
    list.push_back(value);
}

// Makes the folder and the missing ones above it, noting each one made, outermost first.
bool MakeFolders(const std::string& path, std::vector<std::string>& made, std::string& error) {
    // Starts past the leading slash, so the prefixes checked for /a/b/c are /a, /a/b and /a/b/c,
    // outermost first.
    std::size_t at = 1;
    for (;;) {
        const std::size_t slash = path.find('/', at);
        // With no slash left, npos takes the whole path.
        const std::string part = path.substr(0, slash);
        struct stat st {};
        // Folders that exist are passed over; anything else already there stops the whole walk.
        if (::stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                error = part + " is in the way and is not a folder";
                return false;
            }
        } else if (::mkdir(part.c_str(), 0755) == 0) {
            made.push_back(part);
        } else {
            error = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) return true;
        at = slash + 1;
    }
}

// Everything before the last slash: /x/y.json gives /x.
std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

std::vector<BrowserIntegration::Manifest> BrowserIntegration::Manifests(
    const std::string& hostPath) {
    const std::string home = Env("HOME");
    // Without an absolute HOME there are no manifests at all.
    if (!IsAbsolute(home)) return {};
    std::string config = Env("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is used only when absolute; otherwise ~/.config.
    if (!IsAbsolute(config)) config = home + "/.config";
    const std::string file = std::string("/") + kHostName + ".json";
    return {
        {"Chromium", config + "/chromium/NativeMessagingHosts" + file,
         ManifestText(hostPath, false)},
        {"Chrome", config + "/google-chrome/NativeMessagingHosts" + file,
         ManifestText(hostPath, false)},
        {"Firefox", home + "/.mozilla/native-messaging-hosts" + file, ManifestText(hostPath, true)},
    };
}

bool BrowserIntegration::IsOurManifest(const std::string& text) {
    // What install writes, whatever host path it named: the text around the path is ours
    // exactly, and the path is one JSON text on its line.
    for (const bool firefox : {false, true}) {
        // A manifest with @ as its path; the quotes around @ split it into the text that must
        // start the file (with the opening quote) and the text that must end it (from the closing
        // quote).
        const std::string pattern = ManifestText("@", firefox);
        const std::size_t at = pattern.find("\"@\"");
        const std::string before = pattern.substr(0, at + 1);
        const std::string after = pattern.substr(at + 2);
        // Leaves room for at least one character of path between the two parts.
        if (text.size() < before.size() + after.size() + 1) continue;
        if (text.compare(0, before.size(), before) != 0) continue;
        if (text.compare(text.size() - after.size(), after.size(), after) != 0) continue;
        const std::string_view path(text.data() + before.size(),
                                    text.size() - before.size() - after.size());
        // The path part may be any text without a newline.
        if (path.find('\n') == std::string_view::npos) return true;
    }
    return false;
}

bool BrowserIntegration::Install(const std::vector<Manifest>& manifests,
                                 const std::string& dataFolder, std::vector<std::string>& written,
                                 std::string& error) {
    // Starts from the existing record, so folders and files of earlier installs stay listed.
    Record record = ReadRecord(dataFolder);
    bool ok = true;
    for (const Manifest& manifest : manifests) {
        std::vector<std::string> made;
        ok = MakeFolders(Folder(manifest.path), made, error);
        // Folders made are recorded even when the step fails, so a partial install can still be
        // undone.
        for (const std::string& dir : made) AddOnce(record.dirs, dir);
        if (!ok) break;
        // Each manifest is written atomically with mode 0644.
        ok = AtomicWriteFile(
            manifest.path,
            [&](ByteSink& sink) { sink.Write(manifest.text.data(), manifest.text.size()); }, error,
            0644);
        if (!ok) break;
        AddOnce(record.files, manifest.path);
        written.push_back(manifest.path);
    }
    std::string recordError;
    // The record is written even after a failure; its own error is reported only when every
    // manifest was written, so an earlier error is kept.
    if (!WriteRecord(dataFolder, record, recordError) && ok) {
        error = recordError;
        return false;
    }
    return ok;
}

bool BrowserIntegration::Uninstall(const std::string& dataFolder, std::vector<std::string>& removed,
                                   std::string& error) {
    Record record = ReadRecord(dataFolder);
    // The standard manifest places are added as well, so manifests written without a record are
    // found too; the host path given does not matter, since only the paths are used.
    for (const Manifest& manifest : Manifests("/")) AddOnce(record.files, manifest.path);
    bool ok = true;
    for (const std::string& file : record.files) {
        std::vector<char> bytes;
        std::string readError;
        // A file that is missing, unreadable or larger than kMaxManifestBytes is left alone.
        if (!ReadWholeFile(file, bytes, readError, kMaxManifestBytes)) continue;
        if (!IsOurManifest(std::string(bytes.begin(), bytes.end()))) continue;
        if (::unlink(file.c_str()) == 0) {
            removed.push_back(file);
        } else if (errno != ENOENT) {
            error = "cannot remove " + file + ": " + std::strerror(errno);
            ok = false;
        }
    }
    // Deepest first; a folder that holds anything now is someone else's business.
    for (auto it = record.dirs.rbegin(); it != record.dirs.rend(); ++it) {
        // Only folders that are empty by now are removed.
        if (::rmdir(it->c_str()) == 0) removed.push_back(*it);
    }
    // The record is kept when any removal failed, so a later uninstall can try again.
    if (ok && ::unlink(RecordPath(dataFolder).c_str()) != 0 && errno != ENOENT) {
        error = "cannot remove " + RecordPath(dataFolder) + ": " + std::strerror(errno);
        ok = false;
    }
    return ok;
}

}  // namespace tessely::cli
