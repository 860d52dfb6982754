/*
 * Decodes the little-endian notebook archive from a ByteSource through a read-ahead buffer of at
 * least 64 KiB, counting consumed bytes so each length from the file is checked against what
 * remains. Integer and string readers rest on ReadExact. Object tags share one running index with
 * classes, and only the class entries are kept. Allocations are charged against a budget derived
 * from the file size, and every failure throws ArchiveError with the current offset.
 */
#include "model/ArchiveReader.h"

#include <cstring>

#include "model/Utf.h"

namespace tessely {

namespace {
constexpr std::size_t kChunk = 64 * 1024;

std::string Describe(ArchiveClass c) { return std::string(ArchiveClassName(c)); }
}  // namespace

namespace {
// In memory a notebook takes about its file's size plus a few hundred bytes per
// object; eight times the file leaves room for notebooks of very many small notes.
constexpr std::uint64_t kBudgetFactor = 8;
constexpr std::uint64_t kBudgetBase = 256ull * 1024 * 1024;
}  // namespace

// A 1 MiB file gets 8 MiB plus 256 MiB, so 264 MiB may be charged before Charge refuses it.
ArchiveReader::ArchiveReader(ByteSource& source, CTesselyDoc* document)
    : m_source(source),
      m_document(document),
      m_size(source.Size()),
      m_budget(kBudgetFactor * m_size + kBudgetBase) {}

// Callers charge before allocating, so a refused file throws before the memory is taken.
void ArchiveReader::Charge(std::uint64_t bytes) {
    m_charged += bytes;
    if (m_charged > m_budget) {
        Fail(ArchiveError::Kind::Malformed,
             "the notebook would need more memory than a file of its size can hold");
    }
}

void ArchiveReader::Fail(ArchiveError::Kind kind, const std::string& what) const {
    throw ArchiveError(kind, what + " at offset " + std::to_string(m_consumed), m_consumed);
}

// Checked against the file's known size, not the buffer, so a length past the end fails before
// anything is allocated or read.
void ArchiveReader::Need(std::uint64_t n, const char* what) {
    if (n > Remaining()) {
        Fail(ArchiveError::Kind::EndOfFile, std::string(what) + " of " + std::to_string(n) +
                                                " bytes runs past the end of the file (" +
                                                std::to_string(Remaining()) + " bytes remain)");
    }
}

// Drops consumed bytes, grows the buffer to max(want, 64 KiB) and reads until it is full or the
// source ends. With 3 bytes left and want 10, the 3 move to the front and up to 65533 more are
// read.
void ArchiveReader::FillBuffer(std::size_t want) {
    std::size_t have = m_buffer.size() - m_bufPos;
    if (have >= want) return;
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_bufPos));
    m_bufPos = 0;
    std::size_t target = std::max(want, kChunk);
    std::size_t old = m_buffer.size();
    m_buffer.resize(target);
    std::size_t got = 0;
    while (old + got < target) {
        std::size_t r = m_source.Read(m_buffer.data() + old + got, target - old - got);
        if (r == 0) break;
        got += r;
    }
    m_buffer.resize(old + got);
}

std::size_t ArchiveReader::Peek(char* dst, std::size_t n) {
    FillBuffer(n);
    std::size_t count = std::min(n, m_buffer.size() - m_bufPos);
    std::memcpy(dst, m_buffer.data() + m_bufPos, count);
    return count;
}

void ArchiveReader::ReadExact(char* dst, std::size_t n) {
    Need(n, "a value");
    // Buffered bytes go first. The rest comes through the buffer when it is under 64 KiB, and
    // otherwise goes straight into dst.
    std::size_t have = m_buffer.size() - m_bufPos;
    std::size_t fromBuffer = std::min(have, n);
    if (fromBuffer) std::memcpy(dst, m_buffer.data() + m_bufPos, fromBuffer);
    m_bufPos += fromBuffer;
    m_consumed += fromBuffer;
    dst += fromBuffer;
    n -= fromBuffer;
    if (n == 0) return;
    if (n < kChunk) {
        FillBuffer(n);
        if (m_buffer.size() - m_bufPos < n) {
            Fail(ArchiveError::Kind::EndOfFile, "the file ended early");
        }
        std::memcpy(dst, m_buffer.data() + m_bufPos, n);
        m_bufPos += n;
        m_consumed += n;
        return;
    }
    // Large blocks (note content, attachment data) go straight into their own buffer.
    std::size_t got = 0;
    while (got < n) {
        std::size_t r = m_source.Read(dst + got, n - got);
        if (r == 0) {
            m_consumed += got;
            Fail(ArchiveError::Kind::EndOfFile, "the file ended early");
        }
        got += r;
    }
    m_consumed += n;
}

