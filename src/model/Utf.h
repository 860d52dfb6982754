#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessely {

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// Converts little-endian UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(const char* bytes, std::size_t units);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s);

}  // namespace tessely
