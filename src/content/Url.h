#pragma once
#include <string>
#include <string_view>

namespace tessely {

// An absolute address split into its parts (RFC 3986), or a local path.
struct Url {
    std::string scheme;    // lower case: "http", "https", "file", ...
    std::string userinfo;  // "user:password" before "@", as written; usually empty
    std::string host;      // lower case; an IPv6 literal keeps its brackets: "[::1]"
    int port = 0;          // 0 when the address names none or the scheme's default
    std::string path;      // with its leading "/" ("/" for an http address without one)
    std::string query;     // without "?"
    std::string fragment;  // without "#"
};

// False when text is not an absolute address with a scheme.
bool ParseUrl(std::string_view text, Url& url);
std::string FormatUrl(const Url& url);
bool IsHttpUrl(std::string_view text);
// Resolves a reference against a base address (http, https or file URL) or a local
// file path (then the result is a local path). Dot segments are removed; an
// absolute reference is returned as it is. Against a local path the reference's
// percent escapes are decoded and its query and fragment dropped (they name no file);
// with an empty base the reference is returned as it is.
std::string CombineUrl(const std::string& base, const std::string& reference);
// "file:" addresses to local paths: percent escapes decoded, absolute paths kept.
// Empty for a file on another host; text that is not a "file:" address comes back as it is.
std::string FileUrlToPath(std::string_view url);
// Decodes every valid "%XX"; a "%" without two hex digits stays as written.
std::string PercentDecode(std::string_view text);

}  // namespace tessely
