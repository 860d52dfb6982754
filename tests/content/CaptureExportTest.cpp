// Pages captured from a server on 127.0.0.1 and exported: the exported page and its
// style sheets must refer only to files in its ".files" folder, and every resource of the
// page must be there. The checker reads references with its own simple patterns, not
// with the scanner under test, so a kind of reference both miss cannot pass unseen.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "TestHttpServer.h"
#include "content/NoteFiles.h"
#include "content/NoteImporter.h"
#include "content/Url.h"
#include "model/CTesselyDoc.h"
#include "platform/CurlHttpSession.h"
#include "support/TempDir.h"

using namespace tessely;
using test::TestHttpServer;
namespace fs = std::filesystem;

namespace {

// Turns the bytes of a note's content or attachment into a string, so they compare directly with
// the expected text.
std::string Text(const std::vector<char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One file served for a row. An empty body is replaced by the row folder plus the path, e.g.
// "/r0/bg.png", so each such file has unique content and FileContents can tell that this very file
// reached the export folder, whatever key it was saved under.
struct Resource {
    const char* path;  // under the row's folder
    const char* type;
    std::string body;  // empty: made unique from the path
};

// One case of the main test: a label for SCOPED_TRACE, the HTML served as page.html, and every
// resource the page reaches directly or through style sheets. Each of these resources must be
// requested exactly once.
struct Row {
    const char* kind;
    const char* page;
    std::vector<Resource> resources;
};

// These are the five blanks HTML and CSS treat as whitespace; unlike std::isspace, the vertical
// tab does not count.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Stepping by to.size() after each replacement skips the inserted text, so a to that contains from
// is not replaced again. from must be non-empty.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// A quoted or bare value at i (blanks before it skipped); bare ones end at a blank or at
// one of stops.
std::string ValueAt(const std::string& text, std::size_t i, const std::string& stops) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    // Running out of text after the blanks gives an empty value, which NamesLocalFile later drops.
    if (i >= text.size()) return std::string();
    // A quoted value runs to the next quote of the same kind and ignores stops inside it, so
    // url("a)b.png") keeps its parenthesis. A quote that never closes gives an empty value.
    if (text[i] == '"' || text[i] == '\'') {
        const std::size_t close = text.find(text[i], i + 1);
        return close == std::string::npos ? std::string() : text.substr(i + 1, close - i - 1);
    }
    // A bare value ends at a blank or a stop: with stops ">", the value in src=a.png> is "a.png".
    std::size_t end = i;
    while (end < text.size() && !IsSpace(text[end]) && stops.find(text[end]) == std::string::npos)
        ++end;
    return text.substr(i, end - i);
}

// Trims spaces, tabs and newlines from both ends, so " w.css " becomes "w.css"; an all-blank
// string becomes empty.
std::string Trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\n");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t\n") - b + 1);
}

