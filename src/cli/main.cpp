// tessely-cli: inspect, convert, protect and fill notebooks from the command line.

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliCommon.h"

using namespace tessely;
using namespace tessely::cli;

int main(int argc, char** argv) {
    if (argc < 2) return Usage("");
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsageText;
        return kOk;
    }
    struct Command {
        const char* name;
        std::vector<std::string> valued;
        std::vector<std::string> flags;
        std::function<int(const CliArgs&)> run;
    };
    const Command commands[] = {
        {"new", {}, {}, CmdNew},
        {"dump", {"password"}, {}, CmdDump},
        {"cat", {"password"}, {}, CmdCat},
        {"save", {"password"}, {}, CmdSave},
        {"add", {"category", "ext", "file", "password"}, {}, CmdAdd},
        {"protect", {"mode", "password", "old-password"}, {}, CmdProtect},
        {"capture", {"category", "title", "password"}, {"link"}, CmdCapture},
        {"export", {"password"}, {}, CmdExport},
        {"import", {"category", "jobs", "password"}, {"link"}, CmdImport},
        {"mail", {"password"}, {}, CmdMail},
        {"search", {"password"}, {"titles", "remarks", "json"}, CmdSearch},
    };
    for (const auto& c : commands) {
        if (command != c.name) continue;
        CliArgs args;
        std::string error;
        if (!ParseCliArgs(argc, argv, 2, c.valued, c.flags, args, error)) return Usage(error);
        try {
            return c.run(args);
        } catch (const std::bad_alloc&) {
            return Fail(kBadFile, "not enough memory");
        } catch (const std::exception& e) {
            return Fail(kBadFile, e.what());
        }
    }
    return Usage("unknown command " + command);
}
