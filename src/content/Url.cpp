/*
 * Parses, formats and resolves URI references. SplitUri cuts text into string views of scheme,
 * authority, path, query and fragment. ParseUrl validates those parts into a Url. CombineUrl
 * resolves a reference against a base by the RFC 3986 rules through RemoveDotSegments and
 * Recompose, or merges decoded paths when the base has no scheme. Most helpers return views into
 * the caller's text, so their results last only as long as that text.
 */
#include "content/Url.h"

#include <cstddef>

#include "content/AsciiText.h"

namespace tessely {

namespace {

// The five components of a URI reference (RFC 3986, appendix B), with flags because
// an empty query differs from none when references are resolved.
struct UriParts {
    std::string_view scheme;
    std::string_view authority;
    std::string_view path;
    std::string_view query;
    std::string_view fragment;
    bool hasScheme = false;
    bool hasAuthority = false;
    bool hasQuery = false;
    bool hasFragment = false;
};

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Called only after IsHexDigit, so a letter maps through lower case: 'B' gives 11.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    return LowerAscii(c) - 'a' + 10;
}

// Empty text fails, so ":x" is read as having no scheme.
bool IsValidScheme(std::string_view s) {
    if (s.empty() || !IsAlpha(s[0])) return false;
    for (char c : s) {
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

UriParts SplitUri(std::string_view s) {
    UriParts p;
    std::size_t i = s.find_first_of(":/?#");
    if (i != std::string_view::npos && s[i] == ':' && IsValidScheme(s.substr(0, i))) {
        p.hasScheme = true;
        p.scheme = s.substr(0, i);
        s.remove_prefix(i + 1);
    }
    // There is an authority only when "//" follows the scheme at once. It runs to the next '/',
    // '?' or '#'.
    if (s.size() >= 2 && s[0] == '/' && s[1] == '/') {
        s.remove_prefix(2);
        std::size_t end = s.find_first_of("/?#");
        if (end == std::string_view::npos) end = s.size();
        p.hasAuthority = true;
        p.authority = s.substr(0, end);
        s.remove_prefix(end);
    }
    std::size_t hash = s.find('#');
    if (hash != std::string_view::npos) {
        p.hasFragment = true;
        p.fragment = s.substr(hash + 1);
        s = s.substr(0, hash);
    }
    std::size_t question = s.find('?');
    if (question != std::string_view::npos) {
        p.hasQuery = true;
        p.query = s.substr(question + 1);
        s = s.substr(0, question);
    }
    p.path = s;
    return p;
}

// 0 means the scheme has no known default, and callers never drop a port on that basis.
int DefaultPort(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return 0;
}

struct Authority {
    std::string_view userinfo;
    std::string_view host;
    std::string_view port;
    bool hasUserinfo = false;
    bool hasPort = false;
};

// The last '@' ends the userinfo, so "a@b@host:8080" gives userinfo "a@b", host "host" and port
// "8080".
Authority SplitAuthority(std::string_view a) {
    Authority out;
    std::size_t at = a.rfind('@');
    if (at != std::string_view::npos) {
        out.hasUserinfo = true;
        out.userinfo = a.substr(0, at);
        a.remove_prefix(at + 1);
    }
    std::size_t colon;
    // For a bracketed IPv6 literal the port colon is searched only after ']': "[::1]:80" gives
    // host "[::1]" and port "80". Without a ']' there is no port.
    if (!a.empty() && a[0] == '[') {
        std::size_t close = a.find(']');
        colon = close == std::string_view::npos ? std::string_view::npos : a.find(':', close);
    } else {
        colon = a.rfind(':');
    }
    if (colon != std::string_view::npos) {
        out.hasPort = true;
        out.port = a.substr(colon + 1);
        a = a.substr(0, colon);
    }
    out.host = a;
    return out;
}

bool AllDigits(std::string_view s) {
    for (char c : s) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

// Lower-cases the host and leaves out a port the scheme implies; anything odd in the
// authority is kept as written, since resolution must not fail.
std::string NormalizeAuthority(std::string_view authority, std::string_view scheme) {
    Authority a = SplitAuthority(authority);
    std::string out;
    out.reserve(authority.size());
    if (a.hasUserinfo) {
        out.append(a.userinfo);
        out += '@';
    }
    out += LowerAscii(a.host);
    if (a.hasPort && !a.port.empty()) {
        bool isDefault = false;
        // At most five digits keeps the value within int. For http, "080" is 80 and is dropped.
        // The port != 0 test keeps ":0" for schemes whose DefaultPort is 0.
        if (AllDigits(a.port) && a.port.size() <= 5) {
            int port = 0;
            for (char c : a.port) port = port * 10 + (c - '0');
            isDefault = port == DefaultPort(scheme) && port != 0;
        }
        if (!isDefault) {
            out += ':';
            out.append(a.port);
        }
    }
    return out;
}

// RFC 3986 section 5.2.4, in one left-to-right pass: every character is appended to
// the output once and erased at most once, so long paths stay linear.
std::string RemoveDotSegments(std::string_view in) {
    // Worked example: "/a/b/../c/./d" appends "/a" and "/b", then "/../" pops "/b", then "/c" is
    // appended, "/./" is skipped and "/d" is appended, giving "/a/c/d".
    std::string out;
    out.reserve(in.size());
    // Removes the last "/segment" from the output; with no '/' left it empties the output.
    auto popSegment = [&out] {
        std::size_t slash = out.rfind('/');
        out.erase(slash == std::string::npos ? 0 : slash);
    };
    std::size_t i = 0;
    const std::size_t n = in.size();
    auto rest = [&](std::string_view prefix) { return in.substr(i).starts_with(prefix); };
    auto restIs = [&](std::string_view whole) { return in.substr(i) == whole; };
    while (i < n) {
        // "../" and "./" can match only at the start, because after a segment i rests on a '/'. So
        // "../x" gives "x".
        if (rest("../")) {
            i += 3;
        } else if (rest("./")) {
            i += 2;
        } else if (rest("/./")) {
            i += 2;  // leaves "/" in the input
        } else if (restIs("/.")) {
            out += '/';
            break;
        } else if (rest("/../")) {
            i += 3;
            popSegment();
        } else if (restIs("/..")) {
            popSegment();
            out += '/';
            break;
        } else if (restIs(".") || restIs("..")) {
            break;
        } else {
            // The search starts past i, so a leading '/' belongs to the segment it begins.
            std::size_t end = in.find('/', i + 1);
            if (end == std::string_view::npos) end = n;
            out.append(in.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

// Percent escapes decoded, except "%00": a path cannot hold a NUL, and decoding it
// would silently cut the name when it reaches the file system.
std::string DecodePathEscapes(std::string_view text) {
    // An escaped slash is decoded too: "a%2Fb" becomes "a/b". "%00" is kept as its three
    // characters.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) &&
            IsHexDigit(text[i + 2])) {
            char c = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            if (c != '\0') {
                out += c;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The base is a local path. A reference path beginning with '/' replaces it; any other is appended
// after the base's last '/'. Only ref.path is used, so the query and fragment are dropped.
// Example: base "/home/u/page.html" with "img/../pic.png?x" merges to "/home/u/img/../pic.png" and
// gives "/home/u/pic.png".
std::string CombineWithPath(const std::string& base, std::string_view reference,
                            const UriParts& ref) {
    // "//host/x" has no meaning against a local file; leave it for the caller to see.
    if (ref.hasAuthority) return std::string(reference);
    // A reference of only "?q" or "#top" has an empty path and yields the base unchanged.
    if (ref.path.empty()) return base;
    // Decoding turns "%XX" into one character and never empties a non-empty path, so decoded[0]
    // exists.
    std::string decoded = DecodePathEscapes(ref.path);
    if (decoded[0] == '/') return RemoveDotSegments(decoded);
    std::size_t slash = base.rfind('/');
    // A base with no '/', such as "page.html", leaves the reference as it is: "a.png" stays
    // "a.png".
    std::string merged = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
    merged += decoded;
    return RemoveDotSegments(merged);
}

std::string Recompose(std::string_view scheme, bool hasAuthority, std::string_view authority,
                      std::string_view path, bool hasQuery, std::string_view query,
                      bool hasFragment, std::string_view fragment) {
    const std::string lowerScheme = LowerAscii(scheme);
    std::string out = lowerScheme;
    out += ':';
    if (hasAuthority) {
        out += "//";
        out += NormalizeAuthority(authority, lowerScheme);
    }
    out.append(path);
    if (hasQuery) {
        out += '?';
        out.append(query);
    }
    if (hasFragment) {
        out += '#';
        out.append(fragment);
    }
    return out;
}

// An empty host passes. ParseUrl rejects it separately, and only for http and https.
bool IsValidHost(std::string_view host) {
    if (!host.empty() && host[0] == '[') {
        // At least "[x]", so the text inside has a first character.
        if (host.size() < 3 || host.back() != ']') return false;
        std::string_view inside = host.substr(1, host.size() - 2);
        if (inside[0] == 'v' || inside[0] == 'V') {  // IPvFuture: "v1.x"
            for (char c : inside) {
                if (c <= ' ' || c == '[' || c == ']' || c == '/' || c == '?' || c == '#' ||
                    c == '@' || c == '<' || c == '>' || c == '"' || c == '\\')
                    return false;
            }
            return true;
        }
        for (char c : inside) {
            if (!IsHexDigit(c) && c != ':' && c != '.') return false;
        }
        return inside.find(':') != std::string_view::npos;
    }
    // For a plain host name, control characters, space, DEL and the listed delimiters are refused.
    // Bytes above 0x7F pass.
    for (char c : host) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;
        // ":" only ever separates the port; "[" "]" belong to IPv6 literals.
        if (std::string_view("<>\"\\^`{|}[]@:").find(c) != std::string_view::npos) return false;
    }
    return true;
}

// Only leading and trailing bytes up to 0x20 are stripped; the same bytes inside the text stay.
std::string_view TrimControls(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
    return s;
}

}  // namespace

// Everything is built in out and moved into url only on success, so url is left untouched when
// this returns false.
bool ParseUrl(std::string_view text, Url& url) {
    UriParts p = SplitUri(TrimControls(text));
    if (!p.hasScheme) return false;
    Url out;
    out.scheme = LowerAscii(p.scheme);
    if (p.hasAuthority) {
        Authority a = SplitAuthority(p.authority);
        if (!IsValidHost(a.host)) return false;
        if (a.hasPort && !a.port.empty()) {
            if (!AllDigits(a.port) || a.port.size() > 5) return false;
            int port = 0;
            for (char c : a.port) port = port * 10 + (c - '0');
            if (port > 65535) return false;
            out.port = port == DefaultPort(out.scheme) ? 0 : port;
        }
        out.userinfo = std::string(a.userinfo);
        out.host = LowerAscii(a.host);
    }
    const bool web = out.scheme == "http" || out.scheme == "https";
    // http and https need a host, so "http:foo" fails. Other schemes such as "mailto:x" parse
    // without one.
    if (web && out.host.empty()) return false;
    out.path = std::string(p.path);
    if (out.path.empty() && ((p.hasAuthority && web) || out.scheme == "file")) out.path = "/";
    out.query = std::string(p.query);
    out.fragment = std::string(p.fragment);
    url = std::move(out);
    return true;
}

std::string FormatUrl(const Url& url) {
    std::string out = url.scheme;
    out += ':';
    // "//" also for "file:///x", and whenever the path itself begins with "//" (which
    // would otherwise read as an authority). After an authority the path must begin
    // with "/".
    const bool rooted = url.path.empty() || url.path[0] == '/';
    // Any of host, userinfo or port means an authority is written.
    const bool authority = !url.host.empty() || !url.userinfo.empty() || url.port != 0;
    if (authority || (url.scheme == "file" && rooted) || url.path.starts_with("//")) {
        out += "//";
        if (!url.userinfo.empty()) {
            out += url.userinfo;
            out += '@';
        }
        out += url.host;
        if (url.port != 0) {
            out += ':';
            out += std::to_string(url.port);
        }
        if (!rooted) out += '/';
    }
    out += url.path;
    if (!url.query.empty()) {
        out += '?';
        out += url.query;
    }
    if (!url.fragment.empty()) {
        out += '#';
        out += url.fragment;
    }
    return out;
}

bool IsHttpUrl(std::string_view text) {
    Url url;
    return ParseUrl(text, url) && (url.scheme == "http" || url.scheme == "https");
}

std::string CombineUrl(const std::string& base, const std::string& reference) {
    if (base.empty()) return reference;
    const UriParts r = SplitUri(reference);
    if (r.hasScheme) return reference;
    const UriParts b = SplitUri(base);
    if (!b.hasScheme) return CombineWithPath(base, reference, r);

    // RFC 3986 section 5.2.2 (strict: a reference with a scheme was returned above).
    if (r.hasAuthority) {
        return Recompose(b.scheme, true, r.authority, RemoveDotSegments(r.path), r.hasQuery,
                         r.query, r.hasFragment, r.fragment);
    }
    if (r.path.empty()) {
        return Recompose(b.scheme, b.hasAuthority, b.authority, b.path, r.hasQuery || b.hasQuery,
                         r.hasQuery ? r.query : b.query, r.hasFragment, r.fragment);
    }
    std::string path;
    if (r.path[0] == '/') {
        path = RemoveDotSegments(r.path);
    } else {
        // Section 5.2.3: merge with the base path.
        std::string merged;
        if (b.hasAuthority && b.path.empty()) {
            merged = "/";
        } else {
            // A base path without '/', as in "mailto:x", contributes nothing, leaving just the
            // reference path.
            std::size_t slash = b.path.rfind('/');
            if (slash != std::string_view::npos) merged = std::string(b.path.substr(0, slash + 1));
        }
        merged.append(r.path);
        path = RemoveDotSegments(merged);
    }
    return Recompose(b.scheme, b.hasAuthority, b.authority, path, r.hasQuery, r.query,
                     r.hasFragment, r.fragment);
}

std::string FileUrlToPath(std::string_view url) {
    if (!StartsWithNoCase(url, "file:")) return std::string(url);
    const UriParts p = SplitUri(url);
    // An empty authority or "localhost" in any case names this machine. Any other host gives an
    // empty result.
    if (p.hasAuthority) {
        std::string host = LowerAscii(p.authority);
        if (!host.empty() && host != "localhost") return std::string();
    }
    if (p.path.empty()) return p.hasAuthority ? "/" : std::string();
    return DecodePathEscapes(p.path);
}

// Unlike DecodePathEscapes, "%00" here becomes a NUL byte. "%4" at the end stays as written.
std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) &&
            IsHexDigit(text[i + 2])) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace tessely
