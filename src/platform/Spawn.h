#pragma once
// Starting desktop helper programs (xdg-open, xdg-email) without a shell.

#include <string>
#include <vector>

namespace tessely {

// The program's absolute path in one of the absolute folders of $PATH, or empty.
// Relative and empty entries are skipped: they would run whatever lies in the current
// folder, which for a desktop program is anyone's guess.
std::string FindOnPath(const std::string& name);

// Runs program (an absolute path) with args, stdin from /dev/null, and waits for it.
// Returns its exit status, or -1 with error set when it could not be run or was killed.
int RunProgram(const std::string& program, const std::vector<std::string>& args,
               std::string& error);

}  // namespace tessely
