/*
 * Reads and writes browser native-messaging frames. Read takes a four-byte length, then the body
 * in chunks of at most 64 KiB, growing the string only by what actually arrived, and sorts each
 * way a read can end into a Status. Write refuses bodies over the write limit, then sends the
 * header and body and flushes. Describe turns a status other than Ok into text for an error
 * answer.
 */
#include "cli/NativeFrame.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

namespace tessely::cli {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

NativeFrame::Status NativeFrame::Read(std::istream& in, std::string& body, std::uint32_t maxBytes) {
    body.clear();
    char header[4];
    in.read(header, sizeof header);
    const std::streamsize got = in.gcount();
    // No bytes at all before the header means the browser closed between messages; one to three
    // bytes means it closed inside the header.
    if (got == 0) return Status::End;
    if (got < static_cast<std::streamsize>(sizeof header)) return Status::Truncated;
    std::uint32_t length = 0;
    std::memcpy(&length, header, sizeof length);  // native byte order, as the browsers write
    if (length == 0) return Status::Empty;
    if (length > maxBytes) return Status::TooLong;
    while (body.size() < length) {
        const std::size_t want = std::min<std::size_t>(kChunkBytes, length - body.size());
        const std::size_t at = body.size();
        body.resize(at + want);
        in.read(body.data() + at, static_cast<std::streamsize>(want));
        const auto n = static_cast<std::size_t>(in.gcount());
        // Shrinks back to what was read, so a short read leaves only real bytes in body; a length
        // of 100000 is read as 65536 bytes, then 34464.
        body.resize(at + n);
        if (n < want) return Status::Truncated;
    }
    return Status::Ok;
}

bool NativeFrame::Write(std::ostream& out, std::string_view body) {
    if (body.size() > kMaxWriteBytes) return false;
    const auto length = static_cast<std::uint32_t>(body.size());
    char header[4];
    std::memcpy(header, &length, sizeof header);
    out.write(header, sizeof header);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    out.flush();
    return static_cast<bool>(out);
}

std::string NativeFrame::Describe(Status status, std::uint32_t maxBytes) {
    switch (status) {
        case Status::Ok: return {};
        case Status::End: return "the browser closed the connection";
        case Status::Empty: return "the message is empty";
        case Status::TooLong:
            // Whole MiB, rounded down: the default 64 MiB limit reads "64 MiB".
            return "the message is longer than " + std::to_string(maxBytes / (1024 * 1024)) +
                   " MiB";
        case Status::Truncated: return "the message ended early";
    }
    return {};
}

}  // namespace tessely::cli
