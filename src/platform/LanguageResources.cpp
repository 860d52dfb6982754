/*
 * Holds the translated texts of the user interface and formats them with a small, checked subset
 * of printf. LoadFromString reads "number<TAB>text" lines into texts_, records a warning for each
 * odd line, and Text looks a number up. FormatChecked splits a format into Conversion records
 * through ParseFormat and checks that they match the typed FormatArg values in number and kind. It
 * then renders each one with Render; a format that does not match is shown as written, with the
 * arguments appended. FormatSignature reports the same parse as a string of kinds, so two formats
 * can be compared.
 */
#include "platform/LanguageResources.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tessely {

namespace {

// Larger widths are refused: a translator's "%999999999d" must not allocate a gigabyte.
constexpr int kMaxWidth = 1000;
// Highest accepted text number; keeps the parse free of overflow.
constexpr int kMaxId = 999'999'999;

// One conversion found by ParseFormat; width and precision stay -1 when the format gives none, and
// begin and end let FormatChecked copy the literal text between conversions.
struct Conversion {
    std::size_t begin = 0;  // position of the '%'
    std::size_t end = 0;    // one past the conversion letter
    char kind = '%';        // '%', 'd' (integer) or 's' (text)
    bool left = false, zero = false, plus = false, space = false;
    int width = -1, precision = -1;
};

// Reads optional decimal digits at pos into value; false when the number is too large.
bool ReadCount(std::string_view f, std::size_t& pos, int& value) {
    // No digit leaves value untouched, so a missing width or precision keeps its -1 and is not an
    // error.
    if (pos >= f.size() || f[pos] < '0' || f[pos] > '9') return true;
    value = 0;
    while (pos < f.size() && f[pos] >= '0' && f[pos] <= '9') {
        value = value * 10 + (f[pos] - '0');
        // Checked after each digit, value is at most 1000 before the next multiply, so it cannot
        // overflow; the limit applies to widths and precisions alike, and "%1001d" is refused.
        if (value > kMaxWidth) return false;
        ++pos;
    }
    return true;
}

// Splits a format into its conversions; false on anything FormatChecked does not support.
bool ParseFormat(std::string_view f, std::vector<Conversion>& out) {
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        Conversion c;
        c.begin = i++;
        // "%%" becomes a conversion of kind '%' that takes no argument.
        if (i < f.size() && f[i] == '%') {
            c.end = i + 1;
            out.push_back(c);
            continue;
        }
        // Flags may come in any order and may repeat.
        for (; i < f.size(); ++i) {
            if (f[i] == '-')
                c.left = true;
            else if (f[i] == '0')
                c.zero = true;
            else if (f[i] == '+')
                c.plus = true;
            else if (f[i] == ' ')
                c.space = true;
            else
                break;
        }
        if (!ReadCount(f, i, c.width)) return false;
        if (i < f.size() && f[i] == '.') {
            c.precision = 0;
            if (!ReadCount(f, ++i, c.precision)) return false;
        }
        while (i < f.size() && std::string_view("hlzjt").find(f[i]) != std::string_view::npos) ++i;
        // Length letters h, l, z, j and t are skipped in any number, so "%lld" counts as 'd'; a
        // format that ends before its conversion letter is refused.
        if (i >= f.size()) return false;
        // Only d, i, u and s are supported; any other letter, a '*' width included, makes the
        // whole format unusable.
        switch (f[i]) {
            case 'd':
            case 'i':
            case 'u': c.kind = 'd'; break;
            case 's': c.kind = 's'; break;
            default: return false;
        }
        c.end = i + 1;
        out.push_back(c);
    }
    return true;
}

// Code points in UTF-8 text: widths count what the user sees, not bytes.
std::size_t CodePoints(std::string_view s) {
    std::size_t n = 0;
    // Counts every byte that is not a continuation byte (10xxxxxx); "é" takes two bytes and counts
    // as one.
    for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
    return n;
}

// At most max bytes of s, never ending inside a multi-byte character.
std::string_view CutUtf8(std::string_view s, std::size_t max) {
    if (s.size() <= max) return s;
    while (max > 0 && (static_cast<unsigned char>(s[max]) & 0xC0) == 0x80) --max;
    return s.substr(0, max);
}