// Every address the exported text refers to, found by plain searches: attribute values
// of the attributes that name files, srcset candidates, url(), @import and image-set()
// strings.
std::vector<std::string> ReferencesIn(const std::string& written) {
    // Collects values in document order, duplicates included; filtering happens in NamesLocalFile.
    std::vector<std::string> out;
    // Quotes in style attributes are written as references. Scripts are not captured:
    // what they name is not looked for.
    std::string text = ReplaceAll(written, "&quot;", "\"");
    // The searches run on a lowercased copy, so SRC= and URL( match as well. tolower keeps every
    // byte in place, so an offset found in lower indexes text directly, and values are read from
    // text with their case kept.
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Each opening script tag is cut back to "<script", which drops its attributes so its src is
    // not counted. Applying the same replace to both strings keeps their offsets equal. Adding 7
    // steps past "<script" so the shortened tag is not found again. Script bodies stay as they
    // are.
    for (std::size_t at = 0; (at = lower.find("<script", at)) != std::string::npos;) {
        const std::size_t close = lower.find('>', at);
        if (close == std::string::npos) break;
        text.replace(at, close - at, "<script");
        lower.replace(at, close - at, "<script");
        at += 7;
    }
    // A name counts only with a blank before it and "=" after it. So "href" inside "xlink:href",
    // "src" inside "data-src" and "srcset" read as "src" are all passed over.
    for (const std::string name :
         {"src", "href", "xlink:href", "poster", "data", "background", "srcset"}) {
        for (std::size_t at = 0; (at = lower.find(name, at)) != std::string::npos; ++at) {
            if (at == 0 || !IsSpace(lower[at - 1])) continue;
            std::size_t eq = at + name.size();
            while (eq < lower.size() && IsSpace(lower[eq])) ++eq;
            if (eq >= lower.size() || lower[eq] != '=') continue;
            // Stopping at ">" ends an unquoted value with its tag, as in <link rel=icon
            // href=x.ico>.
            const std::string value = ValueAt(text, eq + 1, ">");
            if (name != "srcset") {
                out.push_back(value);
                continue;
            }
            // Candidates are split on ", " and each keeps only the text before its first blank:
            // "s1.png 1x, s2.png 2x" gives "s1.png" and "s2.png". When no comma is left, comma -
            // from is huge, so substr takes the rest.
            std::size_t from = 0;
            for (;;) {
                const std::size_t comma = value.find(", ", from);
                const std::string candidate = Trimmed(value.substr(from, comma - from));
                out.push_back(candidate.substr(0, candidate.find(' ')));
                if (comma == std::string::npos) break;
                from = comma + 2;
            }
        }
    }
    // "url(" inside "image-set(" is also found on its own. So image-set("is1.png" 1x, url(is2.png)
    // 2x) yields is1.png through the image-set opener and is2.png through url(.
    for (const std::string opener : {"url(", "@import", "image-set("}) {
        for (std::size_t at = 0; (at = lower.find(opener, at)) != std::string::npos; ++at) {
            const std::size_t i = at + opener.size();
            std::size_t first = i;
            while (first < text.size() && IsSpace(text[first])) ++first;
            // @import url(deep/u.css) is not quoted, so the @import opener skips it and the url(
            // opener reports it once.
            const bool quoted = first < text.size() && (text[first] == '"' || text[first] == '\'');
            // @import and image-set() name their sheets and pictures by strings.
            if (opener != "url(" && !quoted) continue;
            // Blanks inside quotes, as in " w.css ", do not count, and url() or url('') adds
            // nothing.
            const std::string value = Trimmed(ValueAt(text, i, ")"));
            if (!value.empty()) out.push_back(value);
        }
    }
    return out;
}

// A reference that must name a file beside the text: not a link to the web, an anchor
// or inline data.
bool NamesLocalFile(const std::string& ref) {
    // Anything starting with "http" counts as a web link, https included. Every other relative
    // path, including the exported "name.files/..." ones, must be a file on disk.
    return !ref.empty() && ref[0] != '#' && ref.rfind("http", 0) != 0 &&
           ref.rfind("data:", 0) != 0 && ref.rfind("mailto:", 0) != 0;
}

std::string FileOf(const std::string& folder, const std::string& ref) {
    // The query and fragment are cut, as in style.php?v=1. Percent escapes are decoded so a
    // percent-escaped key in the page matches the file saved under its unescaped name.
    std::string path = PercentDecode(ref.substr(0, ref.find_first_of("?#")));
    return folder + "/" + path;
}

