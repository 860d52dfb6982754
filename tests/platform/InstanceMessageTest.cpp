/*
 * Pins down the InstanceMessage wire format: each message encodes to one line of JSON ending in a
 * line feed, and Decode turns a line back into an equal message or refuses it with an error text.
 * The tests fix the exact encoded bytes and check the round trip. They also feed Decode the looser
 * JSON other senders may write, a long list of malformed lines with their expected reasons, and
 * inputs exactly at the nesting and length limits. Encode returns an empty string when a text is
 * not UTF-8 or when the line would exceed kMaxLineBytes.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/InstanceMessage.h"

namespace tessely {
// Failures show the message as its line.
void PrintTo(const InstanceMessage& message, std::ostream* out) { *out << message.Encode(); }
}  // namespace tessely

using tessely::InstanceMessage;

namespace {

// One row: a message built by a factory function and the exact line it must encode to.
struct EncodeCase {
    const char* name;
    InstanceMessage message;
    std::string line;
};

// The bytes every sender writes, members in name order as the first versions of the
// application wrote them; an older instance and a newer sender must agree on them.
TEST(InstanceMessageTest, EncodesTheAgreedBytes) {
    const std::vector<EncodeCase> cases = {
        {"show", InstanceMessage::MakeShow(), "{\"kind\":\"show\"}\n"},
        {"open with switches",
         InstanceMessage::MakeOpen({"/home/u/Notes.tsl", "/home/u/\xC3\x9C \"q\".tsl"},
                                   {"-Automation"}),
         "{\"arguments\":[\"-Automation\"],\"kind\":\"open\",\"paths\":[\"/home/u/Notes.tsl\","
         "\"/home/u/\xC3\x9C \\\"q\\\".tsl\"]}\n"},
        {"open, nothing else", InstanceMessage::MakeOpen({"/a.tsl"}),
         "{\"arguments\":[],\"kind\":\"open\",\"paths\":[\"/a.tsl\"]}\n"},
        {"page", InstanceMessage::MakeAddNoteFromIE("https://e.org/a?b=c&d", "A page", -3),
         "{\"kind\":\"AddNoteFromIE\",\"title\":\"A page\",\"type\":-3,"
         "\"url\":\"https://e.org/a?b=c&d\"}\n"},
        {"page as the browser shows it",
         InstanceMessage::MakeAddNoteFromIE("https://e.org/", "T", 0, "<p class=\"x\">1</p>"),
         "{\"kind\":\"AddNoteFromIE\",\"page\":\"<p class=\\\"x\\\">1</p>\",\"title\":\"T\","
         "\"type\":0,\"url\":\"https://e.org/\"}\n"},
        {"selection: control characters escaped, the rest as it is",
         InstanceMessage::MakeAddSelectFromIE(
             "u", std::string("a\x01\x1f\x7f\b\f\n\r\t\\/", 11) + "\xE2\x80\xA8\xF0\x9F\x98\x80",
             std::string("<p>\0</p>", 8)),
         "{\"html\":\"<p>\\u0000</p>\",\"kind\":\"AddSelectFromIE\",\"title\":\"a\\u0001\\u001f"
         "\x7f\\b\\f\\n\\r\\t\\\\/\xE2\x80\xA8\xF0\x9F\x98\x80\",\"url\":\"u\"}\n"},
        {"files", InstanceMessage::MakeAddNotesFromFiles({"/tmp/a b.pdf", "/c"}),
         "{\"kind\":\"AddNotesFromFiles\",\"paths\":[\"/tmp/a b.pdf\",\"/c\"]}\n"},
        {"start import", InstanceMessage::MakeStartImport(), "{\"kind\":\"StartImport\"}\n"},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message.Encode(), c.line);
        // Decoding the expected line must give back the same message, so the encoder and decoder
        // agree on these bytes.
        const std::optional<InstanceMessage> decoded = InstanceMessage::Decode(c.line);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, c.message);
    }
}

TEST(InstanceMessageTest, EveryTextSurvivesTheTrip) {
    std::string allBytes;
    // Every ASCII byte from 1 to 127, covering each escape and each character that passes through.
    for (int c = 1; c < 0x80; ++c) allBytes += static_cast<char>(c);
    // The messages reach the extremes: two NUL characters, a megabyte of quotes that each double
    // in the line, empty texts, both ends of the 32-bit type range, and empty or backslash
    // arguments.
    const std::vector<InstanceMessage> messages = {
        InstanceMessage::MakeAddSelectFromIE(allBytes, std::string("\0\0", 2),
                                             std::string(1 << 20, '"')),
        InstanceMessage::MakeAddNoteFromIE("", "", 2147483647),
        InstanceMessage::MakeAddNoteFromIE("u", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF\xC2\x80",
                                           -2147483647 - 1),
        InstanceMessage::MakeOpen({"/"}, {"", "\\", "\xE2\x82\xAC"}),
    };
    for (const InstanceMessage& message : messages) {
        const std::string line = message.Encode();
        // A non-empty line shows that none of these texts made Encode give up.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.find('\n'), line.size() - 1);  // one message, one line
        std::string error;
        // Passing an error string puts the decoder's reason into the failure message.
        const std::optional<InstanceMessage> decoded = InstanceMessage::Decode(line, &error);
        ASSERT_TRUE(decoded.has_value()) << error;
        EXPECT_EQ(*decoded, message);
    }
}

struct DecodeCase {
    const char* name;
    std::string line;
    InstanceMessage expected;
};

TEST(InstanceMessageTest, ReadsWhatOtherSendersWrite) {
    // Builds the AddNoteFromIE message with url "u" that most cases expect, varying only the
    // title. The type is left at the factory default, which an absent "type" member and -0 both
    // decode to.
    const auto page = [](std::string title) {
        return InstanceMessage::MakeAddNoteFromIE("u", std::move(title));
    };
    // The duplicate row shows that an earlier member of the wrong type, "url":7, is not an error
    // when a later member replaces it. The float row shows that "type" may carry a fraction point
    // or exponent as long as its value is whole.
    const std::vector<DecodeCase> cases = {
        {"spaces and CRLF", " \t{ \"kind\" : \"show\" }\r\n", InstanceMessage::MakeShow()},
        {"byte order mark", "\xEF\xBB\xBF{\"kind\":\"show\"}", InstanceMessage::MakeShow()},
        {"members in any order, optional ones left out",
         "{\"url\":\"u\",\"kind\":\"AddNoteFromIE\"}", page("")},
        {"unknown members of every shape",
         "{\"v\":2,\"kind\":\"AddNoteFromIE\",\"x\":{\"a\":[1,{\"b\":null}],\"c\":{}},"
         "\"y\":[[],[true,false]],\"z\":-0.5e+3,\"url\":\"u\",\"w\":\"\\u00e9\"}",
         page("")},
        {"a member twice: the last counts",
         "{\"kind\":\"format\",\"kind\":\"AddNoteFromIE\",\"url\":7,\"url\":\"u\"}", page("")},
        {"escaped member name", "{\"\\u006bind\":\"show\"}", InstanceMessage::MakeShow()},
        {"simple escapes", R"({"kind":"AddNoteFromIE","url":"u","title":"\"\\\/\b\f\n\r\t"})",
         page("\"\\/\b\f\n\r\t")},
        {"\\u escapes in either case, NUL kept",
         R"({"kind":"AddNoteFromIE","url":"u","title":"\u00E9\u00e9\u20ac\u0000"})",
         page(std::string("\xC3\xA9\xC3\xA9\xE2\x82\xAC\0", 8))},
        {"surrogate pair", R"({"kind":"AddNoteFromIE","url":"u","title":"\ud83d\ude00"})",
         page("\xF0\x9F\x98\x80")},
        {"lone surrogates become U+FFFD",
         R"({"kind":"AddNoteFromIE","url":"u","title":"\ud800x\udc00\ud83d\u0041"})",
         page("\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD"
              "A")},
        {"type written as a float", R"({"kind":"AddNoteFromIE","url":"u","type":3.0e0})",
         InstanceMessage::MakeAddNoteFromIE("u", "", 3)},
        {"type minus zero", R"({"kind":"AddNoteFromIE","url":"u","type":-0})", page("")},
        {"open without arguments", R"({"kind":"open","paths":["/a"]})",
         InstanceMessage::MakeOpen({"/a"})},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The error text is printed only when decoding fails, to show which rule rejected the
        // line.
        const std::optional<InstanceMessage> decoded = InstanceMessage::Decode(c.line, &error);
        ASSERT_TRUE(decoded.has_value()) << error;
        EXPECT_EQ(*decoded, c.expected);
    }
}

struct RefuseCase {
    const char* name;
    std::string line;
    const char* reason;  // part of the error text
};

TEST(InstanceMessageTest, RefusesLinesWithTheReason) {
    // Each bad-text row appends its string value to this prefix, so the only fault in the line
    // lies in the title.
    const std::string page = R"({"kind":"AddNoteFromIE","url":"u","title":)";
    std::string deepObjects;
    // 5000 opening objects that are never closed must be refused for depth, not for the missing
    // closing braces.
    for (int i = 0; i < 5000; ++i) deepObjects += "{\"a\":";
    // Reasons are matched as fragments, so each row also checks that the right rule fired, not
    // merely that decoding failed. Path checks treat relative, empty and NUL-containing paths, and
    // paths starting with ':', as not absolute. UTF-8 is checked in every string, including
    // unknown members and member names. In the leading-zero row, 0 is read as a complete number,
    // so the '1' after it is what is reported.
    const std::vector<RefuseCase> cases = {
        {"empty", "", "not a JSON object"},
        {"not JSON", "show\n", "not a JSON object"},
        {"binary garbage", std::string("\0\xff\xfe{\x01", 5), "not a JSON object"},
        {"array", "[\"show\"]", "not a JSON object"},
        {"no kind", "{}", "missing \"kind\""},
        {"kind not text", "{\"kind\":5}", "\"kind\" is not text"},
        {"unknown kind", "{\"kind\":\"format-disk\"}", "unknown kind"},
        {"kind in wrong case", "{\"kind\":\"SHOW\"}", "unknown kind"},
        {"open without paths", "{\"kind\":\"open\"}", "missing \"paths\""},
        {"paths not a list", R"({"kind":"open","paths":"/a"})", "is not a list"},
        {"path not text", R"({"kind":"open","paths":["/a",7]})", "other than text"},
        {"relative path", R"({"kind":"open","paths":["a.tsl"]})", "not absolute"},
        {"Qt resource path", R"({"kind":"open","paths":[":/a.tsl"]})", "not absolute"},
        {"empty path", R"({"kind":"open","paths":[""]})", "not absolute"},
        {"NUL in path", R"({"kind":"AddNotesFromFiles","paths":["/a\u0000/etc/passwd"]})",
         "not absolute"},
        {"arguments not texts", R"({"kind":"open","paths":["/a"],"arguments":[{}]})",
         "other than text"},
        {"page without url", R"({"kind":"AddNoteFromIE"})", "missing \"url\""},
        {"url not text", R"({"kind":"AddNoteFromIE","url":[]})", "\"url\" is not text"},
        {"type as text", R"({"kind":"AddNoteFromIE","url":"u","type":"3"})", "whole number"},
        {"type fraction", R"({"kind":"AddNoteFromIE","url":"u","type":2.5})", "whole number"},
        {"type beyond 32 bits", R"({"kind":"AddNoteFromIE","url":"u","type":2147483648})",
         "whole number"},
        {"type beyond a double", R"({"kind":"AddNoteFromIE","url":"u","type":1e400})",
         "whole number"},
        {"html not text", R"({"kind":"AddSelectFromIE","url":"u","html":null})", "not text"},
        {"files without paths", R"({"kind":"AddNotesFromFiles"})", "missing \"paths\""},
        {"two lines", "{\"kind\":\"show\"}\n{\"kind\":\"show\"}\n", "more than one line"},
        {"more after the object", "{\"kind\":\"show\"} x", "more after the object"},
        {"two objects", "{\"kind\":\"show\"}{}", "more after the object"},
        {"unknown escape", page + R"("\x"})", "bad escape"},
        {"short \\u escape", page + R"("\u12"})", "bad escape"},
        {"\\u escape with a non-hex digit", page + R"("\u00g0"})", "bad escape"},
        {"backslash at the end", page + "\"\\", "bad escape"},
        {"raw control character", page + "\"a\tb\"}", "control character"},
        {"cut UTF-8 sequence", page + "\"\xC3\"}", "not UTF-8"},
        {"overlong UTF-8", page + "\"\xC0\xAF\"}", "not UTF-8"},
        {"overlong three bytes", page + "\"\xE0\x80\xAF\"}", "not UTF-8"},
        {"UTF-8 surrogate", page + "\"\xED\xA0\x80\"}", "not UTF-8"},
        {"above U+10FFFF", page + "\"\xF4\x90\x80\x80\"}", "not UTF-8"},
        {"Latin-1 byte", page + "\"caf\xE9\"}", "not UTF-8"},
        {"bad UTF-8 in an unknown member", "{\"kind\":\"show\",\"x\":\"\xFF\"}", "not UTF-8"},
        {"bad UTF-8 in a member name", "{\"kind\":\"show\",\"\xFF\":1}", "not UTF-8"},
        {"leading zero", R"({"kind":"show","x":01})", "expected ',' or '}'"},
        {"number without digits", R"({"kind":"show","x":-})", "bad number"},
        {"fraction without digits", R"({"kind":"show","x":1.})", "bad number"},
        {"exponent without digits", R"({"kind":"show","x":[1e]})", "bad number"},
        {"misspelt literal", R"({"kind":"show","x":tru})", "expected a value"},
        {"trailing comma in object", R"({"kind":"show",})", "expected a member name"},
        {"trailing comma in list", R"({"kind":"show","x":[1,]})", "expected a value"},
        {"missing colon", R"({"kind" "show"})", "expected ':'"},
        {"unquoted name", R"({kind:"show"})", "expected a member name"},
        {"bracket mismatch", R"({"kind":"show","x":[{]}})", "expected a member name"},
        {"list closed by a brace", R"({"kind":"show","x":[1}})", "closing bracket"},
        {"deep nesting", "{\"kind\":\"show\",\"x\":" + std::string(100000, '['),
         "nested too deeply"},
        {"deep objects", "{\"kind\":\"show\",\"x\":" + deepObjects, "nested too deeply"},
        {"deep nesting inside paths", R"({"kind":"open","paths":[)" + std::string(2000, '['),
         "nested too deeply"},
    };
    for (const RefuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(InstanceMessage::Decode(c.line, &error).has_value());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(InstanceMessageTest, NestingLimitIsExact) {
    // The message object is the first level.
    const auto nested = [](std::size_t lists) {
        return "{\"kind\":\"show\",\"x\":" + std::string(lists, '[') + std::string(lists, ']') +
               "}";
    };
    // kMaxNesting - 1 lists inside the object make kMaxNesting levels in all, which is accepted;
    // one list more is refused.
    EXPECT_TRUE(InstanceMessage::Decode(nested(InstanceMessage::kMaxNesting - 1)).has_value());
    EXPECT_FALSE(InstanceMessage::Decode(nested(InstanceMessage::kMaxNesting)).has_value());
}

TEST(InstanceMessageTest, EveryCutOfALineIsRefused) {
    const std::string line =
        "{\"x\":{\"a\":[1,-2.5e3,true,null,\"\\u00e9\\ud83d\\ude00\"]},\"kind\":"
        "\"AddSelectFromIE\",\"url\":\"https://e.org/"
        "\xC3\xA9\",\"title\":\"T\\\"\",\"html\":\"h\"}";
    ASSERT_TRUE(InstanceMessage::Decode(line).has_value());
    // Every proper prefix, from empty to one byte short, must fail with a reason. The closing
    // brace is the last byte, so no shorter prefix is a whole object, and some cuts fall inside a
    // UTF-8 sequence or an escape.
    for (std::size_t length = 0; length < line.size(); ++length) {
        SCOPED_TRACE(length);
        std::string error;
        EXPECT_FALSE(InstanceMessage::Decode(line.substr(0, length), &error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

TEST(InstanceMessageTest, LineLimitIsExact) {
    // Unknown members are ignored, which lets the padding sit in one.
    const std::string head = "{\"kind\":\"StartImport\",\"pad\":\"";
    const std::string tail = "\"}";
    // fill is chosen so that head, padding and tail add up to exactly kMaxLineBytes.
    const std::size_t fill = InstanceMessage::kMaxLineBytes - head.size() - tail.size();
    const std::string atLimit = head + std::string(fill, 'a') + tail;
    // The CRLF after the object is not counted against the limit.
    EXPECT_TRUE(InstanceMessage::Decode(atLimit + "\r\n").has_value());
    std::string error;
    // One byte more is refused, with exactly this error.
    EXPECT_FALSE(InstanceMessage::Decode(head + std::string(fill + 1, 'a') + tail, &error));
    EXPECT_EQ(error, "line too long");

    // Escapes count as written: a message that would not fit is not encoded at all.
    const std::string fixed =
        "{\"html\":\"\",\"kind\":\"AddSelectFromIE\",\"title\":\"\",\"url\":\"\"}";
    const std::size_t room = InstanceMessage::kMaxLineBytes - fixed.size();
    // Each quote in the html encodes as two bytes, so room / 2 quotes fill the room, and a title
    // of room % 2 't's takes the odd byte. For a room of 101, 50 quotes give 100 bytes and one 't'
    // the last.
    const std::string title(room % 2, 't');
    const auto quotes = [&](std::size_t count) {
        return InstanceMessage::MakeAddSelectFromIE("", title, std::string(count, '"')).Encode();
    };
    // At the limit, the encoded line is kMaxLineBytes plus its line feed, so the line feed is not
    // counted here either.
    EXPECT_EQ(quotes(room / 2).size(), InstanceMessage::kMaxLineBytes + 1);
    // One quote more adds two bytes, and Encode returns an empty string instead of a line that
    // Decode would refuse.
    EXPECT_EQ(quotes(room / 2 + 1), "");
}

TEST(InstanceMessageTest, TextThatIsNotUtf8IsNotEncoded) {
    // A receiver could only mangle it: a path would name another file.
    for (const char* bad : {"\xFF", "caf\xE9", "\xC3", "\xED\xA0\x80"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(InstanceMessage::MakeAddNotesFromFiles({std::string("/a/") + bad}).Encode(), "");
        EXPECT_EQ(InstanceMessage::MakeAddNoteFromIE("u", bad).Encode(), "");
    }
}

TEST(InstanceMessageTest, HostileLinesOfFullLengthAreRefusedOrReadQuickly) {
    // Staying 100 bytes under the limit leaves room for each closing tail.
    const std::size_t budget = InstanceMessage::kMaxLineBytes - 100;
    // Many short containers, many escapes, one endless text: each a single pass.
    std::string containers = "{\"kind\":\"show\",\"x\":[";
    while (containers.size() < budget) containers += "[{\"a\":[]},{}],";
    // The final 0 follows the last comma, so the list stays valid.
    containers += "0]}";
    EXPECT_TRUE(InstanceMessage::Decode(containers).has_value());

    std::string escapes = R"({"kind":"AddNoteFromIE","url":"u","title":")";
    while (escapes.size() < budget) escapes += "\\ud83d\\ude00\\n";
    escapes += "\"}";
    const std::optional<InstanceMessage> decoded = InstanceMessage::Decode(escapes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->title.substr(0, 5), "\xF0\x9F\x98\x80\n");

    // A text that is never closed spans nearly the whole limit; the decoder must reach its end and
    // refuse the line.
    const std::string open = "{\"kind\":\"show\",\"x\":\"" + std::string(budget, 'a');
    EXPECT_FALSE(InstanceMessage::Decode(open).has_value());
}

}  // namespace