std::string Render(const Conversion& c, const FormatArg& arg) {
    std::string sign, body;
    if (c.kind == 's') {
        // For text, the precision limits bytes, while the width below counts code points.
        body = c.precision >= 0 ? CutUtf8(arg.TextValue(), c.precision) : arg.TextValue();
    } else {
        body = arg.Digits();
        // As in printf, precision 0 prints nothing for the value zero.
        if (c.precision == 0 && body == "0") body.clear();
        if (c.precision > 0 && body.size() < static_cast<std::size_t>(c.precision)) {
            body.insert(0, c.precision - body.size(), '0');
        }
        // A negative value always shows '-'; otherwise '+' takes precedence over ' '.
        sign = arg.IsNegative() ? "-" : c.plus ? "+" : c.space ? " " : "";
    }
    const std::size_t shown = sign.size() + CodePoints(body);
    const std::size_t fill =
        c.width > 0 && shown < static_cast<std::size_t>(c.width) ? c.width - shown : 0;
    if (c.left) return sign + body + std::string(fill, ' ');
    // Zero fill goes between the sign and the digits and is dropped when a precision is given.
    // Example: "%05d" with -42 gives sign "-", body "42", shown 3, fill 2, so "-0042"; "%-6s" with
    // "ab" gives "ab" followed by four spaces.
    if (c.zero && c.kind == 'd' && c.precision < 0) return sign + std::string(fill, '0') + body;
    return std::string(fill, ' ') + sign + body;
}

bool ValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = s[i];
        std::size_t len;
        std::uint32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Lead bytes C0 and C1 could only start overlong two-byte forms and F5 and above would lie
        // past U+10FFFF, so they are refused like a stray continuation byte.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char cont = s[i + k];
            if ((cont & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cont & 0x3F);
        }
        // Refuses overlong three- and four-byte forms, code points past U+10FFFF and UTF-16
        // surrogates; ED A0 80 decodes to U+D800 and fails.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

// Decodes the escapes of a text; unknown ones stay as written and are reported.
std::string Unescape(std::string_view raw, std::string& problem) {
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            text += raw[i];
            continue;
        }
        // A trailing backslash is kept as a literal character and reported.
        if (i + 1 == raw.size()) {
            problem = "a lone backslash ends the text (write \\\\ for a backslash)";
            text += '\\';
            break;
        }
        switch (raw[++i]) {
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case '\\': text += '\\'; break;
            // Each problem overwrites the one before, so only the last problem of a line is
            // reported.
            default:
                problem = "unknown escape kept as written (known: \\n, \\t, \\\\)";
                text += '\\';
                text += raw[i];
        }
    }
    return text;
}

}  // namespace

std::string FormatArg::Digits() const {
    if (isText_) return std::string(text_);
    // Subtracting from 0 after the unsigned cast gives the magnitude without signed overflow, so
    // the most negative 64-bit value yields 9223372036854775808; 24 chars hold the 20 digits of
    // any uint64.
    const std::uint64_t magnitude =
        isSigned_ ? (signed_ < 0 ? 0 - static_cast<std::uint64_t>(signed_) : signed_) : unsigned_;
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    return std::string(buffer, result.ptr);
}

std::string FormatArg::ToString() const {
    if (isText_) return std::string(text_);
    return (IsNegative() ? "-" : "") + Digits();
}

std::string FormatChecked(std::string_view format, std::span<const FormatArg> args) {
    std::vector<Conversion> conversions;
    // First pass: each non-'%' conversion must take the next argument, with 's' taking text and
    // 'd' taking a number; once one fails, the rest are skipped.
    bool usable = ParseFormat(format, conversions);
    std::size_t next = 0;
    for (const Conversion& c : conversions) {
        if (!usable || c.kind == '%') continue;
        usable = next < args.size() && args[next].IsText() == (c.kind == 's');
        ++next;
    }
    // Extra arguments also count as a mismatch. In that case the format is shown unchanged with
    // each argument appended after a space, so "%d files" with the text "x" gives "%d files x" and
    // no argument is dropped.
    if (!usable || next != args.size()) {
        std::string out(format);
        for (const FormatArg& arg : args) {
            if (!out.empty()) out += ' ';
            out += arg.ToString();
        }
        return out;
    }
    std::string out;
    std::size_t copied = 0;
    next = 0;
    // Second pass: copies the literal text before each conversion and then its rendering,
    // consuming arguments in order.
    for (const Conversion& c : conversions) {
        out.append(format.substr(copied, c.begin - copied));
        out += c.kind == '%' ? std::string("%") : Render(c, args[next++]);
        copied = c.end;
    }
    out.append(format.substr(copied));
    return out;
}

