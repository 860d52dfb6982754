#include "cli/CliCommon.h"

namespace tessely::cli {

int ExportCategory(const CliArgs&) { return Usage("not available yet"); }

int CmdMail(const CliArgs&) { return Usage("not available yet"); }

}  // namespace tessely::cli
