/*
 * Finds every address a page refers to and rewrites them in place by byte position. Scanner first
 * settles the base from the first base href, then reads each start tag for attributes, srcset
 * candidates, style attributes and style blocks, plus extra entries that turn lazy pictures'
 * data-src into real src or srcset. The links come back stably sorted by position. The caller sets
 * replace and replacement on the links it wants changed, and RewritePageLinks splices those into
 * the same page bytes, escaping each as Written decides for its place. Positions index the scanned
 * text, so the rewrite must be given that same text.
 */
#include "content/PageLinks.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "content/AsciiText.h"
#include "content/CssScanner.h"
#include "content/HtmlText.h"
#include "content/Url.h"

namespace tessely {

namespace {

using Role = PageLink::Role;
using Place = PageLink::Place;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The address as a browser reads it from markup: character references decoded, blanks
// around it and tabs and line breaks inside it dropped.
std::string AttributeAddress(std::string_view raw) {
    std::string decoded = DecodeHtmlEntities(raw);
    std::string out;
    out.reserve(decoded.size());
    for (char c : Trim(decoded)) {
        if (c != '\r' && c != '\n' && c != '\t') out += c;
    }
    return out;
}

// Script is no address, a data: address already holds its bytes, an in-page anchor
// names the page itself.
bool Fetchable(std::string_view address) {
    // Scheme tests ignore case; a bare "/" or "\" is excluded too.
    return !address.empty() && address[0] != '#' && !StartsWithNoCase(address, "javascript:") &&
           !StartsWithNoCase(address, "data:") && !StartsWithNoCase(address, "mailto:") &&
           !StartsWithNoCase(address, "about:") && !StartsWithNoCase(address, "blob:") &&
           address != "/" && address != "\\";
}

std::string Absolute(const std::string& base, const std::string& address, bool dropFragment) {
    std::string location = CombineUrl(base, address);
    // With no '#', find gives npos and std::min turns it into size(), so erase removes nothing.
    if (dropFragment) location.erase(std::min(location.find('#'), location.size()));
    return location;
}

// The value of an attribute with character references decoded; from[i] is where decoded
// byte i came from in raw, from[size] is raw.size().
std::string DecodeWithMap(std::string_view raw, std::vector<std::size_t>& from) {
    std::string out;
    from.clear();
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] == '&') {
            std::size_t end = i + 1;
            while (end < raw.size() && end - i < 32 &&
                   (std::isalnum(static_cast<unsigned char>(raw[end])) || raw[end] == '#')) {
                ++end;
            }
            if (end < raw.size() && raw[end] == ';') {
                const std::string_view entity = raw.substr(i, end + 1 - i);
                const std::string decoded = DecodeHtmlEntities(entity);
                if (decoded != entity) {
                    out += decoded;
                    from.insert(from.end(), decoded.size(), i);
                    i = end + 1;
                    continue;
                }
            }
        }
        out += raw[i];
        from.push_back(i++);
    }
    from.push_back(raw.size());
    return out;
}

// The candidates' addresses of a srcset ("a.png 1x, b.png 2x"): position and length.
// As a browser reads it, an address runs to a blank, so commas inside one (data:) stay.
std::vector<std::pair<std::size_t, std::size_t>> SrcsetAddresses(std::string_view v) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t i = 0;
    while (i < v.size()) {
        while (i < v.size() && (IsBlank(v[i]) || v[i] == ',')) ++i;
        if (i == v.size()) break;
        const std::size_t start = i;
        while (i < v.size() && !IsBlank(v[i])) ++i;
        std::size_t end = i;
        // end > start here because the loop above consumed at least one non-blank byte.
        const bool descriptors = v[end - 1] != ',';
        while (end > start && v[end - 1] == ',') --end;
        if (end > start) out.emplace_back(start, end - start);
        if (!descriptors) continue;
        for (int paren = 0; i < v.size() && (v[i] != ',' || paren > 0); ++i) {
            if (v[i] == '(') ++paren;
            if (v[i] == ')' && paren > 0) --paren;
        }
    }
    return out;
}

