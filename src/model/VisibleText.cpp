/*
 * Extracts the searchable text of an HTML page in one forward scan. AppendVisibleText copies text
 * runs, hands each "&" to DecodeReference and each "<" to its tag handling, where TagEnd skips
 * attributes and FindFirstOf does the byte scanning. The helpers compare ASCII bytes only, so
 * UTF-8 text in the page passes through as it is.
 */
#include "model/VisibleText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/Utf.h"

namespace tessely {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The second argument must already be lowercase; only ASCII letters are folded.
bool EqualsNoCase(std::string_view a, std::string_view lowerB) {
    if (a.size() != lowerB.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != lowerB[i]) return false;
    }
    return true;
}

// Elements that flow within a line: no word boundary at their tags. By length, for the
// one comparison per tag that a page of many tags can afford.
bool IsInline(std::string_view name) {
    // No listed name is longer than six ("strike", "strong"), so longer names are refused at once
    // and the local buffer never overflows.
    if (name.empty() || name.size() > 6) return false;
    char lower[6];
    for (std::size_t i = 0; i < name.size(); ++i) lower[i] = Lower(name[i]);
    const std::string_view n(lower, name.size());
    switch (n.size()) {
        // One letter: a, b, i, q, s or u.
        case 1: return std::string_view("abiqsu").find(n[0]) != std::string_view::npos;
        case 2: return n == "em" || n == "tt";
        case 3:
            return n == "bdi" || n == "bdo" || n == "big" || n == "del" || n == "dfn" ||
                   n == "ins" || n == "kbd" || n == "sub" || n == "sup" || n == "var";
        case 4:
            return n == "abbr" || n == "cite" || n == "code" || n == "data" || n == "font" ||
                   n == "mark" || n == "nobr" || n == "samp" || n == "span";
        case 5: return n == "small";
        default: return n == "strike" || n == "strong";
    }
}

