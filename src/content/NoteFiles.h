#pragma once
// Writing notes to files: working files for display, exported files with their
// ".files" resource folder, and reading a changed file back into its note.

#include <string>
#include <string_view>
#include <vector>

namespace tessely {

class CNote;
class CNoteAttatch;
class CTesselyDoc;
class WorkingArea;

// The file that shows the note: its working file when stored (named on first use),
// its source location when it is a link. Empty when no working folder can be made.
std::string GetNoteFilePath(CNote& note, WorkingArea& area);

// Writes the note to target (its working file when target is empty). Pages ("htm",
// "xml") get their attachments beside them in display mode, or in the ".files"
// folder beside target in export mode, with references rewritten to it. Other types
// are written byte for byte. False with error set when anything could not be written.
bool SaveNoteToFile(CNote& note, WorkingArea* area, const std::string& target, bool withFilesFolder,
                    std::string* error = nullptr);

// The attachment an address in a stored page or sheet names: the key as written, or
// percent-escaped (as keys are written into text of other charsets). Query and fragment
// are ignored. The caller holds the document's lock.
const CNoteAttatch* AttachmentOf(const CTesselyDoc& doc, std::string_view address);
// "#part" of an address, or empty.
std::string_view Fragment(std::string_view address);

// The keys of the attachments a page note needs beside it: those it lists, then those
// its style sheets name (and theirs), each once, all present in the notebook.
std::vector<std::string> AttachmentsOfNote(const CNote& note);

// Writes an attachment unless something already exists at path.
bool SaveToFileIfMissing(const CNoteAttatch& attachment, const std::string& path);

// Replaces a stored note's content with the file's bytes (its working file when path
// is empty). Links are left alone.
bool ReloadFromFile(CNote& note, const std::string& path, std::string* error = nullptr);

// Whole-file reads for notes and attachments are bounded.
constexpr unsigned long long kMaxNoteFileBytes = 512ull * 1024 * 1024;

}  // namespace tessely
