/*
 * Works out which character set a page or style sheet declares and converts text from that set to
 * UTF-8. Declarations come from a byte-order mark, a Content-Type charset parameter, a meta tag or
 * a leading @charset rule, and every name passes through CleanName, so callers get lower-case
 * names or an empty string. IsUtf8Charset and ToUtf8 treat an empty name as UTF-8, so "nothing
 * declared" needs no separate handling. Conversion goes through iconv.
 */
#include "content/PageCharset.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "content/AsciiText.h"
#include "content/HtmlText.h"

namespace tessely {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n'; }

// A charset name as written: letters, digits and - _ . : only, lower-cased.
std::string CleanName(std::string_view name) {
    while (!name.empty() && (IsBlank(name.front()) || name.front() == '"' || name.front() == '\''))
        name.remove_prefix(1);
    std::string out;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
        if (!ok) break;
        out += LowerAscii(c);
    }
    return out.size() > 40 ? std::string() : out;
}

// Only these three marks are recognised; any other start returns empty.
std::string BomCharset(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return "utf-8";
    if (bytes.starts_with("\xFF\xFE")) return "utf-16le";
    if (bytes.starts_with("\xFE\xFF")) return "utf-16be";
    return std::string();
}

}  // namespace

std::string CharsetOfContentType(std::string_view contentType) {
    const std::string lower = LowerAscii(contentType);
    const std::size_t at = lower.find("charset=");
    if (at == std::string::npos) return std::string();
    // The search runs on a lower-cased copy, so "Charset=Shift_JIS" is found and yields
    // "shift_jis"; 8 skips the length of "charset=".
    return CleanName(std::string_view(lower).substr(at + 8));
}

std::string DeclaredPageCharset(std::string_view page) {
    if (std::string bom = BomCharset(page); !bom.empty()) return bom;
    // Only the first 4096 bytes are searched, and the reader is given just the three attribute
    // names the loop asks for.
    const std::string_view head = page.substr(0, 4096);
    HtmlTagReader reader(head, {"charset", "http-equiv", "content"});
    HtmlTag tag;
    while (reader.Next(tag)) {
        if (tag.closing || !EqualsNoCase(tag.name, "meta")) continue;
        if (const HtmlAttribute* a = tag.Find("charset"); a && a->hasValue) {
            std::string name = CleanName(a->value);
            if (!name.empty()) return name;
        }
        const HtmlAttribute* equiv = tag.Find("http-equiv");
        const HtmlAttribute* content = tag.Find("content");
        if (equiv && content && content->hasValue && EqualsNoCase(equiv->value, "content-type")) {
            // The content value is entity-decoded first and then parsed like a header, e.g.
            // "text/html; charset=euc-jp".
            std::string name = CharsetOfContentType(DecodeHtmlEntities(content->value));
            if (!name.empty()) return name;
        }
    }
    return std::string();
}

std::string DeclaredCssCharset(std::string_view css) {
    if (std::string bom = BomCharset(css); !bom.empty()) return bom;
    if (!css.starts_with("@charset \"")) return std::string();
    // 10 is the length of the exact prefix; any other spacing or case is not recognised.
    return CleanName(css.substr(10));
}

bool IsUtf8Charset(std::string_view charset) {
    return charset.empty() || charset == "utf-8" || charset == "utf8" ||
           charset == "unicode-1-1-utf-8";
}

std::string ToUtf8(std::string_view text, std::string_view charset) {
    if (IsUtf8Charset(charset)) return std::string(text);
    // Web pages call Latin-1 what is really Windows-1252; browsers read it so too.
    std::string from(charset);
    // The aliases are mapped before iconv_open, so "latin1" is converted as windows-1252 and
    // "x-sjis" as shift_jis.
    if (from == "iso-8859-1" || from == "latin1" || from == "us-ascii" || from == "ascii")
        from = "windows-1252";
    if (from == "x-sjis" || from == "shift-jis") from = "shift_jis";
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    // A charset iconv does not know leaves the text unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    std::string out;
    // iconv takes a non-const input pointer, so the view is copied into a writable buffer.
    std::vector<char> in(text.begin(), text.end());
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char buffer[1024];
    bool failed = false;
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        // E2BIG only means the 1024-byte buffer is full; it has already been flushed, so the loop
        // goes on. Any other error, such as an invalid or truncated sequence, abandons the whole
        // conversion.
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            failed = true;
            break;
        }
    }
    iconv_close(cd);
    return failed ? std::string(text) : out;
}

}  // namespace tessely
