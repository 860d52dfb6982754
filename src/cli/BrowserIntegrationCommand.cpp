// install-browser-integration and uninstall-browser-integration.

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ostream>

#include "cli/BrowserIntegration.h"
#include "cli/CliCommands.h"
#include "cli/CliCommon.h"
#include "platform/ResourcePaths.h"

namespace tessely::cli {

namespace {

// Returns the data folder, or an empty string after Fail has already printed why, so callers only
// map empty to kBadFile and print nothing more.
std::string DataFolderOrFail(CliStreams& io) {
    const std::string folder = ResourcePaths::DataFolder();
    if (folder.empty()) Fail(io, kBadFile, "no data folder: set HOME or TESSELY_HOME");
    return folder;
}

}  // namespace

// The host defaults to tessely-native-host beside the executable unless --host names another.
// Install runs only once the host resolves, the manifests can be built from $HOME and the data
// folder is known, so any of these failing writes nothing.
int CmdInstallBrowserIntegration(const CliArgs& args, CliStreams& io) {
    if (!args.positional.empty()) return Usage(io, "install-browser-integration takes no words");
    std::string host =
        args.Option("host").value_or(ResourcePaths::ExecutableFolder() + "/tessely-native-host");
    // The browsers start the host by the path in the manifest: it must be absolute and real.
    char resolved[PATH_MAX];
    // realpath both makes the path absolute and fails when nothing exists there; access with X_OK
    // then checks that the resolved file may be executed.
    if (::realpath(host.c_str(), resolved) == nullptr || ::access(resolved, X_OK) != 0) {
        return Fail(io, kBadFile, "the native-messaging host " + host + " is not a program");
    }
    host = resolved;
    const std::vector<BrowserIntegration::Manifest> manifests = BrowserIntegration::Manifests(host);
    if (manifests.empty()) return Fail(io, kBadFile, "HOME is not set to an absolute path");
    const std::string data = DataFolderOrFail(io);
    if (data.empty()) return kBadFile;

    std::vector<std::string> written;
    std::string error;
    const bool ok = BrowserIntegration::Install(manifests, data, written, error);
    // written holds only what Install wrote before any failure; each path is printed with the
    // browser of the manifest at the same index.
    for (std::size_t i = 0; i < written.size(); ++i) {
        io.out << "wrote " << manifests[i].browser << " host manifest " << written[i] << "\n";
    }
    // The manifests already written have been printed above, so a failure still shows what was
    // left on disk.
    if (!ok) return Fail(io, kBadFile, error);

    const std::string extension = ResourcePaths::ResourceFolder() + "/extension";
    io.out << "\nLoad the Tessely extension from " << extension << ":\n"
           << "  Chromium, Chrome: open chrome://extensions, switch on \"Developer mode\",\n"
           << "    choose \"Load unpacked\" and pick that folder.\n"
           << "  Firefox: open about:debugging#/runtime/this-firefox, choose\n"
           << "    \"Load Temporary Add-on...\" and pick manifest.json in that folder.\n"
           << std::flush;
    return kOk;
}

int CmdUninstallBrowserIntegration(const CliArgs& args, CliStreams& io) {
    if (!args.positional.empty()) {
        return Usage(io, "uninstall-browser-integration takes no words");
    }
    const std::string data = DataFolderOrFail(io);
    if (data.empty()) return kBadFile;
    std::vector<std::string> removed;
    std::string error;
    const bool ok = BrowserIntegration::Uninstall(data, removed, error);
    for (const std::string& path : removed) io.out << "removed " << path << "\n";
    // This is also printed when Uninstall failed before removing anything; Fail then adds the
    // error below it.
    if (removed.empty()) io.out << "no host manifests of Tessely were installed\n";
    io.out << std::flush;
    return ok ? kOk : Fail(io, kBadFile, error);
}

}  // namespace tessely::cli
