/*
 * Tests a page scanner that finds references in HTML, resolves them against a base, rewrites
 * marked ones, and collects web links with their texts. Scan and ExpectReferences run a fresh
 * CPageScanner and check that each reference's position and length cover exactly its text in the
 * page. They then compare kind, text and location in list order. The rewrite tests follow the
 * order the scanner needs: ScanPage, then set replace and replacement on the returned references,
 * then RewritePage on the same page. The timing tests put limits on how long hostile or very large
 * pages may take.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "content/HtmlText.h"
#include "content/PageScanner.h"

namespace tessely {
namespace {

const std::string kBase = "http://ex.com/dir/page.html";

// One expected reference: its kind number, its text exactly as it stands in the page, and its
// resolved location.
struct Expected {
    int kind;
    std::string text;
    std::string location;
};

std::vector<PageReference> Scan(std::string_view page, const std::string& base = kBase,
                                bool backgrounds = false) {
    CPageScanner scanner;
    scanner.ScanPage(page, base, backgrounds);
    // Wherever a reference was found, its text stands there in the page.
    for (const PageReference& r : scanner.References()) {
        // Position plus length must stay inside the page; otherwise the substr below would read
        // past the scanned text.
        EXPECT_LE(r.position + r.length, page.size());
        EXPECT_EQ(page.substr(r.position, r.length), r.text);
    }
    return scanner.References();
}

void ExpectReferences(std::string_view page, const std::vector<Expected>& expected,
                      const std::string& base = kBase, bool backgrounds = false) {
    const std::vector<PageReference> refs = Scan(page, base, backgrounds);
    // ASSERT stops here on a count mismatch, because indexing expected[i] with a shorter vector
    // would be out of range.
    ASSERT_EQ(refs.size(), expected.size()) << page;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        EXPECT_EQ(refs[i].kind, expected[i].kind) << page << " #" << i;
        EXPECT_EQ(refs[i].text, expected[i].text) << page << " #" << i;
        EXPECT_EQ(refs[i].location, expected[i].location) << page << " #" << i;
        // A fresh scan never marks anything for replacement; only the caller sets replace.
        EXPECT_FALSE(refs[i].replace);
    }
}

struct ScanCase {
    const char* what;
    std::string page;
    std::vector<Expected> expected;
};

// Each case feeds one page through ExpectReferences with the default base and backgrounds off.
// Expected lists follow the scanner's output order, which groups references by the pattern that
// found them rather than by page position. For example, y.xsl is listed before x.xsl although it
// comes later in the page.
TEST(PageScannerScan, Cases) {
    const std::string d = "http://ex.com/dir/";
    const ScanCase cases[] = {
        {"case kept in text and location",
         "<IMG SRC=\"Photo.JPG\">",
         {{0, "Photo.JPG", d + "Photo.JPG"}}},
        {"whole tag names",
         "<abbr href=\"x\"><area href=\"y\"><imgx src=\"z\"><a<b href=w><a href=\"ok.html\">",
         {{1, "ok.html", d + "ok.html"}}},
        {"attribute only inside its own tag",
         "<img alt=\"x\"> <p src=\"q.png\"> <a name=top>t</a> <span href=\"n.html\">",
         {}},
        {"whole attribute names",
         "<img data-src=\"lazy.png\" src=\"real.png\"><img data-src=\"only-lazy.png\">",
         {{0, "real.png", d + "real.png"}}},
        {"quoting forms",
         "<img src='single.png'><img src=unquoted.png alt=x><img src = \"spaced.png\">"
         "<img\nsrc=last.png>",
         {{0, "single.png", d + "single.png"},
          {0, "unquoted.png", d + "unquoted.png"},
          {0, "spaced.png", d + "spaced.png"},
          {0, "last.png", d + "last.png"}}},
        {"quoted value holding >",
         "<img alt=\"a>b src=no.png\" src=\"after.png\">",
         {{0, "after.png", d + "after.png"}}},
        {"first of a repeated attribute",
         "<img src=\"first.png\" src=\"second.png\">",
         {{0, "first.png", d + "first.png"}}},
        {"in-page anchors skipped", "<a href=\"#top\">t</a><a href=\" #x\">x</a>", {}},
        {"query kept, fragment dropped for resources only",
         "<img src=\"img.php?id=1\"><img src=\"?id=2\"><img src=\"sprite.svg#icon\">"
         "<a href=\"other.html?x=1#sec\">o</a>",
         {{0, "img.php?id=1", d + "img.php?id=1"},
          {0, "?id=2", d + "page.html?id=2"},
          {0, "sprite.svg#icon", d + "sprite.svg"},
          {1, "other.html?x=1#sec", d + "other.html?x=1#sec"}}},
        {"absolute and root-relative",
         "<a href=\"http://Other.org/X\">o</a><img src=\"/top.png\"><img src=\"//cdn.org/c.png\">",
         {{0, "/top.png", "http://ex.com/top.png"},
          {0, "//cdn.org/c.png", "http://cdn.org/c.png"},
          {1, "http://Other.org/X", "http://Other.org/X"}}},
        {"entities, blanks and line breaks in the address",
         "<img src=\" a.php?x=1&amp;y=2 \"><img src=\"lo\r\nng.png\">",
         {{0, " a.php?x=1&amp;y=2 ", d + "a.php?x=1&y=2"}, {0, "lo\r\nng.png", d + "long.png"}}},
        {"no address to capture",
         "<img src=\"\"><img src><img src=\"javascript:void(0)\"><img "
         "src=\"DATA:image/png;base64,xx\">"
         "<img src=\"mailto:a@b.org\"><img src=\"/\"><a href=\"\\\">b</a><a href=\"  \">c</a>"
         "<a href=\"JavaScript:go()\">j</a>",
         {}},
        {"mail address kept as a link",
         "<a href=\"mailto:me@ex.com\">m</a>",
         {{1, "mailto:me@ex.com", "mailto:me@ex.com"}}},
        {"listed pattern by pattern",
         "<a href=1.html>a</a><embed src=e.swf><bgsound src=s.wav><img src=1.png>"
         "<?xml-stylesheet href=\"x.xsl\"?><link href=s.css><?xml:stylesheet href='y.xsl'?>"
         "<img src=2.png>",
         {{0, "1.png", d + "1.png"},
          {0, "2.png", d + "2.png"},
          {0, "s.css", d + "s.css"},
          {1, "1.html", d + "1.html"},
          {2, "y.xsl", d + "y.xsl"},
          {2, "x.xsl", d + "x.xsl"},
          {3, "s.wav", d + "s.wav"},
          {4, "e.swf", d + "e.swf"}}},
        {"comments, scripts and styles hold no tags",
         "<!-- <img src=\"c.png\"> --><script>var s = '<img src=\"js.png\">';</script>"
         "<style>/* <img src=\"css.png\"> */</style><!--><img src=\"v.png\">",
         {{0, "v.png", d + "v.png"}}},
        {"a quote that never closes ends the scan",
         "<img src=\"a.png\"><img src=\"cut.png><a href=x.html>",
         {{0, "a.png", d + "a.png"}}},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case name, since one test runs every case.
        SCOPED_TRACE(c.what);
        ExpectReferences(c.page, c.expected);
    }
}

