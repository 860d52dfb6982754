#pragma once
#include <string>

namespace tessely {

// Opens a file or address with the desktop's program for its type (xdg-open). False
// with error set when there is no xdg-open or it reports a failure.
bool OpenWithDesktop(const std::string& pathOrAddress, std::string& error);

}  // namespace tessely