// What the quote before an attribute value was: '"', '\'' or 0.
char QuoteOf(std::string_view page, const HtmlAttribute& a) {
    // At offset 0 there is no byte before the value to inspect.
    if (a.valuePos == 0) return 0;
    const char c = page[a.valuePos - 1];
    return c == '"' || c == '\'' ? c : 0;
}

// Lazy-loading scripts keep the real picture in these and a placeholder in src.
constexpr std::array<std::string_view, 3> kLazySrc = {"data-src", "data-lazy-src", "data-original"};
constexpr std::array<std::string_view, 2> kLazySrcset = {"data-srcset", "data-lazy-srcset"};

// A src that only stands in until a script sets the real one.
bool IsPlaceholderSource(std::string_view address) {
    if (address.empty() || StartsWithNoCase(address, "data:") || address == "#") return true;
    // Only the last path segment, lower-cased and cut at the query or fragment, is tested, so
    // "/img/Blank.gif?v=2" matches "blank.". With no '/', npos + 1 wraps to 0 and the whole name
    // is used.
    std::string name = LowerAscii(address.substr(0, address.find_first_of("?#")));
    name = name.substr(name.find_last_of('/') + 1);
    for (std::string_view word : {"placeholder", "blank.", "spacer", "lazy", "loading.",
                                  "transparent", "pixel.", "1x1", "empty.", "grey.", "gray."}) {
        if (name.find(word) != std::string::npos) return true;
    }
    return false;
}

// Matches whole blank-separated words ignoring case, so "Shortcut Icon" has "icon" but "icons"
// does not.
bool RelHas(std::string_view rel, std::string_view word) {
    const std::string lower = LowerAscii(rel);
    std::size_t i = 0;
    while (i < lower.size()) {
        while (i < lower.size() && IsBlank(lower[i])) ++i;
        std::size_t end = i;
        while (end < lower.size() && !IsBlank(lower[end])) ++end;
        if (std::string_view(lower).substr(i, end - i) == word) return true;
        i = end;
    }
    return false;
}

bool IsCssName(std::string_view address) {
    // "style.CSS?v=1" counts as a style sheet because the query and fragment are cut first.
    address = address.substr(0, address.find_first_of("?#"));
    return address.size() >= 4 && EqualsNoCase(address.substr(address.size() - 4), ".css");
}

// Holds only a view of the page, which must outlive Run; links are collected in m_links in scan
// order.
class Scanner {
public:
    Scanner(std::string_view page, std::string base) : m_page(page), m_base(std::move(base)) {}

    std::vector<PageLink> Run() {
        // The base is settled before any tag is read, so every address resolves against it.
        FindBase();
        HtmlTagReader reader(
            m_page, {"src", "href", "xlink:href", "srcset", "background", "style", "rel", "type",
                     "poster", "data", "as", "data-src", "data-lazy-src", "data-original",
                     "data-srcset", "data-lazy-srcset"});
        HtmlTag tag;
        while (reader.Next(tag)) {
            if (tag.closing) continue;
            Tag(tag);
        }
        // Stable, so entries sharing a position keep their order, such as an inserted src before
        // an inserted srcset at the same tag.
        std::stable_sort(m_links.begin(), m_links.end(), [](const PageLink& a, const PageLink& b) {
            return a.position < b.position;
        });
        return std::move(m_links);
    }

private:
    // The first <base href> decides how the page's addresses resolve.
    void FindBase() {
        HtmlTagReader reader(m_page, {"href"});
        HtmlTag tag;
        while (reader.Next(tag)) {
            if (tag.closing || !EqualsNoCase(tag.name, "base")) continue;
            const HtmlAttribute* a = tag.Find("href");
            if (!a || !a->hasValue) continue;
            const std::string address = AttributeAddress(a->value);
            if (address.empty()) continue;
            PageLink link;
            link.role = Role::kBase;
            link.kind = 1;
            link.quote = QuoteOf(m_page, *a);
            link.address = address;
            link.position = a->valuePos;
            link.length = a->value.size();
            // With an empty base, addresses stay as written, and so does the base itself.
            if (!m_base.empty()) m_base = CombineUrl(m_base, address);
            link.location = m_base;
            m_links.push_back(std::move(link));
            return;
        }
    }

