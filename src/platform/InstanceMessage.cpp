/*
 * Turns an InstanceMessage into one JSON object line and back. Encode fills an ObjectWriter, which
 * escapes texts, rejects invalid UTF-8 and enforces kMaxLineBytes, writing members in sorted-name
 * order. Decode strips the line ending and lets a strict Reader parse the object into a fixed
 * array of Member slots indexed by kMemberNames, checking and skipping every other member. The
 * "kind" text then decides which slots the Take helpers convert and which of them are required.
 * Utf8Length is the one UTF-8 check both directions share.
 */
#include "platform/InstanceMessage.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "model/Utf.h"

namespace tessely {

namespace {

using Kind = InstanceMessage::Kind;

// Serves both KindName and Decode; the names are matched exactly and are case-sensitive.
constexpr std::array<std::pair<Kind, std::string_view>, 6> kKindNames{{
    {Kind::Show, "show"},
    {Kind::Open, "open"},
    {Kind::AddNoteFromIE, "AddNoteFromIE"},
    {Kind::AddSelectFromIE, "AddSelectFromIE"},
    {Kind::AddNotesFromFiles, "AddNotesFromFiles"},
    {Kind::StartImport, "StartImport"},
}};

constexpr char kHexDigits[] = "0123456789abcdef";

// Length of the well-formed UTF-8 sequence at text[at], or 0: no overlong forms, no
// surrogates, nothing above U+10FFFF.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    // Indexes relative to at; callers pass at < text.size(), and bytes past the lead are read only
    // after the length check below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only encode ASCII again, an overlong form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 the second byte must be at least A0, which rules out overlong three-byte forms;
        // after ED it may be at most 9F, which rules out surrogates, e.g. ED A0 80 would be
        // U+D800.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 at least 90 rules out overlong four-byte forms; after F4 at most 8F stops at
        // U+10FFFF, so F4 90 80 80 (U+110000) is refused.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length test comes first so that byte(1) never reads past the end of text.
    if (text.size() - at < length || byte(1) < low || byte(1) > high) return 0;
    // From the third byte on only the 10xxxxxx continuation pattern is tested; the second byte has
    // already met its tighter range.
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

// Writes the members of one object in the order given, which the callers keep sorted by
// name: that is the order the first versions of the protocol wrote, and senders agree on bytes.
class ObjectWriter {
public:
    void Text(std::string_view name, std::string_view value) {
        Name(name);
        AppendText(value);
    }
    // Elements are separated by commas; an empty vector gives [].
    void List(std::string_view name, const std::vector<std::string>& values) {
        Name(name);
        m_out += '[';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) m_out += ',';
            AppendText(values[i]);
        }
        m_out += ']';
    }
    void Number(std::string_view name, int value) {
        Name(name);
        m_out += std::to_string(value);
    }
    // The finished line, or empty when a text was not UTF-8 or the line is too long.
    std::string Finish() && {
        // The limit is measured before the newline is added, so a body of exactly kMaxLineBytes
        // passes, matching Decode, which removes the newline before comparing.
        m_out += '}';
        if (!m_ok || m_out.size() > InstanceMessage::kMaxLineBytes) return {};
        m_out += '\n';
        return std::move(m_out);
    }

private:
    void Name(std::string_view name) {
        // A size above 1 means a member already follows "{", so this one needs a leading comma:
        // the first name gives {"kind":, the next ,"paths":.
        m_out += m_out.size() > 1 ? ",\"" : "\"";
        m_out += name;
        m_out += "\":";
    }
    void AppendText(std::string_view text) {
        m_out += '"';
        for (std::size_t i = 0; i < text.size();) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x80) {
                const std::size_t length = Utf8Length(text, i);
                // The text is cut short, but m_ok is now false, so Finish returns an empty line
                // whatever is written after it.
                if (length == 0) {
                    m_ok = false;
                    return;
                }
                m_out.append(text.substr(i, length));
                i += length;
                continue;
            }
            switch (c) {
                case '"': m_out += "\\\""; break;
                case '\\': m_out += "\\\\"; break;
                case '\b': m_out += "\\b"; break;
                case '\f': m_out += "\\f"; break;
                case '\n': m_out += "\\n"; break;
                case '\r': m_out += "\\r"; break;
                case '\t': m_out += "\\t"; break;
                default:
                    if (c < 0x20) {
                        m_out += "\\u00";
                        m_out += kHexDigits[c >> 4];
                        m_out += kHexDigits[c & 0xF];
                    } else {
                        m_out += static_cast<char>(c);
                    }
            }
            ++i;
        }
        m_out += '"';
    }

    std::string m_out = "{";
    bool m_ok = true;
};

