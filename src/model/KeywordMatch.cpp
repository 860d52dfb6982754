#include "model/KeywordMatch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "model/CNote.h"
#include "model/Utf.h"
#include "model/VisibleText.h"

#if defined(__SSE2__)
#include <emmintrin.h>  // the scan below, with a byte loop where SSE2 is missing
#endif

namespace tessely {

namespace {

using Byte = unsigned char;

// Simple case folding of the code points U+0080 to U+07FF, where every letter that has a
// case partner in the blocks we fold keeps a two-byte UTF-8 form: folding never changes
// the length of the text, so folded offsets are raw offsets. U+017F (long s) folds to an
// ASCII letter in Unicode and is left alone, so that ASCII words can skip decoding.
constexpr char32_t FoldTwoByte(char32_t c) {
    auto evenUpper = [](char32_t v) { return (v & 1) ? v : v + 1; };
    auto oddUpper = [](char32_t v) { return (v & 1) ? v + 1 : v; };
    // Latin-1 Supplement.
    if (c == 0xB5) return 0x3BC;  // micro sign -> Greek mu
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    // Latin Extended-A.
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (c == 0x178) return 0xFF;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return oddUpper(c);
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return evenUpper(c);
    // Greek and Coptic (and the combining iota subscript, which folds to iota).
    if (c == 0x345) return 0x3B9;
    if (c == 0x370 || c == 0x372 || c == 0x376) return c + 1;
    if (c == 0x37F) return 0x3F3;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 0x20;
    if (c == 0x3C2) return 0x3C3;  // final sigma
    if (c == 0x3CF) return 0x3D7;
    if (c == 0x3D0) return 0x3B2;
    if (c == 0x3D1 || c == 0x3F4) return 0x3B8;
    if (c == 0x3D5) return 0x3C6;
    if (c == 0x3D6) return 0x3C0;
    if (c >= 0x3D8 && c <= 0x3EF) return evenUpper(c);
    if (c == 0x3F0) return 0x3BA;
    if (c == 0x3F1) return 0x3C1;
    if (c == 0x3F5) return 0x3B5;
    if (c == 0x3F7 || c == 0x3FA) return c + 1;
    if (c == 0x3F9) return 0x3F2;
    if (c >= 0x3FD && c <= 0x3FF) return c - 0x82;
    // Cyrillic and Cyrillic Supplement.
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) {
        return evenUpper(c);
    }
    if (c == 0x4C0) return 0x4CF;
    if (c >= 0x4C1 && c <= 0x4CE) return oddUpper(c);
    // Armenian.
    if (c >= 0x531 && c <= 0x556) return c + 0x30;
    return c;
}

struct FoldTables {
    std::array<Byte, 128> ascii{};
    std::array<char16_t, 0x800 - 0x80> twoByte{};  // indexed by code point - 0x80
};

constexpr FoldTables MakeFoldTables() {
    FoldTables t;
    for (unsigned c = 0; c < 128; ++c) {
        t.ascii[c] = static_cast<Byte>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    for (char32_t c = 0x80; c < 0x800; ++c)
        t.twoByte[c - 0x80] = static_cast<char16_t>(FoldTwoByte(c));
    return t;
}

constexpr FoldTables kFold = MakeFoldTables();

// Folded letters stay two-byte letters that fold to themselves: the text keeps its length,
// and every raw form of a folded letter is found among the two-byte code points.
constexpr bool FoldIsClosed() {
    for (char16_t f : kFold.twoByte) {
        if (f < 0x80 || f >= 0x800 || kFold.twoByte[f - 0x80] != f) return false;
    }
    return true;
}
static_assert(FoldIsClosed());

bool IsContinuation(Byte b) { return (b & 0xC0) == 0x80; }

// Folds text[0, n) into out[0, n).
void FoldInto(const Byte* text, std::size_t n, Byte* out) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            // Most text is ASCII: eight ASCII bytes are lowered at once.
            std::uint64_t v;
            std::memcpy(&v, text + i, sizeof v);
            if ((v & kHigh) == 0) {
                std::uint64_t upper =
                    ((v + (0x80 - 'A') * kOnes) ^ (v + (0x80 - 'Z' - 1) * kOnes)) & kHigh;
                v |= upper >> 2;
                std::memcpy(out + i, &v, sizeof v);
                i += 8;
                continue;
            }
        }
        Byte c = text[i];
        if (c < 0x80) {
            out[i++] = kFold.ascii[c];
        } else if (c >= 0xC2 && c <= 0xDF && i + 1 < n && IsContinuation(text[i + 1])) {
            // Lead bytes C2-DF are never continuation bytes, so a lead found here starts
            // a character whatever came before it.
            char16_t f = kFold.twoByte[(((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu)) - 0x80];
            out[i] = static_cast<Byte>(0xC0 | (f >> 6));
            out[i + 1] = static_cast<Byte>(0x80 | (f & 0x3F));
            i += 2;
        } else {
            out[i++] = c;  // longer characters and stray bytes stay as they are
        }
    }
}

