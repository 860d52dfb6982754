// tessely-cli: inspect, convert, protect and fill notebooks from the command line.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/RunCli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tessely::cli::CliStreams io{std::cin, std::cout, std::cerr, ::isatty(2) != 0};
    return tessely::cli::RunCli(args, io);
}