// value is the text trimmed and lower-cased, with the apostrophe in " My'Pic.PNG " turned into a
// blank, giving "my pic.png". isStyleSheet is judged from the value's ending with any query or
// fragment set aside, so "style.css?v=3" and "print.css#media" count, "x.css.php" does not, and
// the rel attribute plays no part.
TEST(PageScannerScan, ValueIsCleanedLowerCaseAndDecidesStyleSheets) {
    const auto refs = Scan(
        "<link rel=stylesheet href=\"Style.CSS?v=3\"><link href=\"x.css.php\">"
        "<link href='print.css#media'><img src=\" My'Pic.PNG \">");
    ASSERT_EQ(refs.size(), 4u);  // the picture first: pictures are listed before links
    EXPECT_EQ(refs[0].value, "my pic.png");
    EXPECT_EQ(refs[0].text, " My'Pic.PNG ");
    EXPECT_FALSE(refs[0].isStyleSheet);
    EXPECT_EQ(refs[1].value, "style.css?v=3");
    EXPECT_TRUE(refs[1].isStyleSheet);
    EXPECT_FALSE(refs[2].isStyleSheet);
    EXPECT_TRUE(refs[3].isStyleSheet);
}

// A background attribute counts on any tag (body, td, even img) but only when backgrounds is true.
// The word in plain text, in a style block and inside a style attribute value is never taken.
// Found backgrounds share kind 4 and are listed after the picture.
TEST(PageScannerScan, BackgroundOnlyAsAnAttributeAndOnlyWhenAsked) {
    const std::string page =
        "<body BACKGROUND=\"bg.gif\"><p>background = \"text.gif\"</p>"
        "<style>p { background: url(css.gif) }</style><div style=\"background=x.gif\">"
        "<table><td background=cell.gif><img src=\"i.png\" background=\"both.gif\">";
    const std::string d = "http://ex.com/dir/";
    ExpectReferences(page, {{0, "i.png", d + "i.png"}});
    ExpectReferences(page,
                     {{0, "i.png", d + "i.png"},
                      {4, "bg.gif", d + "bg.gif"},
                      {4, "cell.gif", d + "cell.gif"},
                      {4, "both.gif", d + "both.gif"}},
                     kBase, true);
}

