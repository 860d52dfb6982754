// tessely-cli import: many pages or files at once through the import queue.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>

#include "cli/CliCommands.h"
#include "cli/CliCommon.h"
#include "content/ImportQueue.h"
#include "model/CAppOption.h"
#include "model/CTesselyDoc.h"
#include "model/NotebookLock.h"
#include "platform/CurlHttpSession.h"
#include "platform/LanguageResources.h"
#include "platform/ResourcePaths.h"

namespace tessely::cli {

namespace {

// The command's "user-interface thread": download threads post here, main runs it.
class TaskQueue {
public:
    // The lock is released before notify_one, so the woken taker can get the mutex at once; any
    // thread may post.
    void Post(std::function<void()> task) {
        {
            std::lock_guard guard(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_ready.notify_one();
    }
    // Blocks until a task is queued; tasks come out in the order they were posted, and the caller
    // runs each one.
    std::function<void()> Take() {
        std::unique_lock guard(m_mutex);
        m_ready.wait(guard, [this] { return !m_tasks.empty(); });
        auto task = std::move(m_tasks.front());
        m_tasks.pop_front();
        return task;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
};

}  // namespace

// Opens the notebook for change while holding the lock, makes one note per location, then runs
// posted tasks on this thread until no listed note is queued or importing, saves, and prints one
// tab-separated line per location: ID, import state, then title or error.
int CmdImport(const CliArgs& args, CliStreams& io) {
    if (args.positional.size() < 2) {
        return Usage(io, "import takes a file name and one or more locations");
    }
    const std::string& path = args.positional[0];
    int jobs = 0;
    if (auto text = args.Option("jobs")) {
        std::uint32_t n;
        // ParseId serves as the unsigned number parser; 0 and anything above 64 are usage errors,
        // so jobs stays 0 only when the option is absent.
        if (!ParseId(*text, n) || n < 1 || n > 64) {
            return Usage(io, "--jobs takes a number from 1 to 64");
        }
        jobs = static_cast<int>(n);
    }
    CAppOption options;
    options.Load(ResourcePaths::DataFolder());
    if (int usage = CaptureLimitFromOption(io, args, options)) return usage;
    CTesselyDoc doc;
    NotebookLock lock;
    if (int rc = OpenNotebookForChange(io, path, args, doc, lock)) return rc;
    CNoteCata* category = nullptr;
    if (int rc = CategoryFromOption(io, args, doc, category)) return rc;

    LanguageResources texts;
    texts.Load(ResourcePaths::ResourceFolder());
    TaskQueue tasks;
    ImportQueue queue(
        doc,
        [&] {
            ImportEnvironment env = ImportEnvironment::FromOptions(options);
            env.makeSession = [] { return MakeHttpSession(); };
            env.messageText = [&texts](int id) { return texts.Text(id); };
            return env;
        },
        [&tasks](std::function<void()> task) { tasks.Post(std::move(task)); });
    // A jobs value of 0 means no --jobs was given, so the saved option's limit on simultaneous
    // imports applies.
    queue.SetMaxImports(jobs ? jobs : options.m_maxSimultaneousImports);

    bool terminal = io.errIsTerminal;
    // finished counts ended imports plus locations that got no note, so the progress line can
    // reach total; with 3 locations of which one is empty, finished starts at 1.
    std::size_t total = args.positional.size() - 1, finished = 0;
    queue.onImportEnded = [&](CNote*) {
        ++finished;
        if (terminal)
            io.err << "\r\033[K" << finished << " of " << total << " imported" << std::flush;
    };

    struct Line {
        CNote* note;
        std::string location;
        std::string error;
    };
    std::vector<Line> lines;
    bool link = args.Option("link").has_value();
    for (std::size_t i = 1; i < args.positional.size(); ++i) {
        const std::string& location = args.positional[i];
        CImportRequest request = CImportRequest::ForLocation(location);
        request.storage = link ? CNote::kLink : CNote::kStored;
        // An empty location is never handed to the queue; it and any request for which the queue
        // makes no note get message text 33059 as their error.
        CNote* note = location.empty() ? nullptr : queue.NoteFromRequest(request, *category);
        if (!note) ++finished;
        lines.push_back({note, location, note ? "" : texts.Text(33059)});
    }
    auto pending = [&] {
        for (const Line& line : lines) {
            if (line.note && (line.note->GetImportState() == CNote::kImporting ||
                              line.note->GetImportState() == CNote::kQueued)) {
                return true;
            }
        }
        return false;
    };
    while (pending()) tasks.Take()();
    if (terminal) io.err << "\r\033[K" << std::flush;

    // The notebook is saved before any result is printed, even when some imports failed; a save
    // error returns its code and prints no lines.
    if (int rc = SaveNotebook(io, doc, path)) return rc;
    bool allOk = true;
    for (const Line& line : lines) {
        if (!line.note) {
            // Locations without a note print "-" as the ID and the failed state number, so every
            // line keeps the same three columns.
            io.out << "-\t" << CNote::kFailed << "\t" << line.location << ": " << line.error
                   << "\n";
            allOk = false;
            continue;
        }
        int state = line.note->GetImportState();
        io.out << line.note->m_id << "\t" << state << "\t"
               << (state == CNote::kFailed ? line.note->m_errorText : line.note->Title()) << "\n";
        allOk = allOk && state != CNote::kFailed;
    }
    io.out << std::flush;
    // Any failed location, with or without a note, turns the exit code into kDownloadFailed.
    return allOk ? kOk : kDownloadFailed;
}

}  // namespace tessely::cli
