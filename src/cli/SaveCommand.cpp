// tessely-cli save: a notebook of any file generation written in the current one.

#include "cli/CliCommands.h"
#include "cli/CliCommon.h"
#include "model/CTesselyDoc.h"
#include "model/NotebookLock.h"

namespace tessely::cli {

int CmdSave(const CliArgs& args, CliStreams& io) {
    if (args.positional.size() != 2) {
        return Usage(io, "save takes a file name and an output name");
    }
    // The target is a notebook too: a writer busy with it must not lose its changes.
    NotebookLock lock;
    if (int rc = LockNotebook(io, args.positional[1], lock)) return rc;
    CTesselyDoc doc;
    if (int rc = OpenNotebook(io, args.positional[0], args, doc)) return rc;
    return SaveNotebook(io, doc, args.positional[1]);
}

}  // namespace tessely::cli