std::optional<std::string> FormatSignature(std::string_view format) {
    std::vector<Conversion> conversions;
    if (!ParseFormat(format, conversions)) return std::nullopt;
    std::string kinds;
    // Example: "%s has %5d items (100%%)" gives "sd"; an unsupported format gives nullopt rather
    // than a signature.
    for (const Conversion& c : conversions) {
        if (c.kind != '%') kinds += c.kind;
    }
    return kinds;
}

bool LanguageResources::Load(const std::string& resourceFolder) {
    const std::filesystem::path folder = std::filesystem::path(resourceFolder) / "Language";
    // TSLRes.txt is tried first; TSLEng.txt is used only when the first does not load.
    for (const char* name : {"TSLRes.txt", "TSLEng.txt"}) {
        if (LoadFile((folder / name).string())) return true;
    }
    return false;
}

bool LanguageResources::LoadFile(const std::string& path) {
    std::error_code error;
    // Returns false only when the file is missing, is not a regular file or cannot be read, and
    // then the earlier table stays; the contents never fail the load, they only add warnings.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return false;
    LoadFromString(content, path);
    return true;
}

void LanguageResources::LoadFromString(std::string_view content, const std::string& name) {
    // Each call replaces the whole table and its warnings.
    texts_.clear();
    warnings_.clear();
    loadedPath_ = name;
    // A leading UTF-8 byte order mark is dropped so it does not spoil the first number.
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);

    auto warn = [&](std::size_t lineNo, const std::string& reason) {
        warnings_.push_back(name + ":" + std::to_string(lineNo) + ": " + reason);
    };
    std::size_t lineNo = 0;
    while (!content.empty()) {
        // lineNo counts every line, blank and comment lines included, so each warning names the
        // line as it stands in the file.
        ++lineNo;
        const std::size_t eol = content.find('\n');
        std::string_view line = content.substr(0, eol);
        content.remove_prefix(eol == std::string_view::npos ? content.size() : eol + 1);
        // Lines end in '\n', with an optional '\r' before it.
        if (line.ends_with('\r')) line.remove_suffix(1);

        const std::size_t first = line.find_first_not_of(" \t");
        // Blank lines and lines whose first non-blank character is '#' are skipped; a number must
        // still start in the first column, since from_chars skips no spaces.
        if (first == std::string_view::npos || line[first] == '#') continue;

        int id = 0;
        const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), id);
        const std::size_t digits = end - line.data();
        // from_chars would accept a leading '-', so a sign is refused here explicitly.
        if (digits == 0 || line[0] == '-' || line[0] == '+') {
            warn(lineNo, "expected a text number at the start of the line; line skipped");
            continue;
        }
        // Numbers too large for int fail in from_chars; those between kMaxId and the int limit,
        // such as 1234567890, fail here.
        if (ec != std::errc() || id > kMaxId) {
            warn(lineNo, "text number out of range; line skipped");
            continue;
        }
        // The text starts right after one tab; any later tabs belong to the text, and an empty
        // text is allowed.
        if (digits == line.size() || line[digits] != '\t') {
            warn(lineNo, "expected a tab after the text number; line skipped");
            continue;
        }
        const std::string_view raw = line.substr(digits + 1);
        // The raw bytes are checked as UTF-8 before unescaping.
        if (!ValidUtf8(raw)) {
            warn(lineNo, "text is not valid UTF-8; line skipped");
            continue;
        }
        std::string problem;
        std::string text = Unescape(raw, problem);
        if (!problem.empty()) warn(lineNo, problem);
        // insert_or_assign reports false when the number already existed, and the later line
        // replaces the earlier one.
        if (!texts_.insert_or_assign(id, std::move(text)).second) {
            warn(lineNo, "text number " + std::to_string(id) + " given again; this line wins");
        }
    }
}

const std::string& LanguageResources::Text(int id) const {
    // A missing number yields a reference to a static empty string, which stays valid for the
    // caller.
    static const std::string empty;
    const auto found = texts_.find(id);
    return found == texts_.end() ? empty : found->second;
}

}  // namespace tessely
