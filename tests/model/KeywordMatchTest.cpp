#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "model/CNote.h"
#include "model/KeywordMatch.h"
#include "model/VisibleText.h"

using namespace tessely;

namespace {

using Words = std::vector<std::string>;

bool Finds(const Words& words, const std::string& text) {
    return KeywordMatcher(words).Matches(text);
}

}  // namespace

TEST(KeywordMatch, SplitsAtDelimiters) {
    struct Case {
        std::string text;
        Words words;
    } cases[] = {
        {"alpha beta", {"alpha", "beta"}},
        {"a,b;c", {"a", "b", "c"}},
        {" ,a  ;; b, ", {"a", "b"}},
        {"一，二；三", {"一", "二", "三"}},
        {"x，", {"x"}},
        // Only delimiters: the whole text is the word.
        {"   ", {"   "}},
        {",;；", {",;；"}},
        // Tabs, a cut-off full-width comma and legacy double-byte commas are text.
        {"a\tb", {"a\tb"}},
        {"a\xEF\xBC", {"a\xEF\xBC"}},
        {"a\xA3\xACz", {"a\xA3\xACz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitKeywords(c.text), c.words);
    }
}

TEST(KeywordMatch, IgnoresCaseOfLettersInEveryFoldedScript) {
    struct Case {
        std::string word, text;
        bool match;
    } cases[] = {
        {"WORD", "a sword here", true},
        {"html", "<HTML><Body>", true},
        {"wOrD", "w0rd", false},
        // Bytes that differ only in the case bit but are not letters.
        {"`", "@", false},
        {"{ ", "[ ", false},
        {"ÉTÉ", "en été", true},
        {"été", "ÉTÉ", true},
        {"été", "ete", false},
        {"ŁÓDŹ", "łódź", true},
        {"Ÿ", "ÿ", true},
        {"ПРИВЕТ", "скажи привет", true},
        {"ЁЛКА", "ёлка", true},
        {"привет", "привед", false},
        {"ΛΌΓΟΣ", "λόγος", true},
        {"Ա", "ա", true},
        // Letters with more than two forms: σ Σ ς, and ι Ι with the iota subscript U+0345.
        {"ς", "Σ", true},
        {"Σ", "ς", true},
        {"ι", "x\u0345", true},
        {"Ι", "ι", true},
        {"ι", "Α", false},
        {"σ", "ϣ", false},
        // A word mixing ASCII and other letters.
        {"Café", "CAFÉ au lait", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word + " in " + c.text);
        EXPECT_EQ(Finds({c.word}, c.text), c.match);
    }
}

TEST(KeywordMatch, InvalidUtf8ComparesByteForByte) {
    struct Case {
        std::string word, text;
        bool match;
    } cases[] = {
        {"\xC4pfel", "ein \xC4PFEL", true},   // Latin-1 text: ASCII letters still fold
        {"\xE4pfel", "ein \xC4pfel", false},  // but legacy letters are not decoded
        {"\xC3", "abc\xC3", true},            // a lead byte at the very end
        {"é", "abc\xC3", false},
        {"\xA9", "é", true},        // a stray continuation byte
        {"\xFFé", "x\xFFÉ", true},  // stray bytes beside a folded letter
        {"é", "\xC3É", true},       // a broken character before a whole one
        {std::string("a\0b", 3), std::string("xA\0B", 4), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word + " in " + c.text);
        EXPECT_EQ(Finds({c.word}, c.text), c.match);
    }
}

TEST(KeywordMatch, AnyNonEmptyWordMatches) {
    EXPECT_TRUE(Finds({"zebra", "FOX"}, "the quick fox"));
    EXPECT_TRUE(Finds({"", "ÉTÉ", "zebra"}, "un été"));
    EXPECT_FALSE(Finds({"zebra", "lion"}, "the quick fox"));
    EXPECT_FALSE(Finds({"longer than the text"}, "short"));
    KeywordMatcher empty({"", ""});
    EXPECT_TRUE(empty.Empty());
    EXPECT_FALSE(empty.Matches("anything"));
    EXPECT_FALSE(empty.Matches(""));
}

// Long texts are scanned in blocks of starting positions: a word must be found wherever it
// stands, across every block boundary, and nowhere when one byte differs.
TEST(KeywordMatch, FindsWordAtEveryPositionOfLongText) {
    struct Case {
        std::string filler, placed, word, nearMiss;
    } cases[] = {
        {"lorem ipsum ", "NeedleWord", "nEEDLEwORD", "needleword!"},
        {"éжx", "ПРИВЕТ", "привет", "привеы"},
        // A word with a stray byte, looked for in folded text.
        {"caf\xE9 ", "\xE9tÉTÉ", "\xE9Tété", "\xE9tétê"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        std::string text;
        while (text.size() < 4096) text += c.filler;
        KeywordMatcher matcher({c.word});
        KeywordMatcher miss({c.nearMiss});
        // A step shorter than the word: every boundary falls inside some placement.
        const std::size_t step = c.placed.size() - 1;
        for (std::size_t pos = 0; pos + c.placed.size() <= text.size(); pos += step) {
            std::string t = text;
            t.replace(pos, c.placed.size(), c.placed);
            ASSERT_TRUE(matcher.Matches(t)) << "at " << pos;
            ASSERT_FALSE(miss.Matches(t)) << "at " << pos;
        }
        // The last possible position, and a text just one byte shorter than the word.
        EXPECT_TRUE(matcher.Matches(text + c.placed));
        EXPECT_FALSE(matcher.Matches(std::string_view(c.placed).substr(1)));
    }
}

// Words are looked for over the raw bytes where they can be; that must find exactly what
// looking for the folded word in the folded text finds, on any mix of letters, their other
// forms, look-alikes and broken characters.
TEST(KeywordMatch, RawScanAgreesWithFoldedText) {
    const char* const pieces[] = {"a", "A",      "b", " ", "é", "É", "\xC3", "\xA9", "Σ",  "σ",
                                  "ς", "\u0345", "ι", "Ι", "Α", "ϣ", "Ѐ",    "ѐ",    "日", "\xFF"};
    std::mt19937 random(7);
    auto pick = [&](std::size_t count) {
        std::string s;
        for (std::size_t i = 0; i < count; ++i) s += pieces[random() % std::size(pieces)];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string text = pick(random() % 40);
        std::string word = pick(1 + random() % 3);
        bool expected = FoldCase(text).find(FoldCase(word)) != std::string::npos;
        ASSERT_EQ(Finds({word}, text), expected) << "word " << word << " in " << text;
    }
}

TEST(KeywordMatch, FoldCaseKeepsLengthAndStrayBytes) {
    EXPECT_EQ(FoldCase("AbC ÉЁΣ\xFF\xC3"), "abc éёσ\xFF\xC3");
    // Long s would fold to ASCII "s"; it is kept so that ASCII words can skip decoding.
    EXPECT_EQ(FoldCase("ſ"), "ſ");
    EXPECT_EQ(FoldCase("STRASSE"), "strasse");

    std::string ascii, lower;
    for (int c = 0; c < 128; ++c) {
        ascii += static_cast<char>(c);
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    EXPECT_EQ(FoldCase(ascii), lower);
    EXPECT_EQ(FoldCase(ascii + "É" + ascii), lower + "é" + lower);
}

TEST(KeywordMatch, NoteContentIsSearchedWholeAndUtf16Decoded) {
    CNote note;
    note.SetDetachedTitle("Title");
    auto setContent = [&](const std::string& bytes) {
        note.m_content.assign(bytes.begin(), bytes.end());
    };

    // A zero byte does not end the text.
    setContent(std::string("<p>before</p>\0<p>AFTER</p>", 27));
    EXPECT_TRUE(note.MatchKeywords({"after"}, false, false));
    EXPECT_TRUE(note.MatchKeywords({"</P>"}, false, false));  // markup is text too
    EXPECT_FALSE(note.MatchKeywords({"after"}, true, false));

    // FF FE: a UTF-16 page, here "Été x" with an odd byte left over.
    setContent(std::string("\xFF\xFE\xC9\x00t\x00\xE9\x00 \x00x\x00!", 13));
    EXPECT_TRUE(note.MatchKeywords({"éTé"}, false, false));
    EXPECT_TRUE(note.MatchKeywords({"zebra", "X"}, false, false));
    EXPECT_FALSE(note.MatchKeywords({"!"}, false, false));

    // The same page without its mark is bytes: the UTF-16 word is not text.
    setContent(std::string("\xC9\x00t\x00\xE9\x00", 6));
    EXPECT_FALSE(note.MatchKeywords({"té"}, false, false));
    EXPECT_TRUE(note.MatchKeywords({std::string("t\0", 2)}, false, false));
}

TEST(VisibleText, KeepsWhatTheReaderSees) {
    struct Case {
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        {"<p class=\"stylesheet\">Hello</p>", " Hello "},
        {"<b>T</b>essely <A HREF='x'>link</A>", "Tessely link"},
        {"<p>one</p><p>two</p>", " one  two "},
        {"a<br>b", "a b"},
        {"<!-- hidden --><p>shown", " shown"},
        {"<script>var stylesheet = '<p>';</script>after", "  after"},
        {"<SCRIPT>x</script >after<style>p{}</STYLE>end", "  after  end"},
        {"<img alt=\"a > b\" src=x>pic", " pic"},
        {"<p title=\"unterminated>never", " "},
        {"<p don't>apostrophe</p>", " apostrophe "},
        {"caf&eacute; &amp; cr&#232;me &#x41;&#65 &nbsp;&bogus; &", "café & crème AA  &bogus; &"},
        {"&#0;&#xD800;&#99999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a < b, 1<2", "a < b, 1<2"},
        {"<!DOCTYPE html><?xml x?>text", "text"},
        {"<script>never closed", " "},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendVisibleText(c.html, out);
        EXPECT_EQ(out, c.text) << c.html;
    }
}

TEST(KeywordMatch, APageIsSearchedAsTheReaderSeesIt) {
    CNote note;
    note.SetDetachedTitle("Title");
    note.m_strExt = "htm";
    const std::string page =
        "<html><head><link rel=\"stylesheet\" href=\"s.css\"><style>.menu{}</style></head>"
        "<body><p>Caf&eacute; <b>au</b> <i>l</i>ait</p><script>var hidden;</script></body>";
    note.m_content.assign(page.begin(), page.end());
    for (const char* word : {"café", "CAFÉ", "lait", "au"}) {
        EXPECT_TRUE(note.MatchKeywords({word}, false, false)) << word;
    }
    for (const char* word : {"stylesheet", "menu", "hidden", "href", "eacute", "<p>"}) {
        EXPECT_FALSE(note.MatchKeywords({word}, false, false)) << word;
    }
    // A UTF-16 page too.
    const std::string utf16("\xFF\xFE<\0b\0>\0x\0<\0/\0b\0>\0", 20);
    note.m_content.assign(utf16.begin(), utf16.end());
    EXPECT_TRUE(note.MatchKeywords({"x"}, false, false));
    EXPECT_FALSE(note.MatchKeywords({"b"}, false, false));
    // A plain-text note keeps its angle brackets as text.
    note.m_strExt = "txt";
    note.m_content.assign(page.begin(), page.end());
    EXPECT_TRUE(note.MatchKeywords({"stylesheet"}, false, false));
}

TEST(KeywordStream, FindsWordsSplitAcrossPieces) {
    KeywordMatcher matcher({"Straddled", "\xC3\xA9t\xC3\xA9"});
    struct Case {
        std::vector<std::string> pieces;
        bool matched;
    } cases[] = {
        {{"xxStrad", "dledyy"}, true},
        {{"S", "t", "r", "a", "d", "d", "l", "e", "d"}, true},
        {{"xx\xC3", "\x89T\xC3\x89"}, true},  // split inside a letter
        {{"Strad", "xdled"}, false},
        {{"", "straddled"}, true},
        {{"no", "thing"}, false},
    };
    for (const auto& c : cases) {
        KeywordStream stream(matcher);
        for (const auto& p : c.pieces) stream.Feed(p);
        EXPECT_EQ(stream.Matched(), c.matched) << ::testing::PrintToString(c.pieces);
        stream.Reset();
        EXPECT_FALSE(stream.Matched());
    }
}
