/*
 * Runs the downloads that fill stored notes of a document, at most m_max at a time. Requests
 * become notes and join the document's import list. ImportNow either starts a Job, which works on
 * its own thread on a copy of the note, or marks the note queued. When a thread ends it hands a
 * report to post; OnThreadEnded matches it to the note by id and serial, copies the results into
 * the real note, sets the final state and starts queued notes in the freed slot. The count of
 * running downloads lives in the document: Start raises it and only Job::Wait lowers it.
 */
#include "content/ImportQueue.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include "content/HtmlText.h"
#include "model/CTesselyDoc.h"

namespace tessely {

namespace {
// Message shown when the local file named by a request is not there.
constexpr int kLocalFileMissing = 33059;

// Import states from which a download may be started; a note that is importing or being cancelled
// is not among them.
bool CanStart(int state) {
    return state == CNote::kNormal || state == CNote::kQueued || state == CNote::kFailed ||
           state == CNote::kScheduled;
}
}  // namespace

// One download thread. It fills a copy of the note (content, type, attachment list)
// so that the user-interface thread never shares the real note with it; the copy is
// applied when the end report is handled.
class ImportQueue::Job : public ImportTask {
public:
    // Copies only what the download needs from the note; the copy is always stored and starts out
    // importing, whatever the real note's storage. m_slot is armed here, while Start raises the
    // document's count, so each Job gives back exactly one slot.
    Job(CTesselyDoc& doc, const CNote& note, ImportEnvironment env, std::uint64_t serial)
        : m_env(std::move(env)), m_serial(serial) {
        m_work.SetDocument(&doc);
        m_work.m_source = note.m_source;
        m_work.m_sourceType = note.m_sourceType;
        m_work.m_storage = CNote::kStored;
        m_work.m_connectionFlag = note.m_connectionFlag;
        m_work.m_strExt = note.m_strExt;
        m_work.m_content = note.m_content;
        m_work.SetImportState(CNote::kImporting);
        m_slot = [&doc] { --doc.m_runningImports; };
    }
    // Joins first, so the thread never outlives the members it writes.
    ~Job() override { Wait(); }

    void Run(std::function<void()> report) {
        // The thread writes m_work and m_ok; OnThreadEnded reads them only after Wait has joined
        // it.
        m_thread = std::thread([this, report = std::move(report)] {
            m_ok = m_shownPage ? RunImportOfGivenPage(m_work, m_env, std::move(*m_shownPage))
                               : RunImport(m_work, m_env);
            // Everything the thread touches is finished before it reports.
            report();
        });
    }
    // Marks the working copy that the thread uses, not the real note.
    void RequestCancel() override { m_work.SetImportState(CNote::kCancelRequested); }
    // Joins the thread and gives its download slot back, once, whatever ended it.
    void Wait() override {
        if (m_thread.joinable()) m_thread.join();
        if (m_slot) {
            m_slot();
            m_slot = nullptr;
        }
    }

