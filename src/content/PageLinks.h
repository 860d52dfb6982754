#pragma once
// Every address an HTML page refers to without running scripts, where it stands: tag
// attributes, srcset candidates, <style> blocks and style attributes. Capture, export
// and display rewrite pages through this one list, by position, so that text the
// reader sees is never changed and each of them rewrites the same references.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessely {

struct PageLink {
    enum class Role {
        kResource,       // a picture, sound, video, font, icon, embedded object
        kStyleSheet,     // a CSS sheet: its own references are captured too
        kXmlStyleSheet,  // an XSL sheet of an XML page
        kHyperlink,      // another page: made absolute, never fetched
        kBase,           // <base href>: emptied once the page's references are rewritten
    };
    enum class Place {
        kAttribute,  // an attribute value (quote tells how it is written)
        kSrcset,     // one candidate of a srcset
        kCss,        // in CSS; inAttribute when that CSS is a style attribute
        kInsert,     // nothing written yet: a src or srcset attribute added to a tag
        kRaw,        // replacement is markup, written as it is (length 0: inserted)
    };
    Role role = Role::kResource;
    Place place = Place::kAttribute;
    int kind = 0;              // the classic kinds: 0 picture, 1 link, 2 XSL, 3 sound, 4 embedded
    char quote = 0;            // of the attribute value or CSS string; 0 when unquoted
    bool inAttribute = false;  // CSS written inside a style attribute
    // A lazy picture's data-src or data-srcset: captured (and made the picture's src or
    // srcset) only when the picture has no real src.
    bool lazy = false;
    bool lazyActive = false;
    std::string insertName;  // for kInsert: "src" or "srcset"
    // For an inserted srcset: the data-srcset value it copies, with its links applied.
    std::size_t sourcePosition = 0;
    std::size_t sourceLength = 0;
    std::string address;       // as a browser reads it: references and escapes decoded, trimmed
    std::string location;      // absolute; a resource's fragment dropped
    std::size_t position = 0;  // of the written text that a rewrite replaces
    std::size_t length = 0;
    // Set by the caller: the new address, unescaped; the rewrite writes it as its place
    // needs.
    bool replace = false;
    std::string replacement;
};

// The links of page, in page order. base resolves relative addresses (a <base href>
// in the page takes its place); an empty base leaves them as written.
std::vector<PageLink> ScanPageLinks(std::string_view page, const std::string& base);

// page with each marked link replaced where it stands.
std::string RewritePageLinks(std::string_view page, const std::vector<PageLink>& links);

// A file name as an address inside HTML or CSS text of any encoding: non-ASCII bytes
// and everything with a meaning in URLs percent-escaped.
std::string AsciiAddress(std::string_view name);

}  // namespace tessely
