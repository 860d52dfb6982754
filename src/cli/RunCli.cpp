// The command table and the usage text: what tessely-cli accepts is stated here only.

#include "cli/RunCli.h"

#include <exception>
#include <new>
#include <ostream>

#include "cli/CliCommands.h"
#include "cli/CliCommon.h"

namespace tessely::cli {

// The same text goes to io.err after a usage error and to io.out for help; the exit codes it lists
// are the ones the commands return.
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
    "  capture FILE.tsl LOCATION [--category PATH] [--title TEXT] [--link] [--max-resources N]\n"
    "          [--password PW]\n"
    "                                        make a note of a web page or local file\n"
    "  export FILE.tsl ID OUT [--password PW] write note ID to OUT with its OUT.files folder\n"
    "  export FILE.tsl CATEGORY-PATH DIR [--password PW]\n"
    "                                        write a category and all below it into DIR\n"
    "  import FILE.tsl LOCATION... [--category PATH] [--jobs N] [--link] [--max-resources N]\n"
    "          [--password PW]\n"
    "                                        capture many pages or files, N at a time\n"
    "  mail FILE.tsl ID [--password PW]      hand note ID and its files to the mail program\n"
    "  search FILE.tsl TEXT [--titles] [--remarks] [--json] [--password PW]\n"
    "                                        list the notes holding any of the words\n"
    "  install-browser-integration [--host PATH]\n"
    "                                        let Chromium, Chrome and Firefox reach Tessely\n"
    "  uninstall-browser-integration         remove what install-browser-integration wrote\n"
    "  send-page ADDRESS... [--title TEXT] [--file] [--no-start]\n"
    "                                        hand web pages to the running Tessely\n"
    "  send-selection ADDRESS HTML-FILE|- [--title TEXT] [--no-start]\n"
    "                                        hand a selection's web links to it\n"
    "  send-files FILE...                    hand local files to the running Tessely\n"
    "exit codes: 0 success, 1 usage error, 2 unreadable or malformed file (or an output\n"
    "            that cannot be written), 3 password needed or wrong or the notebook\n"
    "            is write-protected, 4 unknown note, 5 download failed, 6 the notebook\n"
    "            is being changed by another program (after waiting 3 seconds),\n"
    "            7 no running Tessely answered\n";

namespace {

// One entry of the command table. valued holds the option names that take a value and flags those
// that stand alone; both are handed to ParseCliArgs for this command.
struct Command {
    const char* name;
    std::vector<std::string> valued;
    std::vector<std::string> flags;
    int (*run)(const CliArgs&, CliStreams&);
};

// Searched in order by exact name. A command's options are only those listed on its own line, so
// an option must be added here as well as read in the command.
const Command kCommands[] = {
    {"new", {}, {}, CmdNew},
    {"dump", {"password"}, {}, CmdDump},
    {"cat", {"password"}, {}, CmdCat},
    {"save", {"password"}, {}, CmdSave},
    {"add", {"category", "ext", "file", "password"}, {}, CmdAdd},
    {"protect", {"mode", "password", "old-password"}, {}, CmdProtect},
    {"capture", {"category", "title", "password", "max-resources"}, {"link"}, CmdCapture},
    {"export", {"password"}, {}, CmdExport},
    {"import", {"category", "jobs", "password", "max-resources"}, {"link"}, CmdImport},
    {"mail", {"password"}, {}, CmdMail},
    {"search", {"password"}, {"titles", "remarks", "json"}, CmdSearch},
    {"install-browser-integration", {"host"}, {}, CmdInstallBrowserIntegration},
    {"uninstall-browser-integration", {}, {}, CmdUninstallBrowserIntegration},
    {"send-page", {"title"}, {"file", "no-start"}, CmdSendPage},
    {"send-selection", {"title"}, {"no-start"}, CmdSendSelection},
    {"send-files", {}, {}, CmdSendFiles},
};

}  // namespace

// Prints the error, when there is one, and then the usage text to io.err, and always returns
// kUsage so callers can return its result as the exit code.
int Usage(CliStreams& io, const std::string& error) {
    if (!error.empty()) io.err << "tessely-cli: " << error << "\n";
    io.err << kUsageText << std::flush;
    return kUsage;
}

// args[0] is the command name, and option parsing starts at index 1. With no words at all the
// usage text goes to io.err as an error, while help goes to io.out with kOk.
int RunCli(const std::vector<std::string>& args, CliStreams& io) {
    if (args.empty()) return Usage(io, "");
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        io.out << kUsageText << std::flush;
        return kOk;
    }
    for (const Command& command : kCommands) {
        if (name != command.name) continue;
        CliArgs parsed;
        std::string error;
        // A parse error ends as a usage error carrying ParseCliArgs's message.
        if (!ParseCliArgs(args, 1, command.valued, command.flags, parsed, error)) {
            return Usage(io, error);
        }
        // std::bad_alloc is caught before std::exception, which it derives from, so a failed
        // allocation gets its own message; both end with kBadFile.
        try {
            return command.run(parsed, io);
        } catch (const std::bad_alloc&) {
            return Fail(io, kBadFile, "not enough memory");
        } catch (const std::exception& e) {
            return Fail(io, kBadFile, e.what());
        }
    }
    // Reached only when no entry matched the name.
    return Usage(io, "unknown command " + name);
}

}  // namespace tessely::cli