    // The returned pointer is into m_links and is only valid until the next push_back.
    PageLink* Attribute(const HtmlAttribute* a, Role role, int kind) {
        if (!a || !a->hasValue) return nullptr;
        std::string address = AttributeAddress(a->value);
        // Hyperlinks keep mailto:, about: and blob: addresses and their fragment; every other role
        // must pass Fetchable.
        if (role == Role::kHyperlink) {
            if (address.empty() || address[0] == '#' || address == "/" || address == "\\" ||
                StartsWithNoCase(address, "javascript:") || StartsWithNoCase(address, "data:"))
                return nullptr;
        } else if (!Fetchable(address)) {
            return nullptr;
        }
        PageLink link;
        link.role = role;
        link.kind = kind;
        link.quote = QuoteOf(m_page, *a);
        link.location = Absolute(m_base, address, role != Role::kHyperlink);
        link.address = std::move(address);
        link.position = a->valuePos;
        // The length is that of the raw, undecoded value, so a rewrite replaces the whole value as
        // written.
        link.length = a->value.size();
        m_links.push_back(std::move(link));
        return &m_links.back();
    }

    void Srcset(const HtmlAttribute* a, bool lazy, bool lazyActive) {
        if (!a || !a->hasValue) return;
        for (auto [at, length] : SrcsetAddresses(a->value)) {
            std::string address = DecodeHtmlEntities(a->value.substr(at, length));
            if (!Fetchable(address)) continue;
            PageLink link;
            link.kind = 0;
            link.place = Place::kSrcset;
            link.quote = QuoteOf(m_page, *a);
            link.lazy = lazy;
            link.lazyActive = lazyActive;
            link.location = Absolute(m_base, address, true);
            link.address = std::move(address);
            // Offsets come from the raw value, so the position points at the candidate's bytes as
            // written in the page.
            link.position = a->valuePos + at;
            link.length = length;
            m_links.push_back(std::move(link));
        }
    }

    void Css(std::string_view css, bool inAttribute, auto&& pagePosition) {
        for (const CssReference& c : ScanCss(css)) {
            PageLink link;
            // An @import, or any url() whose name ends in .css, is treated as a style sheet so its
            // own references are captured too.
            link.role = c.isImport || IsCssName(c.url) ? Role::kStyleSheet : Role::kResource;
            link.kind = 0;
            link.place = Place::kCss;
            link.inAttribute = inAttribute;
            link.quote = c.quote;
            link.address = c.url;
            link.location = Absolute(m_base, c.url, true);
            link.position = pagePosition(c.position);
            // The end is mapped separately, so a reference inside a decoded URL spans all its raw
            // bytes; an end at the CSS's last byte uses from[size].
            link.length = pagePosition(c.position + c.length) - link.position;
            m_links.push_back(std::move(link));
        }
    }

