// tessely-native-host: the browsers start it for the Tessely extension and talk to it over its
// standard input and output.

#include <csignal>
#include <iostream>

#include "cli/NativeHost.h"

int main() {
    // A browser that closes the pipe before the answer must not turn it into a crash report.
    std::signal(SIGPIPE, SIG_IGN);
    std::ios::sync_with_stdio(false);
    tessely::cli::NativeHost::Options options;
    options.appPath = tessely::cli::NativeHost::FindApplication();
    tessely::cli::NativeHost host(options);
    return host.Run(std::cin, std::cout);
}
