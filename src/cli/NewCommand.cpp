// tessely-cli new: an empty notebook.

#include <filesystem>

#include "cli/CliCommands.h"
#include "cli/CliCommon.h"
#include "model/CTesselyDoc.h"
#include "model/NotebookLock.h"

namespace tessely::cli {

int CmdNew(const CliArgs& args, CliStreams& io) {
    if (args.positional.size() != 1) return Usage(io, "new takes one file name");
    const std::string& path = args.positional[0];
    // Two programs making the same notebook would both find it missing.
    NotebookLock lock;
    if (int rc = LockNotebook(io, path, lock)) return rc;
    // An empty notebook never replaces one that holds notes.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        return Fail(io, kBadFile, path + ": already exists");
    }
    CTesselyDoc doc;
    return SaveNotebook(io, doc, path);
}

}  // namespace tessely::cli