// With a local-path base, percent escapes are decoded ("a%20b" becomes "a b"), ".." climbs one
// directory, and both the query and the fragment are dropped even for a link. This differs from
// web bases, where links keep theirs.
TEST(PageScannerScan, LocalPathAndEmptyBases) {
    ExpectReferences(
        "<img src=\"img/a%20b.png\"><img src=\"../up.png?v=1\"><a href=\"b.html#s\">b</a>",
        {{0, "img/a%20b.png", "/home/u/pages/img/a b.png"},
         {0, "../up.png?v=1", "/home/u/up.png"},
         {1, "b.html#s", "/home/u/pages/b.html"}},
        "/home/u/pages/page.html");
    // Export scans with no base: the text is all there is.
    ExpectReferences("<img src=\"tslPic.png\">", {{0, "tslPic.png", "tslPic.png"}}, "");
}

TEST(PageScannerScan, ScansTheWholePage) {
    std::string page = "<html><body>";
    // 800000 filler bytes put the only tag far into the page, so any cut-off after a leading part
    // of the page would lose it.
    page += std::string(800000, 'x');
    page += "<img src=\"late.png\"></body>";
    const auto refs = Scan(page);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].text, "late.png");
}

TEST(PageScannerScan, ANewScanStartsAfresh) {
    CPageScanner scanner;
    // The second scan must drop the first scan's two references and its base, leaving only c.png
    // resolved against the new base.
    scanner.ScanPage("<img src=a.png><img src=b.png>", kBase, false);
    scanner.ScanPage("<img src=c.png>", "http://other.org/", false);
    ASSERT_EQ(scanner.References().size(), 1u);
    EXPECT_EQ(scanner.References()[0].location, "http://other.org/c.png");
    EXPECT_EQ(scanner.Base(), "http://other.org/");
}

