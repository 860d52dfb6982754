/*
 * Makes and reads the note view's own "tessely:" addresses and builds the status pages. Command
 * words live in a single table that FindCommandWord and CommandWord both search. A status page
 * comes from BuildStatusPage: FillFormat inserts the escaped arguments, RewriteStatusLinks turns
 * command words and "tsl" links into scheme links, and PageFrame wraps the body. RemapNoteLinks
 * edits pages in place through ParseNoteLink and IdDigits, splicing new IDs into the original
 * text. That leaves every byte outside the ID digits as written.
 */
#include "content/NoteLinks.h"

#include <array>
#include <utility>

#include "content/AsciiText.h"
#include "content/HtmlText.h"
#include "content/Url.h"

namespace tessely {

namespace {

constexpr std::string_view kScheme = "tessely:";
constexpr std::string_view kCommandPrefix = "command/";
constexpr std::string_view kOpenPrefix = "open/";

// The words are stored as status texts write them; matching ignores ASCII case. Each command
// appears once, so CommandWord's first match is its only match.
constexpr std::array<std::pair<BrowserCommand, std::string_view>, 14> kWords{{
    {BrowserCommand::kImportAllCancel, "ImportAllICancel"},
    {BrowserCommand::kQueueAllLater, "QueueAllImporteLater"},
    {BrowserCommand::kScheduledAllNow, "SheduleAllImporteNow"},
    {BrowserCommand::kFailedAllLater, "FailAllImporteLater"},
    {BrowserCommand::kFailedAllNow, "FailAllImporteNow"},
    {BrowserCommand::kCancelImporting, "CancelImporting"},
    {BrowserCommand::kImportLater, "ImporteLater"},
    {BrowserCommand::kImportNow, "ImporteNow"},
    {BrowserCommand::kImportAllDeleteNotes, "ImportAllDeleteNotes"},
    {BrowserCommand::kQueueAllDeleteNotes, "QueueAllDeleteNotes"},
    {BrowserCommand::kScheduledAllDeleteNotes, "SheduleAllDeleteNotes"},
    {BrowserCommand::kFailedAllDeleteNotes, "FailAllDeleteNotes"},
    {BrowserCommand::kDeleteTheNote, "DeleteTheNote"},
    {BrowserCommand::kOpenWithDefault, "OpenWithDefault"},
}};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// What follows "tessely:", or nullopt for another scheme.
std::optional<std::string_view> AfterScheme(std::string_view address) {
    if (!HasNoteScheme(address)) return std::nullopt;
    return address.substr(kScheme.size());
}

bool IsTokenChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Every byte but the unreserved ones as %XX, so the result holds no quote, blank,
// "<", "&" or "/" of its own.
std::string PercentEncodeAll(std::string_view text) {
    // Maps each nibble to one hex digit, so "a b/" becomes "a%20b%2F".
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (IsTokenChar(ch) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// "%s" in order, "%%" as "%"; anything else stays as written. Missing arguments
// are empty, so a translator's extra "%s" cannot read past the list.
std::string FillFormat(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A lone '%' at the very end, or one followed by any other character, is copied unchanged.
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 's') {
                // Each argument is HTML-escaped when inserted, so a location holding "<" cannot
                // add markup. The format text itself is not escaped.
                if (next != args.end()) out += EscapeHtml(*next++);
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// Rewrites href values: command words to command links, "tsl<address>" to open links.
std::string RewriteStatusLinks(const std::string& html, std::string_view token) {
    std::string out;
    std::size_t copied = 0;
    HtmlTagReader reader(html, {"href"});
    HtmlTag tag;
    while (reader.Next(tag)) {
        const HtmlAttribute* href = tag.Find("href");
        if (!href || !href->hasValue) continue;
        // Entities are decoded before matching, so "&#116;sl..." still counts as an open link. The
        // command word match trims blanks, but the "tsl" prefix must start at the value's first
        // character.
        std::string value = DecodeHtmlEntities(href->value);
        std::string replacement;
        if (auto command = FindCommandWord(Trim(value))) {
            replacement = MakeCommandLink(token, *command);
        } else if (value.starts_with("tsl")) {
            replacement = MakeOpenLink(std::string_view(value).substr(3));
        } else {
            continue;
        }
        // Only the attribute value's bytes are replaced and the rest of the page is copied as
        // written. This works because the replacements contain only token characters and percent
        // escapes, so they need no quoting.
        out.append(html, copied, href->valuePos - copied);
        out += replacement;
        copied = href->valuePos + href->value.size();
    }
    out.append(html, copied, std::string::npos);
    return out;
}

std::string PageFrame(std::string_view body) {
    // The Content-Security-Policy allows inline styles only, so the page runs no script and loads
    // nothing.
    std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
        // Our pages run nothing and fetch nothing.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">"
        "<title></title></head><body style=\"background-color:#FFFFE8\">";
    page += body;
    page += "</body></html>";
    return page;
}

}  // namespace

std::optional<BrowserCommand> FindCommandWord(std::string_view word) {
    for (const auto& [command, text] : kWords) {
        // The size test first rejects words of the wrong length cheaply.
        if (word.size() == text.size() && EqualsNoCase(word, LowerAscii(text))) return command;
    }
    return std::nullopt;
}

std::string_view CommandWord(BrowserCommand command) {
    for (const auto& [c, text] : kWords) {
        if (c == command) return text;
    }
    return {};
}

bool CommandNeedsNote(BrowserCommand command) {
    return command == BrowserCommand::kCancelImporting || command == BrowserCommand::kImportLater ||
           command == BrowserCommand::kImportNow || command == BrowserCommand::kDeleteTheNote ||
           command == BrowserCommand::kOpenWithDefault;
}

bool HasNoteScheme(std::string_view address) { return StartsWithNoCase(address, kScheme); }

std::optional<std::uint32_t> ParseNoteLink(std::string_view address) {
    auto rest = AfterScheme(address);
    if (!rest) return std::nullopt;
    std::string decoded = PercentDecode(*rest);
    // For "tessely:%2042%20=%20Title" the decoded text is " 42 = Title". Everything from the "="
    // on is dropped, and trimming leaves "42".
    std::string_view text = decoded;
    std::size_t eq = text.find('=');
    if (eq != std::string_view::npos) text = text.substr(0, eq);
    text = Trim(text);
    // At most ten digits are allowed, so the value fits in 64 bits before the range check.
    // "4294967296" passes the length test but fails the check below.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

namespace {

// Where the ID's digits stand in a note link: after the scheme, blanks and "%20".
std::pair<std::size_t, std::size_t> IdDigits(std::string_view link) {
    // Callers pass only links that ParseNoteLink accepted, so a ':' is always present and npos + 1
    // cannot occur. Blanks and "%20" escapes are skipped because the raw text is not
    // percent-decoded here.
    std::size_t i = link.find(':') + 1;
    while (i < link.size()) {
        if (IsBlank(link[i])) {
            ++i;
        } else if (link.substr(i, 3) == "%20") {
            i += 3;
        } else {
            break;
        }
    }
    std::size_t end = i;
    while (end < link.size() && link[end] >= '0' && link[end] <= '9') ++end;
    return {i, end - i};
}

}  // namespace

bool RemapNoteLinks(std::string& html,
                    const std::function<std::optional<std::uint32_t>(std::uint32_t)>& newId) {
    std::string out;
    std::size_t copied = 0;  // html up to here is in out
    HtmlTagReader reader(html, {"href"});
    HtmlTag tag;
    while (reader.Next(tag)) {
        const HtmlAttribute* href = tag.Find("href");
        // Closing tags are skipped. Leading blanks are stripped and counted in lead, so the splice
        // offset below points into the original html.
        if (tag.closing || !href || !href->hasValue) continue;
        std::string_view value = href->value;
        std::size_t lead = 0;
        while (lead < value.size() && IsBlank(value[lead])) ++lead;
        value.remove_prefix(lead);
        std::optional<std::uint32_t> id = ParseNoteLink(value);
        if (!id) continue;
        std::optional<std::uint32_t> mapped = newId(*id);
        auto [at, length] = IdDigits(value);
        // A zero digit count means the ID came from escapes other than "%20" and cannot be located
        // in the raw text. Such links stay unchanged rather than being guessed at.
        if (!mapped || *mapped == *id || length == 0) continue;
        const std::size_t digits = href->valuePos + lead + at;
        out.append(html, copied, digits - copied);
        out += std::to_string(*mapped);
        copied = digits + length;
    }
    // Every replacement leaves copied past its digits, so zero here means no link changed and html
    // is left as it was.
    if (copied == 0) return false;
    out.append(html, copied, std::string::npos);
    html = std::move(out);
    return true;
}

std::string MakeNoteLink(std::uint32_t id, std::string_view title) {
    std::string link(kScheme);
    link += std::to_string(id);
    link += " = ";
    link += title;
    return link;
}

std::string MakeCommandLink(std::string_view token, BrowserCommand command) {
    std::string link(kScheme);
    link += kCommandPrefix;
    link += token;
    link += '/';
    link += CommandWord(command);
    return link;
}

std::optional<CommandLink> ParseCommandLink(std::string_view address) {
    auto rest = AfterScheme(address);
    if (!rest || !StartsWithNoCase(*rest, kCommandPrefix)) return std::nullopt;
    std::string_view tail = rest->substr(kCommandPrefix.size());
    std::size_t slash = tail.find('/');
    // The token must be non-empty and consist of ASCII letters and digits only. The word after the
    // slash must match a command exactly, apart from case.
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    std::string_view token = tail.substr(0, slash);
    for (char c : token) {
        if (!IsTokenChar(c)) return std::nullopt;
    }
    auto command = FindCommandWord(tail.substr(slash + 1));
    if (!command) return std::nullopt;
    return CommandLink{std::string(token), *command};
}

std::string MakeOpenLink(std::string_view address) {
    std::string link(kScheme);
    link += kOpenPrefix;
    link += PercentEncodeAll(address);
    return link;
}

std::optional<std::string> ParseOpenLink(std::string_view address) {
    auto rest = AfterScheme(address);
    if (!rest || !StartsWithNoCase(*rest, kOpenPrefix)) return std::nullopt;
    // Whatever follows "open/" is percent-decoded; an empty tail gives an empty address rather
    // than nullopt.
    return PercentDecode(rest->substr(kOpenPrefix.size()));
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

int StatusTextId(int importState) {
    // Import states without a status text map to 0, which callers show as an empty page.
    switch (importState) {
        case 1: return 33089;
        case 2: return 33062;
        case 3: return 33063;
        case 6: return 33104;
        default: return 0;
    }
}

std::string BuildStatusPage(std::string_view format, std::string_view location,
                            std::string_view errorText, std::string_view token) {
    // The location fills both of the first two "%s", and the error text fills the third.
    std::string body = FillFormat(format, {location, location, errorText});
    return PageFrame(RewriteStatusLinks(body, token));
}

std::string EmptyStatusPage() { return PageFrame({}); }

}  // namespace tessely
