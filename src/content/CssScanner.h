#pragma once
// Finds the addresses a style sheet refers to (url(...) and @import) and rewrites them.
// Kept apart from the HTML scanner: CSS has its own quoting, escapes and comments.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessely {

struct CssReference {
    std::string url;           // the address with CSS escapes decoded
    std::size_t position = 0;  // of the address as written, without its quotes
    std::size_t length = 0;
    char quote = 0;         // the quote it was written in, 0 for a bare url(...)
    bool isImport = false;  // names a style sheet pulled in by @import
    bool replace = false;
    std::string replacement;  // the new address, written with the escapes its place needs
};

// The references in text order. Comments and strings are passed over; empty addresses,
// fragment-only ones ("#id", the document itself) and data: addresses are left out.
std::vector<CssReference> ScanCss(std::string_view css);

// An address as it must be written where a reference with that quote stood ('"', '\'' or
// 0 for a bare url(...)).
std::string EscapeCssAddress(std::string_view address, char quote);

// The text with each marked reference's address replaced where it was found.
std::string RewriteCss(std::string_view css, const std::vector<CssReference>& references);

}  // namespace tessely
