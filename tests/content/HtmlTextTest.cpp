/*
 * Tests the HTML text helpers. GetHtmlTitle and DecodeHtmlEntities pull a page title and turn
 * character references into UTF-8. The UTF-16LE page functions add or check a two-byte byte order
 * mark and convert between UTF-8 and UTF-16LE units. Each table pairs an input with the exact
 * bytes expected.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/HtmlText.h"

namespace tessely {
namespace {

// The cases expect the title tag to be matched without regard to case and only as a whole name,
// with quoted attribute values and comments skipped. Whitespace runs, including no-break spaces,
// collapse and are trimmed. Bad numeric references become replacement characters, unknown or
// unterminated ones stay as written, and markup inside the title is kept as text. A missing or
// unclosed title gives an empty string.
TEST(HtmlTitle, Cases) {
    struct Case {
        const char* html;
        const char* title;
    } cases[] = {
        {"<html><head><TITLE>My Page</TITLE></head>", "My Page"},
        {"<title lang=\"en\">\n  Tom &amp; Jerry\t&lt;3  </title>", "Tom & Jerry <3"},
        {"<title data-x='a>b'>Quoted</title>", "Quoted"},
        {"<titlex>no</titlex><title>yes</title>", "yes"},
        {"<!-- <title>commented</title> --><title>real</title>", "real"},
        {"<title>caf&#233; &#x263A;&nbsp;&nbsp;x&#39;s &quot;q&quot;</title>",
         "caf\xC3\xA9 \xE2\x98\xBA x's \"q\""},
        {"<title>&#0;&#xD800;&#99999999999;</title>", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"<title>&bogus; &amp &#x;</title>", "&bogus; &amp &#x;"},
        {"<title>A <b>B</b></title>", "A <b>B</b>"},  // the title holds text only
        {"<title></title>", ""},
        {"<title>never closed", ""},
        {"no title here", ""},
        {"<title", ""},
    };
    // Streaming the input after a failure names the row that broke.
    for (const auto& c : cases) EXPECT_EQ(GetHtmlTitle(c.html), c.title) << c.html;
}

TEST(HtmlEntities, DecodesTheCommonOnes) {
    EXPECT_EQ(DecodeHtmlEntities("a?x=1&amp;y=2&apos;&gt;&#65;&#x42;"), "a?x=1&y=2'>AB");
    // Only a complete "&amp;" is decoded. The first '&', the ';' after it and the empty "&;" all
    // stay as written.
    EXPECT_EQ(DecodeHtmlEntities("&&amp;;&;"), "&&;&;");
    // A code point above the 16-bit range becomes a four-byte UTF-8 sequence.
    EXPECT_EQ(DecodeHtmlEntities("&#128512;"), "\xF0\x9F\x98\x80");
}

TEST(Utf16Page, RoundTrip) {
    // a, e acute, euro sign, and an emoji that needs a surrogate pair.
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    // Utf8ToUtf16LePage puts the byte order mark first. That is why the page is cut by two bytes
    // before it is converted back.
    const std::string page = Utf8ToUtf16LePage(utf8);
    // 12 bytes: 2 for the mark, 2 for each of the three units below U+10000, and 4 for the
    // surrogate pair. The length is given explicitly because the data holds zero bytes.
    const std::string expected(
        "\xFF\xFE"
        "a\0"
        "\xE9\0"
        "\xAC\x20"
        "\x3D\xD8\x00\xDE",
        12);
    EXPECT_EQ(page, expected);
    EXPECT_TRUE(IsUtf16LePage(page));
    EXPECT_EQ(Utf16LePageToUtf8(std::string_view(page).substr(2)), utf8);
}

// Malformed UTF-8 becomes U+FFFD, written little-endian as FD FF. A sequence cut short gives one
// replacement. Each byte of a surrogate, overlong or out-of-range sequence gives its own
// replacement.
TEST(Utf16Page, InvalidBytesBecomeReplacementCharacters) {
    const std::string fffd("\xFD\xFF", 2);
    auto units = [](std::string_view page) { return page.substr(2); };
    struct Case {
        std::string utf8;
        std::string utf16;
    } cases[] = {
        {"a\xFF"
         "b",
         std::string("a\0", 2) + fffd + std::string("b\0", 2)},
        {"\xE2\x82", fffd},                               // cut short: one for the sequence
        {"\xF0\x9F\x98", fffd},                           // the same for four bytes
        {"\xED\xA0\x80", fffd + fffd + fffd},             // an encoded surrogate is no character
        {"\xC0\xAF", fffd + fffd},                        // overlong
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(units(Utf8ToUtf16LePage(c.utf8)), c.utf16);
    }
    // One byte is too short to hold the mark, and text without the mark is not taken as a UTF-16LE
    // page.
    EXPECT_FALSE(IsUtf16LePage("\xFF"));
    EXPECT_FALSE(IsUtf16LePage("<html>"));
    // A lone last byte is not dropped silently.
    EXPECT_EQ(Utf16LePageToUtf8(std::string_view("A\0B", 3)), "A\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tessely