// The value of a member the message may use, as it was found.
struct Member {
    // MixedList is a list with a non-text element and Other any non-list value, so TakeList can
    // report each case in its own words.
    enum class Type { Absent, Text, TextList, MixedList, Number, Other };
    Type type = Type::Absent;
    // A number keeps its original spelling here so that TakeType can parse it afterwards.
    std::string text;  // Text; Number as written
    std::vector<std::string> list;
};

// The order must match MemberIndex below, because Decode reaches each slot through those indices.
constexpr std::array<std::string_view, 8> kMemberNames{"kind",  "paths", "arguments", "url",
                                                       "title", "html",  "type",      "page"};
enum MemberIndex { kKindMember, kPaths, kArguments, kUrl, kTitle, kHtml, kType, kPage };

// A strict JSON reader for one line, just enough for a message: the wanted members are kept,
// everything else is checked and passed over. Containers nobody asked for are followed with an
// explicit stack bounded by kMaxNesting rather than by recursion, so no input can exhaust the
// call stack, and every byte is looked at a bounded number of times.
class Reader {
public:
    // Only a view is kept: the text must outlive the Reader.
    explicit Reader(std::string_view text) : m_text(text) {}

    bool ReadMessageObject(std::array<Member, kMemberNames.size()>& members) {
        // A UTF-8 byte order mark before the object is skipped.
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;  // a byte order mark, as Qt took
        SkipSpace();
        if (Peek() != '{') return Fail("not a JSON object");
        ++m_pos;
        SkipSpace();
        if (Peek() == '}') {
            ++m_pos;
        } else {
            for (;;) {
                std::string name;
                if (!ReadKey(&name)) return false;
                std::size_t index = 0;
                while (index < kMemberNames.size() && kMemberNames[index] != name) ++index;
                if (index < kMemberNames.size()) {
                    members[index] = Member{};
                    if (!ReadMember(members[index])) return false;
                } else if (!SkipValue(1)) {
                    return false;
                }
                SkipSpace();
                const char next = Peek();
                // m_pos advances even at the end, where Peek yields '\0', so that m_pos - 1 points
                // at the offending byte in the error.
                ++m_pos;
                if (next == '}') break;
                if (next != ',') return Fail("expected ',' or '}'", m_pos - 1);
            }
        }
        SkipSpace();
        // Anything but whitespace after the closing brace makes the line invalid.
        if (m_pos != m_text.size()) return Fail("more after the object");
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    char Peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }

    bool Fail(std::string_view why) { return Fail(why, m_pos); }
    bool Fail(std::string_view why, std::size_t at) {
        m_error = std::string(why) + " at byte " + std::to_string(at);
        return false;
    }

