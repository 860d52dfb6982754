#include "cli/CliCommon.h"

#include <cstdio>
#include <iostream>

#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "model/FileUtil.h"

namespace tessely::cli {

const char kUsageText[] =
    "usage: tessely-cli COMMAND ...\n"
    "  new FILE.tsl                          write an empty notebook\n"
    "  dump FILE.tsl [--password PW]         print the notebook as JSON\n"
    "  cat FILE.tsl ID [--password PW]       write the content of note ID to stdout\n"
    "  save FILE.tsl OUT.tsl [--password PW] write the notebook in the current format\n"
    "  add FILE.tsl TITLE [--category PATH] [--ext EXT] [--file PATH] [--password PW]\n"
    "                                        add a note from a file or stdin; prints its ID\n"
    "  protect FILE.tsl --mode 0|1|2 [--password NEW] [--old-password OLD]\n"
    "                                        set, change or remove the protection\n"
    "  capture FILE.tsl LOCATION [--category PATH] [--title TEXT] [--link] [--password PW]\n"
    "                                        make a note of a web page or local file\n"
    "  export FILE.tsl ID OUT [--password PW] write note ID to OUT with its OUT.files folder\n"
    "  export FILE.tsl CATEGORY-PATH DIR [--password PW]\n"
    "                                        write a category and all below it into DIR\n"
    "  import FILE.tsl LOCATION... [--category PATH] [--jobs N] [--link] [--password PW]\n"
    "                                        capture many pages or files, N at a time\n"
    "  mail FILE.tsl ID [--password PW]      hand note ID and its files to the mail program\n"
    "  search FILE.tsl TEXT [--titles] [--remarks] [--json] [--password PW]\n"
    "                                        list the notes holding any of the words\n"
    "exit codes: 0 success, 1 usage error, 2 unreadable or malformed file (or an output\n"
    "            that cannot be written), 3 password needed or wrong or the notebook\n"
    "            is write-protected, 4 unknown note, 5 download failed\n";

int Usage(const std::string& error) {
    if (!error.empty()) std::cerr << "tessely-cli: " << error << "\n";
    std::cerr << kUsageText;
    return kUsage;
}

int Fail(int code, const std::string& message) {
    std::cerr << "tessely-cli: " << message << "\n";
    return code;
}

// Reads a notebook; an opening-protected one needs its password.
int OpenNotebook(const std::string& path, const CliArgs& args, CTesselyDoc& doc,
                 ContentReader* contentReader) {
    FileSource source;
    if (!source.Open(path)) return Fail(kBadFile, path + ": " + source.ErrorText());
    if (!doc.Read(source, contentReader)) return Fail(kBadFile, path + ": " + doc.ErrorText());
    if (doc.Protection().IsOpenProtected()) {
        auto password = args.Option("password");
        if (!password) return Fail(kPassword, path + ": the notebook is protected by a password");
        if (!doc.Protection().CheckPassword(*password)) {
            return Fail(kPassword, path + ": wrong password");
        }
    }
    return kOk;
}

int SaveNotebook(CTesselyDoc& doc, const std::string& path) {
    std::string error;
    if (!AtomicWriteFile(
            path, [&](ByteSink& sink) { doc.Write(sink); }, error)) {
        return Fail(kBadFile, error);
    }
    return kOk;
}

bool WriteStdout(const char* data, std::size_t size) {
    return std::fwrite(data, 1, size, stdout) == size && std::fflush(stdout) == 0;
}

bool ParseId(const std::string& text, std::uint32_t& id) {
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFu) return false;
    id = static_cast<std::uint32_t>(value);
    return true;
}

int OpenNote(const CliArgs& args, CTesselyDoc& doc, CNote*& note) {
    std::uint32_t id;
    // The ID is checked first: a usage error needs no notebook.
    if (!ParseId(args.positional[1], id)) return Usage("not a note ID: " + args.positional[1]);
    if (int rc = OpenNotebook(args.positional[0], args, doc)) return rc;
    note = doc.FindNoteById(id);
    return note ? kOk : Fail(kUnknownNote, "no note with ID " + args.positional[1]);
}

int OpenNotebookForChange(const std::string& path, const CliArgs& args, CTesselyDoc& doc) {
    if (int rc = OpenNotebook(path, args, doc)) return rc;
    if (doc.Protection().IsWriteProtected()) {
        return Fail(kPassword, path + ": the notebook is write-protected");
    }
    return kOk;
}

}  // namespace tessely::cli
