#pragma once
// One function per tessely-cli command; RunCli picks one by name.

#include "cli/CliOptions.h"
#include "cli/CliStreams.h"

namespace tessely::cli {

int CmdNew(const CliArgs& args, CliStreams& io);
int CmdDump(const CliArgs& args, CliStreams& io);
int CmdCat(const CliArgs& args, CliStreams& io);
int CmdSave(const CliArgs& args, CliStreams& io);
int CmdAdd(const CliArgs& args, CliStreams& io);
int CmdProtect(const CliArgs& args, CliStreams& io);
int CmdCapture(const CliArgs& args, CliStreams& io);
// A note when the second word is a note ID, else a category with everything below it.
int CmdExport(const CliArgs& args, CliStreams& io);
int CmdImport(const CliArgs& args, CliStreams& io);
int CmdMail(const CliArgs& args, CliStreams& io);
int CmdSearch(const CliArgs& args, CliStreams& io);
int CmdInstallBrowserIntegration(const CliArgs& args, CliStreams& io);
int CmdUninstallBrowserIntegration(const CliArgs& args, CliStreams& io);
// Hand pages, a selection or files to the running Tessely.
int CmdSendPage(const CliArgs& args, CliStreams& io);
int CmdSendSelection(const CliArgs& args, CliStreams& io);
int CmdSendFiles(const CliArgs& args, CliStreams& io);

}  // namespace tessely::cli