// How common a byte is in notes (HTML in English and other languages): the scan looks for
// the rarest bytes of a word first. Letters count for both cases.
constexpr std::array<Byte, 256> MakeByteRanks() {
    std::array<Byte, 256> rank{};
    for (unsigned c = 0; c < 256; ++c) {
        rank[c] = c >= 0xC2 && c <= 0xDF   ? 140
                  : c >= 0x80 && c <= 0xBF ? 110
                  : c >= 0xE0              ? 100
                                           : 50;
    }
    const char* mostFirst = " etaoinsrhldc<>/\"=umpfgwyb\n.,vk0123456789-:;_&#x\tjqz";
    Byte r = 255;
    for (const char* p = mostFirst; *p; ++p, r = static_cast<Byte>(r - 3)) {
        rank[static_cast<Byte>(*p)] = r;
        if (*p >= 'a' && *p <= 'z') rank[static_cast<Byte>(*p - 32)] = r;
    }
    return rank;
}

constexpr std::array<Byte, 256> kByteRank = MakeByteRanks();

using Pattern = KeywordMatcher::Pattern;

// Words longer than this are searched over folded text: their check buffer is on the stack.
constexpr std::size_t kLongestRawWord = 256;

// The filter byte for a position where the raw text may hold any of the values: the
// bits in which they differ may vary, the others must be as in all of them.
void SetFilter(Pattern& p, std::size_t i, const Byte* values, std::size_t count) {
    Byte all = 0xFF, any = 0;
    for (std::size_t k = 0; k < count; ++k) {
        all &= values[k];
        any |= values[k];
    }
    p.vary[i] = static_cast<char>(all ^ any);
    p.want[i] = static_cast<char>(any);
}

// Filters for a word of valid UTF-8: each two-byte letter may stand in the raw text in any
// of the forms that fold to it (for sigma: Σ, σ and ς).
void SetRawFilters(Pattern& p) {
    const auto* word = reinterpret_cast<const Byte*>(p.folded.data());
    for (std::size_t i = 0; i < p.folded.size();) {
        Byte c = word[i];
        if (c >= 0xC2 && c <= 0xDF) {
            const char16_t folded =
                static_cast<char16_t>(((c & 0x1Fu) << 6) | (word[i + 1] & 0x3Fu));
            Byte leads[8], trails[8];
            std::size_t forms = 0;
            for (char32_t cp = 0x80; cp < 0x800 && forms < 8; ++cp) {
                if (kFold.twoByte[cp - 0x80] != folded) continue;
                leads[forms] = static_cast<Byte>(0xC0 | (cp >> 6));
                trails[forms++] = static_cast<Byte>(0x80 | (cp & 0x3F));
            }
            SetFilter(p, i, leads, forms);
            SetFilter(p, i + 1, trails, forms);
            i += 2;
        } else {
            // ASCII (letters in either case) and longer characters, which never fold.
            Byte forms[2] = {c, static_cast<Byte>(c >= 'a' && c <= 'z' ? c - 32 : c)};
            SetFilter(p, i, forms, 2);
            ++i;
        }
    }
}

