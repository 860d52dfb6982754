/*
 * Scans style sheet text in one forward pass and collects the addresses named by url(...), @import
 * and image-set(...) as CssReference records, each with the decoded address and the position and
 * length of its written form. Comments, strings outside those forms and escaped characters are
 * stepped over. Each reader takes a start position and returns the position just past what it
 * consumed, so the scan only moves forward. RewriteCss later puts replacement addresses into the
 * recorded spans, escaped for the quote each stood in.
 */
#include "content/CssScanner.h"

#include <cstdint>

#include "content/AsciiText.h"
#include "model/Utf.h"

namespace tessely {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n'; }
bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}

bool StartsWithNoCaseAt(std::string_view s, std::size_t at, std::string_view lower) {
    return at <= s.size() && StartsWithNoCase(s.substr(at), lower);
}

// CSS escapes name any number; those that are no character become U+FFFD.
void AppendCodePoint(std::string& out, std::uint32_t cp) {
    // Zero, values past U+10FFFF and surrogate halves all become U+FFFD; for example "\110000"
    // gives 0x110000, which is over the limit.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    AppendUtf8(out, cp);
}

// "\29" and "\)" both mean ")"; a backslash before a line break continues a string.
std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A lone backslash at the very end is dropped.
        if (++i == s.size()) break;
        if (IsHex(s[i])) {
            std::uint32_t cp = 0;
            std::size_t digits = 0;
            // At most six hex digits belong to one escape. "\0000410" reads 000041 ('A') and
            // leaves the last '0' as plain text, giving "A0".
            for (; digits < 6 && i < s.size() && IsHex(s[i]); ++digits, ++i) {
                cp = cp * 16 + static_cast<std::uint32_t>(
                                   s[i] <= '9' ? s[i] - '0' : LowerAscii(s[i]) - 'a' + 10);
            }
            AppendCodePoint(out, cp);
            // A single blank after the digits ends the escape and is consumed, with CR LF counting
            // as one. Otherwise i steps back so the loop's ++i lands on the first character after
            // the digits.
            if (i < s.size() && IsBlank(s[i])) {
                if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            } else {
                --i;
            }
        } else if (s[i] == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (s[i] != '\n' && s[i] != '\f') {
            out += s[i];
        }
    }
    return out;
}

// Past the string that opens at `at` (its closing quote, or the line break or end that
// cuts it short).
std::size_t StringEnd(std::string_view css, std::size_t at) {
    const char quote = css[at];
    std::size_t i = at + 1;
    while (i < css.size() && css[i] != quote && css[i] != '\n') i += css[i] == '\\' ? 2 : 1;
    return std::min(i, css.size());
}

