#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/ArchiveClass.h"
#include "model/ByteIO.h"

namespace tessely {

class ArchiveWriter {
public:
    explicit ArchiveWriter(ByteSink& sink) : m_sink(sink) {}

    void WriteByte(std::uint8_t v);
    void WriteWord(std::uint16_t v);
    void WriteDword(std::uint32_t v);
    void WriteLong(std::int32_t v);
    void WriteString(std::string_view s);
    void WriteCount(std::uint32_t n);
    void WriteByteArray(const std::vector<char>& bytes);
    void WriteStringArray(const std::vector<std::string>& strings);
    // The tag that introduces a new object of class c (the class named the first time).
    void WriteNewObject(ArchiveClass c);

private:
    void Write(const void* p, std::size_t n) { m_sink.Write(static_cast<const char*>(p), n); }
    std::uint32_t NextIndex();

    ByteSink& m_sink;
    std::uint32_t m_nextIndex = 1;
    std::uint32_t m_classIndex[kArchiveClassCount] = {};
};

}  // namespace tessely
