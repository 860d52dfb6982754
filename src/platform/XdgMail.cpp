/*
 * Hands files to the desktop mail program. It finds xdg-email on $PATH, runs it with one --attach
 * pair per file, and turns a non-zero exit code into readable text.
 */
#include "platform/XdgMail.h"

#include "platform/Spawn.h"

namespace tessely {

namespace {

constexpr char kProgram[] = "xdg-email";

// xdg-email's documented exit codes.
std::string ExitReason(int code) {
    switch (code) {
        case 1: return "it was called wrongly";
        case 2: return "an attached file does not exist";
        case 3: return "a tool it needs is missing";
        case 4: return "the mail program could not be started";
        case 5: return "an attached file cannot be read";
        default: return "it failed";
    }
}

}  // namespace

// PATH is searched anew on each call, so the answer follows the current environment.
bool IsMailAvailable() { return !FindOnPath(kProgram).empty(); }

bool SendWithXdgEmail(const std::vector<std::string>& files, std::string& error) {
    std::string program = FindOnPath(kProgram);
    if (program.empty()) {
        error = "mail is not available: xdg-email (from xdg-utils) was not found on PATH";
        return false;
    }
    std::vector<std::string> args;
    for (const auto& file : files) {
        args.push_back("--attach");
        args.push_back(file);
    }
    int status = RunProgram(program, args, error);
    if (status == 0) return true;
    // A negative status means RunProgram has already set error, so that text is kept. A positive
    // status has its error replaced by a message built from the exit code.
    if (status > 0) {
        error = "xdg-email failed with exit status " + std::to_string(status) + ": " +
                ExitReason(status);
    }
    return false;
}

}  // namespace tessely