    void SkipSpace() {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            // Only JSON's four whitespace characters are skipped.
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
            ++m_pos;
        }
    }

    // A member name and its colon; the name is kept when out is given.
    bool ReadKey(std::string* out) {
        SkipSpace();
        if (Peek() != '"') return Fail("expected a member name");
        // ReadString with nullptr checks the name without decoding it.
        if (!ReadString(out)) return false;
        SkipSpace();
        if (Peek() != ':') return Fail("expected ':'");
        ++m_pos;
        return true;
    }

    // Texts, lists and numbers are kept; true, false, null and objects are checked and marked
    // Other.
    bool ReadMember(Member& member) {
        SkipSpace();
        const char c = Peek();
        if (c == '"') {
            member.type = Member::Type::Text;
            return ReadString(&member.text);
        }
        if (c == '[') return ReadList(member);
        if (c == '-' || (c >= '0' && c <= '9')) {
            member.type = Member::Type::Number;
            const std::size_t start = m_pos;
            if (!ReadNumber()) return false;
            // The number's text is taken from the line only after ReadNumber has checked its form.
            member.text = m_text.substr(start, m_pos - start);
            return true;
        }
        member.type = Member::Type::Other;
        return SkipValue(1);
    }

    // A list of texts as a message member; any other element makes it a mixed list.
    bool ReadList(Member& member) {
        // The list stays TextList until its first non-text element; then the texts gathered so far
        // are dropped and later ones are only checked.
        ++m_pos;
        member.type = Member::Type::TextList;
        SkipSpace();
        if (Peek() == ']') {
            ++m_pos;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (Peek() == '"') {
                std::string item;
                if (!ReadString(&item)) return false;
                if (member.type == Member::Type::TextList) member.list.push_back(std::move(item));
            } else {
                member.type = Member::Type::MixedList;
                member.list.clear();
                // Depth 2: the message object and this list are already open.
                if (!SkipValue(2)) return false;
            }
            SkipSpace();
            const char next = Peek();
            ++m_pos;
            if (next == ']') return true;
            if (next != ',') return Fail("expected ',' or ']'", m_pos - 1);
        }
    }

    // Checks one value that nobody asked for without keeping it. depth: the objects and lists
    // already open around it.
    bool SkipValue(std::size_t depth) {
        // closers is a stack of the brackets still to be closed, innermost last, standing in for
        // recursion.
        std::vector<char> closers;
        for (;;) {
            // A value starts here.
            SkipSpace();
            const char c = Peek();
            if (c == '{' || c == '[') {
                // Opening a container makes depth + closers.size() + 1 levels counting the message
                // object, so at most kMaxNesting levels in all are accepted.
                if (depth + closers.size() >= InstanceMessage::kMaxNesting) {
                    return Fail("nested too deeply");
                }
                ++m_pos;
                closers.push_back(c == '{' ? '}' : ']');
                SkipSpace();
                if (Peek() != closers.back()) {
                    // In a non-empty object the first member name and colon are read here, then
                    // the outer loop reads its value.
                    if (c == '{' && !ReadKey(nullptr)) return false;
                    continue;
                }
                // An empty container closes at once and counts as a finished value.
                ++m_pos;
                closers.pop_back();
            } else if (!SkipScalar()) {
                return false;
            }
            // After a value: close what ends here, or go on to the next element.
            for (;;) {
                // Several closers may pop in a row, as "[[1]]" ends both lists; an empty stack
                // means the outermost skipped value is done.
                if (closers.empty()) return true;
                SkipSpace();
                const char next = Peek();
                if (next == closers.back()) {
                    ++m_pos;
                    closers.pop_back();
                    continue;
                }
                if (next != ',') return Fail("expected ',' or a closing bracket");
                // After a comma a value or a member name must follow, so a trailing comma fails at
                // "expected a value" or "expected a member name".
                ++m_pos;
                if (closers.back() == '}' && !ReadKey(nullptr)) return false;
                break;
            }
        }
    }

    bool SkipScalar() {
        const char c = Peek();
        if (c == '"') return ReadString(nullptr);
        if (c == '-' || (c >= '0' && c <= '9')) return ReadNumber();
        // Words are matched as prefixes; "nullx" matches null and then fails at the separator
        // check that follows.
        for (const std::string_view word : {"true", "false", "null"}) {
            if (m_text.substr(m_pos, word.size()) == word) {
                m_pos += word.size();
                return true;
            }
        }
        return Fail("expected a value");
    }

    bool SkipDigits() {
        const std::size_t start = m_pos;
        while (Peek() >= '0' && Peek() <= '9') ++m_pos;
        return m_pos > start;
    }

    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    bool ReadNumber() {
        // JSON allows no leading zeros: for "01" only "0" is read, and the caller then fails on
        // the '1'; a lone "-" fails as "bad number".
        if (Peek() == '-') ++m_pos;
        if (Peek() == '0') {
            ++m_pos;
        } else if (!SkipDigits()) {
            return Fail("bad number");
        }
        if (Peek() == '.') {
            ++m_pos;
            if (!SkipDigits()) return Fail("bad number");
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++m_pos;
            if (Peek() == '+' || Peek() == '-') ++m_pos;
            if (!SkipDigits()) return Fail("bad number");
        }
        return true;
    }

    // A quoted text at m_pos, decoded into out when given.
    bool ReadString(std::string* out) {
        const std::size_t start = m_pos;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size()) return Fail("unterminated text", start);
            // Bytes 0x20 and up go through Utf8Length, which gives 1 for ASCII and checks
            // multibyte sequences.
            const auto c = static_cast<unsigned char>(m_text[m_pos]);
            if (c == '"') {
                ++m_pos;
                return true;
            }
            if (c == '\\') {
                if (!ReadEscape(out)) return false;
            } else if (c < 0x20) {
                return Fail("control character in text");
            } else {
                const std::size_t length = Utf8Length(m_text, m_pos);
                if (length == 0) return Fail("text is not UTF-8");
                if (out) out->append(m_text.substr(m_pos, length));
                m_pos += length;
            }
        }
    }

    bool ReadEscape(std::string* out) {
        // A backslash at the very end sees '\0' and fails as "bad escape".
        const char c = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : '\0';
        char plain = 0;
        switch (c) {
            case '"': plain = '"'; break;
            case '\\': plain = '\\'; break;
            case '/': plain = '/'; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            case 'u': return ReadUnicodeEscape(out);
            default: return Fail("bad escape");
        }
        // Steps past the backslash and its letter.
        m_pos += 2;
        if (out) *out += plain;
        return true;
    }

    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool Hex4(std::size_t at, std::uint32_t& value) const {
        // at is tested first so that size - at cannot wrap around.
        if (at > m_text.size() || m_text.size() - at < 4) return false;
        value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const int digit = HexValue(m_text[at + i]);
            if (digit < 0) return false;
            // Digits accumulate most significant first: "00e9" gives 0xE9.
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    // "\uXXXX", with a second one when the first is a high surrogate.
    bool ReadUnicodeEscape(std::string* out) {
        std::uint32_t unit = 0;
        if (!Hex4(m_pos + 2, unit)) return Fail("bad escape");
        m_pos += 6;
        std::uint32_t code = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            std::uint32_t low = 0;
            if (m_text.substr(m_pos, 2) == "\\u" && Hex4(m_pos + 2, low) && low >= 0xDC00 &&
                low <= 0xDFFF) {
                code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                m_pos += 6;
            } else {
                // A high surrogate with no low one after it becomes U+FFFD rather than an error;
                // whatever follows is read as usual.
                code = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // A low surrogate on its own also becomes U+FFFD.
            code = 0xFFFD;
        }
        // The code point is passed to AppendUtf8 only when a decoded text is wanted.
        if (out) AppendUtf8(*out, code);
        return true;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string m_error;
};

// error may be null; returning false lets callers return the call directly.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// A text member; absent means empty unless required.
bool TakeText(Member& member, std::string_view name, bool required, std::string& out,
              std::string* error) {
    // An absent optional member leaves out as it was.
    if (member.type == Member::Type::Absent) {
        return required ? Fail(error, "missing " + Quoted(name)) : true;
    }
    if (member.type != Member::Type::Text) return Fail(error, Quoted(name) + " is not text");
    // The slot's text is moved out, so each member may be taken only once.
    out = std::move(member.text);
    return true;
}

// A list of texts; paths must be absolute and free of NUL, which no file name holds.
bool TakeList(Member& member, std::string_view name, bool required, bool arePaths,
              std::vector<std::string>& out, std::string* error) {
    switch (member.type) {
        case Member::Type::Absent: return required ? Fail(error, "missing " + Quoted(name)) : true;
        case Member::Type::TextList: break;
        case Member::Type::MixedList:
            return Fail(error, Quoted(name) + " holds something other than text");
        default: return Fail(error, Quoted(name) + " is not a list");
    }
    if (arePaths) {
        for (const std::string& path : member.list) {
            // Empty, relative and NUL-holding entries all fail; "notes/a.txt", for example, is
            // refused.
            if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
                return Fail(error, Quoted(name) + " holds a path that is not absolute");
            }
        }
    }
    out = std::move(member.list);
    return true;
}

