/*
 * Drives the capture, export and import commands through the in-process Run of the Cli fixture,
 * against a local TestHttpServer or files in the test's folder. Results are checked through dump
 * output, exported files, exit codes and the server's request counts. Each test first makes an
 * empty notebook with new. Tests whose pages are meant to fail call UseQuickRetries first, so the
 * options saved in TESSELY_HOME allow two connection attempts.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/CliFixture.h"
#include "content/TestHttpServer.h"

using namespace tessely;
using test::Cli;
using test::ReadFileBytes;
using test::Result;
using test::TestHttpServer;

namespace fs = std::filesystem;

TEST_F(Cli, CaptureAndExportAWholePage) {
    TestHttpServer server;
    // The page refers to s.css and a.png relatively, so both resolve under /site/. The &amp; in
    // the title must come back decoded as & in the dump.
    server.Serve("/site/index.html", 200, "text/html",
                 "<html><head><title>Capture &amp; Keep</title><link rel=stylesheet "
                 "href=\"s.css\"></head><body><img src=\"a.png\"></body></html>");
    server.Serve("/site/s.css", 200, "text/css", "p{}");
    server.Serve("/site/a.png", 200, "image/png", "PNG");
    // Serves a 404 for the failed-capture case further down.
    server.Serve("/gone.html", 404, "text/html", "");
    server.Start();
    // Saves options with an attempt count of 2, so the 404 capture gives up after two attempts.
    UseQuickRetries();
    std::string book = m_dir.File("book.tsl");
    ASSERT_EQ(Run({"new", book}).code, 0);

    // The dump check for the name Saved shows that the last element of the --category path became
    // a category.
    Result r = Run({"capture", book, server.Url("/site/index.html"), "--category", "Web/Saved"});
    ASSERT_EQ(r.code, 0) << r.err;
    // capture prints the new note's ID as its first output line, and the export below takes that
    // ID.
    std::string id = r.out.substr(0, r.out.find('\n'));
    Result dump = Run({"dump", book});
    EXPECT_NE(dump.out.find("\"title\": \"Capture & Keep\""), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\"name\": \"Saved\""), std::string::npos);
    // Attachment keys are the fetched file's name with a tsl prefix: a.png is stored as tsla.png,
    // and s.css as tsls.css in the export.
    EXPECT_NE(dump.out.find("\"key\": \"tsla.png\""), std::string::npos);

    std::string out = m_dir.File("export/page.htm");
    // Only the export folder is made here; export itself creates page.files beside page.htm.
    fs::create_directory(m_dir.File("export"));
    ASSERT_EQ(Run({"export", book, id, out}).code, 0);
    std::string page = ReadFileBytes(out);
    // The exported page's links are rewritten into page.files, a folder named after the output
    // file's stem.
    EXPECT_NE(page.find("src=\"page.files/tsla.png\""), std::string::npos) << page;
    EXPECT_NE(page.find("href=\"page.files/tsls.css\""), std::string::npos);
    EXPECT_EQ(ReadFileBytes(m_dir.File("export/page.files/tsla.png")), "PNG");
    EXPECT_EQ(ReadFileBytes(m_dir.File("export/page.files/tsls.css")), "p{}");

    // A failed download exits 5, says why, and keeps the note to be imported again.
    Result failed = Run({"capture", book, server.Url("/gone.html"), "--title", "Gone"});
    EXPECT_EQ(failed.code, 5);
    EXPECT_FALSE(failed.err.empty());
    Result after = Run({"dump", book});
    auto gone = after.out.find("\"title\": \"Gone\"");
    ASSERT_NE(gone, std::string::npos);
    // The search for the state starts at the Gone note's title, so it finds the state that follows
    // that title in the dump.
    EXPECT_NE(after.out.find("\"state\": 6", gone), std::string::npos);

    // A link note downloads nothing.
    Result link = Run({"capture", book, server.Url("/site/a.png"), "--link"});
    EXPECT_EQ(link.code, 0);
    // a.png was already fetched once as a resource of index.html. A count still at 1 shows the
    // --link capture made no request.
    EXPECT_EQ(server.RequestCount("/site/a.png"), 1);
}

// A local page's relative resource, here i.gif beside p.html, is read from disk and stored like a
// downloaded one.
TEST_F(Cli, CaptureALocalFileAndRefuseBadInput) {
    fs::create_directories(m_dir.File("site"));
    test::WriteFileBytes(m_dir.File("site/p.html"), "<title>Local Page</title><img src=\"i.gif\">");
    test::WriteFileBytes(m_dir.File("site/i.gif"), "GIF");
    std::string book = m_dir.File("book.tsl");
    ASSERT_EQ(Run({"new", book}).code, 0);
    Result r = Run({"capture", book, m_dir.File("site/p.html")});
    ASSERT_EQ(r.code, 0) << r.err;
    Result dump = Run({"dump", book});
    EXPECT_NE(dump.out.find("\"title\": \"Local Page\""), std::string::npos);
    EXPECT_NE(dump.out.find("\"key\": \"tsli.gif\""), std::string::npos);

    // Expected exits: 2 for a local page that does not exist, 1 when the URL is left out, 4 for
    // note ID 99, and 2 for an export into the folder no/such, which does not exist.
    EXPECT_EQ(Run({"capture", book, m_dir.File("site/none.html")}).code, 2);
    EXPECT_EQ(Run({"capture", book}).code, 1);
    EXPECT_EQ(Run({"export", book, "99", m_dir.File("x.htm")}).code, 4);
    EXPECT_EQ(Run({"export", book, "2", m_dir.File("no/such/x.htm")}).code, 2);
}

TEST_F(Cli, ImportManyPagesAtOnce) {
    TestHttpServer server;
    // The regex route answers any /p/N with a page titled Page N, so the eight URLs below need
    // only one handler.
    server.Server().Get(R"(/p/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("<title>Page " + req.matches[1].str() + "</title>", "text/html");
    });
    server.Serve("/gone", 404, "text/html", "");
    server.Start();
    UseQuickRetries();
    std::string book = m_dir.File("book.tsl");
    ASSERT_EQ(Run({"new", book}).code, 0);
    std::vector<std::string> args = {"import", book, "--jobs", "3", "--category", "Batch"};
    for (int i = 0; i < 8; ++i) args.push_back(server.Url("/p/" + std::to_string(i)));
    Result r = Run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    // Each URL gets one output line. The line for page 0 holds a tab, 0, a tab and then the title.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 8);
    EXPECT_NE(r.out.find("\t0\tPage 0\n"), std::string::npos) << r.out;
    EXPECT_NE(Run({"dump", book}).out.find("\"title\": \"Page 7\""), std::string::npos);

    // One good page, one 404 and one local file that does not exist. Import still prints a line
    // for each of the three, and it exits 5.
    Result mixed =
        Run({"import", book, server.Url("/p/9"), server.Url("/gone"), m_dir.File("missing.html")});
    EXPECT_EQ(mixed.code, 5);
    EXPECT_EQ(std::count(mixed.out.begin(), mixed.out.end(), '\n'), 3);
    EXPECT_NE(mixed.out.find("\t3\t"), std::string::npos);
    // Giving no inputs, or --jobs 0, is a usage error.
    EXPECT_EQ(Run({"import", book}).code, 1);
    EXPECT_EQ(Run({"import", book, "x", "--jobs", "0"}).code, 1);
}

TEST_F(Cli, ProgressGoesToATerminalOnlyAndIsClearedAfter) {
    test::WriteFileBytes(m_dir.File("p.html"), "<title>Local</title><img src=\"i.gif\">");
    test::WriteFileBytes(m_dir.File("i.gif"), "GIF");
    std::string book = m_dir.File("book.tsl");
    std::string page = m_dir.File("p.html");
    ASSERT_EQ(Run({"new", book}).code, 0);
    struct Case {
        std::vector<std::string> args;
        std::string shown;
    } cases[] = {
        {{"capture", book, page}, page + ": resource 1 of 1"},
        {{"import", book, page, page}, "2 of 2 imported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // The third argument marks the streams as a terminal. Progress then goes to the error
        // stream and ends with a carriage return plus ESC [K, which erases the progress line.
        Result terminal = Run(c.args, "", true);
        EXPECT_EQ(terminal.code, 0);
        EXPECT_NE(terminal.err.find(c.shown), std::string::npos) << terminal.err;
        EXPECT_TRUE(terminal.err.ends_with("\r\033[K")) << terminal.err;
        // Without a terminal, the error stream stays empty.
        Result piped = Run(c.args);
        EXPECT_EQ(piped.code, 0);
        EXPECT_EQ(piped.err, "");
    }
}

// A capture that reaches its limit keeps what it has, says so on its error stream and ends
// well: the note is there, with the resources taken before the limit.
TEST_F(Cli, ACaptureStoppedAtItsLimitSaysSoAndKeepsWhatItHas) {
    TestHttpServer server;
    const int limit = 5;
    std::string page = "<html><body>";
    // Makes limit + 3 = 8 images, each p.png with a different query string, so a limit of 5 leaves
    // three of them untaken.
    for (int i = 0; i < limit + 3; ++i) page += "<img src=\"p.png?" + std::to_string(i) + "\">";
    server.Serve("/p.png", 200, "image/png", "PNG");
    server.Serve("/page.html", 200, "text/html", page + "</body></html>");
    server.Start();
    std::string book = m_dir.File("book.tsl");
    ASSERT_EQ(Run({"new", book}).code, 0);

    // Zero, a non-number and 1000001 are each refused with exit 1 and an error naming the option.
    for (const char* bad : {"0", "x", "1000001"}) {
        Result refused = Run({"capture", book, server.Url("/page.html"), "--max-resources", bad});
        EXPECT_EQ(refused.code, 1) << bad;
        EXPECT_NE(refused.err.find("--max-resources"), std::string::npos) << refused.err;
    }
    // This is checked after all three refused runs: none of them requested the page.
    EXPECT_EQ(server.RequestCount("/page.html"), 0) << "a usage error fetches nothing";
    Result r = Run({"capture", book, server.Url("/page.html"), "--max-resources", "5"});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string kept = "kept " + std::to_string(limit) + " resources";
    EXPECT_NE(r.err.find("capture limit of " + std::to_string(limit) + " resources"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(kept), std::string::npos) << r.err;
    // Exactly 5 requests for p.png: the three images past the limit were never fetched.
    EXPECT_EQ(server.RequestCount("/p.png"), limit);
    EXPECT_FALSE(r.out.empty()) << "the note's ID";
}
