/*
 * Finds helper programs through $PATH and runs them with posix_spawn, handing over the argument
 * words directly instead of through a shell. FindOnPath yields the absolute path that RunProgram
 * expects. RunProgram then blocks until the child ends and turns its status into an exit code or
 * an error text.
 */
#include "platform/Spawn.h"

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

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return std::string();
    std::string list = path;
    std::size_t start = 0;
    // The "<=" lets the final entry be read. Each pass moves start past a colon, so the loop ends
    // once start passes the end. For "/usr/bin:" the entries are "/usr/bin" and then "", which is
    // skipped.
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir[0] != '/') continue;
        std::string candidate = dir + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               std::string& error) {
    // argv[0] is the bare name: for "/usr/bin/xdg-email", rfind finds the last slash and the word
    // is "xdg-email". Without any slash, npos + 1 wraps to 0 and the whole text is kept.
    std::vector<std::string> words{program.substr(program.rfind('/') + 1)};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers point into words, which must stay unchanged and alive until posix_spawn
    // returns.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The program gets no stdin of ours: it must not wait on a terminal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // The path is absolute, so no second $PATH search can pick another program.
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = program + ": cannot be started: " + std::strerror(rc);
        return -1;
    }
    int status = 0;
    // A signal that arrives during the wait makes waitpid fail with EINTR; retrying keeps waiting
    // for the same child.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = program + ": lost track of it: " + std::strerror(errno);
            return -1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A status that is neither a normal exit nor a signal reports signal 0.
    error = program + " was ended by signal " +
            std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return -1;
}

}  // namespace tessely