    // A lazy picture: data-src (and data-srcset) are captured and become its src (and
    // srcset) when it has no real src of its own.
    void Lazy(const HtmlTag& tag, const HtmlAttribute* src, const HtmlAttribute* srcset,
              bool noRealSrc) {
        // The offset just past the tag name, where an added attribute is written.
        const std::size_t insertAt = tag.begin + 1 + tag.name.size();
        for (std::string_view name : kLazySrc) {
            PageLink* link = Attribute(tag.Find(name), Role::kResource, 0);
            if (!link) continue;
            link->lazy = true;
            link->lazyActive = noRealSrc;
            // With a real src, the first data-src is recorded as inactive and gets no mirror.
            if (!noRealSrc) break;
            // The src follows the data-src: the same address, written where src stands.
            PageLink mirror = *link;
            mirror.lazy = false;
            if (src && src->hasValue) {
                mirror.quote = QuoteOf(m_page, *src);
                mirror.position = src->valuePos;
                mirror.length = src->value.size();
            } else {
                mirror.place = Place::kInsert;
                mirror.insertName = "src";
                mirror.position = insertAt;
                mirror.length = 0;
            }
            m_links.push_back(std::move(mirror));
            break;
        }
        // Only the first data-srcset with a value is used; it is active only when the picture
        // lacks a real src and its own srcset.
        for (std::string_view name : kLazySrcset) {
            const HtmlAttribute* a = tag.Find(name);
            if (!a || !a->hasValue) continue;
            const bool active = noRealSrc && !(srcset && srcset->hasValue);
            const std::size_t first = m_links.size();
            Srcset(a, true, active);
            // Without a srcset of its own the picture gets this one, its candidates
            // rewritten as they are.
            if (active && m_links.size() > first) {
                PageLink whole;
                whole.place = Place::kInsert;
                whole.insertName = "srcset";
                whole.lazy = true;
                whole.lazyActive = true;
                whole.position = insertAt;
                whole.sourcePosition = a->valuePos;
                whole.sourceLength = a->value.size();
                m_links.push_back(std::move(whole));
            }
            break;
        }
    }

    void Tag(const HtmlTag& tag) {
        const std::string name = LowerAscii(tag.name);
        if (const HtmlAttribute* a = tag.Find("style"); a && a->hasValue) {
            std::vector<std::size_t> from;
            const std::string css = DecodeWithMap(a->value, from);
            // Offsets in the decoded CSS map back through from to the raw attribute bytes.
            Css(css, true, [&](std::size_t at) { return a->valuePos + from[at]; });
        }
        if (name == "style" && tag.terminated) {
            // The end of the style body is clamped to the page size; an unterminated style tag is
            // not scanned.
            const std::size_t end = std::min(tag.rawTextEnd, m_page.size());
            Css(m_page.substr(tag.end, end - tag.end), false,
                [&](std::size_t at) { return tag.end + at; });
        }
        // A background attribute is read on every tag, with kind 4.
        if (const HtmlAttribute* bg = tag.Find("background")) Attribute(bg, Role::kResource, 4);

        if (name == "img" || name == "source") {
            const HtmlAttribute* src = tag.Find("src");
            const HtmlAttribute* srcset = tag.Find("srcset");
            bool lazy = false;
            for (std::string_view lazyName : kLazySrc) {
                const HtmlAttribute* a = tag.Find(lazyName);
                // A data-src counts only if its address is fetchable, but any data-srcset with a
                // value counts.
                lazy = lazy || (a && a->hasValue && Fetchable(AttributeAddress(a->value)));
            }
            for (std::string_view lazyName : kLazySrcset) {
                const HtmlAttribute* a = tag.Find(lazyName);
                lazy = lazy || (a && a->hasValue);
            }
            // Only beside a lazy address is a blank-looking src a placeholder.
            const bool noRealSrc = lazy && (!src || !src->hasValue ||
                                            IsPlaceholderSource(AttributeAddress(src->value)));
            // A placeholder src beside a lazy address is left uncaptured; Lazy writes over it
            // instead.
            if (!noRealSrc) Attribute(src, Role::kResource, 0);
            Srcset(srcset, false, false);
            if (lazy) Lazy(tag, src, srcset, noRealSrc);
        } else if (name == "link") {
            LinkTag(tag);
        } else if (name == "a" || name == "area") {
            Attribute(tag.Find("href"), Role::kHyperlink, 1);
        } else if (name == "?xml-stylesheet" || name == "?xml:stylesheet") {
            Attribute(tag.Find("href"), Role::kXmlStyleSheet, 2);
        } else if (name == "bgsound") {
            Attribute(tag.Find("src"), Role::kResource, 3);
        } else if (name == "embed" || name == "audio" || name == "track") {
            Attribute(tag.Find("src"), Role::kResource, name == "audio" ? 3 : 4);
        } else if (name == "video") {
            Attribute(tag.Find("poster"), Role::kResource, 0);
            Attribute(tag.Find("src"), Role::kResource, 4);
        } else if (name == "input") {
            const HtmlAttribute* type = tag.Find("type");
            // Only an input whose type is image loads its src.
            if (type && type->hasValue && EqualsNoCase(Trim(type->value), "image"))
                Attribute(tag.Find("src"), Role::kResource, 0);
        } else if (name == "object") {
            Attribute(tag.Find("data"), Role::kResource, 4);
        } else if (name == "image" || name == "use" || name == "feimage") {
            // SVG: href, or xlink:href in older files; "#id" names a part of this page.
            const HtmlAttribute* href = tag.Find("href");
            if (!href || !href->hasValue) href = tag.Find("xlink:href");
            Attribute(href, Role::kResource, 0);
        }
    }

