/*
 * Checks ScanCss and RewriteCss against tables of CSS snippets. ScanCss yields each reference with
 * its decoded address, whether it belongs to @import, the quote used, and the position and length
 * of the address as written. RewriteCss writes the replacement of each reference marked replace
 * back at that spot. The rewrite test scans its own output again, so the escaping done by
 * RewriteCss and the decoding done by ScanCss are checked against each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/CssScanner.h"

namespace tessely {
namespace {

// quote is 0 for a bare url() or @import url().
struct Found {
    std::string url;
    bool isImport;
    char quote;
};

TEST(CssScanner, FindsAddressesWhereTheyAreWritten) {
    struct Case {
        std::string css;
        std::vector<Found> expected;
    };
    const std::vector<Case> cases = {
        {"a{background:url(../img/bg.png) no-repeat}", {{"../img/bg.png", false, 0}}},
        {"a{background:URL( \"a b.png\" )}", {{"a b.png", false, '"'}}},
        {"a{b:url('x.png?v=1#f')}", {{"x.png?v=1#f", false, '\''}}},
        {"@import \"more.css\";", {{"more.css", true, '"'}}},
        {"@IMPORT url(more.css) screen;", {{"more.css", true, 0}}},
        {"@import/**/'q.css' print;", {{"q.css", true, '\''}}},
        {"@font-face{src:url(f.woff2) format(\"woff2\"),url(f.woff) format('woff')}",
         {{"f.woff2", false, 0}, {"f.woff", false, 0}}},
        // Escapes are decoded; the address still stands where it was written.
        {"a{b:url(a\\(1\\).png)}", {{"a(1).png", false, 0}}},
        {"a{b:url(\"\\61 .png\")}", {{"a.png", false, '"'}}},
        // Passed over: data:, the document itself, empty, comments, strings, other names.
        {"a{b:url(data:image/png;base64,AAAA)}c{d:url(\"DATA:x\")}", {}},
        {"a{filter:url(#blur)}b{c:url()}d{e:url('')}", {}},
        {"/* url(c.png) @import 'x.css'; */a{content:\"url(s.png)\"}", {}},
        {"a{b:my-url(x.png)}@imports 'y.css';", {}},
        // Invalid for a browser too: a blank or a quote inside a bare address.
        {"a{b:url(a b.png)}c{d:url(a\"b.png)}", {}},
        {"a{b:url(unterminated.png", {{"unterminated.png", false, 0}}},
        {"a{content:'unterminated}\nb{c:url(z.png)}", {{"z.png", false, 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<CssReference> refs = ScanCss(c.css);
        ASSERT_EQ(refs.size(), c.expected.size()) << c.css;
        for (std::size_t i = 0; i < refs.size(); ++i) {
            EXPECT_EQ(refs[i].url, c.expected[i].url) << c.css;
            EXPECT_EQ(refs[i].isImport, c.expected[i].isImport) << c.css;
            EXPECT_EQ(refs[i].quote, c.expected[i].quote) << c.css;
            // position and length cover the address as written inside url( ) or its quotes. With
            // escapes, the written text, such as a\(1\).png, differs from the decoded url
            // a(1).png, so only escape-free addresses are compared.
            const std::string written = c.css.substr(refs[i].position, refs[i].length);
            if (written.find('\\') == std::string::npos) {
                EXPECT_EQ(written, refs[i].url) << c.css;
            }
        }
    }
}

TEST(CssScanner, RewriteReplacesOnlyMarkedAddressesAndEscapesThem) {
    struct Case {
        std::string css;
        std::vector<std::string> replacements;  // empty: left as written
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"@import 'a.css';b{c:url(x.png)}d{e:url(\"x.png\")}",
         {"tsla.css", "", "tslx.png"},
         "@import 'tsla.css';b{c:url(x.png)}d{e:url(\"tslx.png\")}"},
        // A key may hold characters a bare url() or a string must escape.
        {"a{b:url(p.png)}c{d:url('q.png')}",
         {"tslp(1).png", "tslq'1.png"},
         "a{b:url(tslp\\(1\\).png)}c{d:url('tslq\\'1.png')}"},
        {"a{b:url(a\\(1\\).png)}", {"tsla_1.png"}, "a{b:url(tsla_1.png)}"},
    };
    for (const Case& c : cases) {
        std::vector<CssReference> refs = ScanCss(c.css);
        ASSERT_EQ(refs.size(), c.replacements.size()) << c.css;
        for (std::size_t i = 0; i < refs.size(); ++i) {
            // An empty replacement leaves a reference untouched. In the first case the bare x.png
            // stays while the quoted one is replaced, so rewriting goes by position and not by
            // address.
            refs[i].replace = !c.replacements[i].empty();
            refs[i].replacement = c.replacements[i];
        }
        const std::string rewritten = RewriteCss(c.css, refs);
        EXPECT_EQ(rewritten, c.expected);
        // Read back, the new addresses are exactly the replacements.
        const std::vector<CssReference> again = ScanCss(rewritten);
        ASSERT_EQ(again.size(), refs.size()) << rewritten;
        for (std::size_t i = 0; i < refs.size(); ++i) {
            if (refs[i].replace) {
                EXPECT_EQ(again[i].url, refs[i].replacement) << rewritten;
            }
        }
    }
}

}  // namespace
}  // namespace tessely
