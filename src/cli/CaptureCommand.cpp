// tessely-cli capture: a note made of one web page or local file.

#include <filesystem>
#include <ostream>

#include "cli/CliCommands.h"
#include "cli/CliCommon.h"
#include "content/NoteFiles.h"
#include "content/NoteImporter.h"
#include "model/CAppOption.h"
#include "model/CTesselyDoc.h"
#include "model/NotebookLock.h"
#include "platform/CurlHttpSession.h"
#include "platform/LanguageResources.h"
#include "platform/ResourcePaths.h"

namespace tessely::cli {

namespace {

// The message ID passed to texts.Text when a local location is not a regular file.
constexpr int kFileMissing = 33059;

// Progress goes to a terminal only: scripts read stderr for errors.
class Progress {
public:
    // Draws on io.err only when io.errIsTerminal is set. Every update begins with a carriage
    // return and the erase-line escape, so it overwrites the previous progress on the same row.
    Progress(CliStreams& io, std::string what)
        : m_err(io.err), m_what(std::move(what)), m_on(io.errIsTerminal) {}
    // Erases the last progress text when the object goes away, but only if something was drawn.
    ~Progress() {
        if (m_on && m_shown) m_err << "\r\033[K" << std::flush;
    }
    // Sizes are shown in whole KB by integer division: 1536000 bytes received with a total of
    // 3072000 shows "750 KB of 3000 KB". A total of 0 leaves out the "of" part.
    void Bytes(std::uint64_t received, std::uint64_t total) {
        if (!m_on) return;
        m_shown = true;
        m_err << "\r\033[K" << m_what << ": " << received / 1024 << " KB";
        if (total) m_err << " of " << total / 1024 << " KB";
        m_err << std::flush;
    }
    // Draws nothing while the resource count is unknown (total 0).
    void Resources(std::size_t done, std::size_t total) {
        if (!m_on || total == 0) return;
        m_shown = true;
        m_err << "\r\033[K" << m_what << ": resource " << done << " of " << total << std::flush;
    }

private:
    std::ostream& m_err;
    std::string m_what;
    bool m_on;
    bool m_shown = false;
};

}  // namespace

// The notebook is locked and read before the note is added, and it is saved under that same lock.
// The note is created before any fetching, so a failed capture is still stored, marked kFailed. In
// that case the ID is printed and the exit code is kDownloadFailed.
int CmdCapture(const CliArgs& args, CliStreams& io) {
    if (args.positional.size() != 2) return Usage(io, "capture takes a file name and a location");
    const std::string& path = args.positional[0];
    std::string location = args.positional[1];
    if (location.empty()) return Usage(io, "the location is empty");
    CAppOption options;
    // Options are loaded and --max-resources is checked before the notebook is locked, so a bad
    // value is a usage error that touches nothing.
    options.Load(ResourcePaths::DataFolder());
    if (int usage = CaptureLimitFromOption(io, args, options)) return usage;
    CTesselyDoc doc;
    NotebookLock lock;
    if (int rc = OpenNotebookForChange(io, path, args, doc, lock)) return rc;
    LanguageResources texts;
    texts.Load(ResourcePaths::ResourceFolder());

    // A local location is turned into a file path and must name a regular file. The error_code
    // overload keeps is_regular_file from throwing, and an error counts as not a file.
    bool local = IsLocalLocation(location);
    if (local) {
        location = LocalFilePath(location);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(location, ec)) {
            return Fail(io, kBadFile, location + ": " + texts.Text(kFileMissing));
        }
    }
    bool link = args.Option("link").has_value();
    auto title = args.Option("title");

    CNoteCata* category = nullptr;
    if (int rc = CategoryFromOption(io, args, doc, category)) return rc;
    // The first title is --title if given, else the local file's page title, else the location
    // itself. UniqueTitle keeps it distinct within the category.
    std::string first = title ? *title : local ? GetPageTitle(location) : location;
    CNote* note = category->NewNote(category->UniqueTitle(first));
    note->m_source = location;
    note->m_sourceType = local ? kSourceLocalFile : kSourceWebPage;
    note->m_storage = link ? CNote::kLink : CNote::kStored;

    int rc = kOk;
    if (link) {
        // With --link nothing is fetched; only the extension of the last path segment is kept.
        // "/a/b/page.html" gives "html", and with no '/' rfind gives npos, so npos + 1 wraps to 0
        // and the whole location is used. A name without a dot leaves m_strExt unchanged.
        std::string name = location.substr(location.rfind('/') + 1);
        if (auto dot = name.rfind('.'); dot != std::string::npos)
            note->m_strExt = name.substr(dot + 1);
    } else {
        Progress progress(io, location);
        ImportEnvironment env = ImportEnvironment::FromOptions(options);
        // These lambdas hold progress and texts by reference; both live until after RunImport
        // returns.
        env.capture.progress = [&](std::size_t d, std::size_t t) { progress.Resources(d, t); };
        env.makeSession = [] { return MakeHttpSession(); };
        env.messageText = [&](int id) { return texts.Text(id); };
        env.downloadProgress = [&](std::uint64_t r, std::uint64_t t) { progress.Bytes(r, t); };
        note->SetImportState(CNote::kImporting);
        bool ok = RunImport(*note, env);
        // The state is set before SaveNotebook, so the saved note records whether the import
        // worked.
        note->SetImportState(ok ? CNote::kNormal : CNote::kFailed);
        // Only a fetched web page without --title is renamed to its own page title, which is read
        // from the content just imported.
        if (ok && !title && !local) {
            std::string pageTitle = PageTitleOf(note->m_content);
            if (!pageTitle.empty() && pageTitle != note->Title()) {
                note->Rename(category->UniqueTitle(pageTitle));
            }
        }
        if (!ok) {
            io.err << "tessely-cli: " << location << ": " << note->m_errorText << "\n"
                   << std::flush;
            // The notebook is still saved and the ID printed below; only the exit code reports the
            // failure.
            rc = kDownloadFailed;
        } else if (!note->m_errorText.empty()) {
            // Captured, but not all of it: said, yet no failure.
            io.err << "tessely-cli: " << location << ": " << note->m_errorText << "\n"
                   << std::flush;
        }
    }
    // A failed save returns its own code instead of rc, and no ID is printed.
    if (int saved = SaveNotebook(io, doc, path)) return saved;
    io.out << note->m_id << "\n" << std::flush;
    return rc;
}

}  // namespace tessely::cli
