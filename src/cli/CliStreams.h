#pragma once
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
};

}  // namespace tessely::cli
