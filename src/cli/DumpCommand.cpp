// tessely-cli dump: the whole notebook as JSON.

#include "cli/CliCommands.h"
#include "cli/CliCommon.h"
#include "cli/NotebookDump.h"
#include "model/CTesselyDoc.h"

namespace tessely::cli {

// Exit code comes from the first step that fails: a wrong argument count, whatever OpenNotebook
// returns, or a short write of the JSON; otherwise kOk once the whole text is written.
int CmdDump(const CliArgs& args, CliStreams& io) {
    if (args.positional.size() != 1) return Usage(io, "dump takes one file name");
    CTesselyDoc doc;
    if (int rc = OpenNotebook(io, args.positional[0], args, doc)) return rc;
    std::string json = DumpNotebookJson(doc);
    return WriteOut(io, json.data(), json.size()) ? kOk
                                                  : Fail(io, kBadFile, "cannot write the output");
}

}  // namespace tessely::cli