    CNote m_work;
    // The page as the browser showed it, taken instead of a download.
    std::optional<std::vector<char>> m_shownPage;
    bool m_ok = false;
    ImportEnvironment m_env;
    std::uint64_t m_serial;

private:
    std::thread m_thread;
    std::function<void()> m_slot;
};

ImportQueue::ImportQueue(CTesselyDoc& doc, EnvironmentSnapshot environment, Post post)
    : m_doc(doc),
      m_environment(std::move(environment)),
      m_post(std::move(post)),
      m_self(std::make_shared<ImportQueue*>(this)) {}

// m_self is cleared first, so reports still posted by ending threads find no queue and do nothing.
// The list is walked as a copy, so StopImport may change it meanwhile.
ImportQueue::~ImportQueue() {
    m_self.reset();
    // Going away: stop what runs and start nothing new.
    for (CNote* note : std::vector<CNote*>(m_doc.ImportList())) {
        if (note->GetImportState() == CNote::kImporting || note->m_importTask) note->StopImport();
    }
}

int ImportQueue::Running() const { return m_doc.m_runningImports; }

// Each state change made here is also shown at once through RefreshNote.
void ImportQueue::SetState(CNote* note, int state) {
    note->SetImportState(static_cast<CNote::ImportState>(state));
    m_doc.RefreshNote(note);
}

// A local location is turned into a file path; anything else is kept as a web address.
CImportRequest CImportRequest::ForLocation(const std::string& location) {
    CImportRequest request;
    bool local = IsLocalLocation(location);
    request.location = local ? LocalFilePath(location) : location;
    request.sourceType = local ? kSourceLocalFile : kSourceWebPage;
    return request;
}

// Makes the note for the request in category, or returns null; a missing local file shows a
// message first and makes no note. A stored note joins the import list. A linked note only gets an
// extension from the last path part: ".../docs/b.pdf" gives "pdf", and a location with no "/" is
// taken whole because npos plus one is 0.
CNote* ImportQueue::NoteFromRequest(const CImportRequest& request, CNoteCata& category) {
    std::error_code ec;
    if (request.sourceType == kSourceLocalFile &&
        !std::filesystem::is_regular_file(request.location, ec)) {
        m_doc.Messages().ShowMessage(kLocalFileMissing);
        return nullptr;
    }
    std::string title = request.title.empty() ? GetPageTitle(request.location) : request.title;
    // The title is made unique within category before the note is made.
    CNote* note = category.NewNote(category.UniqueTitle(title));
    if (!note) return nullptr;
    note->m_storage = request.storage;
    note->m_sourceType = request.sourceType;
    note->m_source = request.location;
    note->m_connectionFlag = request.connectionFlag ? 1 : 0;
    m_doc.SetModifiedFlag(true);
    if (request.storage == CNote::kStored) {
        // Kept under the note id until Start hands it to the Job.
        if (!request.shownPage.empty() && request.sourceType == kSourceWebPage) {
            m_shownPages[note->m_id] = request.shownPage;
        }
        AddToImportList(note, request.importNow);
        // A web page named after its address takes the page's own title once it arrives.
        if (request.title.empty() && request.sourceType != kSourceLocalFile) {
            m_titlePending.insert(note->m_id);
        }
    } else {
        std::string name = request.location.substr(request.location.rfind('/') + 1);
        if (auto dot = name.rfind('.'); dot != std::string::npos)
            note->m_strExt = name.substr(dot + 1);
    }
    return note;
}

void ImportQueue::AddToImportList(CNote* note, bool now) {
    auto& list = m_doc.ImportList();
    // A note is never listed twice.
    if (std::find(list.begin(), list.end(), note) == list.end()) list.push_back(note);
    if (now) {
        ImportNow(note);
    } else {
        ImportLater(note);
    }
}

// False when the note's state cannot start or it already has a task. Otherwise true, whether it
// started or was only queued because all m_max slots are busy.
bool ImportQueue::ImportNow(CNote* note) {
    if (!CanStart(note->GetImportState()) || note->m_importTask) return false;
    if (Running() < m_max) {
        Start(note);
    } else {
        SetState(note, CNote::kQueued);
    }
    return true;
}

void ImportQueue::Start(CNote* note) {
    // One counter shared by every queue, so serials never repeat. A report whose serial no longer
    // matches the note's task belongs to an earlier job and is ignored.
    static std::atomic<std::uint64_t> serials{0};
    auto job = std::make_unique<Job>(m_doc, *note, m_environment(), ++serials);
    Job* raw = job.get();
    // Only the first import takes the page as shown; importing again fetches the address.
    if (auto shown = m_shownPages.find(note->m_id); shown != m_shownPages.end()) {
        raw->m_shownPage.emplace(shown->second.begin(), shown->second.end());
        m_shownPages.erase(shown);
    }
    note->m_importTask = std::move(job);
    // The count rises before the thread starts, so Running() already includes this job when the
    // next note is weighed.
    ++m_doc.m_runningImports;
    SetState(note, CNote::kImporting);
    // The report captures only the note id, the serial and a weak pointer, because the note or the
    // queue may be gone when it is handled.
    std::weak_ptr<ImportQueue*> self = m_self;
    std::uint32_t id = note->m_id;
    std::uint64_t serial = raw->m_serial;
    Post post = m_post;
    // This runs on the download thread at its very end and only hands the handling to post.
    raw->Run([post, self, id, serial] {
        post([self, id, serial] {
            if (auto alive = self.lock()) (*alive)->OnThreadEnded(id, serial);
        });
    });
}

CNote* ImportQueue::FindInImportList(std::uint32_t id) const {
    for (CNote* note : m_doc.ImportList()) {
        if (note->m_id == id) return note;
    }
    return nullptr;
}

void ImportQueue::OnThreadEnded(std::uint32_t noteId, std::uint64_t serial) {
    CNote* note = FindInImportList(noteId);
    // A note deleted or stopped meanwhile: its thread was joined then, nothing to do.
    auto* job = note ? dynamic_cast<Job*>(note->m_importTask.get()) : nullptr;
    if (!job || job->m_serial != serial) return;
    job->Wait();
    // Taking the task out of the note keeps the Job alive until this function returns, since job
    // and work point into it. It also lets the note be started again.
    std::unique_ptr<ImportTask> ended = std::move(note->m_importTask);
    // Whatever becomes of this note, its slot is free for the next queued one.
    if (note->m_deletionMark) {
        StartQueuedImports();
        return;
    }
    CNote& work = job->m_work;
    bool ok = job->m_ok;
    // Only a successful run replaces content, extension, attachments and capture flag; a failed
    // one brings back just its error text.
    if (ok) {
        note->m_content = std::move(work.m_content);
        note->m_strExt = work.m_strExt;
        note->m_attachments = std::move(work.m_attachments);
        note->m_captureFlag = work.m_captureFlag;
        note->m_storage = CNote::kStored;
        // Empty, or why the capture is incomplete.
        note->m_errorText = work.m_errorText;
        // The working file showed the old content.
        note->m_workingFile.clear();
        // The page's own title replaces the address-based one once, only when it is non-empty and
        // differs, made unique among its siblings.
        if (m_titlePending.erase(noteId)) {
            std::string title = PageTitleOf(note->m_content);
            CNoteCata* parent = note->Parent();
            if (!title.empty() && parent && title != note->Title()) {
                note->Rename(parent->UniqueTitle(title));
            }
        }
    } else {
        note->m_errorText = work.m_errorText;
        m_titlePending.erase(noteId);
    }
    // The source as the thread left it is taken whether or not the run succeeded.
    note->m_source = work.m_source;
    m_doc.SetModifiedFlag(true);
    // A cancel that still succeeded counts as done. A cancelled failure goes back to scheduled,
    // and a plain failure becomes failed and stays in the list.
    int state = note->GetImportState() == CNote::kCancelRequested
                    ? (ok ? CNote::kNormal : CNote::kScheduled)
                    : (ok ? CNote::kNormal : CNote::kFailed);
    note->SetImportState(static_cast<CNote::ImportState>(state));
    // Each branch ends by starting queued notes: ImportLater does not do it, so it is called here,
    // while FinishImport and MarkImportFailed do it themselves.
    if (state == CNote::kScheduled) {
        ImportLater(note);
        StartQueuedImports();
    } else if (state == CNote::kNormal) {
        FinishImport(note);
    } else {
        MarkImportFailed(note);
    }
    // Reached for each ended note not marked for deletion, after its state is final.
    if (onImportEnded) onImportEnded(note);
}

void ImportQueue::ImportLater(CNote* note) { SetState(note, CNote::kScheduled); }

void ImportQueue::MarkImportFailed(CNote* note) {
    SetState(note, CNote::kFailed);
    StartQueuedImports();
}

// A finished note leaves the import list; a failed or scheduled one stays in it.
void ImportQueue::FinishImport(CNote* note) {
    auto& list = m_doc.ImportList();
    if (auto it = std::find(list.begin(), list.end(), note); it != list.end()) list.erase(it);
    m_doc.RefreshNote(note);
    StartQueuedImports();
}

void ImportQueue::StartQueuedImports() {
    // Walks in list order, so queued notes start in the order they joined, and stops once all
    // slots are taken.
    for (CNote* note : std::vector<CNote*>(m_doc.ImportList())) {
        if (Running() >= m_max) break;
        if (note->GetImportState() == CNote::kQueued) ImportNow(note);
    }
}

// A null note stops every note that is importing or has a task. Always returns true.
bool ImportQueue::CancelImport(CNote* note) {
    std::vector<CNote*> stopped;
    for (CNote* n : note ? std::vector<CNote*>{note} : std::vector<CNote*>(m_doc.ImportList())) {
        if (n->GetImportState() != CNote::kImporting && !n->m_importTask) continue;
        n->StopImport();
        stopped.push_back(n);
    }
    // A stopped note keeps what it had and leaves the import list; the slots it held take
    // the queued notes, which would otherwise wait for ever.
    auto& list = m_doc.ImportList();
    for (CNote* n : stopped) {
        if (auto it = std::find(list.begin(), list.end(), n); it != list.end()) list.erase(it);
        m_doc.RefreshNote(n);
    }
    StartQueuedImports();
    return true;
}

void ImportQueue::QueueAllLater() {
    for (CNote* note : m_doc.ImportList()) {
        if (note->GetImportState() == CNote::kQueued) SetState(note, CNote::kScheduled);
    }
}

// Goes through ImportNow, so up to m_max notes start and the rest become queued; FailedAllNow
// works the same way.
void ImportQueue::ScheduledAllNow() {
    for (CNote* note : std::vector<CNote*>(m_doc.ImportList())) {
        if (note->GetImportState() == CNote::kScheduled) ImportNow(note);
    }
}

void ImportQueue::FailedAllLater() {
    for (CNote* note : m_doc.ImportList()) {
        if (note->GetImportState() == CNote::kFailed) SetState(note, CNote::kScheduled);
    }
}

void ImportQueue::FailedAllNow() {
    for (CNote* note : std::vector<CNote*>(m_doc.ImportList())) {
        if (note->GetImportState() == CNote::kFailed) ImportNow(note);
    }
}

// Also forgets a page kept for the note's first import.
void ImportQueue::RemoveFromImportList(CNote* note) {
    std::erase(m_doc.ImportList(), note);
    m_shownPages.erase(note->m_id);
}

// Starts a fresh download of a stored note, renaming it first when a new title is given. Returns
// false with nothing changed when the note is not stored, cannot start now, or the rename fails.
bool ImportQueue::RefreshFromSource(CNote* note, const std::string* newTitle) {
    if (note->m_storage != CNote::kStored) return false;
    if (!CanStart(note->GetImportState()) || note->m_importTask) return false;
    if (newTitle && *newTitle != note->Title() && !note->Rename(*newTitle)) return false;
    // The working file showed the old content, so it is dropped before the new download.
    note->m_workingFile.clear();
    note->m_connectionFlag = 0;
    AddToImportList(note, true);
    return true;
}

}  // namespace tessely
