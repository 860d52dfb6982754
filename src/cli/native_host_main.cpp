// tessely-native-host: the browsers start it for the Tessely extension and talk to it over its
// standard input and output.

#include <iostream>

#include "cli/NativeHost.h"

int main() {
    std::ios::sync_with_stdio(false);
    tessely::cli::NativeHost::Options options;
    options.appPath = tessely::cli::NativeHost::FindApplication();
    tessely::cli::NativeHost host(options);
    return host.Run(std::cin, std::cout);
}
