#pragma once
#include <string>
#include <string_view>

#include "content/AsciiText.h"

namespace tessely {

// Reduces a name from outside (title, key, URL path, category name) to one path
// component that stays in its folder: no "/", NUL or control characters, never
// "." or "..", not empty (fallback instead), at most maxBytes of UTF-8.
std::string SafeFileName(std::string_view name, std::string_view fallback = "unnamed",
                         std::size_t maxBytes = 200);

// A file name as a relative URL reference: bytes that mean something in a URL
// (blank, "%", "?", "#", quotes, ...) are percent-escaped.
std::string EscapeUrlPath(std::string_view name);

// Parts of a local path: folder (with its trailing "/"), name without extension,
// extension with its dot.
std::string PathFolder(const std::string& path);
std::string PathStem(const std::string& path);
std::string PathExtension(const std::string& path);

}  // namespace tessely
