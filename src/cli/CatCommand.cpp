// tessely-cli cat: a note's content bytes, as stored.

#include "cli/CliCommands.h"
#include "cli/CliCommon.h"
#include "model/CTesselyDoc.h"

namespace tessely::cli {

// Writes the stored content bytes to io.out unchanged, with no newline added; a failed write or
// flush exits kBadFile.
int CmdCat(const CliArgs& args, CliStreams& io) {
    if (args.positional.size() != 2) return Usage(io, "cat takes a file name and a note ID");
    CTesselyDoc doc;
    CNote* note;
    if (int rc = OpenNote(io, args, doc, note)) return rc;
    if (!WriteOut(io, note->m_content.data(), note->m_content.size())) {
        return Fail(io, kBadFile, "cannot write the output");
    }
    return kOk;
}

}  // namespace tessely::cli
