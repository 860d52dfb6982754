#pragma once
// Low-level decoding of the notebook archive: integers, strings, counts, byte
// arrays and object tags. Every length read from the file is checked against
// the bytes that remain before memory is allocated for it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/ArchiveClass.h"
#include "model/ArchiveError.h"
#include "model/ByteIO.h"

namespace tessely {

class ContentReader;
class CTesselyDoc;

class ArchiveReader {
public:
    explicit ArchiveReader(ByteSource& source, CTesselyDoc* document = nullptr);

    CTesselyDoc* Document() const { return m_document; }
    ContentReader* GetContentReader() const { return m_contentReader; }
    void SetContentReader(ContentReader* reader) { m_contentReader = reader; }

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadDword();
    std::int32_t ReadLong();
    // 8-bit strings are kept byte for byte; UTF-16 strings are converted to UTF-8.
    std::string ReadString();
    // A count of elements each taking at least minElementBytes in the file.
    std::uint32_t ReadCount(std::uint32_t minElementBytes);
    std::vector<char> ReadByteArray();
    // Hands the next n bytes to sink piece by piece, without keeping them.
    void ReadChunks(std::uint64_t n, const std::function<void(std::string_view)>& sink);
    std::vector<std::string> ReadStringArray();

    // Reads the tag of a new object of the expected class and returns its schema.
    // The notebook never writes an object twice, so a null object or a reference
    // to one already read is a malformed file wherever an object belongs.
    int ReadNewObject(ArchiveClass expected);

    // Copies up to n bytes from the current position without consuming them.
    std::size_t Peek(char* dst, std::size_t n);

    std::uint64_t Position() const { return m_consumed; }
    std::uint64_t Remaining() const { return m_size - m_consumed; }

    // Nesting guard for categories.
    void EnterNesting();
    void LeaveNesting() { --m_depth; }

    [[noreturn]] void Fail(ArchiveError::Kind kind, const std::string& what) const;

    // Counts memory the notebook will take and refuses a file that needs far more
    // than its size can explain: a crafted file of tiny records must not exhaust memory.
    void Charge(std::uint64_t bytes);
    static constexpr std::uint64_t kObjectCost = 256;

    static constexpr int kMaxNesting = 1000;
    static constexpr std::uint32_t kMaxIndex = 1073741821;

private:
    void ReadExact(char* dst, std::size_t n);
    void Need(std::uint64_t n, const char* what);
    std::string ReadUtf16(std::uint32_t units);
    std::uint32_t ReadLength();
    void FillBuffer(std::size_t want);
    std::uint32_t AddIndex();
    [[noreturn]] void FailObject(ArchiveError::Kind kind, ArchiveClass expected,
                                 const char* why) const;

    ByteSource& m_source;
    CTesselyDoc* m_document;
    ContentReader* m_contentReader = nullptr;
    std::uint64_t m_size;
    std::uint64_t m_consumed = 0;
    std::vector<char> m_buffer;
    std::size_t m_bufPos = 0;
    // Classes and objects share one numbering; only the class entries need keeping.
    struct ClassEntry {
        ArchiveClass cls;
        int schema;
    };
    std::uint32_t m_highestIndex = 0;
    std::unordered_map<std::uint32_t, ClassEntry> m_classes;
    int m_depth = 0;
    std::uint64_t m_charged = 0;
    std::uint64_t m_budget;
};

}  // namespace tessely
