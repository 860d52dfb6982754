/*
 * Encodes values in the little-endian layout that ArchiveReader decodes. A class is named in full
 * with the first object written of it and is referred to by index after that. Each class and each
 * object takes the next index from one counter, numbered the same way the reader numbers them.
 */
#include "model/ArchiveWriter.h"

#include <string>

#include "model/ArchiveError.h"

namespace tessely {

void ArchiveWriter::WriteByte(std::uint8_t v) { Write(&v, 1); }

void ArchiveWriter::WriteWord(std::uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    Write(b, 2);
}

void ArchiveWriter::WriteDword(std::uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    Write(b, 4);
}

void ArchiveWriter::WriteLong(std::int32_t v) { WriteDword(static_cast<std::uint32_t>(v)); }

// Lengths below 0xFF take one byte, those below 0xFFFE a 0xFF byte and a word, and longer ones
// 0xFF, 0xFFFF and a dword; a 300-byte string starts FF 2C 01. Strings are written as 8-bit bytes,
// never in the UTF-16 form the reader also accepts.
void ArchiveWriter::WriteString(std::string_view s) {
    if (s.size() > 0xFFFFFFFFu) throw IoError("a string too long for the notebook format");
    auto n = static_cast<std::uint32_t>(s.size());
    if (n < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(n));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(n);
    }
    Write(s.data(), n);
}

void ArchiveWriter::WriteCount(std::uint32_t n) {
    if (n < 0xFFFF) {
        WriteWord(static_cast<std::uint16_t>(n));
    } else {
        WriteWord(0xFFFF);
        WriteDword(n);
    }
}

void ArchiveWriter::WriteByteArray(const std::vector<char>& bytes) {
    if (bytes.size() > 0xFFFFFFFFu)
        throw IoError("a content block too large for the notebook format");
    WriteCount(static_cast<std::uint32_t>(bytes.size()));
    Write(bytes.data(), bytes.size());
}

void ArchiveWriter::WriteStringArray(const std::vector<std::string>& strings) {
    WriteCount(static_cast<std::uint32_t>(strings.size()));
    for (const auto& s : strings) WriteString(s);
}

std::uint32_t ArchiveWriter::NextIndex() {
    // The same limit as the reader's kMaxIndex.
    if (m_nextIndex > 1073741821u) throw IoError("too many objects for the notebook format");
    return m_nextIndex++;
}

void ArchiveWriter::WriteNewObject(ArchiveClass c) {
    std::uint32_t& classIndex = m_classIndex[static_cast<int>(c)];
    if (classIndex == 0) {
        std::string_view name = ArchiveClassName(c);
        WriteWord(0xFFFF);
        WriteWord(static_cast<std::uint16_t>(ArchiveClassSchema(c)));
        WriteWord(static_cast<std::uint16_t>(name.size()));
        Write(name.data(), name.size());
        classIndex = NextIndex();
    } else if (classIndex < 0x7FFF) {
        WriteWord(static_cast<std::uint16_t>(0x8000u | classIndex));
    } else {
        WriteWord(0x7FFF);
        WriteDword(0x80000000u | classIndex);
    }
    NextIndex();
}

}  // namespace tessely
