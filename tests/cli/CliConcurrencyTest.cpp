// Writers of one notebook take turns: programs started at the same moment must each
// find the notebook as the one before left it, so no reported note goes missing.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "cli/CliFixture.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "model/NotebookLock.h"

using namespace tessely;
using test::Quote;
using test::ReadFileBytes;
using test::Result;

namespace {
// Adds a Run variant that also fills CliStreams' fifth field, the lock wait. The busy-notebook
// test sets it to 200 ms or 0.
class CliConcurrency : public test::Cli {
protected:
    Result RunWaiting(const std::vector<std::string>& args, std::chrono::milliseconds wait) {
        // add takes the note's content from standard input, so each run here reads "content".
        std::istringstream in("content");
        std::ostringstream out, err;
        cli::CliStreams io{in, out, err, false, wait};
        int code = cli::RunCli(args, io);
        return {code, out.str(), err.str()};
    }
};
}  // namespace

TEST_F(CliConcurrency, EveryReportedIdIsInTheNotebook) {
    std::string book = m_dir.File("book.tsl");
    // Uses RunProcess so the notebook is made by the built program that the writers below run as.
    ASSERT_EQ(RunProcess({"new", book}).code, 0);
    constexpr int kRounds = 20;
    int reported = 0;
    std::set<std::uint32_t> ids;
    for (int round = 0; round < kRounds; ++round) {
        // Both programs start together and each writes its ID, exit code and errors.
        std::string script;
        for (int i = 0; i < 2; ++i) {
            std::string stem = m_dir.File("r" + std::to_string(i));
            // Each writer runs in a background subshell, with stdin from /dev/null and its output,
            // errors and exit status in r0 or r1 files. The final wait holds sh until both have
            // finished.
            script += "(TESSELY_HOME=" + Quote(m_dir.Path()) + " " + Program() + " add " +
                      Quote(book) + " note </dev/null >" + Quote(stem + ".out") + " 2>" +
                      Quote(stem + ".err") + "; echo $? >" + Quote(stem + ".rc") + ") & ";
        }
        script += "wait";
        ASSERT_EQ(std::system(("sh -c " + Quote(script)).c_str()), 0);
        for (int i = 0; i < 2; ++i) {
            std::string stem = m_dir.File("r" + std::to_string(i));
            std::string rc = ReadFileBytes(stem + ".rc");
            EXPECT_EQ(rc, "0\n") << ReadFileBytes(stem + ".err");
            // A failed writer reported no ID, so only successful runs count as reported.
            if (rc != "0\n") continue;
            std::uint32_t id = 0;
            std::istringstream(ReadFileBytes(stem + ".out")) >> id;
            // insert returns false when two programs printed the same ID.
            EXPECT_TRUE(ids.insert(id).second) << "ID " << id << " reported twice";
            ++reported;
        }
    }
    // Two writers in each of 20 rounds must give 40 successes.
    EXPECT_EQ(reported, 2 * kRounds);
    CTesselyDoc doc;
    FileSource source;
    ASSERT_TRUE(source.Open(book));
    ASSERT_TRUE(doc.Read(source)) << doc.ErrorText();
    int missing = 0;
    // Reads the notebook once, after all rounds. Any reported ID that is not found means a later
    // write lost that note.
    for (std::uint32_t id : ids) missing += doc.FindNoteById(id) ? 0 : 1;
    EXPECT_EQ(missing, 0) << "of " << ids.size() << " reported IDs";
}

TEST_F(CliConcurrency, WritersGiveUpOnABusyNotebookAndLeaveItAlone) {
    std::string book = m_dir.File("book.tsl");
    ASSERT_EQ(Run({"new", book}).code, 0);
    ASSERT_EQ(Run({"add", book, "first"}, "first note").code, 0);
    std::string other = Sample(2);
    std::string page = m_dir.File("page.html");
    test::WriteFileBytes(page, "<title>P</title>");
    const std::string before = ReadFileBytes(book);
    // The test takes the notebook's lock itself, with zero wait, so every writer below finds it
    // held.
    NotebookLock holder;
    std::string error;
    ASSERT_EQ(holder.Acquire(book, std::chrono::milliseconds(0), error),
              NotebookLock::Result::kTaken);

    // Covers every writing command, including add with a new category path and a save of another
    // notebook over this one.
    const std::vector<std::string> writers[] = {
        {"add", book, "t"},
        {"add", book, "t", "--category", "New/Below"},
        {"capture", book, page},
        {"import", book, page},
        {"protect", book, "--mode", "1", "--password", "pw"},
        {"save", other, book},
    };
    for (const auto& args : writers) {
        SCOPED_TRACE(args[0] + " " + args.back());
        auto start = std::chrono::steady_clock::now();
        Result r = RunWaiting(args, std::chrono::milliseconds(200));
        // Each writer waits at least its full 200 ms before it gives up with exit 6. It writes no
        // output and leaves the file unchanged byte for byte.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        EXPECT_EQ(r.code, 6);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("in use by another Tessely program"), std::string::npos) << r.err;
        EXPECT_TRUE(ReadFileBytes(book) == before);
    }
    // Readers never wait for writers: saves replace the file whole.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"dump", book}, {"search", book, "first"}}) {
        // Readers with zero wait succeed while the lock is still held.
        EXPECT_EQ(RunWaiting(args, std::chrono::milliseconds(0)).code, 0) << args[0];
    }
    holder.Release();
    // After Release, a writer with zero wait gets the lock at once.
    EXPECT_EQ(RunWaiting({"add", book, "t"}, std::chrono::milliseconds(0)).code, 0);
}