// Each test gets its own server, import settings and temporary folder, so captures and exports
// never share files.
class CaptureExport : public ::testing::Test {
protected:
    CaptureExport() {
        // One attempt per download and a 1 ms not-found pause keep failing fetches quick.
        env.download.attemptCount = 1;
        env.download.notFoundPauseMs = 1;
        // Every capture makes its own curl session, so the test fetches over the loopback network.
        env.makeSession = [] { return MakeHttpSession(); };
        // Error messages become "message <id>", so an import's error text is readable in failure
        // output.
        env.messageText = [](int id) { return "message " + std::to_string(id); };
    }
    // Captures url into a new note under the root with a unique title built from "n". EXPECT
    // rather than ASSERT lets the caller go on to the export checks, and m_errorText is printed
    // when the import fails.
    CNote* Capture(CTesselyDoc& doc, const std::string& url) {
        CNote* note = doc.Root()->NewNote(doc.Root()->UniqueTitle("n"));
        note->m_source = url;
        note->m_sourceType = kSourceWebPage;
        EXPECT_TRUE(RunImport(*note, env)) << note->m_errorText;
        return note;
    }
    // Exports the note and checks what the export refers to; returns the page.
    std::string ExportAndCheck(CNote& note, const std::string& name) {
        // The page is written as <name>.htm in the temporary folder; its resources are expected in
        // the sibling folder <name>.files.
        const std::string target = dir.File(name + ".htm");
        std::string error;
        EXPECT_TRUE(SaveNoteToFile(note, nullptr, target, true, &error)) << error;
        const std::string page = test::ReadFileBytes(target);
        // Every local reference in the page must start with "<name>.files/" and resolve, relative
        // to the page's folder, to a file that exists.
        for (const std::string& ref : ReferencesIn(page)) {
            if (!NamesLocalFile(ref)) continue;
            EXPECT_EQ(ref.rfind(name + ".files/", 0), 0u) << ref << " in\n" << page;
            EXPECT_TRUE(fs::is_regular_file(FileOf(dir.Path(), ref))) << ref << " in\n" << page;
        }
        const std::string files = dir.File(name + ".files");
        // Style sheets sit inside the files folder, so their references are resolved against it
        // and need no prefix; only existence is checked. directory_iterator throws if the folder
        // is missing, which fails the test.
        for (const auto& entry : fs::directory_iterator(files)) {
            if (entry.path().extension() != ".css") continue;
            const std::string css = test::ReadFileBytes(entry.path().string());
            for (const std::string& ref : ReferencesIn(css)) {
                if (!NamesLocalFile(ref)) continue;
                EXPECT_TRUE(fs::is_regular_file(FileOf(files, ref)))
                    << ref << " in " << entry.path() << ":\n"
                    << css;
            }
        }
        return page;
    }
    // Collects contents rather than names: keys are chosen by the capture, while a generated body
    // names the one resource it came from.
    std::set<std::string> FileContents(const std::string& name) {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir.File(name + ".files")))
            out.insert(test::ReadFileBytes(entry.path().string()));
        return out;
    }

    TestHttpServer server;
    ImportEnvironment env;
    test::TempDir dir;
};

}  // namespace

