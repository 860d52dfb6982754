#pragma once
// Reading the resources of a page captured from disk. A page is outside input: its
// references may climb out of its folder ("../", "%2e%2e/"), name absolute paths or
// point through symbolic links, and none of that may copy the user's other files
// into a notebook.

#include <cstdint>
#include <string>
#include <vector>

namespace tessely {

// The real path (links resolved) of the folder a page file lies in; empty when it
// cannot be resolved, and then nothing is read beside the page.
std::string PageFolder(const std::string& pagePath);

enum class LocalRead { kOk, kRefused, kTooLarge };

// Reads the file a resource location names (a path, or a "file:" address) when its
// real path lies inside folder and it is a regular file. Anything else is refused
// before it is opened, so a FIFO or a device never blocks or feeds a capture.
// kTooLarge: the file holds more than maxBytes.
LocalRead ReadResourceUnder(const std::string& folder, const std::string& location,
                            std::vector<char>& data, std::uint64_t maxBytes);

}  // namespace tessely