    void LinkTag(const HtmlTag& tag) {
        const HtmlAttribute* href = tag.Find("href");
        const HtmlAttribute* relAttr = tag.Find("rel");
        const std::string_view rel = relAttr && relAttr->hasValue ? relAttr->value : "";
        const HtmlAttribute* typeAttr = tag.Find("type");
        const bool cssType =
            typeAttr && typeAttr->hasValue && EqualsNoCase(Trim(typeAttr->value), "text/css");
        // A stylesheet rel, a text/css type, or no rel with a .css href each make a style sheet.
        if (RelHas(rel, "stylesheet") || cssType ||
            (rel.empty() && href && href->hasValue && IsCssName(AttributeAddress(href->value)))) {
            Attribute(href, Role::kStyleSheet, 0);
            return;
        }
        bool resource = RelHas(rel, "icon") || RelHas(rel, "apple-touch-icon") ||
                        RelHas(rel, "apple-touch-icon-precomposed") || RelHas(rel, "mask-icon") ||
                        rel.empty();
        // preload and prefetch decide by "as": style makes a style sheet, font or image a
        // resource, and anything else a hyperlink, even beside an icon rel.
        if (RelHas(rel, "preload") || RelHas(rel, "prefetch")) {
            const HtmlAttribute* as = tag.Find("as");
            const std::string what = as && as->hasValue ? LowerAscii(Trim(as->value)) : "";
            if (what == "style") {
                Attribute(href, Role::kStyleSheet, 0);
                return;
            }
            resource = what == "font" || what == "image";
        }
        // Other relations (canonical, alternate, next, ...) name pages: links, not
        // resources.
        Attribute(href, resource ? Role::kResource : Role::kHyperlink, resource ? 0 : 1);
    }

    std::string_view m_page;
    std::string m_base;
    std::vector<PageLink> m_links;
};

void AppendHex(std::string& out, unsigned char u) {
    static const char kHex[] = "0123456789ABCDEF";
    out += '%';
    // The high nibble comes first, so a space (0x20) becomes "%20".
    out += kHex[u >> 4];
    out += kHex[u & 15];
}

// An address written as an attribute value with that quote (0: unquoted).
std::string ForAttribute(std::string_view address, char quote, bool srcset) {
    std::string out;
    out.reserve(address.size());
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '"' && quote != '\'') {
            out += quote ? "&quot;" : "%22";
        } else if (c == '\'' && quote != '"') {
            out += quote ? "&#39;" : "%27";
        } else if ((IsBlank(c) && (srcset || !quote)) || (srcset && c == ',') ||
                   (!quote && (c == '>' || c == '<' || c == '=' || c == '`'))) {
            AppendHex(out, u);
        } else {
            out += c;
        }
    }
    return out;
}