TEST_F(CaptureExport, EveryKindOfReferenceIsCapturedAndExported) {
    const std::vector<Row> rows = {
        {"body background",
         "<body background=\"bg.png\">text</body>",
         {{"bg.png", "image/png", ""}}},
        {"url() in a style block",
         "<style>p{background:url(a.png)} q{background:url('q/b.png')}</style><p>x",
         {{"a.png", "image/png", ""}, {"q/b.png", "image/png", ""}}},
        {"url() in a style attribute",
         "<p style=\"background-image:url('b.png');border-image:url(&quot;c.png&quot;)\">x",
         {{"b.png", "image/png", ""}, {"c.png", "image/png", ""}}},
        {"srcset candidates",
         "<img src=\"s1.png\" srcset=\"s1.png 1x, s2.png 2x\"><picture><source "
         "srcset=\"s3.png 800w\"></picture>",
         {{"s1.png", "image/png", ""}, {"s2.png", "image/png", ""}, {"s3.png", "image/png", ""}}},
        {"a style sheet's pictures, fonts and @import chain",
         "<link rel=stylesheet href=\"css/s.css\">",
         {{"css/s.css", "text/css",
           "@import \"t.css\";@font-face{font-family:F;src:url(f.woff2) format('woff2')}"
           "x{background:url(../i/p.png)}"},
          {"css/t.css", "text/css", "@import url(deep/u.css);y{background:url(../q.png)}"},
          {"css/deep/u.css", "text/css", "z{background:url(u.png)}"},
          {"css/f.woff2", "font/woff2", ""},
          {"i/p.png", "image/png", ""},
          {"q.png", "image/png", ""},
          {"css/deep/u.png", "image/png", ""}}},
        {"blanks inside quotes",
         "<style>@import \" w.css \"; p{background:url(\" x.png \")}</style>",
         {{"w.css", "text/css", "a{}"}, {"x.png", "image/png", ""}}},
        {"a style sheet that imports itself",
         "<link rel=stylesheet href=\"self.css\">",
         {{"self.css", "text/css", "@import \"self.css\";p{background:url(y.png)}"},
          {"y.png", "image/png", ""}}},
        {"SVG pictures",
         "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><image href=\"h.svg\"/>"
         "<image xlink:href=\"x.png\"/></svg>",
         {{"h.svg", "image/svg+xml", ""}, {"x.png", "image/png", ""}}},
        {"lazy pictures",
         "<img src=\"placeholder.gif\" data-src=\"real.png\" data-srcset=\"real2.png 2x\">"
         "<img data-src=\"other.png\">",
         {{"real.png", "image/png", ""},
          {"real2.png", "image/png", ""},
          {"other.png", "image/png", ""}}},
        {"image-set()",
         "<style>p{background:image-set(\"is1.png\" 1x, url(is2.png) 2x)}</style>",
         {{"is1.png", "image/png", ""}, {"is2.png", "image/png", ""}}},
        {"video, audio and their sources",
         "<video poster=\"v.png\"><source src=\"v.mp4\" type=\"video/mp4\"></video>"
         "<audio src=\"a.mp3\"></audio>",
         {{"v.png", "image/png", ""}, {"v.mp4", "video/mp4", ""}, {"a.mp3", "audio/mpeg", ""}}},
        {"input pictures, objects and icons",
         "<link rel=icon href=\"fav.ico\"><link rel=\"apple-touch-icon\" href=\"touch.png\">"
         "<input type=image src=\"btn.png\"><object data=\"o.svg\"></object>",
         {{"fav.ico", "image/x-icon", ""},
          {"touch.png", "image/png", ""},
          {"btn.png", "image/png", ""},
          {"o.svg", "image/svg+xml", ""}}},
        {"base href",
         "<base href=\"sub/\"><img src=\"b.png\"><a href=\"next.html\">n</a>",
         {{"sub/b.png", "image/png", ""}}},
        {"a style sheet by its content type",
         "<link rel=stylesheet href=\"style.php?v=1\">",
         {{"style.php", "text/css", "p{background:url(z.png)}"}, {"z.png", "image/png", ""}}},
        // Scripts and the pages other links name are never fetched (checked below).
        {"noscript kept, scripts left out",
         "<script src=\"app.js\"></script><link rel=canonical href=\"other.html\">"
         "<link rel=preload as=script href=\"pre.js\"><noscript><img src=\"ns.png\"></noscript>",
         {{"ns.png", "image/png", ""}}},
    };
    // Each row lives under its own folder /rN/, so rows can reuse names like s1.png and each row's
    // request counts are its own. Every route is set before the single Start.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string folder = "/r" + std::to_string(r) + "/";
        server.Serve(folder + "page.html", 200, "text/html", rows[r].page);
        for (const Resource& res : rows[r].resources) {
            server.Serve(folder + res.path, 200, res.type,
                         res.body.empty() ? folder + res.path : res.body);
        }
    }
    server.Start();
    // A fresh document per row keeps one row's keys and attachments away from the next.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(rows[r].kind);
        const std::string folder = "/r" + std::to_string(r) + "/";
        CTesselyDoc doc;
        doc.OnNewDocument();
        CNote* note = Capture(doc, server.Url(folder + "page.html"));
        const std::string name = "page" + std::to_string(r);
        const std::string page = ExportAndCheck(*note, name);
        const std::set<std::string> files = FileContents(name);
        for (const Resource& res : rows[r].resources) {
            // Exactly one request per resource. The self-importing sheet is fetched once despite
            // its loop, and s1.png, named by both src and srcset, is fetched once too.
            EXPECT_EQ(server.RequestCount(folder + res.path), 1) << res.path;
            // Only generated bodies can be found by content; written bodies are style sheets,
            // which the capture rewrites.
            if (res.body.empty()) {
                EXPECT_TRUE(files.count(folder + res.path)) << res.path;
            }
        }
        // Checked for every row but only the base href row can break it: the address resolved
        // through <base> must not stay absolute in the exported page.
        EXPECT_EQ(page.find(server.BaseUrl() + folder + "sub/b.png"), std::string::npos) << page;
        // None of these are served. A request for any of them, in any row, means a script, a
        // canonical or preload link, or the plain link under <base> was followed.
        for (const char* never : {"app.js", "other.html", "pre.js", "sub/next.html"})
            EXPECT_EQ(server.RequestCount(folder + never), 0) << never;
    }
}

