/*
 * Checks how note import captures a page's resources, using a local HTTP server for web notes and
 * temporary folders for local notes. Each test builds a note, runs RunImport or ReloadAndCapture,
 * and then checks four things: the rewritten page bytes, the note's list of attachment keys, the
 * bytes stored in the document, and how often the server was asked for each path. Captured
 * references become "tsl"-prefixed keys, and references that were not captured keep their text.
 * The Capture fixture shares one server, environment and document within a test. Local tests build
 * their own document and environment.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "TestHttpServer.h"
#include "content/HtmlText.h"
#include "content/NoteImporter.h"
#include "content/ResourceCapture.h"
#include "model/CTesselyDoc.h"
#include "platform/CurlHttpSession.h"
#include "support/TempDir.h"

using namespace tessely;
using test::TestHttpServer;

namespace {

// Copies the raw bytes into a string without decoding, so UTF-16 pages and binary attachments
// compare byte for byte.
std::string Text(const std::vector<char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Fixture for web captures. Each test registers its routes with Serve or Server().Get, then calls
// Start. The first test also adds a route after Start and the new page is still found.
class Capture : public ::testing::Test {
protected:
    Capture() {
        // Two attempts per download is why the failed-page test expects exactly two requests for
        // the missing page. The one-millisecond pause keeps that retry fast.
        env.download.attemptCount = 2;
        env.download.notFoundPauseMs = 1;
        env.makeSession = [] { return MakeHttpSession(); };
        // Renders message ids as "message N", so error texts can be compared verbatim, for example
        // "message 33144 (HTTP 404)".
        env.messageText = [](int id) { return "message " + std::to_string(id); };
    }
    // Creates a root-level note named after the URL and marks it as a web page, so RunImport
    // downloads the source. Local tests instead set kSourceLocalFile and kStored themselves.
    CNote* WebNote(const std::string& url) {
        CNote* note = doc.Root()->NewNote(url);
        note->m_source = url;
        note->m_sourceType = kSourceWebPage;
        return note;
    }
    // Returns a readable "<missing key>" marker instead of dereferencing null, so an absent
    // attachment shows up as a clear value mismatch.
    std::string Data(const std::string& key) {
        const CNoteAttatch* att = doc.FindAttachment(key);
        return att ? Text(att->m_data) : "<missing " + key + ">";
    }
    TestHttpServer server;
    ImportEnvironment env;
    CTesselyDoc doc;
};

}  // namespace

TEST_F(Capture, PageWithPicturesStyleSheetsAndLinks) {
    // The page mixes double- and single-quoted references to one picture, two query-string images
    // behind one script name, a picture the server never serves, plain text that only looks like
    // file names, a relative link and a fragment link.
    server.Serve("/dir/page.html", 200, "text/html",
                 "<html><head><title>The Page</title>"
                 "<link rel=stylesheet href=\"style.css\"></head><body>"
                 "<img src=\"pics/Photo.JPG\"><img src='pics/Photo.JPG'>"
                 "<img src=\"img.php?id=1\"><img src=\"img.php?id=2\">"
                 "<img src=\"missing.png\"><p>banana.png pics/Photo.JPGs</p>"
                 "<a href=\"other.html\">next</a><a href=\"#top\">top</a></body></html>");
    server.Serve("/dir/style.css", 200, "text/css", "body{}");
    server.Serve("/dir/pics/Photo.JPG", 200, "image/jpeg", "JPEG");
    // Both img.php requests share one name, so the content type decides the extension (png, not
    // php) and the second key gets "-1" after the prefix: "tslimg.png", then "tsl-1img.png".
    server.Server().Get("/dir/img.php", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("image " + req.get_param_value("id"), "image/png");
    });
    server.Start();
    CNote* note = WebNote(server.Url("/dir/page.html"));
    // On failure, the note's error text is printed with the assertion so the cause is visible.
    ASSERT_TRUE(RunImport(*note, env)) << note->m_errorText;
    EXPECT_EQ(note->m_strExt, "htm");
    EXPECT_EQ(PageTitleOf(note->m_content), "The Page");
    std::string page = Text(note->m_content);

    // The picture is referenced twice but downloaded once; both references map to the same key.
    EXPECT_EQ(server.RequestCount("/dir/pics/Photo.JPG"), 1);
    // In page order: the sheet in the head first, one picture used twice, and the two
    // answers of img.php named as the pictures their content type says they are.
    EXPECT_EQ(note->m_attachments,
              (std::vector<std::string>{"tslstyle.css", "tslPhoto.JPG", "tslPhoto.JPG",
                                        "tslimg.png", "tsl-1img.png"}));
    EXPECT_EQ(Data("tslstyle.css"), "body{}");
    EXPECT_EQ(Data("tslPhoto.JPG"), "JPEG");
    EXPECT_EQ(Data("tslimg.png"), "image 1");
    EXPECT_EQ(Data("tsl-1img.png"), "image 2");

    // Only attribute values are rewritten, and each keeps its original quote style. The
    // never-served missing.png keeps its reference, and the paragraph text containing "banana.png"
    // and "pics/Photo.JPGs" stays as it was.
    EXPECT_NE(page.find("href=\"tslstyle.css\""), std::string::npos) << page;
    EXPECT_NE(page.find("<img src=\"tslPhoto.JPG\"><img src='tslPhoto.JPG'>"), std::string::npos);
    EXPECT_NE(page.find("<img src=\"missing.png\">"), std::string::npos);
    EXPECT_NE(page.find("banana.png pics/Photo.JPGs"), std::string::npos);
    // An ordinary link is not captured but is made absolute against the page's URL, so it still
    // works from the stored copy. The "#top" fragment is left relative.
    EXPECT_NE(page.find("href=\"" + server.Url("/dir/other.html") + "\""), std::string::npos);
    EXPECT_NE(page.find("href=\"#top\""), std::string::npos);
    // No internal link placeholder may survive in the stored page.
    EXPECT_EQ(page.find("@TESSELYLINKATTATCH@"), std::string::npos);
    EXPECT_EQ(note->m_captureFlag, 1);

    // A second page with the same picture reuses the attachment without a download.
    server.Serve("/dir/again.html", 200, "text/html", "<img src=\"pics/Photo.JPG\"> again");
    // The same document already holds tslPhoto.JPG, so this import lists the existing key and
    // sends no new request; the count stays at one.
    CNote* again = WebNote(server.Url("/dir/again.html"));
    ASSERT_TRUE(RunImport(*again, env));
    EXPECT_EQ(server.RequestCount("/dir/pics/Photo.JPG"), 1);
    EXPECT_EQ(again->m_attachments, std::vector<std::string>{"tslPhoto.JPG"});
}

// With resource capture off, style sheets from both a link element and an xml-stylesheet
// processing instruction are still fetched. The picture is neither requested nor rewritten.
TEST_F(Capture, WithoutResourceCaptureOnlyStyleSheetsAreKept) {
    server.Serve("/p.htm", 200, "text/html",
                 "<link href=\"s.css\"><img src=\"i.png\"><?xml-stylesheet href=\"x.xsl\"?>");
    server.Serve("/s.css", 200, "text/css", "css");
    server.Serve("/i.png", 200, "image/png", "png");
    server.Serve("/x.xsl", 200, "text/xsl", "xsl");
    server.Start();
    env.capture.captureResources = false;
    CNote* note = WebNote(server.Url("/p.htm"));
    ASSERT_TRUE(RunImport(*note, env));
    EXPECT_EQ(note->m_attachments, (std::vector<std::string>{"tsls.css", "tslx.xsl"}));
    EXPECT_EQ(server.RequestCount("/i.png"), 0);
    EXPECT_NE(Text(note->m_content).find("<img src=\"i.png\">"), std::string::npos);
}

// The page is served as UTF-16 little-endian. The stored copy must stay in that encoding, with the
// image reference rewritten inside it.
TEST_F(Capture, Utf16PageStaysUtf16) {
    server.Serve("/u.htm", 200, "text/html",
                 Utf8ToUtf16LePage("<title>\xC3\xA9t\xC3\xA9</title><img src=\"a.png\">"));
    server.Serve("/a.png", 200, "image/png", "png");
    server.Start();
    CNote* note = WebNote(server.Url("/u.htm"));
    ASSERT_TRUE(RunImport(*note, env));
    std::string bytes = Text(note->m_content);
    ASSERT_TRUE(IsUtf16LePage(bytes));
    // The first two bytes of the stored page are skipped before conversion, and the rest must
    // convert back to the expected UTF-8 markup.
    EXPECT_EQ(Utf16LePageToUtf8(std::string_view(bytes).substr(2)),
              "<title>\xC3\xA9t\xC3\xA9</title><img src=\"tsla.png\">");
    EXPECT_EQ(PageTitleOf(note->m_content), "\xC3\xA9t\xC3\xA9");
}

// One picture redirects to a file: address and another names a file: address directly. Neither may
// produce an attachment, on the note or anywhere in the document.
TEST_F(Capture, RedirectsNeverReachLocalFiles) {
    server.Serve("/p.htm", 200, "text/html",
                 "<img src=\"r.png\"><img src=\"file:///etc/hostname\">");
    server.Serve("/r.png", 302, "text/plain", "", {{"Location", "file:///etc/hostname"}});
    server.Start();
    CNote* note = WebNote(server.Url("/p.htm"));
    ASSERT_TRUE(RunImport(*note, env));
    EXPECT_TRUE(note->m_attachments.empty());
    EXPECT_TRUE(doc.Attachments().empty());
}

// The page itself answers 404. The import reports failure and the note keeps its previous content.
TEST_F(Capture, FailedDownloadKeepsTheNoteAndSaysWhy) {
    server.Serve("/gone.htm", 404, "text/html", "nope");
    server.Start();
    CNote* note = WebNote(server.Url("/gone.htm"));
    note->m_content = {'o', 'l', 'd'};
    EXPECT_FALSE(RunImport(*note, env));
    // The error text joins the rendered message with the HTTP status.
    EXPECT_EQ(note->m_errorText, "message 33144 (HTTP 404)");
    EXPECT_EQ(Text(note->m_content), "old");
    // Two requests equal the fixture's attemptCount: the 404 is retried once before giving up.
    EXPECT_EQ(server.RequestCount("/gone.htm"), 2);
}

// The page folder is site/. secret.txt sits one level above it, so every refused row tries to
// reach it by escaping, absolute paths, file: addresses or symbolic links.
TEST(LocalCapture, ReadsOnlyFilesInsideThePageFolder) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.File("site/img"));
    test::WriteFileBytes(dir.File("site/img/a.png"), "A");
    test::WriteFileBytes(dir.File("site/img/b.png"), "B");
    test::WriteFileBytes(dir.File("site/img/c.png"), "C");
    test::WriteFileBytes(dir.File("secret.txt"), "secret");
    // "up" links to the temporary root, outside the page folder. "link.txt" links to the outside
    // secret, and "inner.png" links to img/a.png, which stays inside.
    std::filesystem::create_directory_symlink(dir.File(""), dir.File("site/up"));
    std::filesystem::create_symlink(dir.File("secret.txt"), dir.File("site/link.txt"));
    std::filesystem::create_symlink("img/a.png", dir.File("site/inner.png"));
    struct Row {
        const char* shows;
        std::string reference;
    };
    const Row refused[] = {
        {"a parent folder", "../secret.txt"},
        {"an escaped parent folder", "%2e%2e/secret.txt"},
        {"an escaped slash too", "%2E%2E%2Fsecret.txt"},
        {"half escaped", ".%2e/secret.txt"},
        {"a deeper climb", "img/../../secret.txt"},
        {"an absolute path", dir.File("secret.txt")},
        {"a file: address", "file://" + dir.File("secret.txt")},
        {"a file: address without slashes", "file:" + dir.File("secret.txt")},
        {"a file: address on localhost", "FILE://localhost" + dir.File("secret.txt")},
        {"a link to a file outside", "link.txt"},
        {"a link to a folder outside", "up/secret.txt"},
    };
    // The accepted references are a relative path, a file: address inside the folder, and
    // "sub/../img/c.png". That last one resolves inside the folder even though "sub" does not
    // exist.
    std::string html = "<title>Local</title><img src=\"img/a.png\"><img src=\"file://" +
                       dir.File("site/img/b.png") + "\"><img src=\"sub/../img/c.png\">" +
                       "<img src=\"inner.png\">";
    // Each refused reference is appended as its own picture, so each can be checked for an
    // unchanged reference afterwards.
    for (const Row& row : refused) html += "<img src=\"" + row.reference + "\">";
    test::WriteFileBytes(dir.File("site/page.html"), html);
    CTesselyDoc doc;
    CNote* note = doc.Root()->NewNote("n");
    note->m_source = dir.File("site/page.html");
    note->m_sourceType = kSourceLocalFile;
    note->m_storage = CNote::kStored;
    ImportEnvironment env;
    ASSERT_TRUE(RunImport(*note, env));
    EXPECT_EQ(note->m_strExt, "htm");
    std::string page = Text(note->m_content);
    EXPECT_NE(page.find("<img src=\"tsla.png\"><img src=\"tslb.png\"><img src=\"tslc.png\">"),
              std::string::npos)
        << page;
    // Only the files inside (a link that stays inside too); the rest keep their references.
    std::set<std::string> keys(note->m_attachments.begin(), note->m_attachments.end());
    // Only "tslinner.png" shows that a symbolic link is accepted when its target stays inside the
    // page folder.
    EXPECT_EQ(keys, (std::set<std::string>{"tsla.png", "tslb.png", "tslc.png", "tslinner.png"}));
    for (const Row& row : refused)
        EXPECT_NE(page.find("<img src=\"" + row.reference + "\">"), std::string::npos) << row.shows;
    // GetPageTitle returns the page's title element for the HTML file and falls back to the file
    // name for the picture.
    EXPECT_EQ(GetPageTitle(dir.File("site/page.html")), "Local");
    EXPECT_EQ(GetPageTitle(dir.File("site/img/a.png")), "a.png");
}

// A FIFO named like a picture would block any reader that opens it until a writer appears. The
// capture has to skip it and still take the ordinary picture after it.
TEST(LocalCapture, SpecialFilesAreNeverOpened) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("pipe.png").c_str(), 0600), 0);
    test::WriteFileBytes(dir.File("a.png"), "A");
    test::WriteFileBytes(dir.File("page.htm"), "<img src=\"pipe.png\"><img src=\"a.png\">");
    CTesselyDoc doc;
    CNote* note = doc.Root()->NewNote("n");
    note->m_source = dir.File("page.htm");
    note->m_sourceType = kSourceLocalFile;
    note->m_storage = CNote::kStored;
    ImportEnvironment env;
    // The import runs on its own thread so a blocked open can be detected with a timeout rather
    // than hanging the test.
    auto import = std::async(std::launch::async, [&] { return RunImport(*note, env); });
    // The future from std::async waits for its task when destroyed. Without opening the FIFO for
    // writing, FAIL would still hang on that wait.
    if (import.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Let the blocked open go, so the test fails instead of hanging.
        int fd = ::open(dir.File("pipe.png").c_str(), O_WRONLY);
        ::close(fd);
        FAIL() << "the capture waited on a FIFO";
    }
    ASSERT_TRUE(import.get());
    EXPECT_EQ(Text(note->m_content), "<img src=\"pipe.png\"><img src=\"tsla.png\">");
    EXPECT_EQ(note->m_attachments, std::vector<std::string>{"tsla.png"});
}

// ReloadAndCapture reads the file at the given path into the note and captures its resources with
// the given settings. The extension is set to "htm" first.
TEST(LocalCapture, ReloadAndCaptureReadsTheChangedFile) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File("b.png"), "B");
    test::WriteFileBytes(dir.File("page.htm"), "<p>edited</p><img src=\"b.png\">");
    CTesselyDoc doc;
    CNote* note = doc.Root()->NewNote("n");
    note->m_strExt = "htm";
    EXPECT_TRUE(ReloadAndCapture(*note, dir.File("page.htm"), CaptureSettings()));
    EXPECT_EQ(Text(note->m_content), "<p>edited</p><img src=\"tslb.png\">");
    EXPECT_EQ(note->m_attachments, std::vector<std::string>{"tslb.png"});
    // A missing file returns false and leaves the content from the previous reload unchanged.
    EXPECT_FALSE(ReloadAndCapture(*note, dir.File("gone.htm"), CaptureSettings()));
    EXPECT_EQ(Text(note->m_content), "<p>edited</p><img src=\"tslb.png\">");
}

namespace {

// Every path the server was asked for, whatever answered it: call the result for a copy.
std::function<std::vector<std::string>()> RecordPaths(TestHttpServer& server) {
    // The list and mutex are shared by the server's logger and the returned reader, so they
    // outlive this function. The mutex is needed because the logger runs on server threads while
    // the test reads.
    auto paths = std::make_shared<std::vector<std::string>>();
    auto mutex = std::make_shared<std::mutex>();
    server.Server().set_logger(
        [paths, mutex](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard guard(*mutex);
            paths->push_back(req.target);
        });
    return [paths, mutex] {
        std::lock_guard guard(*mutex);
        return *paths;
    };
}

}  // namespace

// Resources are referenced from a linked sheet, a style element with url() and @import, and a
// style attribute whose quotes are written as &quot; entities.
TEST_F(Capture, StyleSheetsBringTheirOwnResources) {
    server.Serve("/dir/page.html", 200, "text/html",
                 "<link rel=stylesheet href=\"../css/site.css\">"
                 "<style>p{background:url('pics/p.png')} @import url(../css/more.css);</style>"
                 "<div style=\"background-image:url(&quot;pics/d.png&quot;)\">x</div>");
    // bg.png is reached three ways: by a relative path, by an absolute path with a fragment, and
    // from the imported sheet. It must still be requested only once. The data: URL must never be
    // requested, and gone.png keeps its reference.
    server.Serve("/css/site.css", 200, "text/css",
                 "@import \"more.css\";\n"
                 "body{background:url(../img/bg.png) no-repeat}\n"
                 ".x{background:url(data:image/png;base64,AAAA)}\n"
                 ".y{background:url(\"/img/bg.png#part\")}\n"
                 ".z{background:url(gone.png)}");
    server.Serve("/css/more.css", 200, "text/css",
                 "@font-face{font-family:f;src:url(fonts/font.woff2) format(\"woff2\")}"
                 ".w{background:url('../img/bg.png')}");
    server.Serve("/img/bg.png", 200, "image/png", "BG");
    server.Serve("/css/fonts/font.woff2", 200, "font/woff2", "FONT");
    server.Serve("/dir/pics/p.png", 200, "image/png", "P");
    server.Serve("/dir/pics/d.png", 200, "image/png", "D");
    auto paths = RecordPaths(server);
    server.Start();
    CNote* note = WebNote(server.Url("/dir/page.html"));
    ASSERT_TRUE(RunImport(*note, env)) << note->m_errorText;

    for (const char* path : {"/css/site.css", "/css/more.css", "/img/bg.png",
                             "/css/fonts/font.woff2", "/dir/pics/p.png", "/dir/pics/d.png"}) {
        EXPECT_EQ(server.RequestCount(path), 1) << path;
    }
    // No request target may contain "data:", which shows that inline data URLs are left alone
    // rather than resolved against the page.
    for (const std::string& path : paths())
        EXPECT_EQ(path.find("data:"), std::string::npos) << path;
    // The fragment "#part" stays on the rewritten reference, while the relative paths in imports
    // and url() become plain keys.
    EXPECT_EQ(Data("tslsite.css"),
              "@import \"tslmore.css\";\n"
              "body{background:url(tslbg.png) no-repeat}\n"
              ".x{background:url(data:image/png;base64,AAAA)}\n"
              ".y{background:url(\"tslbg.png#part\")}\n"
              ".z{background:url(gone.png)}");
    EXPECT_EQ(Data("tslmore.css"),
              "@font-face{font-family:f;src:url(tslfont.woff2) format(\"woff2\")}"
              ".w{background:url('tslbg.png')}");
    const std::string page = Text(note->m_content);
    EXPECT_NE(page.find("<style>p{background:url('tslp.png')} @import url(tslmore.css);</style>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("style=\"background-image:url(&quot;tsld.png&quot;)\""), std::string::npos)
        << page;

    const std::set<std::string> listed(note->m_attachments.begin(), note->m_attachments.end());
    const std::set<std::string> all = {"tslsite.css",   "tslmore.css", "tslbg.png",
                                       "tslfont.woff2", "tslp.png",    "tsld.png"};
    EXPECT_EQ(listed, all);
    // Listed on the note, so they outlive a purge.
    doc.PurgeAttachments();
    EXPECT_EQ(doc.Attachments().size(), all.size());

    // Another page with the same sheet fetches nothing again, and still lists what the
    // sheet needs.
    server.Serve("/other.html", 200, "text/html", "<link rel=stylesheet href=\"/css/site.css\">");
    CNote* other = WebNote(server.Url("/other.html"));
    ASSERT_TRUE(RunImport(*other, env));
    EXPECT_EQ(server.RequestCount("/css/site.css"), 1);
    EXPECT_EQ(std::set<std::string>(other->m_attachments.begin(), other->m_attachments.end()),
              (std::set<std::string>{"tslsite.css", "tslmore.css", "tslbg.png", "tslfont.woff2"}));
}

// a.css imports itself and b.css, and b.css imports a.css back. Each may be fetched once and the
// cycles must end.
TEST_F(Capture, StyleSheetImportsEnd) {
    server.Serve("/page.html", 200, "text/html",
                 "<link rel=stylesheet href=\"a.css\"><link href=\"s0.css\">");
    server.Serve("/a.css", 200, "text/css",
                 "@import \"a.css\";@import 'b.css';x{background:url(i.png)}");
    server.Serve("/b.css", 200, "text/css", "@import url(a.css);y{background:url(i.png)}");
    server.Serve("/i.png", 200, "image/png", "I");
    // An endless chain of sheets, each importing the next.
    server.Server().Get(R"(/s(\d+)\.css)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("@import \"s" + std::to_string(std::stoi(req.matches[1]) + 1) + ".css\";",
                        "text/css");
    });
    server.Start();
    CNote* note = WebNote(server.Url("/page.html"));
    ASSERT_TRUE(RunImport(*note, env));
    EXPECT_EQ(server.RequestCount("/a.css"), 1);
    EXPECT_EQ(server.RequestCount("/b.css"), 1);
    EXPECT_EQ(server.RequestCount("/i.png"), 1);
    // A sheet that imports itself refers to its own key: nothing of it is left to the web.
    EXPECT_EQ(Data("tsla.css"),
              "@import \"tsla.css\";@import 'tslb.css';x{background:url(tsli.png)}");
    EXPECT_EQ(Data("tslb.css"), "@import url(tsla.css);y{background:url(tsli.png)}");
    // The chain starts at s0, which the page links. s4 is fetched and stored, but its import of s5
    // never is.
    EXPECT_EQ(server.RequestCount("/s4.css"), 1);
    EXPECT_EQ(server.RequestCount("/s5.css"), 0);
    const std::set<std::string> listed(note->m_attachments.begin(), note->m_attachments.end());
    for (const char* key : {"tsla.css", "tslb.css", "tsli.png", "tsls0.css", "tsls4.css"}) {
        EXPECT_TRUE(listed.count(key)) << key;
    }
}

// Checks that srcset lists are split into candidates with their descriptors kept. data-src and
// data-srcset are not fetched.
TEST_F(Capture, SrcsetCandidatesAreCapturedWithTheirDescriptors) {
    server.Serve(
        "/page.html", 200, "text/html",
        "<picture><source type=image/webp srcset=\"a-1x.webp 1x, a-2x.webp 2x\">"
        "<img src=\"a.png\" srcset=\"a.png, a-big.png 2x\" sizes=\"50vw\""
        " data-src=\"lazy.png\" data-srcset=\"lazy-2x.png 2x\"></picture>"
        "<img srcset=\"data:image/png;base64,AA,BB 1x, pic.php?a=1&amp;b=2 480w,missing.png 2x\">");
    for (const char* path : {"/a-1x.webp", "/a-2x.webp"})
        server.Serve(path, 200, "image/webp", path);
    for (const char* path : {"/a.png", "/a-big.png", "/lazy.png", "/lazy-2x.png"}) {
        server.Serve(path, 200, "image/png", path);
    }
    // Answers only when parameter b is "2". The stored "PIC" therefore shows that "&amp;" was
    // decoded to "&" before the request.
    server.Server().Get("/pic.php", [](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("b") == "2")
            res.set_content("PIC", "image/png");
        else
            res.status = 404;
    });
    auto paths = RecordPaths(server);
    server.Start();
    CNote* note = WebNote(server.Url("/page.html"));
    ASSERT_TRUE(RunImport(*note, env));
    EXPECT_EQ(Text(note->m_content),
              "<picture><source type=image/webp srcset=\"tsla-1x.webp 1x, tsla-2x.webp 2x\">"
              "<img src=\"tsla.png\" srcset=\"tsla.png, tsla-big.png 2x\" sizes=\"50vw\""
              " data-src=\"lazy.png\" data-srcset=\"lazy-2x.png 2x\"></picture>"
              "<img srcset=\"data:image/png;base64,AA,BB 1x, tslpic.png 480w,missing.png 2x\">");
    EXPECT_EQ(Data("tslpic.png"), "PIC");
    // a.png appears both in src and as a srcset candidate but is fetched once.
    EXPECT_EQ(server.RequestCount("/a.png"), 1);
    EXPECT_EQ(server.RequestCount("/lazy.png"), 0);
    EXPECT_EQ(server.RequestCount("/lazy-2x.png"), 0);
    for (const std::string& path : paths())
        EXPECT_EQ(path.find("data:"), std::string::npos) << path;
    EXPECT_EQ(std::set<std::string>(note->m_attachments.begin(), note->m_attachments.end()),
              (std::set<std::string>{"tsla-1x.webp", "tsla-2x.webp", "tsla.png", "tsla-big.png",
                                     "tslpic.png"}));
}

// Inside a local sheet, only the relative url() is captured. The absolute path and the file:
// address to a file outside the site stay as written.
TEST(LocalCapture, StyleSheetsReadOnlyRelativeFiles) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.File("site/css"));
    std::filesystem::create_directories(dir.File("site/img"));
    test::WriteFileBytes(dir.File("site/img/a.png"), "A");
    test::WriteFileBytes(dir.File("private.png"), "private");
    test::WriteFileBytes(dir.File("site/css/s.css"),
                         "a{background:url(../img/a.png)}b{background:url(" +
                             dir.File("private.png") + ")}c{background:url(file://" +
                             dir.File("private.png") + ")}");
    test::WriteFileBytes(dir.File("site/page.html"),
                         "<link rel=stylesheet href=\"css/s.css\"><p>x</p>");
    CTesselyDoc doc;
    CNote* note = doc.Root()->NewNote("n");
    note->m_source = dir.File("site/page.html");
    note->m_sourceType = kSourceLocalFile;
    note->m_storage = CNote::kStored;
    ImportEnvironment env;
    ASSERT_TRUE(RunImport(*note, env));
    EXPECT_EQ(note->m_attachments, (std::vector<std::string>{"tsls.css", "tsla.png"}));
    const CNoteAttatch* sheet = doc.FindAttachment("tsls.css");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Text(sheet->m_data), "a{background:url(tsla.png)}b{background:url(" +
                                       dir.File("private.png") + ")}c{background:url(file://" +
                                       dir.File("private.png") + ")}");
}

namespace {

// A page of n pictures, p0.png to p<n-1>.png, of 1000 bytes each, and a style sheet
// that brings one more.
std::string ManyPictures(int n) {
    std::string html = "<link rel=stylesheet href=\"s.css\">";
    for (int i = 0; i < n; ++i) html += "<img src=\"p" + std::to_string(i) + ".png\">";
    return html;
}

// Counts the p<i>.png references no longer found in the page, which are the ones rewritten to
// keys.
std::size_t Kept(const std::string& page, int n) {
    std::size_t kept = 0;
    for (int i = 0; i < n; ++i)
        kept += page.find("src=\"p" + std::to_string(i) + ".png\"") == std::string::npos;
    return kept;
}

}  // namespace

// Runs the same page over the web and from local files under different limits. Each row gets a
// fresh document, so nothing from an earlier row is reused.
TEST_F(Capture, StopsAtTheCaptureLimitsAndKeepsWhatItHas) {
    constexpr int kPictures = 40;
    std::atomic<int> pictureRequests{0};
    server.Serve("/page.html", 200, "text/html", ManyPictures(kPictures));
    server.Serve("/s.css", 200, "text/css", "b{background:url(sheet.png)}");
    server.Serve("/sheet.png", 200, "image/png", std::string(1000, 's'));
    server.Server().Get(R"(/p\d+\.png)", [&](const httplib::Request&, httplib::Response& res) {
        ++pictureRequests;
        res.set_content(std::string(1000, 'p'), "image/png");
    });
    server.Start();
    test::TempDir dir;
    for (int i = 0; i < kPictures; ++i)
        test::WriteFileBytes(dir.File("p" + std::to_string(i) + ".png"), std::string(1000, 'p'));
    test::WriteFileBytes(dir.File("s.css"), "b{background:url(sheet.png)}");
    test::WriteFileBytes(dir.File("sheet.png"), std::string(1000, 's'));
    test::WriteFileBytes(dir.File("page.html"), ManyPictures(kPictures));

    struct Row {
        const char* shows;
        bool local;
        std::size_t maxResources;
        std::uint64_t maxBytes;
        std::size_t resources;  // stored: the style sheet, its picture and the p<i>.png
    };
    const Row rows[] = {
        // In page order: the style sheet first (its picture comes after all of the
        // page's), then as many pictures as fit.
        {"the resource count", false, 7, 1u << 30, 7},
        {"the total bytes", false, 2000, 7500, 8},
        {"the resource count, local", true, 7, 1u << 30, 7},
        {"the total bytes, local", true, 2000, 7500, 8},
        // The sheet arrives, its own picture does not.
        {"the resource count, in a style sheet", false, kPictures + 1, 1u << 30, kPictures + 1},
        {"no limit reached", false, 2000, 1u << 30, kPictures + 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        CTesselyDoc rowDoc;
        CNote* note = rowDoc.Root()->NewNote("n");
        note->m_source = row.local ? dir.File("page.html") : server.Url("/page.html");
        note->m_sourceType = row.local ? kSourceLocalFile : kSourceWebPage;
        note->m_storage = CNote::kStored;
        // The environment is shared across rows, so each row sets both limits before importing.
        env.capture.maxResources = row.maxResources;
        env.capture.maxTotalBytes = row.maxBytes;
        pictureRequests = 0;
        ASSERT_TRUE(RunImport(*note, env)) << note->m_errorText;
        const std::string page = Text(note->m_content);
        std::set<std::string> keys(note->m_attachments.begin(), note->m_attachments.end());
        std::uint64_t stored = 0;
        // Every listed key is expected to exist in the row's document. The sum is the byte total
        // that must stay under maxBytes.
        for (const std::string& key : keys) stored += rowDoc.FindAttachment(key)->m_data.size();
        EXPECT_EQ(keys.size(), row.resources) << ::testing::PrintToString(keys) << stored;
        EXPECT_LE(stored, row.maxBytes);
        // A row counts as limited when fewer than all 42 resources (sheet, sheet picture and 40
        // pictures) were stored.
        const bool limited = row.resources < kPictures + 2u;
        // The pictures not taken keep their references; every kept one is rewritten.
        const auto pictureKeys = std::count_if(
            keys.begin(), keys.end(), [](const auto& key) { return key.starts_with("tslp"); });
        EXPECT_EQ(Kept(page, kPictures), static_cast<std::size_t>(pictureKeys)) << page;
        // Hitting a limit still succeeds but leaves an error text beginning with message 33264.
        // Unlimited rows must not have it.
        EXPECT_EQ(note->m_errorText.find("message 33264") == 0, limited) << note->m_errorText;
        // A stopped capture asks for little more than it keeps: a round or two of workers.
        if (limited && !row.local) {
            // For example, with 7 resources the test allows at most 7 plus twice parallelFetches
            // picture requests, which covers fetches already in flight when the limit hit.
            EXPECT_LE(pictureRequests.load(), int(row.resources) + 2 * env.capture.parallelFetches);
        }
    }
}

// Each picture is small on the wire but expands far past the total once decompressed. The limit
// has to be enforced on the decoded size.
TEST_F(Capture, CompressedPictureCannotPassTheTotal) {
    // 64 MiB of zeros, gzip-compressed to about 64 KB.
    std::string bomb;
    {
        // The gzip output is read from a shell pipeline into memory. A zero status from pclose
        // below confirms that the pipeline succeeded.
        FILE* gzip = ::popen("head -c 67108864 /dev/zero | gzip -c", "r");
        ASSERT_NE(gzip, nullptr);
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, gzip)) > 0;)
            bomb.append(buffer, n);
        ASSERT_EQ(::pclose(gzip), 0);
    }
    // The compressed body must stay under 1 MiB, so only decompression can push it past the 4 MiB
    // total.
    ASSERT_LT(bomb.size(), 1u << 20);
    server.Server().Get(R"(/bomb\d\.png)", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(bomb, "image/png");
    });
    server.Serve("/page.html", 200, "text/html",
                 "<img src=\"bomb1.png\"><img src=\"bomb2.png\"><img src=\"bomb3.png\">");
    server.Start();
    env.capture.maxTotalBytes = 4 << 20;
    // With one fetch at a time, the first picture exceeds the total before the second is asked
    // for. That is why bomb2.png gets no request at all.
    env.capture.parallelFetches = 1;
    CNote* note = WebNote(server.Url("/page.html"));
    ASSERT_TRUE(RunImport(*note, env)) << note->m_errorText;
    // The oversized picture is not stored, so no key is listed and every reference keeps its text.
    EXPECT_TRUE(note->m_attachments.empty());
    EXPECT_EQ(Text(note->m_content),
              "<img src=\"bomb1.png\"><img src=\"bomb2.png\"><img src=\"bomb3.png\">");
    EXPECT_EQ(note->m_errorText.find("message 33264"), 0u) << note->m_errorText;
    EXPECT_EQ(server.RequestCount("/bomb2.png"), 0);
}