std::uint8_t ArchiveReader::ReadByte() {
    unsigned char b[1];
    ReadExact(reinterpret_cast<char*>(b), 1);
    return b[0];
}

std::uint16_t ArchiveReader::ReadWord() {
    unsigned char b[2];
    ReadExact(reinterpret_cast<char*>(b), 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t ArchiveReader::ReadDword() {
    unsigned char b[4];
    ReadExact(reinterpret_cast<char*>(b), 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::int32_t ArchiveReader::ReadLong() { return static_cast<std::int32_t>(ReadDword()); }

// A byte below 0xFF is the length itself; otherwise a word below 0xFFFF is; otherwise a dword is.
// 300 is stored as FF 2C 01.
std::uint32_t ArchiveReader::ReadLength() {
    std::uint8_t b = ReadByte();
    if (b < 0xFF) return b;
    std::uint16_t w = ReadWord();
    if (w < 0xFFFF) return w;
    return ReadDword();
}

std::string ArchiveReader::ReadUtf16(std::uint32_t units) {
    Need(2ull * units, "a UTF-16 string");
    // One UTF-16 unit can become up to three UTF-8 bytes.
    Charge(sizeof(std::string) + 3ull * units);
    std::string raw(2ull * units, '\0');
    ReadExact(raw.data(), raw.size());
    return Utf16LeToUtf8(raw.data(), units);
}

// Works like ReadLength, except that 0xFFFE after the 0xFF byte marks a UTF-16 string whose unit
// count follows as another such length.
std::string ArchiveReader::ReadString() {
    std::uint32_t n;
    std::uint8_t b = ReadByte();
    if (b < 0xFF) {
        n = b;
    } else {
        std::uint16_t w = ReadWord();
        if (w == 0xFFFE) return ReadUtf16(ReadLength());
        n = (w == 0xFFFF) ? ReadDword() : w;
    }
    Need(n, "a string");
    Charge(sizeof(std::string) + n);
    std::string s(n, '\0');
    ReadExact(s.data(), n);
    return s;
}

// The count is a word, or 0xFFFF followed by a dword. The 64-bit product refuses a count that
// could not fit in the remaining bytes before anything is sized from it: 1000 four-byte elements
// need 4000 bytes left.
std::uint32_t ArchiveReader::ReadCount(std::uint32_t minElementBytes) {
    std::uint32_t n = ReadWord();
    if (n == 0xFFFF) n = ReadDword();
    if (static_cast<std::uint64_t>(n) * minElementBytes > Remaining()) {
        Fail(ArchiveError::Kind::Malformed, "a count of " + std::to_string(n) +
                                                " elements cannot fit in the " +
                                                std::to_string(Remaining()) + " bytes that remain");
    }
    return n;
}

std::vector<char> ArchiveReader::ReadByteArray() {
    std::uint32_t n = ReadCount(1);
    Charge(n);
    std::vector<char> bytes(n);
    ReadExact(bytes.data(), n);
    return bytes;
}

// Each view points into m_buffer and lasts only for its sink call, because the next FillBuffer
// moves the bytes.
void ArchiveReader::ReadChunks(std::uint64_t n, const std::function<void(std::string_view)>& sink) {
    Need(n, "a block");
    while (n > 0) {
        FillBuffer(static_cast<std::size_t>(std::min<std::uint64_t>(n, kChunk)));
        std::size_t have = std::min<std::uint64_t>(n, m_buffer.size() - m_bufPos);
        if (have == 0) Fail(ArchiveError::Kind::EndOfFile, "the file ended early");
        sink(std::string_view(m_buffer.data() + m_bufPos, have));
        m_bufPos += have;
        m_consumed += have;
        n -= have;
    }
}

std::vector<std::string> ArchiveReader::ReadStringArray() {
    std::uint32_t n = ReadCount(1);
    Charge(static_cast<std::uint64_t>(n) * sizeof(std::string));
    std::vector<std::string> strings;
    strings.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) strings.push_back(ReadString());
    return strings;
}

// Index 0 is never handed out, since a tag index of 0 means a null object.
std::uint32_t ArchiveReader::AddIndex() {
    if (m_highestIndex >= kMaxIndex) {
        Fail(ArchiveError::Kind::BadIndex, "too many classes and objects in one file");
    }
    return ++m_highestIndex;
}

void ArchiveReader::FailObject(ArchiveError::Kind kind, ArchiveClass expected,
                               const char* why) const {
    Fail(kind, std::string(why) + " where a " + Describe(expected) + " object belongs");
}

// A word of 0xFFFF introduces a class: schema, name length and name follow, and the class takes
// the next index. Any other word is a tag, read as a dword after 0x7FFF. In the short form the
// word's top bit moves to bit 31, so 0x8001 gives 0x80000001, a reference to class index 1.
int ArchiveReader::ReadNewObject(ArchiveClass expected) {
    std::uint16_t word = ReadWord();
    ClassEntry entry;
    if (word == 0xFFFF) {
        std::uint16_t schema = ReadWord();
        std::uint16_t nameLength = ReadWord();
        if (nameLength >= 64)
            FailObject(ArchiveError::Kind::BadClass, expected, "a class name too long");
        std::string name(nameLength, '\0');
        ReadExact(name.data(), nameLength);
        auto cls = ArchiveClassByName(name);
        if (!cls) FailObject(ArchiveError::Kind::BadClass, expected, "an unknown class");
        // A versionable class keeps whatever schema the file gives, and that schema is returned to
        // the caller.
        if (schema != ArchiveClassSchema(*cls) && !ArchiveClassVersionable(*cls)) {
            FailObject(ArchiveError::Kind::BadSchema, expected, "a class with a wrong schema");
        }
        entry = {*cls, schema};
        m_classes[AddIndex()] = entry;
    } else {
        std::uint32_t tag =
            (word == 0x7FFF) ? ReadDword() : ((word & 0x8000u) << 16) | (word & 0x7FFFu);
        std::uint32_t index = tag & 0x7FFFFFFFu;
        if (index == 0) FailObject(ArchiveError::Kind::Malformed, expected, "a null object");
        if (index > m_highestIndex) {
            FailObject(ArchiveError::Kind::BadIndex, expected,
                       "a tag with an index not yet numbered");
        }
        auto it = m_classes.find(index);
        // Only class references carry the top bit, and only classes are entered in m_classes; an
        // index absent from m_classes belongs to an object.
        if (!(tag & 0x80000000u)) {
            FailObject(ArchiveError::Kind::Malformed, expected,
                       it == m_classes.end() ? "a second reference to an object already read"
                                             : "a reference to a class");
        }
        if (it == m_classes.end()) {
            FailObject(ArchiveError::Kind::BadIndex, expected, "a class tag naming an object");
        }
        entry = it->second;
    }
    if (entry.cls != expected) {
        FailObject(ArchiveError::Kind::BadClass, expected,
                   ("an object of class " + Describe(entry.cls)).c_str());
    }
    // The object takes an index too. In a fresh file the first object's class takes 1 and the
    // object takes 2, and the next object of that class, tagged 0x8001, takes 3.
    AddIndex();
    Charge(kObjectCost);
    return entry.schema;
}

// Pair each call with LeaveNesting; opening a 1001st level fails the read.
void ArchiveReader::EnterNesting() {
    if (++m_depth > kMaxNesting) {
        Fail(ArchiveError::Kind::Malformed,
             "categories nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }
}

}  // namespace tessely