TEST_F(CaptureExport, PageTextIsNeverRewritten) {
    const std::string text =
        "<p>Write &lt;img src=\"red.bmp\"&gt; to show red.bmp, or url(red.bmp) in CSS.</p>"
        "<textarea>src=\"red.bmp\"</textarea><script>var s = \"red.bmp\";</script>";
    // The leading img is the only reference. Everything in text is escaped markup, plain text,
    // textarea content or script, and must come back byte for byte.
    server.Serve("/t/page.html", 200, "text/html", "<img src=\"red.bmp\">" + text);
    server.Serve("/t/red.bmp", 200, "image/bmp", "BMP");
    server.Start();
    CTesselyDoc doc;
    doc.OnNewDocument();
    CNote* note = Capture(doc, server.Url("/t/page.html"));
    // On capture the one picture becomes key "tslred.bmp"; on export only the prefix "text.files/"
    // is added.
    EXPECT_EQ(Text(note->m_content), "<img src=\"tslred.bmp\">" + text);
    ASSERT_TRUE(SaveNoteToFile(*note, nullptr, dir.File("text.htm"), true));
    EXPECT_EQ(test::ReadFileBytes(dir.File("text.htm")),
              "<img src=\"text.files/tslred.bmp\">" + text);
}

TEST_F(CaptureExport, KeysFollowThePageWhateverArrivesFirst) {
    // Five pictures of one name in five folders; each answer waits a random time, so
    // they arrive in another order on every run.
    std::string html;
    // Builds <img src="a/pic.gif"> through <img src="e/pic.gif">, in that order.
    for (char c = 'a'; c <= 'e'; ++c) html += std::string("<img src=\"") + c + "/pic.gif\">";
    server.Serve("/k/page.html", 200, "text/html", html);
    // Seeded from random_device, so the delays and the arrival order differ from run to run.
    std::mt19937 random(std::random_device{}());
    // Handlers run on server threads at the same time and share the generator, so it is only drawn
    // under the mutex.
    std::mutex mutex;
    // The pattern captures the folder letter, and the body "GIF <letter>" tells which folder an
    // attachment came from.
    server.Server().Get(R"(/k/(\w)/pic\.gif)",
                        [&](const httplib::Request& req, httplib::Response& res) {
                            int wait;
                            {
                                std::lock_guard guard(mutex);
                                // Waits 0 to 59 ms.
                                wait = static_cast<int>(random() % 60);
                            }
                            server.SleepUnlessStopping(wait);
                            res.set_content("GIF " + std::string(req.matches[1]), "image/gif");
                        });
    server.Start();
    // The first picture keeps the plain name; the ones after it get -1 to -4, in page order.
    const std::vector<std::string> keys = {"tslpic.gif", "tsl-1pic.gif", "tsl-2pic.gif",
                                           "tsl-3pic.gif", "tsl-4pic.gif"};
    // Four captures into fresh documents must give the same keys each time.
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        CTesselyDoc doc;
        doc.OnNewDocument();
        CNote* note = Capture(doc, server.Url("/k/page.html"));
        EXPECT_EQ(note->m_attachments, keys);
        for (int i = 0; i < 5; ++i) {
            // Key i must hold the picture of folder 'a'+i, so keys follow page order and not
            // arrival order.
            const CNoteAttatch* att = doc.FindAttachment(keys[static_cast<std::size_t>(i)]);
            ASSERT_NE(att, nullptr);
            EXPECT_EQ(Text(att->m_data), std::string("GIF ") + static_cast<char>('a' + i));
        }
    }
}

