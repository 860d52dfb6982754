/*
 * Reads HTML the way a browser's tokenizer would, closely enough to find tags, their wanted
 * attributes and the page title, and converts between UTF-8 and the UTF-16 little-endian form of
 * pages. HtmlTagReader keeps only a position into the text it was given. Each Next call skips
 * comments, doctypes and stray "<", reads one tag's name and hands the rest to ReadAttributes. For
 * raw-text elements it jumps to their end tag, so their content is never taken for markup.
 * GetHtmlTitle builds on the reader and DecodeHtmlEntities, and the UTF-16 writer checks the UTF-8
 * itself, putting U+FFFD for each bad sequence.
 */
#include "content/HtmlText.h"

#include <cstdint>

#include "content/AsciiText.h"
#include "model/Utf.h"

namespace tessely {

namespace {

constexpr auto npos = std::string_view::npos;

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// HTML's whitespace in markup: space, tab, LF, FF, CR.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Writes one code point as UTF-16 little-endian, low byte first. Above the BMP it becomes a
// surrogate pair, e.g. U+1F600: 0x1F600 - 0x10000 = 0xF600, so the high unit is 0xD800 + 0x3D =
// 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00. Its one caller passes only values that are
// neither surrogates nor beyond U+10FFFF.
void AppendUtf16Le(std::string& out, std::uint32_t cp) {
    auto unit = [&out](std::uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    if (cp >= 0x10000) {
        cp -= 0x10000;
        unit(0xD800 + (cp >> 10));
        unit(0xDC00 + (cp & 0x3FF));
    } else {
        unit(cp);
    }
}

// Elements whose content the reader treats as plain text up to the matching end tag, matched in
// any ASCII case.
bool IsRawTextElement(std::string_view name) {
    return EqualsNoCase(name, "script") || EqualsNoCase(name, "style") ||
           EqualsNoCase(name, "textarea") || EqualsNoCase(name, "title") ||
           EqualsNoCase(name, "xmp");
}

// Where "</name" followed by a blank, "/" or ">" (or the end) starts, or npos.
std::size_t FindEndTag(std::string_view html, std::size_t from, std::string_view name) {
    for (;;) {
        std::size_t p = html.find("</", from);
        if (p == npos) return npos;
        // Just past "</" and the name; the bound check below keeps the letter-by-letter compare
        // inside the text.
        std::size_t after = p + 2 + name.size();
        if (after <= html.size()) {
            bool same = true;
            for (std::size_t i = 0; i < name.size() && same; ++i) {
                same = LowerAscii(html[p + 2 + i]) == LowerAscii(name[i]);
            }
            if (same && (after == html.size() || IsSpace(html[after]) || html[after] == '/' ||
                         html[after] == '>'))
                return p;
        }
        // Not this end tag (e.g. "</scripts" when looking for script, or "</b>" inside a script):
        // search again just past this "</".
        from = p + 2;
    }
}

}  // namespace

// Compares without regard to ASCII case, so a name written in any case is found. ReadAttributes
// also uses this to keep only the first attribute of each name.
const HtmlAttribute* HtmlTag::Find(std::string_view lowerName) const {
    for (const HtmlAttribute& a : attributes) {
        if (EqualsNoCase(a.name, lowerName)) return &a;
    }
    return nullptr;
}

// Copies the wanted views, not their characters, hence the lifetime rule on the constructor.
HtmlTagReader::HtmlTagReader(std::string_view html, std::initializer_list<std::string_view> wanted)
    : m_html(html), m_wanted(wanted) {}

// Reads attributes from i up to the tag's ">", and sets tag.end and tag.terminated on every way
// out. Slashes between attributes are skipped like blanks, so "<br/>" and "<a / href=x>" both end
// normally. When the text runs out first, the tag reaches to the end of the text and is
// unterminated.
void HtmlTagReader::ReadAttributes(std::size_t i, HtmlTag& tag) {
    const std::string_view h = m_html;
    const std::size_t n = h.size();
    auto keep = [&](const HtmlAttribute& a) {
        for (std::string_view w : m_wanted) {
            // Browsers ignore a repeated attribute, so only the first of a name counts.
            if (EqualsNoCase(a.name, w)) {
                if (!tag.Find(w)) tag.attributes.push_back(a);
                return;
            }
        }
    };
    auto unterminated = [&] {
        tag.end = n;
        tag.terminated = false;
    };
    for (;;) {
        while (i < n && (IsSpace(h[i]) || h[i] == '/')) ++i;
        if (i >= n) return unterminated();
        if (h[i] == '>') {
            tag.end = i + 1;
            tag.terminated = true;
            return;
        }
        HtmlAttribute a;
        std::size_t nameStart = i++;  // a leading "=" belongs to the name
        while (i < n && !IsSpace(h[i]) && h[i] != '/' && h[i] != '>' && h[i] != '=') ++i;
        a.name = h.substr(nameStart, i - nameStart);
        std::size_t j = i;
        while (j < n && IsSpace(h[j])) ++j;
        // No "=" after the name (blanks allowed in between) makes a bare attribute; reading
        // resumes at j, past the blanks already skipped.
        if (j >= n || h[j] != '=') {
            keep(a);
            i = j;
            continue;
        }
        ++j;
        while (j < n && IsSpace(h[j])) ++j;
        // The text ends right after "=": the attribute is kept without a value and the tag is
        // unterminated.
        if (j >= n) {
            keep(a);
            return unterminated();
        }
        // A quoted value runs to the same quote character, so ">" and the other kind of quote may
        // appear inside. A quote that never closes makes the tag run to the end of the text and
        // leaves hasValue false.
        if (h[j] == '"' || h[j] == '\'') {
            std::size_t close = h.find(h[j], j + 1);
            if (close == npos) {
                keep(a);
                return unterminated();
            }
            a.value = h.substr(j + 1, close - j - 1);
            a.valuePos = j + 1;
            a.hasValue = true;
            i = close + 1;
        } else {
            // An unquoted value ends only at a blank or ">", so "/" and quotes belong to it:
            // href=a/b> gives "a/b".
            std::size_t k = j;
            while (k < n && !IsSpace(h[k]) && h[k] != '>') ++k;
            a.value = h.substr(j, k - j);
            a.valuePos = j;
            a.hasValue = true;
            i = k;
        }
        keep(a);
    }
}

// Scans from m_pos for the next "<" that starts a tag. Every branch moves m_pos forward, so each
// call makes progress and the whole walk is one pass. A "<" as the very last character ends the
// walk.
bool HtmlTagReader::Next(HtmlTag& tag) {
    const std::string_view h = m_html;
    const std::size_t n = h.size();
    while (m_pos < n) {
        std::size_t lt = h.find('<', m_pos);
        if (lt == npos || lt + 1 >= n) break;
        std::size_t i = lt + 1;
        if (h[i] == '!') {
            // "<!--" runs to "-->" ("<!-->" is an empty comment); "<!DOCTYPE ...>" and
            // the like to the next ">".
            std::size_t close;
            // For "<!-->" the search for "-->" starts at lt + 2, so the opener's "--" also serves
            // as the closer.
            if (h.compare(i, 3, "!--") == 0) {
                close = h.find("-->", lt + 2);
                m_pos = close == npos ? n : close + 3;
            } else {
                close = h.find('>', i);
                m_pos = close == npos ? n : close + 1;
            }
            continue;
        }
        bool closing = false;
        if (h[i] == '/') {
            closing = true;
            ++i;
            if (i >= n || !IsAlpha(h[i])) {  // "</>" or "</3": no tag
                std::size_t close = h.find('>', i);
                m_pos = close == npos ? n : close + 1;
                continue;
            }
        } else if (h[i] != '?' && !IsAlpha(h[i])) {
            m_pos = i;  // "<" in text, as in "a < b"
            continue;
        }
        // A processing instruction such as "<?xml ...?>" keeps its "?" in the name, and the name
        // also stops at the next "?": "<?xml?>" gives "?xml".
        const bool instruction = h[i] == '?';
        std::size_t nameStart = i++;
        while (i < n && !IsSpace(h[i]) && h[i] != '/' && h[i] != '>' &&
               !(instruction && h[i] == '?'))
            ++i;
        tag.name = h.substr(nameStart, i - nameStart);
        tag.closing = closing;
        tag.begin = lt;
        // The same tag object is reused across calls, so each field a caller reads is reset here
        // or set by ReadAttributes.
        tag.attributes.clear();
        tag.rawTextEnd = npos;
        ReadAttributes(i, tag);
        m_pos = tag.end;
        // Only an opening tag that really ended with ">" starts raw text. The reader then resumes
        // at its "</name", which the next call returns as the closing tag, or at the end of the
        // text when none comes.
        if (!closing && tag.terminated && IsRawTextElement(tag.name)) {
            tag.rawTextEnd = FindEndTag(h, tag.end, tag.name);
            m_pos = tag.rawTextEnd == npos ? n : tag.rawTextEnd;
        }
        return true;
    }
    m_pos = n;
    return false;
}

// Copies the text up to each "&" and decodes the reference there when it is one of the supported
// forms ending in ";". Otherwise the "&" is copied and scanning resumes right after it, so the
// rest goes out as written.
std::string DecodeHtmlEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        std::size_t amp = text.find('&', i);
        if (amp == npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        i = amp + 1;
        // Entity names and numbers are short; looking no further keeps this linear.
        std::size_t semi = text.substr(i, 13).find(';');
        // At most 12 characters may stand between "&" and ";" (13 are looked at). "&;" and an "&"
        // with no ";" within reach stay as written.
        if (semi == npos || semi == 0) {
            out += '&';
            continue;
        }
        semi += i;
        std::string_view body = text.substr(i, semi - i);
        bool known = true;
        // A numeric reference is decimal, or hexadecimal after "x" or "X". An empty number or any
        // stray character makes it unknown, so "&#12a;" stays as written.
        if (body[0] == '#') {
            std::string_view digits = body.substr(1);
            int radix = 10;
            if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
                radix = 16;
                digits.remove_prefix(1);
            }
            std::uint32_t cp = 0;
            known = !digits.empty();
            for (char c : digits) {
                int d;
                if (IsDigit(c)) {
                    d = c - '0';
                } else if (radix == 16 && LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f') {
                    d = LowerAscii(c) - 'a' + 10;
                } else {
                    known = false;
                    break;
                }
                if (cp <= 0x10FFFF) cp = cp * radix + d;  // stays bounded; too big anyway
            }
            if (known) {
                if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
                AppendUtf8(out, cp);
            }
        } else if (body == "amp") {
            out += '&';
        } else if (body == "lt") {
            out += '<';
        } else if (body == "gt") {
            out += '>';
        } else if (body == "quot") {
            out += '"';
        } else if (body == "apos") {
            out += '\'';
        } else if (body == "nbsp") {
            out += "\xC2\xA0";
        } else {
            known = false;
        }
        if (known) {
            i = semi + 1;
        } else {
            out += '&';
        }
    }
    return out;
}