struct Entity {
    std::string_view name;
    std::uint32_t code;
};
// The references pages write most: markup's own, Latin-1 and typography.
constexpr Entity kEntities[] = {
    {"amp", '&'},       {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", ' '},      {"iexcl", 0xA1},   {"cent", 0xA2},    {"pound", 0xA3},   {"curren", 0xA4},
    {"yen", 0xA5},      {"brvbar", 0xA6},  {"sect", 0xA7},    {"uml", 0xA8},     {"copy", 0xA9},
    {"ordf", 0xAA},     {"laquo", 0xAB},   {"not", 0xAC},     {"shy", 0xAD},     {"reg", 0xAE},
    {"macr", 0xAF},     {"deg", 0xB0},     {"plusmn", 0xB1},  {"sup2", 0xB2},    {"sup3", 0xB3},
    {"acute", 0xB4},    {"micro", 0xB5},   {"para", 0xB6},    {"middot", 0xB7},  {"cedil", 0xB8},
    {"sup1", 0xB9},     {"ordm", 0xBA},    {"raquo", 0xBB},   {"frac14", 0xBC},  {"frac12", 0xBD},
    {"frac34", 0xBE},   {"iquest", 0xBF},  {"Agrave", 0xC0},  {"Aacute", 0xC1},  {"Acirc", 0xC2},
    {"Atilde", 0xC3},   {"Auml", 0xC4},    {"Aring", 0xC5},   {"AElig", 0xC6},   {"Ccedil", 0xC7},
    {"Egrave", 0xC8},   {"Eacute", 0xC9},  {"Ecirc", 0xCA},   {"Euml", 0xCB},    {"Igrave", 0xCC},
    {"Iacute", 0xCD},   {"Icirc", 0xCE},   {"Iuml", 0xCF},    {"ETH", 0xD0},     {"Ntilde", 0xD1},
    {"Ograve", 0xD2},   {"Oacute", 0xD3},  {"Ocirc", 0xD4},   {"Otilde", 0xD5},  {"Ouml", 0xD6},
    {"times", 0xD7},    {"Oslash", 0xD8},  {"Ugrave", 0xD9},  {"Uacute", 0xDA},  {"Ucirc", 0xDB},
    {"Uuml", 0xDC},     {"Yacute", 0xDD},  {"THORN", 0xDE},   {"szlig", 0xDF},   {"agrave", 0xE0},
    {"aacute", 0xE1},   {"acirc", 0xE2},   {"atilde", 0xE3},  {"auml", 0xE4},    {"aring", 0xE5},
    {"aelig", 0xE6},    {"ccedil", 0xE7},  {"egrave", 0xE8},  {"eacute", 0xE9},  {"ecirc", 0xEA},
    {"euml", 0xEB},     {"igrave", 0xEC},  {"iacute", 0xED},  {"icirc", 0xEE},   {"iuml", 0xEF},
    {"eth", 0xF0},      {"ntilde", 0xF1},  {"ograve", 0xF2},  {"oacute", 0xF3},  {"ocirc", 0xF4},
    {"otilde", 0xF5},   {"ouml", 0xF6},    {"divide", 0xF7},  {"oslash", 0xF8},  {"ugrave", 0xF9},
    {"uacute", 0xFA},   {"ucirc", 0xFB},   {"uuml", 0xFC},    {"yacute", 0xFD},  {"thorn", 0xFE},
    {"yuml", 0xFF},     {"OElig", 0x152},  {"oelig", 0x153},  {"Scaron", 0x160}, {"scaron", 0x161},
    {"Yuml", 0x178},    {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018}, {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bdquo", 0x201E}, {"bull", 0x2022},
    {"hellip", 0x2026}, {"euro", 0x20AC},  {"trade", 0x2122}, {"ensp", ' '},     {"emsp", ' '},
    {"thinsp", ' '},
};

void AppendCodePoint(std::uint32_t cp, std::string& out) {
    // Zero, values beyond U+10FFFF and surrogates are replaced by U+FFFD, so AppendUtf8 only gets
    // a scalar value.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    AppendUtf8(out, cp);
}

// Decodes the reference at html[at] == '&' into out; returns the position after it. A text
// that is no reference stays as written.
std::size_t DecodeReference(std::string_view html, std::size_t at, std::string& out) {
    std::size_t i = at + 1;
    if (i < html.size() && html[i] == '#') {
        ++i;
        const bool hex = i < html.size() && (html[i] == 'x' || html[i] == 'X');
        if (hex) ++i;
        std::uint32_t cp = 0;
        std::size_t digits = 0;
        // digits counts every digit read, even after the value stops growing.
        for (; i < html.size(); ++i, ++digits) {
            char c = html[i];
            int d = c >= '0' && c <= '9'                        ? c - '0'
                    : hex && Lower(c) >= 'a' && Lower(c) <= 'f' ? Lower(c) - 'a' + 10
                                                                : -1;
            if (d < 0) break;
            // Once the value passes U+10FFFF it stops growing, so a long digit run cannot overflow
            // and still ends as U+FFFD. Example: "&#x41;" gives 4*16+1 = 65, "A".
            if (cp <= 0x10FFFF) cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        }
        // "&#;" or "&#x;" has no digits: only "&" is written and the scan resumes right after it,
        // so "#" and what follows come out as text.
        if (digits == 0) {
            out += '&';
            return at + 1;
        }
        // The semicolon is optional.
        if (i < html.size() && html[i] == ';') ++i;
        AppendCodePoint(cp, out);
        return i;
    }
    std::size_t end = i;
    // A name is at most 8 letters or digits and must match a table entry exactly, case included:
    // "&amp;" gives "&", while "&Amp;" and "&ampx" stay as written.
    while (end < html.size() && end - i < 8 &&
           (IsAlpha(html[end]) || (html[end] >= '0' && html[end] <= '9'))) {
        ++end;
    }
    std::string_view name = html.substr(i, end - i);
    for (const Entity& e : kEntities) {
        if (e.name == name) {
            AppendCodePoint(e.code, out);
            // A missing ";" is accepted, so "&copy 2" reads as the sign followed by " 2".
            return end < html.size() && html[end] == ';' ? end + 1 : end;
        }
    }
    out += '&';
    return at + 1;
}

const char* Find(std::string_view html, std::size_t from, std::size_t to, char c) {
    // memchr returns null when c is absent from the range, which the callers take as not found.
    return static_cast<const char*>(std::memchr(html.data() + from, c, to - from));
}

// The first of html[from, to) that is one of chars, or to. Most of a page's bytes pass
// through here, so 16 at a time where the processor allows.
template <char... chars>
std::size_t FindFirstOf(std::string_view html, std::size_t from, std::size_t to) {
    const char* p = html.data();
    std::size_t i = from;
#if defined(__SSE2__)
    // Each 16-byte block is compared against every char; the movemask bit of the lowest matching
    // byte gives its offset through count trailing zeros. The bytes past the last full block go
    // through the plain loop below.
    for (; i + 16 <= to; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // The fold expression on the next line does one compare and OR per character in the pack.
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(chars)))), ...);
        if (const int mask = _mm_movemask_epi8(hits)) {
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    for (; i < to; ++i) {
        if (((p[i] == chars) || ...)) return i;
    }
    return to;
}