// Each hostile page repeats one unfinished construct 100000 times: open tags, unclosed quotes, an
// unclosed script, unclosed comments, runs of broken and overlong entities, and links with no
// closing tag.
TEST(PageScannerScan, HostileInputStaysLinear) {
    const std::string hostile[] = {
        [] {
            std::string s;
            for (int i = 0; i < 100000; ++i) s += "<a";
            return s;
        }(),
        [] {
            std::string s;
            for (int i = 0; i < 100000; ++i) s += "<a ";
            return s;
        }(),
        [] {
            std::string s;
            for (int i = 0; i < 100000; ++i) s += "<a href=\"";
            return s;
        }(),
        [] {
            std::string s;
            for (int i = 0; i < 100000; ++i) s += "<a href='x'";
            return s;
        }(),
        [] {
            std::string s;
            for (int i = 0; i < 100000; ++i) s += "<script><title>";
            return s;
        }(),
        [] {
            std::string s;
            for (int i = 0; i < 100000; ++i) s += "<!--<img src=x>";
            return s;
        }(),
        [] {
            std::string s;
            for (int i = 0; i < 100000; ++i) s += "&&&#x&#9999999999<<";
            return s;
        }(),
        [] {
            // Links whose text never ends: each must not search the rest of the page again.
            std::string s;
            for (int i = 0; i < 100000; ++i) s += "<a href=x>";
            return s;
        }(),
    };
    // Each page takes milliseconds; rescanning the rest of the page at every tag would
    // take minutes.
    for (std::size_t i = 0; i < std::size(hostile); ++i) {
        const std::string& page = hostile[i];
        const auto start = std::chrono::steady_clock::now();
        CPageScanner scanner;
        // Backgrounds on and every reference marked below, so that scanning, rewriting, link
        // collection and title reading all run against the same page inside the time limit.
        scanner.ScanPage(page, kBase, true);
        for (auto& r : scanner.References()) {
            r.replace = true;
            r.replacement = "tsl@TESSELYLINKATTATCH@x";
        }
        scanner.RewritePage(page);
        CollectLinks(page, kBase);
        GetHtmlTitle(page);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Three seconds leaves wide room over milliseconds while still catching work that grows
        // with the square of the page size.
        EXPECT_LT(seconds, 3.0) << "hostile page " << i << ": " << page.substr(0, 20);
    }
}

TEST(PageScannerScan, OddBytesAreKept) {
    // The array keeps the embedded NUL bytes; sizeof raw - 1 drops only the final terminator, and
    // the string is built with that explicit length so it does not stop at the first NUL.
    const char raw[] = "<img src=\"a\0b\xFF.png\"><a href=x\0y>";
    const std::string page(raw, sizeof raw - 1);
    const auto refs = Scan(page);
    ASSERT_EQ(refs.size(), 2u);
    // The length 8 is given because a C string constructor would stop at the NUL after "a".
    EXPECT_EQ(refs[0].text, std::string("a\0b\xFF.png", 8));
    EXPECT_EQ(refs[1].text, std::string("x\0y", 3));
}

// Scans the page, marks the references whose text is in the map, and rewrites.
std::string Rewrite(const std::string& page, const std::map<std::string, std::string>& replace) {
    CPageScanner scanner;
    // Backgrounds are on here so that background references can be marked too. RewritePage
    // replaces every whole-value occurrence of a marked text, not only the scanned positions,
    // which is why the url(a.png) inside a style attribute is rewritten as well.
    scanner.ScanPage(page, kBase, true);
    for (PageReference& r : scanner.References()) {
        auto it = replace.find(r.text);
        if (it == replace.end()) continue;
        r.replace = true;
        r.replacement = it->second;
    }
    return scanner.RewritePage(page);
}

