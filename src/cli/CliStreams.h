#pragma once
#include <chrono>
#include <iosfwd>

namespace tessely::cli {

// Where a command reads its input and says what it has to say. The program passes its
// own standard streams; tests and other front ends pass their own.
struct CliStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    // Progress lines are for a person at a terminal: scripts read stderr for errors.
    bool errIsTerminal = false;
    // How long a command that changes a notebook waits for another writer to finish.
    std::chrono::milliseconds lockWait = std::chrono::seconds(3);
};

}  // namespace tessely::cli