// Only the first opening title tag counts. With no end tag after it, the result is empty rather
// than the rest of the page.
std::string GetHtmlTitle(std::string_view html) {
    HtmlTagReader reader(html, {});
    HtmlTag tag;
    while (reader.Next(tag)) {
        if (tag.closing || !EqualsNoCase(tag.name, "title")) continue;
        if (tag.rawTextEnd == npos) return std::string();
        const std::string decoded =
            DecodeHtmlEntities(html.substr(tag.end, tag.rawTextEnd - tag.end));
        // Collapse blanks, a no-break space among them: the title names a note.
        std::string out;
        out.reserve(decoded.size());
        // A blank is written only before the next visible character and only after an earlier one.
        // Leading and trailing blanks therefore vanish and runs become one space: "  A&nbsp; B "
        // gives "A B".
        bool pendingBlank = false;
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            char c = decoded[i];
            bool blank = IsSpace(c);
            if (c == '\xC2' && i + 1 < decoded.size() && decoded[i + 1] == '\xA0') {
                blank = true;
                ++i;
            }
            if (blank) {
                pendingBlank = !out.empty();
                continue;
            }
            if (pendingBlank) out += ' ';
            pendingBlank = false;
            out += c;
        }
        return out;
    }
    return std::string();
}

bool IsUtf16LePage(std::string_view bytes) {
    return bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
}