// Offsets of the two positions whose filters let the fewest text bytes through.
void ChooseRarePositions(Pattern& p) {
    auto cost = [&](std::size_t i) {
        int varying = std::popcount(static_cast<Byte>(p.vary[i]));
        // A filter passing one letter in both cases is as good as that letter; wider ones
        // pass more and more bytes.
        return varying <= 1 ? int{kByteRank[static_cast<Byte>(p.want[i])]} : 256 + varying;
    };
    const std::size_t n = p.folded.size();
    for (std::size_t i = 1; i < n; ++i) {
        if (cost(i) < cost(p.rare1)) p.rare1 = i;
    }
    p.rare2 = p.rare1 == 0 && n > 1 ? 1 : 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i != p.rare1 && cost(i) < cost(p.rare2)) p.rare2 = i;
    }
}

Pattern MakePattern(std::string_view keyword) {
    Pattern p;
    p.folded = FoldCase(keyword);
    p.want = p.folded;
    p.vary.assign(p.folded.size(), '\0');
    const bool ascii = std::all_of(keyword.begin(), keyword.end(),
                                   [](char c) { return static_cast<Byte>(c) < 0x80; });
    if (ascii) {
        // Both cases of ASCII letters, and nothing else, fold alike: the filter is the test.
        for (std::size_t i = 0; i < p.folded.size(); ++i) {
            if (p.folded[i] >= 'a' && p.folded[i] <= 'z') p.vary[i] = 0x20;
        }
        p.exact = true;
    } else if (IsValidUtf8(keyword) && keyword.size() <= kLongestRawWord) {
        SetRawFilters(p);
    } else {
        // Stray bytes compare as they are; such words are looked for in folded text.
        p.exact = true;
        p.overFolded = true;
    }
    ChooseRarePositions(p);
    return p;
}

std::uint64_t Load64(const Byte* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether the bytes at text pass the word's filter at every position.
bool PassesFilter(const Byte* text, const Pattern& p) {
    const auto* want = reinterpret_cast<const Byte*>(p.want.data());
    const auto* vary = reinterpret_cast<const Byte*>(p.vary.data());
    const std::size_t n = p.want.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        if ((Load64(text + i) | Load64(vary + i)) != Load64(want + i)) return false;
    }
    for (; i < n; ++i) {
        if ((text[i] | vary[i]) != want[i]) return false;
    }
    return true;
}

bool MatchesAt(const Byte* text, const Pattern& p) {
    if (!PassesFilter(text, p)) return false;
    if (p.exact) return true;
    // A word of whole characters starts and ends on character boundaries, so folding just
    // these bytes gives what folding the whole text would give here.
    Byte folded[kLongestRawWord];
    const std::size_t n = p.folded.size();
    FoldInto(text, n, folded);
    return std::memcmp(folded, p.folded.data(), n) == 0;
}

// True when the word occurs in text[0, n). Each step tests many starting positions at once
// for the filters of the word's two rarest positions; only where both pass is the word
// compared.
bool Find(const Byte* text, std::size_t n, const Pattern& p) {
    const std::size_t len = p.folded.size();
    if (len == 0 || len > n) return false;
    const std::size_t starts = n - len + 1;
    std::size_t s = 0;
#if defined(__SSE2__)
    const __m128i want1 = _mm_set1_epi8(p.want[p.rare1]);
    const __m128i vary1 = _mm_set1_epi8(p.vary[p.rare1]);
    const __m128i want2 = _mm_set1_epi8(p.want[p.rare2]);
    const __m128i vary2 = _mm_set1_epi8(p.vary[p.rare2]);
    auto hits = [&](std::size_t from) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p.rare1 + from));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p.rare2 + from));
        __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, vary1), want1),
                                     _mm_cmpeq_epi8(_mm_or_si128(b, vary2), want2));
        return static_cast<unsigned>(_mm_movemask_epi8(both));
    };
    for (; s + 32 <= starts; s += 32) {
        for (unsigned found = hits(s) | (hits(s + 16) << 16); found; found &= found - 1) {
            if (MatchesAt(text + s + std::countr_zero(found), p)) return true;
        }
    }
