#pragma once
// Which character set a page or style sheet is written in, and addresses read in it.
// Markup and CSS syntax is ASCII in every set a page may use (UTF-16 aside, which is
// converted whole), so pages are scanned and rewritten in their own bytes; only the
// addresses found in them are converted to UTF-8 before they are resolved.

#include <string>
#include <string_view>

namespace tessely {

// The charset parameter of a Content-Type header, lower case; empty when none.
std::string CharsetOfContentType(std::string_view contentType);

// What the page says of itself: a byte-order mark, else <meta charset> or the
// http-equiv form, in its first 4096 bytes. Lower case; empty when it says nothing.
std::string DeclaredPageCharset(std::string_view page);

// What a style sheet says: a byte-order mark or @charset at its very start.
std::string DeclaredCssCharset(std::string_view css);

// True for UTF-8 under any of its names, and for an empty charset (taken as UTF-8).
bool IsUtf8Charset(std::string_view charset);

// text in charset as UTF-8; text itself when it is UTF-8 or cannot be converted.
std::string ToUtf8(std::string_view text, std::string_view charset);

}  // namespace tessely
