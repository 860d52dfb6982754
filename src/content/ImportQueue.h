#pragma once
// A notebook's imports: requests become notes, notes wait in the import list and at
// most a set number of download threads fill them. Everything here runs on the
// user-interface thread; a download thread works on its own copy of the note and
// reports its end, with the note's ID, through the post function.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "content/NoteImporter.h"

namespace tessely {

class CNote;
class CNoteCata;
class CTesselyDoc;

struct CImportRequest {
    std::string location;  // web address, or local path
    std::string title;     // empty: the page's own title
    int sourceType = kSourceWebPage;
    std::int32_t storage = 2;  // 2 stored in the notebook, 1 only a link
    bool importNow = true;     // false: scheduled for later
    bool connectionFlag = true;
    // A web page's HTML as the browser showed it: captured in place of a download of
    // location (its resources are still fetched). Empty: download location.
    std::string shownPage;

    // A request for a web address or a local file (a path or a "file:" address).
    static CImportRequest ForLocation(const std::string& location);
};

class ImportQueue {
public:
    // Runs a function on the user-interface thread later; download threads call it.
    using Post = std::function<void(std::function<void()>)>;
    // The settings a new download thread takes with it, read on the user-interface thread.
    using EnvironmentSnapshot = std::function<ImportEnvironment()>;

    ImportQueue(CTesselyDoc& doc, EnvironmentSnapshot environment, Post post);
    // Stops and joins every download thread. The document must outlive its queue.
    ~ImportQueue();
    ImportQueue(const ImportQueue&) = delete;
    ImportQueue& operator=(const ImportQueue&) = delete;

    void SetMaxImports(int max) { m_max = max < 1 ? 1 : max; }
    int MaxImports() const { return m_max; }
    int Running() const;
    bool IsImporting() const { return Running() > 0; }

    // Makes the note of a request and files it in category; null when a local file
    // is missing (message 33059).
    CNote* NoteFromRequest(const CImportRequest& request, CNoteCata& category);

    void AddToImportList(CNote* note, bool now);
    // Starts the note's download when a slot is free, else queues it. Only from
    // states 0, 1, 3 and 6, and never while a thread still works for the note.
    bool ImportNow(CNote* note);
    void ImportLater(CNote* note);
    void MarkImportFailed(CNote* note);
    void FinishImport(CNote* note);
    void StartQueuedImports();
    // Stops the note's running import (every running import when note is null).
    bool CancelImport(CNote* note);
    void QueueAllLater();
    void ScheduledAllNow();
    void FailedAllLater();
    void FailedAllNow();
    void RemoveFromImportList(CNote* note);
    // Imports a stored note again, under newTitle when one is given.
    bool RefreshFromSource(CNote* note, const std::string* newTitle = nullptr);

    // Told on the user-interface thread once a download thread has ended.
    std::function<void(CNote* note)> onImportEnded;

private:
    class Job;
    void Start(CNote* note);
    void OnThreadEnded(std::uint32_t noteId, std::uint64_t serial);
    CNote* FindInImportList(std::uint32_t id) const;
    void SetState(CNote* note, int state);

    CTesselyDoc& m_doc;
    EnvironmentSnapshot m_environment;
    Post m_post;
    int m_max = 5;
    // Notes named after their address until their page's own title arrives.
    std::set<std::uint32_t> m_titlePending;
    // The pages as shown of notes whose import has not started yet, by note ID.
    std::map<std::uint32_t, std::string> m_shownPages;
    // Reports posted by threads find out through this whether the queue still lives.
    std::shared_ptr<ImportQueue*> m_self;
};

}  // namespace tessely
