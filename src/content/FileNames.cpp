/*
 * Turns outside names into single path components or URL path text, and splits local
 * slash-separated paths into folder, stem and extension.
 */
#include "content/FileNames.h"

namespace tessely {

std::string SafeFileName(std::string_view name, std::string_view fallback, std::size_t maxBytes) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        out += (c == '/' || u < 0x20 || u == 0x7F) ? '_' : c;
    }
    // Truncation backs up over UTF-8 continuation bytes (10xxxxxx). If the byte at maxBytes is
    // one, the whole character it belongs to is dropped rather than cut in half.
    if (out.size() > maxBytes) {
        std::size_t end = maxBytes;
        while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
        out.resize(end);
    }
    // The fallback is used as given, unchecked and untruncated.
    if (out.empty() || out == "." || out == "..") out = fallback;
    return out;
}

std::string EscapeUrlPath(std::string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass through unescaped, so UTF-8 names stay readable in the
        // reference.
        bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                     std::string_view("-._~!$()*+,;=@").find(c) != std::string_view::npos ||
                     u >= 0x80;
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

std::string PathFolder(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string PathStem(const std::string& path) {
    // When there is no slash, npos + 1 wraps to 0 and the whole path is the name.
    std::string name = path.substr(path.rfind('/') + 1);
    auto dot = name.rfind('.');
    // A name whose only dot is at its start, such as ".profile", has no extension, so its stem is
    // the whole name.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string PathExtension(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

}  // namespace tessely