// An absent "type" keeps out as it was; any non-number value stays NaN and is reported as not a
// whole number.
bool TakeType(const Member& member, int& out, std::string* error) {
    if (member.type == Member::Type::Absent) return true;
    double number = std::nan("");
    if (member.type == Member::Type::Number) {
        // from_chars, not strtod: the application runs in the user's locale.
        const char* end = member.text.data() + member.text.size();
        const auto [stop, failure] = std::from_chars(member.text.data(), end, number);
        // An out-of-range spelling such as "1e400" or a partial parse also ends as NaN.
        if (failure != std::errc() || stop != end) number = std::nan("");
    }
    // Any whole value in int's range passes: "1e3" gives 1000, while "2.5" and "1e10" are refused.
    if (!std::isfinite(number) || number != std::floor(number) ||
        number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        return Fail(error, "\"type\" is not a whole number");
    }
    out = static_cast<int>(number);
    return true;
}

}  // namespace

InstanceMessage InstanceMessage::MakeShow() { return {}; }

InstanceMessage InstanceMessage::MakeOpen(std::vector<std::string> paths,
                                          std::vector<std::string> arguments) {
    InstanceMessage message;
    message.kind = Kind::Open;
    message.paths = std::move(paths);
    message.arguments = std::move(arguments);
    return message;
}

