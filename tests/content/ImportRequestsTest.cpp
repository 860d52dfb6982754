/*
 * Tests the functions that turn what the user captured, selected, typed or dropped into
 * CImportRequest values, each carrying a location, a source type and a title. The cases fix which
 * addresses are accepted and how file URLs become local paths. They also fix which links of a
 * selection are followed and how many, how a starred address expands into several, and which
 * over-long paths are refused.
 */
#include <gtest/gtest.h>

#include "content/ImportRequests.h"
#include "content/NoteImporter.h"

namespace tessely {
namespace {

// Web addresses are kept byte for byte, percent escapes included, while file URLs are decoded into
// local paths. The scheme is matched without regard to case, and the host "localhost" counts as
// this machine. In these cases type 0 gives a web page and type 2 a single file.
TEST(ImportRequestsTest, CaptureKeepsTheAddressAndDecodesFileUrls) {
    struct Case {
        std::string address;
        int type;
        std::string location;
        int sourceType;
    };
    const Case cases[] = {
        // "%20" in a web address is part of the address, not a blank.
        {"http://example.org/a%20b.html", 0, "http://example.org/a%20b.html", kSourceWebPage},
        {"https://example.org/file.pdf", 2, "https://example.org/file.pdf", kSourceSingleFile},
        {"file:///home/u/My%20Page.html", 0, "/home/u/My Page.html", kSourceLocalFile},
        {"FILE://localhost/tmp/x.htm", 2, "/tmp/x.htm", kSourceLocalFile},
    };
    for (const Case& c : cases) {
        auto requests = RequestsFromCapture(c.address, "Caption", c.type);
        ASSERT_EQ(requests.size(), 1u) << c.address;
        EXPECT_EQ(requests[0].location, c.location);
        EXPECT_EQ(requests[0].sourceType, c.sourceType) << c.address;
        EXPECT_EQ(requests[0].title, "Caption");
    }
    // A file on another machine names nothing here, nor does a relative path.
    EXPECT_TRUE(RequestsFromCapture("file://server/share/x.htm", "", 0).empty());
    EXPECT_TRUE(RequestsFromCapture("file:notes/x.htm", "", 0).empty());
    // A file URL nested inside another one is refused as well.
    EXPECT_TRUE(RequestsFromCapture("file:file://h/x", "", 0).empty());
}

// Type 3 with links in the text, and RequestsFromSelection, both make one request per distinct
// http or https link. Each link is resolved against the page address, titled by its link text and
// kept in document order. The file, javascript and ftp links and the repeated link are dropped.
TEST(ImportRequestsTest, SelectionLinksAreOnlyWebLinks) {
    const std::string html =
        "<a href='file:///etc/passwd'>secret</a>"
        "<a href='/docs/one.html'>One</a>"
        "<a href='javascript:alert(1)'>js</a>"
        "<a href='https://other.org/two'>Two</a>"
        "<a href='ftp://x.org/f'>ftp</a>"
        "<a href='/docs/one.html'>One again</a>";
    for (int kind = 0; kind < 2; ++kind) {
        auto requests = kind == 0 ? RequestsFromCapture("http://site.org/page", html, 3)
                                  : RequestsFromSelection("http://site.org/page", "T", html);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].location, "http://site.org/docs/one.html");
        EXPECT_EQ(requests[0].title, "One");
        EXPECT_EQ(requests[0].sourceType, kSourceWebPage);
        EXPECT_EQ(requests[1].location, "https://other.org/two");
    }
    // A local page's relative links would name local files: they are not followed.
    EXPECT_TRUE(RequestsFromCapture("file:///home/u/p.html", "<a href='x.html'>x</a>", 3).empty());
}

// With 1500 links, the result stops at kMaxSelectionLinks instead of making one request per link.
TEST(ImportRequestsTest, SelectionLinksAreBounded) {
    std::string html;
    for (int i = 0; i < 1500; ++i) html += "<a href='http://h.org/" + std::to_string(i) + "'>x</a>";
    EXPECT_EQ(RequestsFromCapture("http://h.org/", html, 3).size(), kMaxSelectionLinks);
}

// Selected text with no link falls back to a single request for the page itself, titled with the
// given caption.
TEST(ImportRequestsTest, SelectionWithoutLinksIsThePage) {
    auto requests = RequestsFromSelection("http://site.org/page", "Page", "<b>just text</b>");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].location, "http://site.org/page");
    EXPECT_EQ(requests[0].title, "Page");
}

