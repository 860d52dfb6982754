/*
 * Tests the tessely: link formats. Note links are "tessely:<id>", optionally followed by "=
 * title". Command links are "tessely:command/<token>/<word>", and open links wrap any address. The
 * file also checks the status page, which escapes inserted text and gives its command links a
 * token, and RemapNoteLinks, which renumbers note links inside page tags. Most tests are tables of
 * inputs and expected parse results.
 */
#include <gtest/gtest.h>

#include <optional>

#include "content/NoteLinks.h"

namespace tessely {
namespace {

TEST(NoteLinksTest, ParsesNoteLinks) {
    struct Case {
        const char* what;
        const char* address;
        std::optional<std::uint32_t> id;
    };
    // The scheme's case is ignored and %20 is decoded. The ID ends at a blank or '='. It must fit
    // in 32 bits, so 4294967295 is accepted and one more is refused. Signs, empty IDs and trailing
    // letters give no ID.
    const Case cases[] = {
        {"as the link dialog writes it", "tessely:42 = My note", 42},
        {"scheme in capitals, ID alone", "TESSELY:42", 42},
        {"blanks escaped by the browser", "tessely:42%20=%20My%20note", 42},
        {"title holding another number", "tessely:7=tessely:9", 7},
        {"largest ID", "tessely:4294967295", 4294967295u},
        {"one past the largest ID", "tessely:4294967296", std::nullopt},
        {"far too long", "tessely:99999999999999999999999", std::nullopt},
        {"nothing before the =", "tessely:= 42", std::nullopt},
        {"empty", "tessely:", std::nullopt},
        {"negative", "tessely:-5", std::nullopt},
        {"signed", "tessely:+5", std::nullopt},
        {"digits then garbage", "tessely:42abc", std::nullopt},
        {"a command link is no note link", "tessely:command/ab12/ImporteNow", std::nullopt},
        {"another scheme", "http://tessely:42", std::nullopt},
        {"scheme alone without colon", "tessely42", std::nullopt},
        {"prefix of the scheme", "tess:42", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseNoteLink(c.address), c.id) << c.what << ": " << c.address;
    }
}

TEST(NoteLinksTest, MadeNoteLinksParseBack) {
    // The title is kept verbatim after " = ", even when it holds '=' itself. Parsing stops at the
    // first '='.
    EXPECT_EQ(MakeNoteLink(42, "Title = with equals"), "tessely:42 = Title = with equals");
    EXPECT_EQ(ParseNoteLink(MakeNoteLink(123456, "x")), 123456u);
}

TEST(NoteLinksTest, CommandWordsIgnoreCaseAndRoundTrip) {
    // Word lookup ignores case but not a trailing blank.
    EXPECT_EQ(FindCommandWord("importenow"), BrowserCommand::kImportNow);
    EXPECT_EQ(FindCommandWord("SHEDULEALLDELETENOTES"), BrowserCommand::kScheduledAllDeleteNotes);
    EXPECT_FALSE(FindCommandWord("GoItemID"));
    EXPECT_FALSE(FindCommandWord("ImporteNow "));
    EXPECT_FALSE(FindCommandWord(""));
    // Walks every enum value from 0 to kOpenWithDefault; each must survive make-then-parse with
    // its word and token.
    for (int i = 0; i <= static_cast<int>(BrowserCommand::kOpenWithDefault); ++i) {
        auto command = static_cast<BrowserCommand>(i);
        auto link = ParseCommandLink(MakeCommandLink("f00d", command));
        ASSERT_TRUE(link) << CommandWord(command);
        EXPECT_EQ(link->command, command);
        EXPECT_EQ(link->token, "f00d");
    }
}

TEST(NoteLinksTest, RefusesMalformedCommandLinks) {
    // Refused in order: empty token, unknown word, missing token, token holding %22, another
    // scheme, and a bare word.
    for (const char* address :
         {"tessely:command//ImporteNow", "tessely:command/ab/Nothing", "tessely:command/ImporteNow",
          "tessely:command/a%22b/ImporteNow", "http://x/command/ab/ImporteNow", "ImporteNow"}) {
        EXPECT_FALSE(ParseCommandLink(address)) << address;
    }
}

// The wrapped link holds none of blank, quote, '&', '<', '>', apostrophe or '#', yet parses back
// to the exact address. A note link is not an open link.
TEST(NoteLinksTest, OpenLinksCarryAnyAddress) {
    std::string address = "http://example.com/a b?x=1&y=\"2\"#top";
    std::string link = MakeOpenLink(address);
    EXPECT_EQ(link.find_first_of(" \"&<>'#"), std::string::npos) << link;
    EXPECT_EQ(ParseOpenLink(link), address);
    EXPECT_FALSE(ParseOpenLink("tessely:42"));
}

TEST(NoteLinksTest, StatusTextsOfImportStates) {
    EXPECT_EQ(StatusTextId(1), 33089);
    EXPECT_EQ(StatusTextId(2), 33062);
    EXPECT_EQ(StatusTextId(3), 33063);
    EXPECT_EQ(StatusTextId(6), 33104);
    // States without a text, including negative ones, give 0.
    for (int state : {0, 4, 5, 7, -1}) EXPECT_EQ(StatusTextId(state), 0) << state;
}

TEST(NoteLinksTest, StatusPageEscapesHostileAddressAndTokensItsCommands) {
    const std::string format =
        "<p><a href=\"tsl%s\">%s</a></p><p>%s</p>"
        "<a href=\"ImporteNow\">now</a> <a href='deletethenote'>delete</a> "
        "<a href=\"http://example.com/\">help</a> 100%%";
    const std::string hostile = "http://evil/\"><script>alert(1)</script><a href=\"ImporteNow";
    const std::string error = "<img src=x onerror=alert(2)>";
    // The format's three %s take the address, the address again, and the error. The "tsl%s" href
    // is replaced by the address's open link. Each command-word href gains the token, with
    // deletethenote written as DeleteTheNote and its apostrophes kept, and %% becomes %.
    std::string page = BuildStatusPage(format, hostile, error, "c0ffee");

    EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<img"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;img src=x onerror=alert(2)&gt;"), std::string::npos) << page;
    // The address's own link opens it, with every special character encoded.
    EXPECT_NE(page.find("href=\"" + MakeOpenLink(hostile) + "\""), std::string::npos) << page;
    // The page's command links carry the token; the word hidden in the address does not.
    EXPECT_NE(page.find("href=\"tessely:command/c0ffee/ImporteNow\""), std::string::npos) << page;
    EXPECT_NE(page.find("href='tessely:command/c0ffee/DeleteTheNote'"), std::string::npos) << page;
    EXPECT_NE(page.find("href=\"http://example.com/\""), std::string::npos) << page;
    EXPECT_NE(page.find("100%"), std::string::npos);
    EXPECT_NE(page.find("Content-Security-Policy"), std::string::npos);
}

