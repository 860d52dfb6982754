#include "cli/CliCommon.h"

namespace tessely::cli {

int CmdSearch(const CliArgs&) { return Usage("not available yet"); }

}  // namespace tessely::cli
