#pragma once
// Case rules of markup, addresses and file types: ASCII letters only, so that text in
// any encoding compares byte for byte otherwise.

#include <string>
#include <string_view>

namespace tessely {

inline char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

// text equals lower (already in lower case) but for the case of ASCII letters.
inline bool EqualsNoCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (LowerAscii(text[i]) != lower[i]) return false;
    }
    return true;
}

inline bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
    return text.size() >= lowerPrefix.size() &&
           EqualsNoCase(text.substr(0, lowerPrefix.size()), lowerPrefix);
}

}  // namespace tessely
