#pragma once
// Pieces every tessely-cli command shares.

#include <cstdint>
#include <string>

#include "cli/CliOptions.h"

namespace tessely {

class CNote;
class ContentReader;
class CTesselyDoc;

namespace cli {

enum Exit {
    kOk = 0,
    kUsage = 1,
    kBadFile = 2,
    kPassword = 3,
    kUnknownNote = 4,
    kDownloadFailed = 5
};

extern const char kUsageText[];

int Usage(const std::string& error);
int Fail(int code, const std::string& message);
// Reads a notebook; an opening-protected one needs its password.
int OpenNotebook(const std::string& path, const CliArgs& args, CTesselyDoc& doc,
                 ContentReader* contentReader = nullptr);
// As OpenNotebook, and refuses a write-protected notebook: the command changes it.
int OpenNotebookForChange(const std::string& path, const CliArgs& args, CTesselyDoc& doc);
int SaveNotebook(CTesselyDoc& doc, const std::string& path);
bool WriteStdout(const char* data, std::size_t size);
bool ParseId(const std::string& text, std::uint32_t& id);
// Reads the notebook named by the first word and finds the note whose ID is the second:
// kOk with note set, else the usage, file, password or unknown-note failure.
int OpenNote(const CliArgs& args, CTesselyDoc& doc, CNote*& note);

int CmdNew(const CliArgs& args);
int CmdDump(const CliArgs& args);
int CmdCat(const CliArgs& args);
int CmdSave(const CliArgs& args);
int CmdAdd(const CliArgs& args);
int CmdProtect(const CliArgs& args);
int CmdCapture(const CliArgs& args);
// A note when the second word is a note ID, else a category with everything below it.
int CmdExport(const CliArgs& args);
int ExportNote(const CliArgs& args);
int ExportCategory(const CliArgs& args);
int CmdImport(const CliArgs& args);
int CmdMail(const CliArgs& args);
int CmdSearch(const CliArgs& args);

}  // namespace cli
}  // namespace tessely