#endif
    const Byte want = static_cast<Byte>(p.want[p.rare1]), vary = static_cast<Byte>(p.vary[p.rare1]);
    for (; s < starts; ++s) {
        if ((text[s + p.rare1] | vary) == want && MatchesAt(text + s, p)) return true;
    }
    return false;
}

// U+FF0C and U+FF1B, the full-width comma and semicolon.
std::size_t DelimiterLength(std::string_view text, std::size_t i) {
    char c = text[i];
    if (c == ' ' || c == ',' || c == ';') return 1;
    if (text.substr(i, 3) == "\xEF\xBC\x8C" || text.substr(i, 3) == "\xEF\xBC\x9B") return 3;
    return 0;
}

}  // namespace

std::vector<std::string> SplitKeywords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t d = DelimiterLength(text, i)) {
            if (i > start) words.emplace_back(text.substr(start, i - start));
            i += d;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) words.emplace_back(text.substr(start));
    if (words.empty()) words.emplace_back(text);
    return words;
}

std::string FoldCase(std::string_view text) {
    std::string out(text.size(), '\0');
    FoldInto(reinterpret_cast<const Byte*>(text.data()), text.size(),
             reinterpret_cast<Byte*>(out.data()));
    return out;
}

KeywordMatcher::KeywordMatcher(const std::vector<std::string>& keywords) {
    for (const auto& keyword : keywords) {
        if (!keyword.empty()) m_patterns.push_back(MakePattern(keyword));
    }
    // Words scanned over the raw bytes first: they need no folded copy of the text.
    std::stable_partition(m_patterns.begin(), m_patterns.end(),
                          [](const Pattern& p) { return !p.overFolded; });
}

bool KeywordMatcher::Matches(std::string_view text) const {
    const auto* raw = reinterpret_cast<const Byte*>(text.data());
    std::string folded;
    for (const auto& p : m_patterns) {
        if (!p.overFolded) {
            if (Find(raw, text.size(), p)) return true;
            continue;
        }
        if (folded.empty()) folded = FoldCase(text);
        if (Find(reinterpret_cast<const Byte*>(folded.data()), folded.size(), p)) return true;
    }
    return false;
}

bool KeywordMatcher::MatchNote(const CNote& note, bool inTitle, bool inRemark) const {
    if (Empty()) return false;
    if ((inTitle || !inRemark) && Matches(note.Title())) return true;
    if ((inRemark || !inTitle) && Matches(note.m_remark)) return true;
    if (inTitle || inRemark) return false;
    const std::vector<char>& content = note.m_content;
    std::string utf8;
    // Whole, not up to the first zero byte: a stray NUL must not hide the rest of a page.
    std::string_view text(content.data(), content.size());
    if (content.size() >= 2 && static_cast<Byte>(content[0]) == 0xFF &&
        static_cast<Byte>(content[1]) == 0xFE) {
        utf8 = Utf16LeToUtf8(content.data() + 2, (content.size() - 2) / 2);
        text = utf8;
    }
    return IsHtmlNoteType(note.m_strExt) ? MatchesPage(text) : Matches(text);
}

bool KeywordMatcher::MatchesPage(std::string_view html) const {
    // One buffer per thread, kept between pages: a search of many pages allocates rarely.
    // Copying the text costs less than matching it piece by piece.
    thread_local std::string visible;
    visible.clear();
    AppendVisibleText(html, visible);
    return Matches(visible);
}
std::size_t KeywordMatcher::LongestWord() const {
    std::size_t longest = 0;
    for (const Pattern& p : m_patterns) longest = std::max(longest, p.folded.size());
    return longest;
}

void KeywordStream::Feed(std::string_view piece) {
    if (m_matched || piece.empty()) return;
    m_edge = m_tail;
    m_edge.append(piece.substr(0, std::min(piece.size(), m_overlap)));
    m_matched = m_matcher.Matches(m_edge) || m_matcher.Matches(piece);
    std::size_t keep = m_overlap > 0 ? m_overlap - 1 : 0;
    if (piece.size() >= keep) {
        m_tail.assign(piece.substr(piece.size() - keep));
    } else {
        m_tail.append(piece);
        m_tail.erase(0, m_tail.size() > keep ? m_tail.size() - keep : 0);
    }
}

}  // namespace tessely