TEST(PageScannerRewrite, Cases) {
    struct Case {
        const char* what;
        std::string page;
        std::map<std::string, std::string> replace;
        std::string expected;
    } cases[] = {
        {"only whole values",
         "<img src=\"a.png\"><p>banana.png, a.png. see a.pngx</p>",
         {{"a.png", "tslA"}},
         "<img src=\"tslA\"><p>banana.png, a.png. see a.pngx</p>"},
        {"in a style attribute and used twice",
         "<img src=\"a.png\"><div style=\"background:url(a.png)\"><img src='a.png'>"
         "<img src=a.png alt=x><img src=a.png>",
         {{"a.png", "tslA"}},
         "<img src=\"tslA\"><div style=\"background:url(tslA)\"><img src='tslA'>"
         "<img src=tslA alt=x><img src=tslA>"},
        {"unmarked references stay",
         "<img src=\"a.png\"><img src=\"b.png\">",
         {{"b.png", "tslB"}},
         "<img src=\"a.png\"><img src=\"tslB\">"},
        {"a replacement is never searched again",
         "<img src=\"a.png\"><img src=\"b.png\">",
         {{"a.png", "b.png"}, {"b.png", "c.png"}},
         "<img src=\"b.png\"><img src=\"c.png\">"},
        {"case as written",
         "<IMG SRC=\"Pic.PNG\"><img src=\"pic.png\">",
         {{"Pic.PNG", "tslP"}},
         "<IMG SRC=\"tslP\"><img src=\"pic.png\">"},
        {"values holding blanks and quotes",
         "<img src=\"my pic.png\"><img src='say \"hi\".png'><img src=pic.png>",
         {{"my pic.png", "tsl1"}, {"say \"hi\".png", "tsl2"}},
         "<img src=\"tsl1\"><img src='tsl2'><img src=pic.png>"},
        {"of two values ending together the longer",
         "<img src=\"x y\"><img src=y>",
         {{"x y", "XY"}, {"y", "Y"}},
         "<img src=\"XY\"><img src=Y>"},
        {"at the very ends of the page", "<img src=a.png", {{"a.png", "tslA"}}, "<img src=tslA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rewrite(c.page, c.replace), c.expected) << c.what;
    }
}

TEST(PageScannerRewrite, EachTextOnceWithItsFirstMarkedReplacement) {
    CPageScanner scanner;
    const std::string page = "<img src=\"a.png\"><img src=\"a.png\"><img src=\"b.png\">";
    scanner.ScanPage(page, kBase, false);
    auto& refs = scanner.References();
    ASSERT_EQ(refs.size(), 3u);
    // Only the second a.png is marked, yet both occurrences become "second". The first marked
    // replacement for a text is used everywhere that text appears, and the unmarked reference's
    // replacement is ignored.
    refs[1].replace = true;
    refs[1].replacement = "second";
    refs[0].replacement = "unmarked";
    refs[2].replace = true;
    refs[2].replacement = "b";
    EXPECT_EQ(scanner.RewritePage(page), "<img src=\"second\"><img src=\"second\"><img src=\"b\">");
}

TEST(PageScannerRewrite, HyperlinkAddressesAreProtectedAndThePlaceholderGoes) {
    // As capture does it: the picture (listed first) becomes an attachment, the
    // relative link to the same file an absolute address that carries the placeholder.
    const std::string page =
        "<a href=\"b.png\">big</a><img src=\"http://ex.com/dir/b.png\">"
        "<p>@TESSELYLINKATTATCH@</p>";
    CPageScanner scanner;
    scanner.ScanPage(page, kBase, false);
    auto& refs = scanner.References();
    ASSERT_EQ(refs.size(), 2u);
    ASSERT_EQ(refs[0].kind, PageReference::kPicture);
    refs[0].replace = true;
    refs[0].replacement = "tslb.png";
    ASSERT_EQ(refs[1].location, "http://ex.com/dir/b.png");
    const std::string& loc = refs[1].location;
    refs[1].replace = true;
    refs[1].replacement =
        loc.substr(0, loc.size() - 3) + "@TESSELYLINKATTATCH@" + loc.substr(loc.size() - 3);
    EXPECT_EQ(scanner.RewritePage(page),
              "<a href=\"http://ex.com/dir/b.png\">big</a><img src=\"tslb.png\"><p></p>");
}

// Each block mentions "pictureN.png" in plain text next to an img whose src carries an "images/"
// prefix and a query. Only the src values may change, and the run must stay quick across about ten
// megabytes.
TEST(PageScannerRewrite, TenMegabytesWithAThousandReferencesIsQuick) {
    std::string page;
    page.reserve(11 * 1000 * 1000);
    std::map<std::string, std::string> replace;
    int i = 0;
    while (page.size() < 10 * 1000 * 1000) {
        const int n = i++ % 1000;
        const std::string name =
            "images/picture" + std::to_string(n) + ".png?v=" + std::to_string(n);
        page += "<p>Some ordinary text (with parentheses) = and a few words about picture";
        page += std::to_string(n);
        page += ".png here</p><img src=\"" + name + "\" alt=\"" + std::to_string(n) + "\">\n";
        replace[name] = "tsl" + std::to_string(n) + ".png";
    }
    CPageScanner scanner;
    scanner.ScanPage(page, kBase, false);
    for (PageReference& r : scanner.References()) {
        r.replace = true;
        // Every reference has an entry in the map, because each img src text was recorded in it
        // while the page was built.
        r.replacement = replace[r.text];
    }
    const std::string out = scanner.RewritePage(page);
    // No src value with the "images/" prefix may survive the rewrite.
    EXPECT_EQ(out.find("src=\"images/"), std::string::npos);
    EXPECT_NE(out.find("<img src=\"tsl999.png\" alt=\"999\">"), std::string::npos);
}

// CollectLinks returns pairs of absolute web address and link text. Nested tags are stripped and
// line breaks trimmed from the text, and "&amp;" in an address is decoded. Anchors, mailto,
// javascript, ftp, backslash and href-less links are skipped, as is anything inside comments. A
// link that never closes takes the rest of the selection as its text ("tail").
TEST(PageScannerLinks, CollectsHttpLinksWithTheirTexts) {
    const std::string selection =
        "<a href=\"one.html\">One</a> <A HREF='Two.HTML'><b><i>Two</i></b></A>"
        "<a href=\"#x\">anchor</a><a href=\"mailto:a@b.org\">m</a><a href=\"javascript:x()\">j</a>"
        "<a href=\"ftp://f.org/x\">f</a><a href=\"\\\">b</a>"
        "<a href=\"http://Abs.example/Q\">\r\nAbs</a>"
        "<a href=\"q?x=1&amp;y=2\" title='a>b'>Query</a><a name=n>no href</a>"
        "<!-- <a href=\"hidden.html\">h</a> --><a href=\"//cdn.org/p\">net</a><a "
        "href=last.html>tail";
    const auto links = CollectLinks(selection, kBase);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"http://ex.com/dir/one.html", "One"}, {"http://ex.com/dir/Two.HTML", "Two"},
        {"http://Abs.example/Q", "Abs"},       {"http://ex.com/dir/q?x=1&y=2", "Query"},
        {"http://cdn.org/p", "net"},           {"http://ex.com/dir/last.html", "tail"},
    };
    EXPECT_EQ(links, expected);
}

