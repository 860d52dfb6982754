#pragma once
// Pieces every tessely-cli command shares.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/CliStreams.h"

namespace tessely {

class CAppOption;

class CNote;
class CNoteCata;
class ContentReader;
class CTesselyDoc;
class NotebookLock;

namespace cli {

enum Exit {
    kOk = 0,
    kUsage = 1,
    kBadFile = 2,
    kPassword = 3,
    kUnknownNote = 4,
    kDownloadFailed = 5,
    kInUse = 6,
    kNoInstance = 7
};

extern const char kUsageText[];

// Says what is wrong (when error is not empty), then how the program is used.
int Usage(CliStreams& io, const std::string& error);
int Fail(CliStreams& io, int code, const std::string& message);
// Reads a notebook; an opening-protected one needs its password.
int OpenNotebook(CliStreams& io, const std::string& path, const CliArgs& args, CTesselyDoc& doc,
                 ContentReader* contentReader = nullptr);
// Takes the writers' lock of the notebook at path, waiting io.lockWait for another
// writer: kOk, kInUse when it stays busy, kBadFile when no lock file can be made.
int LockNotebook(CliStreams& io, const std::string& path, NotebookLock& lock);
// As LockNotebook for a notebook that must exist: a missing one is kBadFile, unlocked.
int LockExistingNotebook(CliStreams& io, const std::string& path, NotebookLock& lock);
// Locks the notebook for the whole read-modify-write, then as OpenNotebook, and refuses a
// write-protected notebook: the command changes it.
int OpenNotebookForChange(CliStreams& io, const std::string& path, const CliArgs& args,
                          CTesselyDoc& doc, NotebookLock& lock);
// The category named by --category (the root without it), made where missing: kOk, or
// kUsage with nothing made when it would nest deeper than a notebook may hold.
int CategoryFromOption(CliStreams& io, const CliArgs& args, CTesselyDoc& doc, CNoteCata*& category);
int SaveNotebook(CliStreams& io, CTesselyDoc& doc, const std::string& path);
// Applies --max-resources N (how many resources one page's capture fetches at most) to
// options; a usage error when N is no number from 1 to 1,000,000.
int CaptureLimitFromOption(CliStreams& io, const CliArgs& args, CAppOption& options);
// Writes and flushes the bytes to io.out; false when they did not all go out.
bool WriteOut(CliStreams& io, const char* data, std::size_t size);
bool ReadAllInput(CliStreams& io, std::vector<char>& data);
bool ParseId(const std::string& text, std::uint32_t& id);
// Reads the notebook named by the first word and finds the note whose ID is the second:
// kOk with note set, else the usage, file, password or unknown-note failure.
int OpenNote(CliStreams& io, const CliArgs& args, CTesselyDoc& doc, CNote*& note);

}  // namespace cli
}  // namespace tessely
