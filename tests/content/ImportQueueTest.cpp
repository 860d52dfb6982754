/*
 * Exercises ImportQueue against a local HTTP server. Requests become notes in doc, and downloads
 * run on worker threads. Their results come back as functions posted to Events, which the test
 * thread runs one at a time in place of a user-interface loop. The tests follow each note through
 * its import states while checking the limit on simultaneous imports, cancelling, deleting, saving
 * mid-import, retrying and renaming. A report is applied only when HandleOne runs it, so a test
 * can see the state between a thread finishing and the queue reacting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "TestHttpServer.h"
#include "content/ImportQueue.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "platform/CurlHttpSession.h"
#include "support/Fakes.h"

using namespace tessely;
using test::TestHttpServer;

namespace {

// Stands in for the user-interface thread's event queue.
class Events {
public:
    // Called from worker threads. notify_one wakes a HandleOne waiting on the test thread.
    void Post(std::function<void()> f) {
        std::lock_guard g(m_mutex);
        m_events.push_back(std::move(f));
        m_cv.notify_one();
    }
    // Handles one event; false when none came within the time.
    bool HandleOne(int ms = 10000) {
        std::unique_lock g(m_mutex);
        // The predicate form survives spurious wake-ups and also returns at once for an event
        // posted before the wait began.
        if (!m_cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return !m_events.empty(); })) {
            return false;
        }
        auto f = std::move(m_events.front());
        m_events.pop_front();
        // The lock is released before the event runs, so a handler that posts again, or a worker
        // posting meanwhile, does not block on m_mutex.
        g.unlock();
        f();
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_events;
};

class Imports : public ::testing::Test {
protected:
    // The environment keeps downloads to a single attempt with a 1 ms pause for a missing page.
    // Message ids are rendered as "message <id>" so error texts can be compared exactly.
    Imports()
        : queue(
              doc,
              [] {
                  ImportEnvironment env;
                  env.download.attemptCount = 1;
                  env.download.notFoundPauseMs = 1;
                  env.makeSession = [] { return MakeHttpSession(); };
                  env.messageText = [](int id) { return "message " + std::to_string(id); };
                  return env;
              },
              [this](std::function<void()> f) { events.Post(std::move(f)); }) {
        doc.SetMessageSink(&messages);
        // Pages answer after a while, counting how many are being answered at once.
        server.Server().Get(
            R"(/page/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
                // Raises maxInFlight to the largest concurrent count seen. On failure
                // compare_exchange_weak reloads seen, so the loop ends once another handler has
                // stored a value at least as high.
                int now = ++inFlight;
                int seen = maxInFlight.load();
                while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {
                }
                server.SleepUnlessStopping(delayMs);
                --inFlight;
                // The title carries the number from the path; the tests look for it in the note's
                // title and content.
                res.set_content("<title>Page " + req.matches[1].str() + "</title>", "text/html");
            });
        // An empty 404 answer for the failure tests.
        server.Serve("/missing", 404, "text/html", "");
        server.Start();
    }
    // Members are destroyed after this body runs, and the handlers touch inFlight, maxInFlight and
    // delayMs. Stopping the server here keeps it from calling into those members after they are
    // gone.
    ~Imports() override { server.Stop(); }

    // Passing now as false leaves the note scheduled rather than starting it. An empty title lets
    // the page's own title replace the address.
    CNote* Request(const std::string& path, bool now = true, const std::string& title = "") {
        CImportRequest r;
        r.location = server.Url(path);
        r.title = title;
        r.importNow = now;
        return queue.NoteFromRequest(r, *doc.Root());
    }
    // Each pass applies one reported result. The ASSERT fails the test if ten seconds pass with
    // imports still running and no report.
    void DrainUntilIdle() {
        while (queue.IsImporting()) ASSERT_TRUE(events.HandleOne());
    }
    std::string Content(const CNote* n) {
        return std::string(n->m_content.begin(), n->m_content.end());
    }

    TestHttpServer server;
    std::atomic<int> inFlight{0}, maxInFlight{0};
    int delayMs = 20;
    test::RecordingMessages messages;
    CTesselyDoc doc;
    Events events;
    // Declared after doc and events, so queue is built after the objects it is given and destroyed
    // before them.
    ImportQueue queue;
};

}  // namespace

// With a limit of one, later requests wait as queued. Handling the first report finishes a and
// starts b while c keeps waiting, which shows the queue starts notes in request order.
TEST_F(Imports, LimitQueuesTheRestAndStartsThemInOrder) {
    queue.SetMaxImports(1);
    CNote* a = Request("/page/1");
    CNote* b = Request("/page/2");
    CNote* c = Request("/page/3");
    EXPECT_EQ(a->GetImportState(), CNote::kImporting);
    EXPECT_EQ(b->GetImportState(), CNote::kQueued);
    EXPECT_EQ(c->GetImportState(), CNote::kQueued);
    ASSERT_TRUE(events.HandleOne());
    EXPECT_EQ(a->GetImportState(), CNote::kNormal);
    EXPECT_EQ(b->GetImportState(), CNote::kImporting);
    EXPECT_EQ(c->GetImportState(), CNote::kQueued);
    DrainUntilIdle();
    for (CNote* n : {a, b, c}) EXPECT_EQ(n->GetImportState(), CNote::kNormal);
    EXPECT_EQ(a->Title(), "Page 1");  // the page's own title replaces the address
    EXPECT_TRUE(doc.ImportList().empty());
}

// Fifty requests with a limit of five. The server's count of simultaneous answers must never
// exceed five, and reaching at least two shows the imports really ran in parallel.
TEST_F(Imports, BurstNeverRunsMoreThanTheLimit) {
    queue.SetMaxImports(5);
    std::vector<CNote*> notes;
    for (int i = 0; i < 50; ++i) notes.push_back(Request("/page/" + std::to_string(i)));
    DrainUntilIdle();
    EXPECT_LE(maxInFlight.load(), 5);
    EXPECT_GE(maxInFlight.load(), 2);
    for (CNote* n : notes) {
        EXPECT_EQ(n->GetImportState(), CNote::kNormal);
        EXPECT_NE(Content(n).find("<title>Page"), std::string::npos);
    }
    // Running counts the imports that have started and not finished; it must drop back to zero.
    EXPECT_EQ(queue.Running(), 0);
}

// A 404 fails the note with messageText plus the status, and the note stays in the import list.
// FailedAllLater turns failed notes into scheduled ones. ScheduledAllNow starts every scheduled
// note, and both are expected to run at once.
TEST_F(Imports, FailureLaterAndAgain) {
    CNote* bad = Request("/missing");
    DrainUntilIdle();
    EXPECT_EQ(bad->GetImportState(), CNote::kFailed);
    EXPECT_EQ(bad->m_errorText, "message 33144 (HTTP 404)");
    ASSERT_EQ(doc.ImportList().size(), 1u);
    queue.FailedAllLater();
    EXPECT_EQ(bad->GetImportState(), CNote::kScheduled);
    CNote* later = Request("/page/7", false);
    EXPECT_EQ(later->GetImportState(), CNote::kScheduled);
    queue.ScheduledAllNow();
    EXPECT_EQ(later->GetImportState(), CNote::kImporting);
    EXPECT_EQ(bad->GetImportState(), CNote::kImporting);
    // A note whose thread still runs cannot be started a second time.
    EXPECT_FALSE(queue.ImportNow(later));
    DrainUntilIdle();
    EXPECT_EQ(later->GetImportState(), CNote::kNormal);
    EXPECT_EQ(bad->GetImportState(), CNote::kFailed);
    // The retried note fails again but still appears only once in the import list.
    EXPECT_EQ(std::count(doc.ImportList().begin(), doc.ImportList().end(), bad), 1);
}

// The server holds its answer for five seconds. Cancelling must return the note to normal at once,
// keep its earlier content and free its slot without waiting for the download.
TEST_F(Imports, CancelWhileDownloadingKeepsTheOldContentAndFreesTheSlot) {
    delayMs = 5000;
    CNote* note = Request("/page/1", true, "Kept");
    note->m_content = {'o', 'l', 'd'};
    EXPECT_TRUE(queue.CancelImport(note));
    EXPECT_EQ(note->GetImportState(), CNote::kNormal);
    EXPECT_EQ(Content(note), "old");
    EXPECT_EQ(queue.Running(), 0);
    // The thread's late report changes nothing.
    ASSERT_TRUE(events.HandleOne());
    EXPECT_EQ(Content(note), "old");
    EXPECT_EQ(note->Title(), "Kept");
}

// Runs twice on one fixture. The first pass cancels each running note; the second passes nullptr
// to cancel every running import. Both times the third request, queued behind two slow ones, must
// start as soon as the slots free.
TEST_F(Imports, CancellingFreesTheSlotsForTheQueuedNotes) {
    struct Case {
        bool all;
        const char* shows;
    } cases[] = {{false, "one note cancelled"}, {true, "every running import cancelled"}};
    for (const Case& c : cases) {
        queue.SetMaxImports(2);
        delayMs = 5000;
        CNote* a = Request("/page/1", true, "a");
        CNote* b = Request("/page/2", true, "b");
        // Zero, so the queued page answers without delay once it starts.
        delayMs = 0;
        CNote* waiting = Request("/page/3", true, "waiting");
        ASSERT_EQ(waiting->GetImportState(), CNote::kQueued) << c.shows;
        if (c.all) {
            EXPECT_TRUE(queue.CancelImport(nullptr));
        } else {
            EXPECT_TRUE(queue.CancelImport(a));
            EXPECT_TRUE(queue.CancelImport(b));
        }
        for (CNote* stopped : {a, b}) {
            EXPECT_EQ(stopped->GetImportState(), CNote::kNormal) << c.shows;
            EXPECT_EQ(std::count(doc.ImportList().begin(), doc.ImportList().end(), stopped), 0)
                << c.shows << ": a cancelled note leaves the import list";
        }
        EXPECT_EQ(waiting->GetImportState(), CNote::kImporting) << c.shows;
        DrainUntilIdle();
        EXPECT_EQ(waiting->GetImportState(), CNote::kNormal) << c.shows;
        EXPECT_TRUE(doc.ImportList().empty()) << c.shows;
    }
}

// Deleting the category that holds an importing note must stop that import and drop the note from
// the import list at once, without waiting for the five-second answer.
TEST_F(Imports, DeletingAnImportingNoteStopsItsThread) {
    delayMs = 5000;
    CNoteCata* folder = doc.Root()->NewChild("folder");
    CImportRequest r;
    r.location = server.Url("/page/1");
    CNote* note = queue.NoteFromRequest(r, *folder);
    ASSERT_EQ(queue.Running(), 1);
    EXPECT_TRUE(folder->DeleteSelf());
    EXPECT_EQ(queue.Running(), 0);
    EXPECT_TRUE(doc.ImportList().empty());
    ASSERT_TRUE(events.HandleOne());  // the report for a note that is gone is ignored
    (void)note;
}

// doc.Write runs while the download is pending. The saved copy must hold the content and normal
// state from before the import, while the live note still receives the page afterwards.
TEST_F(Imports, SavingWhileImportingWritesTheNoteAsItWas) {
    delayMs = 300;
    CNote* note = Request("/page/1", true, "n");
    note->m_content = {'o', 'l', 'd'};
    MemorySink sink;
    doc.Write(sink);
    DrainUntilIdle();
    CTesselyDoc saved;
    MemorySource source(sink.Bytes());
    // Reads back the bytes the MemorySink collected, as a second document.
    ASSERT_TRUE(saved.Read(source));
    const CNote* back = saved.Root()->FindNote("n");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back->m_content.begin(), back->m_content.end()), "old");
    EXPECT_EQ(back->GetImportState(), CNote::kNormal);
    EXPECT_NE(Content(note).find("Page 1"), std::string::npos);
}

// RefreshFromSource with a new title renames the note first. A title already used in the category
// is refused with kNameTaken shown and nothing started. A free title renames the note, clears
// m_connectionFlag and starts the import. After the import the note keeps that title instead of
// taking the page's own.
TEST_F(Imports, ImportAgainRenamesThroughTheCategory) {
    CNote* note = Request("/page/1", true, "first");
    DrainUntilIdle();
    doc.Root()->NewNote("taken");
    std::string clash = "taken";
    EXPECT_FALSE(queue.RefreshFromSource(note, &clash));
    EXPECT_EQ(messages.shown.back(), msg::kNameTaken);
    std::string fresh = "second";
    EXPECT_TRUE(queue.RefreshFromSource(note, &fresh));
    EXPECT_EQ(doc.Root()->FindNote("second"), note);
    EXPECT_EQ(note->m_connectionFlag, 0);
    DrainUntilIdle();
    EXPECT_EQ(note->GetImportState(), CNote::kNormal);
    EXPECT_EQ(note->Title(), "second");
}

// A local-file request naming a missing file gives nullptr and shows a message through the sink
// instead of creating a note.
TEST_F(Imports, MissingLocalFileGivesNoNote) {
    CImportRequest r;
    r.location = "/nonexistent/file.html";
    r.sourceType = kSourceLocalFile;
    EXPECT_EQ(queue.NoteFromRequest(r, *doc.Root()), nullptr);
    EXPECT_EQ(messages.shown.back(), 33059);
}

// Marks the first note as cancel-requested and tells its task to stop without waiting. When the
// thread's report arrives, the queue must put the note back to scheduled and still hand the freed
// slot to the queued second note.
TEST_F(Imports, AThreadEndingAfterACancelRequestStillStartsTheQueue) {
    queue.SetMaxImports(1);
    delayMs = 200;
    CNote* first = Request("/page/1", true, "first");
    CNote* second = Request("/page/2", true, "second");
    ASSERT_EQ(second->GetImportState(), CNote::kQueued);
    // A cancel asked for but not waited on: the thread ends by itself and reports.
    first->SetImportState(CNote::kCancelRequested);
    first->m_importTask->RequestCancel();
    ASSERT_TRUE(events.HandleOne());
    EXPECT_EQ(first->GetImportState(), CNote::kScheduled);
    EXPECT_EQ(second->GetImportState(), CNote::kImporting);
    DrainUntilIdle();
    EXPECT_EQ(second->GetImportState(), CNote::kNormal);
}

// A page as the browser showed it is captured as if downloaded: its pictures are fetched, the
// page itself is not; importing the note again fetches the address.
TEST_F(Imports, PageAsShownIsCapturedWithoutFetchingThePage) {
    // The page is served too, so the later refresh has something to fetch. The request counts show
    // which address was fetched at each step.
    server.Serve("/shown/pic.png", 200, "image/png", "PNGDATA");
    server.Serve("/shown/page.html", 200, "text/html", "<title>Served</title><p>Served text</p>");
    CImportRequest r;
    r.location = server.Url("/shown/page.html");
    r.shownPage =
        "<html><head><title>Shown</title></head><body><p>Built by a script</p>"
        "<img src=\"pic.png\"></body></html>";
    // shownPage carries the markup stored in place of a download. Its relative image source is
    // resolved against location, so pic.png is fetched from /shown/.
    CNote* note = queue.NoteFromRequest(r, *doc.Root());
    ASSERT_NE(note, nullptr);
    DrainUntilIdle();
    EXPECT_EQ(note->GetImportState(), CNote::kNormal) << note->m_errorText;
    EXPECT_EQ(note->m_strExt, "htm");
    EXPECT_NE(Content(note).find("Built by a script"), std::string::npos);
    ASSERT_EQ(note->m_attachments.size(), 1u);
    EXPECT_EQ(note->Title(), "Shown");
    EXPECT_EQ(server.RequestCount("/shown/page.html"), 0);
    EXPECT_EQ(server.RequestCount("/shown/pic.png"), 1);

    // Refreshing ignores the shown markup and downloads location, replacing the content with the
    // served page.
    ASSERT_TRUE(queue.RefreshFromSource(note));
    DrainUntilIdle();
    EXPECT_NE(Content(note).find("Served text"), std::string::npos);
    EXPECT_EQ(server.RequestCount("/shown/page.html"), 1);
}
