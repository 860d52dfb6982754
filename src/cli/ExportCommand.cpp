// tessely-cli export: one note as a page with its files, or a category as a folder tree.

#include "cli/CliCommands.h"
#include "cli/CliCommon.h"
#include "content/FolderExport.h"
#include "content/NoteFiles.h"
#include "model/CTesselyDoc.h"
#include "model/CategoryPath.h"

namespace tessely::cli {

namespace {

int ExportNote(const CliArgs& args, CliStreams& io) {
    CTesselyDoc doc;
    CNote* note;
    if (int rc = OpenNote(io, args, doc, note)) return rc;
    std::string error;
    if (!SaveNoteToFile(*note, nullptr, args.positional[2], true, &error)) {
        return Fail(io, kBadFile,
                    error.empty() ? args.positional[2] + ": cannot be written" : error);
    }
    return kOk;
}

int ExportCategory(const CliArgs& args, CliStreams& io) {
    const std::string& path = args.positional[1];
    const std::string& folder = args.positional[2];
    if (path.empty()) {
        return Usage(io, "the category path is empty (\"/\" is the whole notebook)");
    }
    if (folder.empty()) return Usage(io, "the target folder is empty");
    CTesselyDoc doc;
    if (int rc = OpenNotebook(io, args.positional[0], args, doc)) return rc;
    // Empty names are skipped, so "/" alone is the root and a leading "/" is allowed.
    CNoteCata* category = FindCategory(*doc.Root(), path);
    if (!category) return Fail(io, kUnknownNote, "no category " + path);
    std::string error;
    if (!ExportToFolder(*category, folder, &error)) return Fail(io, kBadFile, error);
    return kOk;
}

}  // namespace

int CmdExport(const CliArgs& args, CliStreams& io) {
    if (args.positional.size() != 3) {
        return Usage(io, "export takes a file name, what to export and a target");
    }
    std::uint32_t id;
    // A leading "/" makes a category path of anything, "/" alone the root.
    return ParseId(args.positional[1], id) ? ExportNote(args, io) : ExportCategory(args, io);
}

}  // namespace tessely::cli
