#include "cli/CliCommon.h"

namespace tessely::cli {

int CmdImport(const CliArgs&) { return Usage("not available yet"); }

}  // namespace tessely::cli
