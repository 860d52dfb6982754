#pragma once
#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace tessely::cli {

// Runs one tessely-cli command line (the words after the program name) and returns its
// exit code. Errors a user sees, a failed allocation included, end as a message on
// io.err and an exit code; no exception leaves.
int RunCli(const std::vector<std::string>& args, CliStreams& io);

}  // namespace tessely::cli
