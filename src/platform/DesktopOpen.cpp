/*
 * Opens a path or address by running xdg-open found on PATH; a positive exit status rewrites
 * error, and any other nonzero status leaves error as RunProgram left it.
 */
#include "platform/DesktopOpen.h"

#include "platform/Spawn.h"

namespace tessely {

bool OpenWithDesktop(const std::string& pathOrAddress, std::string& error) {
    std::string program = FindOnPath("xdg-open");
    if (program.empty()) {
        error = "xdg-open (from xdg-utils) was not found on PATH";
        return false;
    }
    int status = RunProgram(program, {pathOrAddress}, error);
    if (status > 0) error = "xdg-open could not open " + pathOrAddress;
    return status == 0;
}

}  // namespace tessely