TEST_F(CaptureExport, APageInAnotherCharsetKeepsItAndResolvesItsAddressesInIt) {
    // Big5: "圖片.bmp" for the picture, "中文頁" as text; the charset only in the header.
    const std::string picture = "\xB9\xCF\xA4\xF9.bmp";
    const std::string text = "<p>\xA4\xA4\xA4\xE5\xAD\xB6</p>";
    // The charset is given only in the Content-Type header; the page carries no <meta> of its own.
    server.Serve("/c/page.html", 200, "text/html; charset=big5",
                 "<html><head><title>t</title></head><body><img src=\"" + picture + "\">" + text +
                     "</body></html>");
    // The server answers only at this path. The request count below therefore shows the address
    // was resolved in the page's charset before it was fetched.
    server.Serve("/c/\xE5\x9C\x96\xE7\x89\x87.bmp", 200, "image/bmp", "BIG5 BMP");
    server.Start();
    CTesselyDoc doc;
    CNote* note = Capture(doc, server.Url("/c/page.html"));
    EXPECT_EQ(server.RequestCount("/c/\xE5\x9C\x96\xE7\x89\x87.bmp"), 1);
    // The key is "tsl" plus the file name as it was requested.
    const std::string key = "tsl\xE5\x9C\x96\xE7\x89\x87.bmp";
    ASSERT_NE(doc.FindAttachment(key), nullptr);
    // The page stays Big5, says so itself now, and names the key in ASCII.
    EXPECT_EQ(Text(note->m_content),
              "<html><head><meta charset=\"big5\"><title>t</title></head><body>"
              "<img src=\"tsl%E5%9C%96%E7%89%87.bmp\">" +
                  text + "</body></html>");
    // The exported src keeps the percent escapes and gains only the folder prefix, while the file
    // on disk has the unescaped key as its name.
    const std::string page = ExportAndCheck(*note, "big5");
    EXPECT_NE(page.find("src=\"big5.files/tsl%E5%9C%96%E7%89%87.bmp\""), std::string::npos) << page;
    EXPECT_EQ(test::ReadFileBytes(dir.File("big5.files/" + key)), "BIG5 BMP");
}

TEST_F(CaptureExport, AStyleSheetInAnotherCharsetSaysItAndResolvesItsAddressesInIt) {
    server.Serve("/cs/page.html", 200, "text/html; charset=utf-8",
                 "<meta charset=utf-8><link rel=stylesheet href=\"s.css\">");
    server.Serve("/cs/s.css", 200, "text/css; charset=big5",
                 "p{background:url(\xB9\xCF\xA4\xF9.png)}");
    server.Serve("/cs/\xE5\x9C\x96\xE7\x89\x87.png", 200, "image/png", "BIG5 PNG");
    server.Start();
    CTesselyDoc doc;
    CNote* note = Capture(doc, server.Url("/cs/page.html"));
    EXPECT_EQ(server.RequestCount("/cs/\xE5\x9C\x96\xE7\x89\x87.png"), 1);
    const CNoteAttatch* sheet = doc.FindAttachment("tsls.css");
    ASSERT_NE(sheet, nullptr);
    // The capture prepends an @charset line for the header's charset, and the address inside url()
    // becomes the percent-escaped key.
    EXPECT_EQ(Text(sheet->m_data),
              "@charset \"big5\";\np{background:url(tsl%E5%9C%96%E7%89%87.png)}");
    // ExportAndCheck also scans this sheet inside sheet.files, so its escaped url() must decode to
    // the picture's file.
    ExportAndCheck(*note, "sheet");
    EXPECT_EQ(test::ReadFileBytes(dir.File("sheet.files/tsl\xE5\x9C\x96\xE7\x89\x87.png")),
              "BIG5 PNG");
}