// The end of the tag whose attributes start at pos: just past its ">" (a quoted value may
// hold one), or the end of the page.
std::size_t TagEnd(std::string_view html, std::size_t pos) {
    const std::size_t n = html.size();
    while (pos < n) {
        const std::size_t at = FindFirstOf<'>', '"', '\''>(html, pos, n);
        if (at == n) return n;
        if (html[at] == '>') return at + 1;
        // A quote opens a value only after "="; elsewhere (<p don't>) it is a letter.
        std::size_t before = at;
        while (before > pos && IsBlank(html[before - 1])) --before;
        // Blanks between "=" and the quote are skipped, so in <a href = "x>y"> the ">" inside the
        // value does not end the tag.
        if (before == pos || html[before - 1] != '=') {
            pos = at + 1;
            continue;
        }
        const char* close = Find(html, at + 1, n, html[at]);
        // An unclosed quoted value runs to the end of the page, hiding everything after it.
        if (!close) return n;
        pos = static_cast<std::size_t>(close - html.data()) + 1;
    }
    return n;
}

}  // namespace

void AppendVisibleText(std::string_view html, std::string& out) {
    const std::size_t n = html.size();
    std::size_t pos = 0;
    while (pos < n) {
        // Text up to the next tag, references decoded.
        const std::size_t at = FindFirstOf<'<', '&'>(html, pos, n);
        out.append(html, pos, at - pos);
        pos = at;
        if (pos < n && html[pos] == '&') {
            // DecodeReference always returns a position past the "&", so the loop advances.
            pos = DecodeReference(html, pos, out);
            continue;
        }
        if (pos >= n) break;
        // html[pos] == '<'
        std::size_t i = pos + 1;
        // An unclosed comment hides the rest of the page.
        if (html.compare(i, 3, "!--") == 0) {
            std::size_t end = html.find("-->", i + 3);
            pos = end == std::string_view::npos ? n : end + 3;
            continue;
        }
        // Declarations and processing instructions such as <!DOCTYPE html> and <?xml ?> are
        // skipped like tags but add no blank.
        if (i < n && (html[i] == '!' || html[i] == '?')) {
            pos = TagEnd(html, i);
            continue;
        }
        const bool closing = i < n && html[i] == '/';
        if (closing) ++i;
        // A letter must follow "<" or "</": "a < b" and "<3" keep their "<".
        if (i >= n || !IsAlpha(html[i])) {
            // "<" that starts no tag is text, as in a browser.
            out += '<';
            pos = pos + 1;
            continue;
        }
        std::size_t nameEnd = i;
        // The name ends at a blank, ">" or "/", so "<br/>" gives "br".
        while (nameEnd < n && !IsBlank(html[nameEnd]) && html[nameEnd] != '>' &&
               html[nameEnd] != '/') {
            ++nameEnd;
        }
        std::string_view name = html.substr(i, nameEnd - i);
        pos = TagEnd(html, nameEnd);
        // Closing tags count too: "<p>a</p><p>b" gives " a  b", while "<b>T</b>e" gives "Te".
        if (!IsInline(name)) out += ' ';
        const std::string_view raw = EqualsNoCase(name, "script")  ? "script"
                                     : EqualsNoCase(name, "style") ? "style"
                                                                   : "";
        // Only an opening script or style tag switches to skipping; its closing tag is left at
        // pos, so the next round reads it as an ordinary tag and adds its blank.
        if (!closing && !raw.empty()) {
            // Their content holds no tags: it ends at the first "</script" or "</style".
            std::size_t at = pos;
            for (;;) {
                const char* next = Find(html, at, n, '<');
                at = next ? static_cast<std::size_t>(next - html.data()) : n;
                // The match needs "</" plus the name in any case, so "</SCRIPT>" ends a script
                // while any other "<" in its code is passed over; without a closing tag the rest
                // of the page is skipped.
                if (!next || (at + 1 < n && html[at + 1] == '/' &&
                              EqualsNoCase(html.substr(at + 2, raw.size()), raw))) {
                    break;
                }
                ++at;
            }
            pos = at;
        }
    }
}

bool IsHtmlNoteType(std::string_view ext) {
    // Case-insensitive, so "HTM" and "Html" count; other extensions such as "xhtml" do not.
    return EqualsNoCase(ext, "htm") || EqualsNoCase(ext, "html");
}

}  // namespace tessely
