#pragma once
// The browsers' native-messaging framing: a 32-bit length in the machine's own byte order,
// then that many bytes of UTF-8 JSON. Both directions use it.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tessely::cli {

class NativeFrame {
public:
    enum class Status {
        Ok,         // body holds one message
        End,        // the browser closed the pipe between messages
        Empty,      // a length of zero
        TooLong,    // the length is over the limit; nothing was read or allocated for it
        Truncated,  // the pipe closed inside a length or a body
    };

    // The longest message taken from the browser; a page as shown fits well within it.
    static constexpr std::uint32_t kMaxReadBytes = 64u * 1024 * 1024;
    // The browsers refuse longer messages from a host.
    static constexpr std::size_t kMaxWriteBytes = 1024 * 1024;

    // Reads one frame. The body grows only as its bytes arrive, so a length that lies costs
    // no more memory than the bytes really sent.
    static Status Read(std::istream& in, std::string& body, std::uint32_t maxBytes = kMaxReadBytes);
    // Writes one frame and flushes it; false when it is too long or could not be written.
    static bool Write(std::ostream& out, std::string_view body);
    // Says what a status other than Ok means, for the error answer.
    static std::string Describe(Status status, std::uint32_t maxBytes = kMaxReadBytes);
};

}  // namespace tessely::cli
