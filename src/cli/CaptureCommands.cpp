// Commands that bring pages into notebooks and write notes out.

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "cli/CliCommon.h"
#include "content/NoteFiles.h"
#include "content/NoteImporter.h"
#include "model/CAppOption.h"
#include "model/CTesselyDoc.h"
#include "model/CategoryPath.h"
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
    // Draws only when file descriptor 2 is a terminal, which is checked once here. Each update
    // starts with a carriage return and erase-line, so it overwrites the previous one.
    explicit Progress(std::string what) : m_what(std::move(what)), m_on(::isatty(2)) {}
    ~Progress() {
        // Clears the progress row on destruction, if anything was drawn.
        if (m_on && m_shown) std::cerr << "\r\033[K" << std::flush;
    }
    void Bytes(std::uint64_t received, std::uint64_t total) {
        if (!m_on) return;
        m_shown = true;
        // Integer division gives whole KB, so 2047 bytes shows as 1 KB; a zero total omits the
        // "of" part.
        std::cerr << "\r\033[K" << m_what << ": " << received / 1024 << " KB";
        if (total) std::cerr << " of " << total / 1024 << " KB";
        std::cerr << std::flush;
    }
    void Resources(std::size_t done, std::size_t total) {
        // Nothing is drawn while the total is unknown (0).
        if (!m_on || total == 0) return;
        m_shown = true;
        std::cerr << "\r\033[K" << m_what << ": resource " << done << " of " << total << std::flush;
    }

private:
    std::string m_what;
    bool m_on;
    bool m_shown = false;
};

}  // namespace

// Opens the notebook for change, adds one note, fetches it unless --link is given, then saves. The
// note exists before fetching, so a failed capture is saved as kFailed with exit code
// kDownloadFailed, and the ID is still printed.
int CmdCapture(const CliArgs& args) {
    if (args.positional.size() != 2) return Usage("capture takes a file name and a location");
    const std::string& path = args.positional[0];
    std::string location = args.positional[1];
    if (location.empty()) return Usage("the location is empty");
    CTesselyDoc doc;
    if (int rc = OpenNotebookForChange(path, args, doc)) return rc;
    LanguageResources texts;
    texts.Load(ResourcePaths::ResourceFolder());

    bool local = IsLocalLocation(location);
    if (local) {
        location = LocalFilePath(location);
        std::error_code ec;
        // The error_code overload keeps is_regular_file from throwing; any error counts as a
        // missing file.
        if (!std::filesystem::is_regular_file(location, ec)) {
            return Fail(kBadFile, location + ": " + texts.Text(kFileMissing));
        }
    }
    bool link = args.Option("link").has_value();
    auto title = args.Option("title");

    // Without --category the empty path is passed. A null result means the category could not be
    // made, and the command stops before any note is created.
    CNoteCata* category = FindOrCreateCategory(*doc.Root(), args.Option("category").value_or(""));
    if (!category) return Fail(kBadFile, "cannot make the category");
    // --title wins; otherwise a local file's page title is used, else the location text.
    std::string first = title ? *title : local ? GetPageTitle(location) : location;
    CNote* note = category->NewNote(category->UniqueTitle(first));
    note->m_source = location;
    note->m_sourceType = local ? kSourceLocalFile : kSourceWebPage;
    note->m_storage = link ? CNote::kLink : CNote::kStored;

    int rc = kOk;
    if (link) {
        // With --link the extension comes from the last segment after '/': "x/report.pdf" gives
        // "pdf". With no '/', npos + 1 wraps to 0 and the whole location is used.
        std::string name = location.substr(location.rfind('/') + 1);
        if (auto dot = name.rfind('.'); dot != std::string::npos)
            note->m_strExt = name.substr(dot + 1);
    } else {
        // The options are loaded only here, because only a fetch uses them.
        CAppOption options;
        options.Load(ResourcePaths::DataFolder());
        Progress progress(location);
        ImportEnvironment env = ImportEnvironment::FromOptions(options);
        env.capture.progress = [&](std::size_t d, std::size_t t) { progress.Resources(d, t); };
        env.makeSession = [] { return MakeHttpSession(); };
        env.messageText = [&](int id) { return texts.Text(id); };
        env.downloadProgress = [&](std::uint64_t r, std::uint64_t t) { progress.Bytes(r, t); };
        note->SetImportState(CNote::kImporting);
        bool ok = RunImport(*note, env);
        // The state is set before saving, so a failed fetch is stored marked as failed.
        note->SetImportState(ok ? CNote::kNormal : CNote::kFailed);
        // Renaming to the fetched page's title happens only for web pages when no --title was
        // given.
        if (ok && !title && !local) {
            std::string pageTitle = PageTitleOf(note->m_content);
            if (!pageTitle.empty() && pageTitle != note->Title()) {
                note->Rename(category->UniqueTitle(pageTitle));
            }
        }
        if (!ok) {
            // Only the exit code marks the failure; the notebook is still saved below and the ID
            // printed.
            std::cerr << "tessely-cli: " << location << ": " << note->m_errorText << "\n";
            rc = kDownloadFailed;
        }
    }
    if (int saved = SaveNotebook(doc, path)) return saved;
    std::cout << note->m_id << "\n";
    return rc;
}

int CmdExport(const CliArgs& args) {
    // Takes exactly three words: the notebook, a note ID or category path, and the target.
    if (args.positional.size() != 3)
        return Usage("export takes a file name, what to export and a target");
    std::uint32_t id;
    // A leading "/" makes a category path of anything, "/" alone the root.
    return ParseId(args.positional[1], id) ? ExportNote(args) : ExportCategory(args);
}

int ExportNote(const CliArgs& args) {
    CTesselyDoc doc;
    CNote* note;
    if (int rc = OpenNote(args, doc, note)) return rc;
    std::string error;
    // When SaveNoteToFile reports failure without filling error, a generic message naming the
    // target is used.
    if (!SaveNoteToFile(*note, nullptr, args.positional[2], true, &error)) {
        return Fail(kBadFile, error.empty() ? args.positional[2] + ": cannot be written" : error);
    }
    return kOk;
}

}  // namespace tessely::cli