TEST(PageScannerLinks, OnlyWebAddressesCount) {
    // Relative links count only when the base is an http or https address. A local path or file:
    // base yields nothing, while an absolute https link is kept whatever the base.
    EXPECT_TRUE(CollectLinks("<a href=\"local.html\">l</a>", "/home/u/page.html").empty());
    const auto links = CollectLinks("<a href=\"local.html\">l</a>", "file:///home/u/page.html");
    EXPECT_TRUE(links.empty());
    const auto web = CollectLinks("<a href=\"https://x.org/\">x</a>", "/home/u/page.html");
    ASSERT_EQ(web.size(), 1u);
    EXPECT_EQ(web[0].first, "https://x.org/");
}

// 20000 links are opened and never closed before one shared text of a million bytes, so each
// link's text runs to the same end.
TEST(PageScannerLinks, ManyLinksSharingOneHugeTextStayBounded) {
    std::string selection;
    for (int i = 0; i < 20000; ++i) selection += "<a href=x.html>";
    selection += std::string(1000000, 'y');
    selection += "</a>";
    const auto links = CollectLinks(selection, kBase);
    ASSERT_EQ(links.size(), 20000u);
    // Nested tags are dropped, so every link shows the same (shortened) text.
    EXPECT_EQ(links.front().second, std::string(1000, 'y'));
    EXPECT_EQ(links.back().second, std::string(1000, 'y'));
}

}  // namespace
}  // namespace tessely
