#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessely {

// Raised inside the archive layer; turned into an error value at its edge.
class ArchiveError : public std::runtime_error {
public:
    enum class Kind { EndOfFile, BadIndex, BadClass, BadSchema, Malformed, Io };
    ArchiveError(Kind kind, const std::string& what, std::uint64_t offset)
        : std::runtime_error(what), m_kind(kind), m_offset(offset) {}
    Kind GetKind() const { return m_kind; }
    std::uint64_t Offset() const { return m_offset; }

private:
    Kind m_kind;
    std::uint64_t m_offset;
};

// A failure of the operating system to read or write bytes.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tessely
