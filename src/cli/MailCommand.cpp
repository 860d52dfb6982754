// tessely-cli mail: a note and its files handed to the mail program.

#include "cli/CliCommands.h"
#include "cli/CliCommon.h"
#include "content/MailHandOver.h"
#include "content/WorkingArea.h"
#include "model/CTesselyDoc.h"
#include "platform/ResourcePaths.h"
#include "platform/XdgMail.h"

namespace tessely::cli {

// Checks run in order: the argument count, the note (opening the notebook), xdg-email on PATH, a
// cache folder, a prepared working area, then SendByMail; every failure after OpenNote exits with
// kBadFile.
int CmdMail(const CliArgs& args, CliStreams& io) {
    if (args.positional.size() != 2) return Usage(io, "mail takes a file name and a note ID");
    CTesselyDoc doc;
    CNote* note;
    if (int rc = OpenNote(io, args, doc, note)) return rc;
    if (!IsMailAvailable()) {
        return Fail(io, kBadFile,
                    "mail is not available: xdg-email (from xdg-utils) was not found on PATH");
    }
    std::string cache = ResourcePaths::CacheFolder();
    if (cache.empty()) return Fail(io, kBadFile, "no folder for working files (HOME is not set)");
    // The working area is a tempfile folder under the cache folder, and Prepare must succeed
    // before the note is sent.
    WorkingArea area(cache + "/tempfile");
    std::string error;
    if (!area.Prepare(error)) return Fail(io, kBadFile, error);
    if (!SendByMail(*note, area, SendWithXdgEmail, &error)) return Fail(io, kBadFile, error);
    return kOk;
}

}  // namespace tessely::cli
