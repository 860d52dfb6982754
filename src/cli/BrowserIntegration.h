#pragma once
// The per-user manifests that let Chromium, Chrome and Firefox start the native-messaging host
// for the Tessely extension, and a record of what installing them wrote so that removing them
// takes away exactly that.

#include <string>
#include <vector>

namespace tessely::cli {

class BrowserIntegration {
public:
    // The host's name as the extension asks for it.
    static constexpr const char* kHostName = "tessely.native_host";
    // The extension's ids: Chromium derives its id from the manifest's "key"; Firefox takes
    // the one the manifest states.
    static constexpr const char* kChromiumExtensionId = "omlhombppdbhdpegedgeemckdkfalkcj";
    static constexpr const char* kFirefoxExtensionId = "tessely-capture@tessely.invalid";
    // In the data folder: one "dir\tPATH" or "file\tPATH" line per thing install made.
    static constexpr const char* kRecordName = "BrowserIntegration.list";

    struct Manifest {
        std::string browser;  // "Chromium", "Chrome", "Firefox"
        std::string path;     // where the browser looks for it
        std::string text;     // its JSON
    };

    // The user's manifests for the host at hostPath (absolute). Empty when $HOME is not an
    // absolute path.
    static std::vector<Manifest> Manifests(const std::string& hostPath);
    // Writes them, each atomically, making missing folders; what was made is added to the
    // record in dataFolder. False with error set on the first failure (what was made before it
    // stays recorded).
    static bool Install(const std::vector<Manifest>& manifests, const std::string& dataFolder,
                        std::vector<std::string>& written, std::string& error);
    // Removes the recorded manifests that still are this host's and the recorded folders that
    // are empty, deepest first; without a record, this host's manifests at their usual places.
    // A file that no longer is this host's manifest is left alone.
    static bool Uninstall(const std::string& dataFolder, std::vector<std::string>& removed,
                          std::string& error);
    // True when text is a host manifest for this host (whatever path it names).
    static bool IsOurManifest(const std::string& text);
};

}  // namespace tessely::cli
