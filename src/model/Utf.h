#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tessely {

// Converts little-endian UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(const char* bytes, std::size_t units);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s);

}  // namespace tessely
