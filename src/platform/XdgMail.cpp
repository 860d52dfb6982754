#include "platform/XdgMail.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace tessely {

namespace {

constexpr char kProgram[] = "xdg-email";

// Relative and empty $PATH entries are skipped: they would run whatever lies in the
// current folder, which for a desktop program is anyone's guess.
std::string FindProgram() {
    const char* path = std::getenv("PATH");
    if (!path) return std::string();
    std::string list = path;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir[0] != '/') continue;
        std::string candidate = dir + "/" + kProgram;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

// xdg-email's documented exit codes.
std::string ExitReason(int code) {
    switch (code) {
        case 1:
            return "it was called wrongly";
        case 2:
            return "an attached file does not exist";
        case 3:
            return "a tool it needs is missing";
        case 4:
            return "the mail program could not be started";
        case 5:
            return "an attached file cannot be read";
        default:
            return "it failed";
    }
}

}  // namespace

bool IsMailAvailable() { return !FindProgram().empty(); }

bool SendWithXdgEmail(const std::vector<std::string>& files, std::string& error) {
    std::string program = FindProgram();
    if (program.empty()) {
        error = "mail is not available: xdg-email (from xdg-utils) was not found on PATH";
        return false;
    }
    std::vector<std::string> args{kProgram};
    for (const auto& file : files) {
        args.push_back("--attach");
        args.push_back(file);
    }
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The mail program gets no stdin of ours: it must not wait on a terminal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // The path is absolute, so no second $PATH search can pick another program.
    int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = program + ": cannot be started: " + std::strerror(rc);
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = program + ": lost track of it: " + std::strerror(errno);
            return false;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (WIFEXITED(status)) {
        error = "xdg-email failed with exit status " + std::to_string(WEXITSTATUS(status)) + ": " +
                ExitReason(WEXITSTATUS(status));
    } else {
        error = "xdg-email was ended by signal " +
                std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    return false;
}

}  // namespace tessely
