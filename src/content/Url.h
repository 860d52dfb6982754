#pragma once
#include <string>
#include <string_view>

namespace tessely {

// An absolute address split into its parts (RFC 3986), or a local path.
struct Url {
    std::string scheme;  // lower case: "http", "https", "file", ...
    std::string host;    // lower case
    int port = 0;        // 0 when the address names none
    std::string path;    // with its leading "/"
    std::string query;   // without "?"
    std::string fragment;
};

// False when text is not an absolute address with a scheme.
bool ParseUrl(std::string_view text, Url& url);
std::string FormatUrl(const Url& url);
bool IsHttpUrl(std::string_view text);
// Resolves a reference against a base address (http, https or file URL) or a local
// file path (then the result is a local path). Dot segments are removed; an
// absolute reference is returned as it is.
std::string CombineUrl(const std::string& base, const std::string& reference);
// "file:" addresses to local paths: percent escapes decoded, absolute paths kept.
std::string FileUrlToPath(std::string_view url);
std::string PercentDecode(std::string_view text);

}  // namespace tessely