// Values are split on commas, semicolons and blanks, with empty pieces skipped. Each value
// replaces every star in the address, so with "a;;b" both stars in one address get the same value.
TEST(ImportRequestsTest, StarIsReplacedByEachValue) {
    EXPECT_EQ(ExpandAddress("http://h.org/p*.html", "1, 2 3"),
              (std::vector<std::string>{"http://h.org/p1.html", "http://h.org/p2.html",
                                        "http://h.org/p3.html"}));
    EXPECT_EQ(ExpandAddress("http://h.org/*/*.html", "a;;b"),
              (std::vector<std::string>{"http://h.org/a/a.html", "http://h.org/b/b.html"}));
    // No values, or a star in front: the address as typed.
    EXPECT_EQ(ExpandAddress("http://h.org/p*.html", " , "),
              (std::vector<std::string>{"http://h.org/p*.html"}));
    // Here the value 1 is ignored because the address begins with the star.
    EXPECT_EQ(ExpandAddress("*.html", "1"), (std::vector<std::string>{"*.html"}));
}

// A typed web address keeps its escapes and gets kSourceTypedAddress. A typed file URL is decoded
// to a path, just like a captured one.
TEST(ImportRequestsTest, TypedAddresses) {
    CImportRequest web = RequestForTypedAddress("http://h.org/a%20b");
    EXPECT_EQ(web.location, "http://h.org/a%20b");
    EXPECT_EQ(web.sourceType, kSourceTypedAddress);
    CImportRequest local = RequestForTypedAddress("file:///tmp/a%20b.txt");
    EXPECT_EQ(local.location, "/tmp/a b.txt");
    EXPECT_EQ(local.sourceType, kSourceLocalFile);
}

TEST(ImportRequestsTest, TextThatIsNoAddressIsRefused) {
    struct Case {
        const char* typed;
        const char* taken;  // null: refused
    };
    const Case cases[] = {
        {"https://example.org/a b", nullptr},
        {"hello world", nullptr},
        {"notes", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"http://", nullptr},
        {"mailto:someone@example.org", nullptr},
        {"ftp://example.org/file", nullptr},
        {"javascript:alert(1)", nullptr},
        {"file:relative/page.html", nullptr},
        {"  https://example.org/page  ", "https://example.org/page"},
        {"HTTP://Example.org", "HTTP://Example.org"},
        {"example.org/page.html", "http://example.org/page.html"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"http://intranet/wiki", "http://intranet/wiki"},
        {"file:///home/u/page.html", "file:///home/u/page.html"},
        {"/home/u/page.html", "/home/u/page.html"},
    };
    for (const Case& c : cases) {
        // Both has_value and the value are compared, so a refusal cannot pass for an accepted
        // empty string.
        std::optional<std::string> taken = CheckTypedAddress(c.typed);
        EXPECT_EQ(taken.has_value(), c.taken != nullptr) << c.typed;
        EXPECT_EQ(taken.value_or(""), c.taken ? c.taken : "") << c.typed;
    }
}

// SiteOf cuts at the last '/' or '\\' and returns text without a separator unchanged.
// MatchesFilter looks for the filter in the title or the location regardless of case, and an empty
// filter matches everything.
TEST(ImportRequestsTest, SitesAndFilters) {
    EXPECT_EQ(SiteOf("http://h.org/docs/a.html"), "http://h.org/docs");
    EXPECT_EQ(SiteOf("C:\\pages\\a.htm"), "C:\\pages");
    EXPECT_EQ(SiteOf("nothing"), "nothing");
    EXPECT_TRUE(MatchesFilter("Rust Book", "http://h.org/x", "BOOK"));
    EXPECT_TRUE(MatchesFilter("x", "http://h.org/Std/x", "std"));
    EXPECT_FALSE(MatchesFilter("x", "http://h.org/x", "std"));
    EXPECT_TRUE(MatchesFilter("x", "y", ""));
}

// A 300-byte file name and a path of over 4200 bytes are both reported through refused rather than
// shortened. The one accepted file is titled by its file name.
TEST(ImportRequestsTest, OverLongPathsAreRefusedNotCut) {
    const std::string longName(300, 'n');
    const std::string deep = "/" + std::string(4200, 'd');
    std::vector<std::string> refused;
    auto requests = RequestsFromFiles({"/tmp/a.txt", "/tmp/" + longName, deep}, &refused);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].location, "/tmp/a.txt");
    EXPECT_EQ(requests[0].sourceType, kSourceLocalFile);
    EXPECT_EQ(requests[0].title, "a.txt");
    EXPECT_EQ(refused.size(), 2u);
    // A path near 260 characters is an ordinary path here.
    EXPECT_FALSE(IsPathTooLong("/" + std::string(250, 'a') + "/" + std::string(200, 'b')));
}

}  // namespace
}  // namespace tessely
