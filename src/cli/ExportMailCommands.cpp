// Commands that write a whole category out and hand a note to the mail program.

#include "cli/CliCommon.h"
#include "content/FolderExport.h"
#include "content/MailHandOver.h"
#include "content/WorkingArea.h"
#include "model/CTesselyDoc.h"
#include "model/CategoryPath.h"
#include "platform/ResourcePaths.h"
#include "platform/XdgMail.h"

namespace tessely::cli {

// Usage and Fail are called here without streams; an empty category path or target folder is
// refused before the notebook is opened, and an unknown path fails with kUnknownNote.
int ExportCategory(const CliArgs& args) {
    if (args.positional.size() != 3) {
        return Usage("export takes a file name, a category path and a target folder");
    }
    const std::string& path = args.positional[1];
    const std::string& folder = args.positional[2];
    if (path.empty()) return Usage("the category path is empty (\"/\" is the whole notebook)");
    if (folder.empty()) return Usage("the target folder is empty");
    CTesselyDoc doc;
    if (int rc = OpenNotebook(args.positional[0], args, doc)) return rc;
    // Empty names are skipped, so "/" alone is the root and a leading "/" is allowed.
    CNoteCata* category = FindCategory(*doc.Root(), path);
    if (!category) return Fail(kUnknownNote, "no category " + path);
    std::string error;
    if (!ExportToFolder(*category, folder, &error)) return Fail(kBadFile, error);
    return kOk;
}

// Checks run in order: the argument count, then the note (which opens the notebook), then that
// xdg-email is on PATH, then a cache folder; each failure after OpenNote exits with kBadFile.
int CmdMail(const CliArgs& args) {
    if (args.positional.size() != 2) return Usage("mail takes a file name and a note ID");
    CTesselyDoc doc;
    CNote* note;
    if (int rc = OpenNote(args, doc, note)) return rc;
    if (!IsMailAvailable()) {
        return Fail(kBadFile,
                    "mail is not available: xdg-email (from xdg-utils) was not found on PATH");
    }
    std::string cache = ResourcePaths::CacheFolder();
    // An empty cache folder is reported as HOME being unset, and no other place for working files
    // is tried.
    if (cache.empty()) return Fail(kBadFile, "no folder for working files (HOME is not set)");
    // Working files go in a tempfile folder under the cache folder, which Prepare must ready
    // before SendByMail gets the area.
    WorkingArea area(cache + "/tempfile");
    std::string error;
    if (!area.Prepare(error)) return Fail(kBadFile, error);
    if (!SendByMail(*note, area, SendWithXdgEmail, &error)) return Fail(kBadFile, error);
    return kOk;
}

}  // namespace tessely::cli