std::size_t SkipBlanksAndComments(std::string_view css, std::size_t i) {
    for (;;) {
        while (i < css.size() && IsBlank(css[i])) ++i;
        if (i + 1 < css.size() && css[i] == '/' && css[i + 1] == '*') {
            std::size_t close = css.find("*/", i + 2);
            i = close == std::string_view::npos ? css.size() : close + 2;
            continue;
        }
        return i;
    }
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool Wanted(const std::string& url) {
    return !url.empty() && url[0] != '#' && !StartsWithNoCase(url, "data:");
}

// Reads a quoted address at `at`; returns the position after it.
std::size_t ReadString(std::string_view css, std::size_t at, bool isImport,
                       std::vector<CssReference>& out) {
    const std::size_t end = StringEnd(css, at);
    CssReference ref;
    // The recorded span leaves out the opening quote and stops before the closing quote or the
    // line break.
    ref.position = at + 1;
    ref.length = end - ref.position;
    ref.quote = css[at];
    ref.isImport = isImport;
    // A browser drops blanks around an address: url(" x.png ") names x.png.
    ref.url = std::string(TrimBlanks(Unescape(css.substr(ref.position, ref.length))));
    // A string cut short by a line break is no address.
    if (end < css.size() && css[end] == ref.quote && Wanted(ref.url)) out.push_back(std::move(ref));
    // Returns the position past the closing quote, or past the line break that cut the string
    // short.
    return end < css.size() ? end + 1 : end;
}

// Reads the inside of "url(" from `at`; returns the position after it.
std::size_t ReadUrl(std::string_view css, std::size_t at, bool isImport,
                    std::vector<CssReference>& out) {
    std::size_t i = at;
    while (i < css.size() && IsBlank(css[i])) ++i;
    // A quoted address inside url( is read exactly like a plain string.
    if (i < css.size() && (css[i] == '"' || css[i] == '\'')) {
        i = ReadString(css, i, isImport, out);
    } else {
        const std::size_t start = i;
        bool bad = false;
        // A bare address ends at ")" or a blank. A quote or "(" inside it marks it invalid, but
        // the scan still runs on to that end.
        while (i < css.size() && css[i] != ')' && !IsBlank(css[i])) {
            if (css[i] == '"' || css[i] == '\'' || css[i] == '(') bad = true;
            i += css[i] == '\\' ? 2 : 1;
        }
        i = std::min(i, css.size());
        std::size_t after = i;
        while (after < css.size() && IsBlank(css[after])) ++after;
        // Blanks inside a bare address, or quotes, make it invalid for a browser too.
        if (after < css.size() && css[after] != ')') bad = true;
        CssReference ref;
        ref.position = start;
        ref.length = i - start;
        ref.isImport = isImport;
        ref.url = Unescape(css.substr(start, ref.length));
        if (!bad && Wanted(ref.url)) out.push_back(std::move(ref));
    }
    // Whatever follows up to ")" belongs to the function.
    while (i < css.size() && css[i] != ')') {
        if (css[i] == '"' || css[i] == '\'') {
            i = StringEnd(css, i);
            if (i < css.size() && css[i] != '\n') ++i;
        } else {
            i += css[i] == '\\' ? 2 : 1;
        }
    }
    // Returns the position past ")", or the end when the function is never closed.
    return std::min(i + 1, css.size());
}

void AppendEscaped(std::string& out, std::string_view address, char quote) {
    for (char c : address) {
        // A raw line break cannot stand in a string or a bare url, so it is written as the escape
        // "\a". The trailing blank ends that escape, so a following hex digit is not taken into
        // it.
        if (c == '\n') {
            out += "\\a ";
            continue;
        }
        // Inside quotes only that quote and the backslash need escaping; a bare url(...) also
        // needs parentheses, both quotes and blanks escaped.
        const bool special =
            quote ? (c == quote || c == '\\')
                  : (c == '\\' || c == '(' || c == ')' || c == '"' || c == '\'' || IsBlank(c));
        if (special) out += '\\';
        out += c;
    }
}

// The length of "image-set(" (or a prefixed form) at i, or 0.
std::size_t ImageSetAt(std::string_view css, std::size_t i) {
    for (std::string_view name : {"image-set(", "-webkit-image-set("}) {
        if (StartsWithNoCaseAt(css, i, name)) return name.size();
    }
    return 0;
}

// image-set() names its pictures by bare strings as well as by url(); returns the
// position after its ")".
std::size_t ReadImageSet(std::string_view css, std::size_t i, std::vector<CssReference>& out) {
    // depth counts nested parentheses, and the ")" met at depth 0 closes the image-set. A url(...)
    // inside is consumed whole by ReadUrl, so its ")" never touches depth.
    int depth = 0;
    while (i < css.size()) {
        const char c = css[i];
        if (c == '"' || c == '\'') {
            i = ReadString(css, i, false, out);
        } else if ((c == 'u' || c == 'U') && StartsWithNoCaseAt(css, i, "url(")) {
            i = ReadUrl(css, i + 4, false, out);
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            ++i;
            if (depth-- == 0) break;
        } else {
            i += c == '\\' ? 2 : 1;
        }
    }
    return std::min(i, css.size());
}

}  // namespace

std::vector<CssReference> ScanCss(std::string_view css) {
    std::vector<CssReference> out;
    std::size_t i = 0;
    while (i < css.size()) {
        const char c = css[i];
        if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            i = SkipBlanksAndComments(css, i);
        } else if (c == '"' || c == '\'') {
            // Strings outside url(...) are skipped. The +1 may step past the end, which simply
            // stops the loop.
            i = StringEnd(css, i) + 1;
        } else if (c == '\\') {
            // Skipping the escaped character keeps it from starting a match.
            i += 2;
        } else if (c == '@' && StartsWithNoCaseAt(css, i + 1, "import") &&
                   (i + 7 >= css.size() || !IsNameChar(css[i + 7]))) {
            i = SkipBlanksAndComments(css, i + 7);
            if (i < css.size() && (css[i] == '"' || css[i] == '\'')) {
                i = ReadString(css, i, true, out);
            } else if (StartsWithNoCaseAt(css, i, "url(")) {
                i = ReadUrl(css, i + 4, true, out);
            }
        } else if ((c == 'u' || c == 'U') && StartsWithNoCaseAt(css, i, "url(") &&
                   (i == 0 || !IsNameChar(css[i - 1]))) {
            i = ReadUrl(css, i + 4, false, out);
        } else if ((c == 'i' || c == 'I' || c == '-') && (i == 0 || !IsNameChar(css[i - 1])) &&
                   ImageSetAt(css, i) != 0) {
            i = ReadImageSet(css, i + ImageSetAt(css, i), out);
        } else {
            ++i;
        }
    }
    return out;
}

std::string EscapeCssAddress(std::string_view address, char quote) {
    std::string out;
    AppendEscaped(out, address, quote);
    return out;
}

std::string RewriteCss(std::string_view css, const std::vector<CssReference>& references) {
    std::string out;
    out.reserve(css.size());
    std::size_t from = 0;
    for (const CssReference& ref : references) {
        // Unmarked references, references starting before the end of an earlier replaced one, and
        // references reaching past the text are skipped, and their original text is kept.
        if (!ref.replace || ref.position < from || ref.position + ref.length > css.size()) continue;
        out.append(css.substr(from, ref.position - from));
        AppendEscaped(out, ref.replacement, ref.quote);
        from = ref.position + ref.length;
    }
    // from never passes the end, but the min keeps substr inside the text anyway.
    out.append(css.substr(std::min(from, css.size())));
    return out;
}

}  // namespace tessely