std::string Written(const PageLink& link) {
    switch (link.place) {
        case Place::kAttribute:
        case Place::kSrcset:
            return ForAttribute(link.replacement, link.quote, link.place == Place::kSrcset);
        case Place::kCss: {
            const std::string css = EscapeCssAddress(link.replacement, link.quote);
            // CSS in a style attribute is markup too.
            return link.inAttribute ? ForAttribute(css, '"', false) : css;
        }
        case Place::kInsert:
        // For kInsert and kRaw the replacement is returned unchanged; RewritePageLinks writes
        // kInsert's attribute itself.
        case Place::kRaw: break;
    }
    return link.replacement;
}

// The text at [at, at + length) with the marked links inside it replaced; a double quote
// in it is escaped for a double-quoted attribute.
std::string CopyWithLinks(std::string_view page, std::size_t at, std::size_t length,
                          const std::vector<const PageLink*>& marked) {
    std::string out;
    std::size_t from = at;
    const std::size_t end = std::min(at + length, page.size());
    for (const PageLink* link : marked) {
        if (link->place == Place::kInsert || link->place == Place::kRaw || link->position < from ||
            link->position + link->length > end)
            continue;
        out.append(page.substr(from, link->position - from));
        out += Written(*link);
        from = link->position + link->length;
    }
    out.append(page.substr(from, end - std::min(from, end)));
    std::string quoted;
    // The copy ends up inside a double-quoted attribute that RewritePageLinks adds.
    for (char c : out) quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
    return quoted;
}

}  // namespace

std::vector<PageLink> ScanPageLinks(std::string_view page, const std::string& base) {
    return Scanner(page, base).Run();
}

// Only links with replace set are applied, in position order.
std::string RewritePageLinks(std::string_view page, const std::vector<PageLink>& links) {
    std::vector<const PageLink*> marked;
    for (const PageLink& link : links) {
        if (link.replace) marked.push_back(&link);
    }
    std::stable_sort(marked.begin(), marked.end(), [](const PageLink* a, const PageLink* b) {
        return a->position < b->position;
    });
    std::string out;
    out.reserve(page.size() + marked.size() * 16);
    std::size_t from = 0;
    for (const PageLink* link : marked) {
        // A link that starts before the end of the previous one, or runs past the page, is
        // skipped.
        if (link->position < from || link->position + link->length > page.size()) continue;
        out.append(page.substr(from, link->position - from));
        switch (link->place) {
            case Place::kAttribute:
            case Place::kSrcset:
            case Place::kCss:
            case Place::kRaw: out += Written(*link); break;
            case Place::kInsert:
                // A zero-length kInsert adds ` name="..."` at its position, e.g. after "<img", and
                // the original bytes follow unchanged.
                out += " " + link->insertName + "=\"";
                if (link->sourceLength > 0) {
                    // A copy of another attribute's value with its marked links applied.
                    out += CopyWithLinks(page, link->sourcePosition, link->sourceLength, marked);
                } else {
                    out += ForAttribute(link->replacement, '"', false);
                }
                out += "\"";
                break;
        }
        from = link->position + link->length;
    }
    // The bytes after the last applied link are copied as they are.
    out.append(page.substr(from));
    return out;
}

// Unreserved characters and "!$*+;=@" are kept; everything else is escaped byte by byte, including
// '/', so "a b/é" in UTF-8 becomes "a%20b%2F%C3%A9".
std::string AsciiAddress(std::string_view name) {
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') ||
                           std::string_view("-._~!$*+;=@").find(c) != std::string_view::npos;
        if (plain) {
            out += c;
        } else {
            AppendHex(out, u);
        }
    }
    return out;
}

}  // namespace tessely
