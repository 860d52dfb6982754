#pragma once
// Keyword search over note titles, remarks and content.
//
// Matching ignores case: ASCII letters, and through simple case folding the letters of
// Latin-1 Supplement, Latin Extended-A, Greek and Coptic, Cyrillic (with its supplement)
// and Armenian. Folding never maps a non-ASCII letter to ASCII (so "ſ" does not find "s"),
// which lets words of plain ASCII be searched over the raw bytes without decoding them.
// Bytes that are not valid UTF-8 (old notebooks in a legacy code page) compare as they are.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessely {

class CNote;

// Words of a search text. Delimiters: space, comma, semicolon and the full-width comma
// and semicolon (U+FF0C, U+FF1B). When no word results, the whole text is the only word,
// so that a text of spaces searches for those spaces.
std::vector<std::string> SplitKeywords(std::string_view text);

// The text with every letter folded as the search folds it; the length never changes.
std::string FoldCase(std::string_view text);

// A list of words prepared once for many searches: build one per search, not per note.
// Safe to use from several threads at once. Words of ASCII and words of valid UTF-8 are
// found by scanning the raw bytes, without allocating; only words holding stray bytes
// need a folded copy of the text.
class KeywordMatcher {
public:
    explicit KeywordMatcher(const std::vector<std::string>& keywords);

    // True when the list held no non-empty word: nothing can match.
    bool Empty() const { return m_patterns.empty(); }

    // True when any word occurs in text.
    bool Matches(std::string_view text) const;

    // Bytes of the longest word: text searched in pieces must overlap by one less.
    std::size_t LongestWord() const;

    // True when any word occurs in the visible text of an HTML page (VisibleText.h).
    bool MatchesPage(std::string_view html) const;

    // The note search: inTitle alone searches titles, inRemark alone remarks, both search
    // both, neither searches title, remark and content. A page's content is searched as the
    // reader sees it, without its markup; other content is searched whole. Content beginning
    // with FF FE is UTF-16 and is searched as its UTF-8 form.
    bool MatchNote(const CNote& note, bool inTitle, bool inRemark) const;

    // A word ready for scanning (used by the scanner only).
    struct Pattern {
        std::string folded;  // the word as it reads in folded text
        // Per byte: a text byte with the `vary` bits set must equal `want` wherever the
        // word's raw forms (É and é, Σ, σ and ς) may stand.
        std::string want;
        std::string vary;
        std::size_t rare1 = 0;  // the two positions whose filters pass the fewest bytes
        std::size_t rare2 = 0;
        bool exact = false;       // passing the filter is a match: no folding needed
        bool overFolded = false;  // looked for in a folded copy of the text
    };

private:
    std::vector<Pattern> m_patterns;
};

// Searches a text that arrives in pieces, finding words that straddle two pieces.
class KeywordStream {
public:
    explicit KeywordStream(const KeywordMatcher& matcher)
        : m_matcher(matcher), m_overlap(matcher.LongestWord()) {}
    void Reset() {
        m_matched = false;
        m_tail.clear();
    }
    void Feed(std::string_view piece);
    bool Matched() const { return m_matched; }

private:
    const KeywordMatcher& m_matcher;
    std::size_t m_overlap;
    bool m_matched = false;
    std::string m_tail;  // the end of the previous piece, one byte shorter than a word
    std::string m_edge;
};

}  // namespace tessely
