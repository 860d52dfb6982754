/*
 * Checks the URL helpers against tables of inputs and expected text. CombineUrl resolves
 * references against web, file and local-path bases. ParseUrl splits and normalises absolute
 * addresses and refuses everything else. FormatUrl rebuilds text from a Url, and IsHttpUrl,
 * FileUrlToPath and PercentDecode are checked on their own. Each loop uses EXPECT and streams the
 * failing input into the message, so a bad row names itself and the remaining rows still run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "content/Url.h"

namespace tessely {
namespace {

// Plain pointers only. In the local-path test, base points into a std::string that outlives the
// array.
struct CombineCase {
    const char* base;
    const char* reference;
    const char* expected;
};

// RFC 3986 section 5.4: normal and abnormal examples against one base.
TEST(UrlCombine, ResolvesTheRfc3986Examples) {
    // The base has two directory levels under the host, a ";p" parameter and a query, so each
    // reference exercises one part of it.
    const char* base = "http://a/b/c/d;p?q";
    const CombineCase cases[] = {
        {base, "g:h", "g:h"},
        {base, "g", "http://a/b/c/g"},
        {base, "./g", "http://a/b/c/g"},
        {base, "g/", "http://a/b/c/g/"},
        {base, "/g", "http://a/g"},
        {base, "//g", "http://g"},
        {base, "?y", "http://a/b/c/d;p?y"},
        {base, "g?y", "http://a/b/c/g?y"},
        {base, "#s", "http://a/b/c/d;p?q#s"},
        {base, "g#s", "http://a/b/c/g#s"},
        {base, "g?y#s", "http://a/b/c/g?y#s"},
        {base, ";x", "http://a/b/c/;x"},
        {base, "g;x", "http://a/b/c/g;x"},
        {base, "g;x?y#s", "http://a/b/c/g;x?y#s"},
        {base, "", "http://a/b/c/d;p?q"},
        {base, ".", "http://a/b/c/"},
        {base, "./", "http://a/b/c/"},
        {base, "..", "http://a/b/"},
        {base, "../", "http://a/b/"},
        {base, "../g", "http://a/b/g"},
        {base, "../..", "http://a/"},
        {base, "../../", "http://a/"},
        {base, "../../g", "http://a/g"},
        {base, "../../../g", "http://a/g"},
        {base, "../../../../g", "http://a/g"},
        {base, "/./g", "http://a/g"},
        {base, "/../g", "http://a/g"},
        {base, "g.", "http://a/b/c/g."},
        {base, ".g", "http://a/b/c/.g"},
        {base, "g..", "http://a/b/c/g.."},
        {base, "..g", "http://a/b/c/..g"},
        {base, "./../g", "http://a/b/g"},
        {base, "./g/.", "http://a/b/c/g/"},
        {base, "g/./h", "http://a/b/c/g/h"},
        {base, "g/../h", "http://a/b/c/h"},
        {base, "g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {base, "g;x=1/../y", "http://a/b/c/y"},
        {base, "g?y/./x", "http://a/b/c/g?y/./x"},
        {base, "g?y/../x", "http://a/b/c/g?y/../x"},
        {base, "g#s/./x", "http://a/b/c/g#s/./x"},
        {base, "g#s/../x", "http://a/b/c/g#s/../x"},
        {base, "http:g", "http:g"},
    };
    // The reference is streamed because all rows share one base.
    for (const auto& c : cases) {
        EXPECT_EQ(CombineUrl(c.base, c.reference), c.expected) << "reference: " << c.reference;
    }
}

TEST(UrlCombine, WebAndFileBases) {
    // Normalisation applies only to results built from the base. An absolute reference keeps its
    // case and its "..", while a network-path reference ("//CDN...") is lower-cased and has its
    // dots removed.
    const CombineCase cases[] = {
        // Scheme and host lower-cased, the rest kept as written.
        {"HTTP://Example.COM/Dir/Page.html", "Pic.PNG", "http://example.com/Dir/Pic.PNG"},
        // A port the scheme implies is left out, any other kept.
        {"http://x.org:80/a/b", "c", "http://x.org/a/c"},
        {"https://x.org:443/a/b", "c", "https://x.org/a/c"},
        {"https://x.org:8443/a/b", "c", "https://x.org:8443/a/c"},
        {"http://user:pw@x.org/a/", "b", "http://user:pw@x.org/a/b"},
        // Network-path references take the base's scheme only.
        {"https://a.org/x/y", "//CDN.b.org/p/../q.js", "https://cdn.b.org/q.js"},
        {"http://[::1]:8080/a/b", "c?d=1", "http://[::1]:8080/a/c?d=1"},
        {"http://x.org", "a.png", "http://x.org/a.png"},
        // An absolute reference comes back exactly as it is.
        {"http://x.org/a/", "HTTPS://Other.ORG/../Y", "HTTPS://Other.ORG/../Y"},
        {"http://x.org/a/", "mailto:me@x.org", "mailto:me@x.org"},
        // Escapes stay escaped in a URL.
        {"file:///home/u/page.html", "img/a%20b.png", "file:///home/u/img/a%20b.png"},
        {"file:///home/u/page.html", "../x.css", "file:///home/x.css"},
        // Nothing to resolve against.
        {"", "img/../a.png", "img/../a.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CombineUrl(c.base, c.reference), c.expected)
            << "base: " << c.base << " reference: " << c.reference;
    }
}

// When the base is a plain path, the result is a file name: escapes are decoded, query and
// fragment are dropped, and ".." stops at "/". References that are already addresses pass through
// unchanged.
TEST(UrlCombine, LocalPathBaseGivesLocalPaths) {
    // Held in a std::string so the c_str() pointers in the table stay valid for the whole test.
    const std::string base = "/home/u/pages/page.html";
    // Traced example: "../../../../../x" from /home/u/pages/ climbs past the three folders. The
    // two extra steps stay at the root, giving "/x".
    const CombineCase cases[] = {
        {base.c_str(), "img/a.png", "/home/u/pages/img/a.png"},
        {base.c_str(), "./img/a%20b.png", "/home/u/pages/img/a b.png"},
        {base.c_str(), "../shared/x.css", "/home/u/shared/x.css"},
        {base.c_str(), "../../../../../x", "/x"},
        {base.c_str(), "/abs/a%41.png", "/abs/aA.png"},
        {base.c_str(), "/a/./b/../c", "/a/c"},
        // Query and fragment name no file.
        {base.c_str(), "a.png?v=2#top", "/home/u/pages/a.png"},
        {base.c_str(), "?v=2", "/home/u/pages/page.html"},
        {base.c_str(), "#top", "/home/u/pages/page.html"},
        // Addresses stay addresses.
        {base.c_str(), "http://x.org/y", "http://x.org/y"},
        {base.c_str(), "file:///etc/z", "file:///etc/z"},
        {base.c_str(), "//host/p", "//host/p"},
        // A NUL would cut the name short; it stays escaped.
        {base.c_str(), "a%00b.png", "/home/u/pages/a%00b.png"},
        {"/home/u/folder/", "a.png", "/home/u/folder/a.png"},
        {"page.html", "img/a.png", "img/a.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CombineUrl(c.base, c.reference), c.expected)
            << "base: " << c.base << " reference: " << c.reference;
    }
}

// The reference is 200000 "a/" pairs, then 200000 "../" triples, then "z": 1000001 characters. The
// "../" steps cancel the "a/" steps exactly.
TEST(UrlCombine, LongDotRunsStayFast) {
    std::string reference;
    for (int i = 0; i < 200000; ++i) reference += "a/";
    for (int i = 0; i < 200000; ++i) reference += "../";
    reference += "z";
    const auto start = std::chrono::steady_clock::now();
    // After cancelling, z lands in the base's folder /x/, and in /home/u/ for the local base
    // below.
    EXPECT_EQ(CombineUrl("http://h/x/", reference), "http://h/x/z");
    EXPECT_EQ(CombineUrl("/home/u/p.html", reference), "/home/u/z");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The bound fails if each "../" costs time proportional to the path built so far, which over
    // 200000 steps would be far slower.
    EXPECT_LT(seconds, 2.0);
}

TEST(UrlParse, SplitsAndNormalises) {
    // The one Url is reused across parses, so each parse must overwrite every field. For example,
    // the host is "" for the file URL after example.com.
    Url url;
    ASSERT_TRUE(ParseUrl("HTTP://User:Pw@Example.COM:8080/a/B?q=1#Frag", url));
    EXPECT_EQ(url.scheme, "http");
    EXPECT_EQ(url.userinfo, "User:Pw");
    EXPECT_EQ(url.host, "example.com");
    EXPECT_EQ(url.port, 8080);
    EXPECT_EQ(url.path, "/a/B");
    EXPECT_EQ(url.query, "q=1");
    EXPECT_EQ(url.fragment, "Frag");

    // A port equal to the scheme's default is stored as 0, and an empty path becomes "/".
    ASSERT_TRUE(ParseUrl("https://x.org:443", url));
    EXPECT_EQ(url.port, 0);
    EXPECT_EQ(url.path, "/");

    // Hex digits of an IPv6 host are lower-cased, and the brackets are kept in host.
    ASSERT_TRUE(ParseUrl("http://[2001:DB8::1]:81/p", url));
    EXPECT_EQ(url.host, "[2001:db8::1]");
    EXPECT_EQ(url.port, 81);

    ASSERT_TRUE(ParseUrl("file:///home/u/a.html", url));
    EXPECT_EQ(url.host, "");
    EXPECT_EQ(url.path, "/home/u/a.html");

    // With no "//", everything after the scheme is the path.
    ASSERT_TRUE(ParseUrl("mailto:me@x.org", url));
    EXPECT_EQ(url.scheme, "mailto");
    EXPECT_EQ(url.host, "");
    EXPECT_EQ(url.path, "me@x.org");

    // Blanks and line ends around the text are trimmed before parsing.
    ASSERT_TRUE(ParseUrl("  http://x.org/\n", url));  // surrounding blanks, as pasted
    EXPECT_EQ(url.host, "x.org");
}

TEST(UrlParse, RefusesWhatIsNoAbsoluteAddress) {
    const char* bad[] = {
        "",
        "/home/u/page.html",
        "img/a.png",
        "//host/p",
        "1http://x",
        "http://x.org:99999/",
        "http://x.org:8a/",
        "http://[::1/",
        "http://[zz]/",
        "http:///nohost",
        "http:x.org",
        "http://exa mple.org/",
        "http://a:b:80/",
    };
    Url url;
    // Only the false result is checked, not what was left in url.
    for (const char* text : bad) EXPECT_FALSE(ParseUrl(text, url)) << text;
}

TEST(UrlParse, FormatRoundTrips) {
    const char* texts[] = {
        "http://u@h.org:8080/p?q=1#f", "https://h.org/", "file:///a/b", "mailto:x@y.org",
        "http://[::1]:81/x",
    };
    // These texts are already in normal form: lower-case scheme and host, no default port, a path
    // present. Parsing and formatting them must give them back byte for byte.
    for (const char* text : texts) {
        Url url;
        ASSERT_TRUE(ParseUrl(text, url)) << text;
        EXPECT_EQ(FormatUrl(url), text);
    }
    Url file;
    // "file:" with nothing after comes back with an empty authority and the root path.
    ASSERT_TRUE(ParseUrl("file:", file));
    EXPECT_EQ(FormatUrl(file), "file:///");
    // A Url built by hand leaves port at its default, which FormatUrl writes as no port at all.
    Url built;
    built.scheme = "http";
    built.host = "x.org";
    built.path = "/a";
    EXPECT_EQ(FormatUrl(built), "http://x.org/a");
}

TEST(UrlParse, IsHttpUrl) {
    // The scheme is matched without regard to case, and only http and https count. "http:/a",
    // which lacks "//", is refused.
    EXPECT_TRUE(IsHttpUrl("http://x.org/a"));
    EXPECT_TRUE(IsHttpUrl("HTTPS://X.ORG"));
    EXPECT_FALSE(IsHttpUrl("ftp://x.org/a"));
    EXPECT_FALSE(IsHttpUrl("file:///a"));
    EXPECT_FALSE(IsHttpUrl("http:/a"));
    EXPECT_FALSE(IsHttpUrl("/home/u/a.html"));
}

TEST(UrlFile, FileUrlToPath) {
    struct Case {
        const char* url;
        const char* path;
    } cases[] = {
        {"file:///a%20b/c", "/a b/c"},
        {"file://localhost/x", "/x"},
        {"FILE://LocalHost/x/y.html", "/x/y.html"},
        {"file:/x/y", "/x/y"},
        {"file:///a/b.html?q=1#top", "/a/b.html"},
        {"file:///a%00b", "/a%00b"},
        {"file://server/share/x", ""},  // not on this machine
        {"/already/a/path", "/already/a/path"},
    };
    // Accepted: a localhost host in any case, a single slash after "file:", a query or fragment
    // (dropped), and a plain path. Any other host gives an empty string. %00 stays escaped so the
    // name is not cut short.
    for (const auto& c : cases) EXPECT_EQ(FileUrlToPath(c.url), c.path) << c.url;
}

TEST(UrlFile, PercentDecode) {
    EXPECT_EQ(PercentDecode("a%20b%2fc"), "a b/c");
    // Malformed escapes ("%zz", a "%4" at the end, a lone "%") are kept literally.
    EXPECT_EQ(PercentDecode("%zz%4%"), "%zz%4%");
    // PercentDecode itself does produce a NUL byte; only the path helpers keep %00 escaped.
    EXPECT_EQ(PercentDecode("%00"), std::string(1, '\0'));
    // Each escape is decoded to one byte, with no check that the bytes form valid text.
    EXPECT_EQ(PercentDecode("%C3%A9"), "\xC3\xA9");
}

}  // namespace
}  // namespace tessely