InstanceMessage InstanceMessage::MakeAddNoteFromIE(std::string url, std::string title, int type,
                                                   std::string page) {
    InstanceMessage message;
    message.kind = Kind::AddNoteFromIE;
    message.url = std::move(url);
    message.title = std::move(title);
    message.type = type;
    message.page = std::move(page);
    return message;
}

InstanceMessage InstanceMessage::MakeAddSelectFromIE(std::string url, std::string title,
                                                     std::string html) {
    InstanceMessage message;
    message.kind = Kind::AddSelectFromIE;
    message.url = std::move(url);
    message.title = std::move(title);
    message.html = std::move(html);
    return message;
}

InstanceMessage InstanceMessage::MakeAddNotesFromFiles(std::vector<std::string> paths) {
    InstanceMessage message;
    message.kind = Kind::AddNotesFromFiles;
    message.paths = std::move(paths);
    return message;
}

InstanceMessage InstanceMessage::MakeStartImport() {
    InstanceMessage message;
    message.kind = Kind::StartImport;
    return message;
}

// A kind missing from kKindNames gives an empty view.
std::string_view InstanceMessage::KindName(Kind kind) {
    for (const auto& [k, name] : kKindNames) {
        if (k == kind) return name;
    }
    return {};
}

// Each case writes its members in sorted-name order, as ObjectWriter requires; an empty result
// tells InstanceClient::Send that the message cannot be sent.
std::string InstanceMessage::Encode() const {
    ObjectWriter writer;
    switch (kind) {
        case Kind::Show:
        case Kind::StartImport:
        case Kind::AddNotesFromFiles:
            writer.Text("kind", KindName(kind));
            if (kind == Kind::AddNotesFromFiles) writer.List("paths", paths);
            break;
        case Kind::Open:
            // Both lists are always written for Open, even when empty.
            writer.List("arguments", arguments);
            writer.Text("kind", KindName(kind));
            writer.List("paths", paths);
            break;
        case Kind::AddNoteFromIE:
            writer.Text("kind", KindName(kind));
            // An empty page is left out; Decode reads an absent page as empty, so both forms
            // decode alike.
            if (!page.empty()) writer.Text("page", page);
            writer.Text("title", title);
            writer.Number("type", type);
            writer.Text("url", url);
            break;
        case Kind::AddSelectFromIE:
            writer.Text("html", html);
            writer.Text("kind", KindName(kind));
            writer.Text("title", title);
            writer.Text("url", url);
            break;
    }
    return std::move(writer).Finish();
}