TEST_F(CaptureExport, TheHeadersCharsetWinsOverThePagesOwnOffline) {
    // Browsers read the header's charset first; offline the first <meta> is what is left.
    server.Serve("/h/page.html", 200, "text/html; charset=UTF-8",
                 "<head><meta charset=\"windows-1252\"></head><p>caf\xC3\xA9</p>");
    server.Serve("/h/same.html", 200, "text/html; charset=utf-8",
                 "<head><meta charset=utf-8></head><p>caf\xC3\xA9</p>");
    server.Start();
    CTesselyDoc doc;
    // The header's charset is inserted, lowercased, as a new first <meta> ahead of the page's own,
    // which is kept. Offline, that first <meta> then gives the charset the header gave.
    EXPECT_EQ(
        Text(Capture(doc, server.Url("/h/page.html"))->m_content),
        "<head><meta charset=\"utf-8\"><meta charset=\"windows-1252\"></head><p>caf\xC3\xA9</p>");
    // When the header and the page's <meta> agree, ignoring case, the page is stored unchanged.
    EXPECT_EQ(Text(Capture(doc, server.Url("/h/same.html"))->m_content),
              "<head><meta charset=utf-8></head><p>caf\xC3\xA9</p>");
}

TEST_F(CaptureExport, AnXmlPagesCssStyleSheetKeepsItsPictures) {
    server.Serve(
        "/x/page.xml", 200, "text/xml",
        "<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/css\" href=\"s.css\"?><doc/>");
    server.Serve("/x/s.css", 200, "text/css", "doc{background:url(p.png)}");
    server.Serve("/x/p.png", 200, "image/png", "PNG");
    server.Start();
    CTesselyDoc doc;
    CNote* note = Capture(doc, server.Url("/x/page.xml"));
    // The note must stay an XML page rather than be turned into HTML.
    ASSERT_EQ(note->m_strExt, "xml");
    EXPECT_EQ(Text(doc.FindAttachment("tsls.css")->m_data), "doc{background:url(tslp.png)}");
    const std::string page = ExportAndCheck(*note, "xml");
    // The href in the processing instruction is rewritten too; ReferencesIn finds it because a
    // blank precedes href=.
    EXPECT_NE(page.find("href=\"xml.files/tsls.css\""), std::string::npos) << page;
    EXPECT_EQ(test::ReadFileBytes(dir.File("xml.files/tslp.png")), "PNG");
}

TEST_F(CaptureExport, ResourcesAreNamedForWhatTheirContentTypeSays) {
    // A browser opening the page from disk goes by the extension.
    server.Serve("/n/page.html", 200, "text/html",
                 "<link rel=stylesheet href=\"style.php?v=2\"><img src=\"image.py\">"
                 "<img src=\"photo.jpeg\"><img src=\"noext\">");
    server.Serve("/n/style.php", 200, "text/css", "@font-face{src:url(font)}");
    server.Serve("/n/font", 200, "font/woff2", "WOFF2");
    server.Serve("/n/image.py", 200, "image/svg+xml", "<svg/>");
    server.Serve("/n/photo.jpeg", 200, "image/jpeg", "JPEG");
    server.Serve("/n/noext", 200, "application/octet-stream", "BYTES");
    server.Start();
    CTesselyDoc doc;
    CNote* note = Capture(doc, server.Url("/n/page.html"));
    // Extensions follow the content type: style.php becomes .css, image.py becomes .svg and font
    // becomes .woff2. photo.jpeg keeps .jpeg, and noext stays bare for application/octet-stream.
    // The font comes last because it is found only inside the sheet.
    EXPECT_EQ(note->m_attachments,
              (std::vector<std::string>{"tslstyle.css", "tslimage.svg", "tslphoto.jpeg", "tslnoext",
                                        "tslfont.woff2"}));
    // The sheet's url(font) is rewritten to the font's new key.
    EXPECT_EQ(Text(doc.FindAttachment("tslstyle.css")->m_data),
              "@font-face{src:url(tslfont.woff2)}");
}
