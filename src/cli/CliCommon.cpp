/*
 * Shared helpers for the commands: error reporting, opening and locking notebooks, atomic saving,
 * byte I/O through CliStreams, and parsing of numeric words. Most return an Exit code with kOk as
 * 0, so callers chain them as `if (int rc = ...) return rc;`. A changing command takes the
 * writers' lock, re-reads the notebook under it, and later saves through AtomicWriteFile while the
 * caller still holds that lock.
 */
#include "cli/CliCommon.h"

#include <istream>
#include <ostream>

#include "model/ByteIO.h"
#include "model/CAppOption.h"
#include "model/CTesselyDoc.h"
#include "model/CategoryPath.h"
#include "model/FileUtil.h"
#include "model/NotebookLock.h"

namespace tessely::cli {

// Every message gets the "tessely-cli: " prefix and a newline and is flushed. The code is returned
// unchanged so callers can write `return Fail(...)`.
int Fail(CliStreams& io, int code, const std::string& message) {
    io.err << "tessely-cli: " << message << "\n" << std::flush;
    return code;
}

// The file is opened and parsed before the password is checked. An opening-protected notebook
// fails with kPassword both when --password is missing and when it is wrong.
int OpenNotebook(CliStreams& io, const std::string& path, const CliArgs& args, CTesselyDoc& doc,
                 ContentReader* contentReader) {
    FileSource source;
    if (!source.Open(path)) return Fail(io, kBadFile, path + ": " + source.ErrorText());
    if (!doc.Read(source, contentReader)) return Fail(io, kBadFile, path + ": " + doc.ErrorText());
    if (doc.Protection().IsOpenProtected()) {
        auto password = args.Option("password");
        if (!password) {
            return Fail(io, kPassword, path + ": the notebook is protected by a password");
        }
        if (!doc.Protection().CheckPassword(*password)) {
            return Fail(io, kPassword, path + ": wrong password");
        }
    }
    return kOk;
}

int CategoryFromOption(CliStreams& io, const CliArgs& args, CTesselyDoc& doc,
                       CNoteCata*& category) {
    std::string path = args.Option("category").value_or("");
    // The depth is checked before FindOrCreateCategory, so a path that is too deep creates no
    // categories.
    if (!CategoryPathFits(*doc.Root(), path)) {
        return Fail(io, kUsage,
                    "--category: categories nest at most " + std::to_string(kMaxCategoryDepth) +
                        " levels deep");
    }
    category = FindOrCreateCategory(*doc.Root(), path);
    return category ? kOk : Fail(io, kBadFile, "cannot make the category");
}

int SaveNotebook(CliStreams& io, CTesselyDoc& doc, const std::string& path) {
    std::string error;
    // doc.Write fills the sink that AtomicWriteFile supplies; on failure, error holds the reason
    // reported by Fail.
    if (!AtomicWriteFile(
            path, [&](ByteSink& sink) { doc.Write(sink); }, error)) {
        return Fail(io, kBadFile, error);
    }
    return kOk;
}

bool WriteOut(CliStreams& io, const char* data, std::size_t size) {
    io.out.write(data, static_cast<std::streamsize>(size));
    io.out.flush();
    // After flush, the stream state covers both the write and the flush.
    return static_cast<bool>(io.out);
}

bool ReadAllInput(CliStreams& io, std::vector<char>& data) {
    char buffer[65536];
    // The last, partial block makes read fail, yet gcount still holds its bytes, so that tail is
    // appended too. The next read extracts nothing and the loop stops. Reaching the end is not an
    // error; only a bad stream returns false.
    while (io.in.read(buffer, sizeof buffer) || io.in.gcount() > 0) {
        data.insert(data.end(), buffer, buffer + io.in.gcount());
    }
    return !io.in.bad();
}

bool ParseId(const std::string& text, std::uint32_t& id) {
    // Only 1 to 10 ASCII digits are accepted, with no sign or spaces. Ten digits cannot overflow
    // the 64-bit value (at most 9999999999), which is then checked against the 32-bit range:
    // "4294967295" passes and "4294967296" fails.
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFu) return false;
    id = static_cast<std::uint32_t>(value);
    return true;
}

int OpenNote(CliStreams& io, const CliArgs& args, CTesselyDoc& doc, CNote*& note) {
    std::uint32_t id;
    // The ID is checked first: a usage error needs no notebook.
    if (!ParseId(args.positional[1], id)) {
        return Usage(io, "not a note ID: " + args.positional[1]);
    }
    if (int rc = OpenNotebook(io, args.positional[0], args, doc)) return rc;
    note = doc.FindNoteById(id);
    return note ? kOk : Fail(io, kUnknownNote, "no note with ID " + args.positional[1]);
}

int LockNotebook(CliStreams& io, const std::string& path, NotebookLock& lock) {
    std::string error;
    // Acquire waits up to io.lockWait. kBusy maps to kInUse, and kFailed falls out of the switch
    // to kBadFile.
    switch (lock.Acquire(path, io.lockWait, error)) {
        case NotebookLock::Result::kTaken: return kOk;
        case NotebookLock::Result::kBusy: return Fail(io, kInUse, error);
        case NotebookLock::Result::kFailed: break;
    }
    return Fail(io, kBadFile, error);
}

int LockExistingNotebook(CliStreams& io, const std::string& path, NotebookLock& lock) {
    // A missing notebook gets no lock file beside it; the notebook is read again once
    // locked, since another writer may replace it meanwhile.
    FileSource probe;
    // Opening the file only tests that it exists and can be read; it is read for real after
    // locking.
    if (!probe.Open(path)) return Fail(io, kBadFile, path + ": " + probe.ErrorText());
    return LockNotebook(io, path, lock);
}

int OpenNotebookForChange(CliStreams& io, const std::string& path, const CliArgs& args,
                          CTesselyDoc& doc, NotebookLock& lock) {
    if (int rc = LockExistingNotebook(io, path, lock)) return rc;
    if (int rc = OpenNotebook(io, path, args, doc)) return rc;
    // Write protection is checked after the password, so a notebook protected both ways asks for
    // the password first. On failure the lock stays with the caller's NotebookLock.
    if (doc.Protection().IsWriteProtected()) {
        return Fail(io, kPassword, path + ": the notebook is write-protected");
    }
    return kOk;
}

int CaptureLimitFromOption(CliStreams& io, const CliArgs& args, CAppOption& options) {
    auto text = args.Option("max-resources");
    if (!text) return kOk;
    std::uint32_t n;
    // "0" and "1000001" are usage errors and "1000000" is accepted. The range check keeps the
    // value within int32_t for the cast below.
    if (!ParseId(*text, n) || n < 1 || n > 1'000'000) {
        return Usage(io, "--max-resources takes a number from 1 to 1000000");
    }
    options.m_maxCaptureResources = static_cast<std::int32_t>(n);
    return kOk;
}

}  // namespace tessely::cli