// For odd-length input the whole units are converted, and the single trailing byte becomes one
// U+FFFD.
std::string Utf16LePageToUtf8(std::string_view bytesAfterMark) {
    std::string out = Utf16LeToUtf8(bytesAfterMark.data(), bytesAfterMark.size() / 2);
    if (bytesAfterMark.size() % 2 != 0) out += "\xEF\xBF\xBD";  // a cut-off last unit
    return out;
}

// Each UTF-8 sequence is checked here rather than taken on faith, so every output unit stands for
// a real code point or for U+FFFD.
std::string Utf8ToUtf16LePage(std::string_view utf8) {
    std::string out;
    out.reserve(2 + utf8.size() * 2);
    out += "\xFF\xFE";
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            AppendUtf16Le(out, c);
            ++i;
            continue;
        }
        // Expected length and the allowed range of the second byte, which rules out
        // overlong forms, surrogates and values beyond U+10FFFF (Unicode table 3-7).
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        std::uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, cp = c & 0x0F;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, cp = c & 0x07;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        // A lead byte 80–C1 or F5–FF starts no sequence, and each such byte gets its own U+FFFD.
        if (len == 0) {
            AppendUtf16Le(out, 0xFFFD);
            ++i;
            continue;
        }
        // An invalid sequence yields one U+FFFD for its longest valid beginning.
        std::size_t k = 1;
        bool ok = true;
        for (; k < static_cast<std::size_t>(len); ++k) {
            if (i + k >= n) {
                ok = false;
                break;
            }
            const unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
            if (cc < min || cc > max) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        AppendUtf16Le(out, ok ? cp : 0xFFFD);
        // On failure k counts the bytes that fit, and they are consumed together. "E2 82" at the
        // end of the text gives one U+FFFD. "E0 80" fails at its second byte, so only E0 is
        // consumed and the 80 then gets its own U+FFFD.
        i += k;
    }
    return out;
}

}  // namespace tessely