std::optional<InstanceMessage> InstanceMessage::Decode(std::string_view line, std::string* error) {
    // "\r\n" may end the line; anything longer than that is over the limit.
    if (line.size() > kMaxLineBytes + 2) {
        Fail(error, "line too long");
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxLineBytes) {
        Fail(error, "line too long");
        return std::nullopt;
    }
    // A newline still present after stripping is an embedded line break, which the Reader would
    // otherwise skip as whitespace.
    if (line.find('\n') != std::string_view::npos) {
        Fail(error, "more than one line");
        return std::nullopt;
    }

    std::array<Member, kMemberNames.size()> members;
    Reader reader(line);
    if (!reader.ReadMessageObject(members)) {
        // The Reader's text names the byte offset within the line where parsing stopped.
        Fail(error, reader.Error());
        return std::nullopt;
    }

    const Member& kindMember = members[kKindMember];
    if (kindMember.type != Member::Type::Text) {
        Fail(error,
             kindMember.type == Member::Type::Absent ? "missing \"kind\"" : "\"kind\" is not text");
        return std::nullopt;
    }
    InstanceMessage message;
    bool known = false;
    // The names are distinct, so at most one matches even though the loop does not stop early.
    for (const auto& [k, name] : kKindNames) {
        if (kindMember.text == name) {
            message.kind = k;
            known = true;
        }
    }
    if (!known) {
        Fail(error, "unknown kind");
        return std::nullopt;
    }

    bool ok = true;
    // Members that the kind does not use are parsed but ignored, e.g. "paths" on a show message.
    switch (message.kind) {
        case Kind::Show:
        case Kind::StartImport: break;
        case Kind::Open:
            // && stops at the first failure, so error names that member; "arguments" is optional
            // and is not checked as paths.
            ok = TakeList(members[kPaths], "paths", true, true, message.paths, error) &&
                 TakeList(members[kArguments], "arguments", false, false, message.arguments, error);
            break;
        case Kind::AddNoteFromIE:
            ok = TakeText(members[kUrl], "url", true, message.url, error) &&
                 TakeText(members[kTitle], "title", false, message.title, error) &&
                 TakeType(members[kType], message.type, error) &&
                 TakeText(members[kPage], "page", false, message.page, error);
            break;
        case Kind::AddSelectFromIE:
            ok = TakeText(members[kUrl], "url", true, message.url, error) &&
                 TakeText(members[kTitle], "title", false, message.title, error) &&
                 TakeText(members[kHtml], "html", false, message.html, error);
            break;
        case Kind::AddNotesFromFiles:
            ok = TakeList(members[kPaths], "paths", true, true, message.paths, error);
            break;
    }
    // The failing Take helper has already filled error.
    if (!ok) return std::nullopt;
    return message;
}

}  // namespace tessely