TEST(NoteLinksTest, StatusPageSurvivesFormatWithTooManyArguments) {
    // Trace: "%s %s %s %s %d" with "a", "b" and "t" fills a, a and b. The fourth %s gets nothing
    // and %d is left as written, giving "a a b  %d".
    std::string page = BuildStatusPage("%s %s %s %s %d", "a", "b", "t");
    EXPECT_NE(page.find("a a b  %d"), std::string::npos) << page;
}

}  // namespace
}  // namespace tessely

// Returns true only when something changed. Only href values inside tags count, in any case and
// with or without quotes. %20 and leading blanks are kept around the ID, and 0004 loses its zeros
// to become 40. A "7" in the title is not touched, and '>' inside a quoted value does not end the
// tag. Links inside comments and scripts stay, as do unfinished attributes.
TEST(NoteLinksTest, RemapChangesOnlyTheIdsOfLinksInTags) {
    // 4 -> 40 and 7 -> 70; 9 maps to nothing and stays.
    auto newId = [](std::uint32_t id) -> std::optional<std::uint32_t> {
        if (id == 4) return 40;
        if (id == 7) return 70;
        return std::nullopt;
    };
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {R"(<a href="tessely:4 = Four">x</a>)", R"(<a href="tessely:40 = Four">x</a>)"},
        {R"(<A HREF='TESSELY:7'>x</A>)", R"(<A HREF='TESSELY:70'>x</A>)"},
        {R"(<a href=tessely:4>x</a>)", R"(<a href=tessely:40>x</a>)"},
        {R"(<a href="tessely:%204%20=%20Four">)", R"(<a href="tessely:%2040%20=%20Four">)"},
        {R"(<a title="x > y" href=" tessely: 0004 = 7">)",
         R"(<a title="x > y" href=" tessely: 40 = 7">)"},
        // Links to notes that were not copied, other schemes, the page's text, comments and
        // scripts stay as they are.
        {R"(<a href="tessely:9">)", nullptr},
        {R"(<a href="https://tessely:4">)", nullptr},
        {R"(<p>tessely:4 is written &lt;a href="tessely:4"&gt;</p>)", nullptr},
        {R"(<!-- <a href="tessely:4"> --><a href="tessely:7">)",
         R"(<!-- <a href="tessely:4"> --><a href="tessely:70">)"},
        {R"(<script>s = "<a href='tessely:4'>";</script><a href="tessely:4">)",
         R"(<script>s = "<a href='tessely:4'>";</script><a href="tessely:40">)"},
        {R"(<a href="tessely:4)", nullptr},
        {"<a href=", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::string html = c.in;
        EXPECT_EQ(tessely::RemapNoteLinks(html, newId), c.out != nullptr) << c.in;
        EXPECT_EQ(html, c.out ? c.out : c.in);
    }
}
