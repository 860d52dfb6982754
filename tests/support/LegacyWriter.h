#pragma once
// Writes notebooks in any of the three file generations, for tests. The program
// itself writes only the current one; old files come from here.

#include <cstdint>
#include <map>
#include <string>

#include "model/ArchiveWriter.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"

namespace tessely::test {

class TagWriter {
public:
    TagWriter() : w(sink) {}
    // A new object of the named class, naming the class the first time.
    void NewObject(const std::string& cls, std::uint16_t schema) {
        auto it = m_classes.find(cls);
        if (it == m_classes.end()) {
            w.WriteWord(0xFFFF);
            w.WriteWord(schema);
            w.WriteWord(static_cast<std::uint16_t>(cls.size()));
            sink.Write(cls.data(), cls.size());
            m_classes[cls] = m_next++;
        } else if (it->second < 0x7FFF) {
            w.WriteWord(static_cast<std::uint16_t>(0x8000 | it->second));
        } else {
            w.WriteWord(0x7FFF);
            w.WriteDword(0x80000000u | it->second);
        }
        ++m_next;
    }
    std::uint32_t NextIndex() const { return m_next; }

    MemorySink sink;
    ArchiveWriter w;

private:
    std::map<std::string, std::uint32_t> m_classes;
    std::uint32_t m_next = 1;
};

// The parts of a hand-built current-format file around its root category: the header,
// counter and document information, and after the root an empty protection record, an
// empty attachment map and two empty notebook texts.
void WriteCurrentHeader(TagWriter& t, std::uint32_t idCounter);
void WriteEmptyTail(TagWriter& t);

// The notebook as a file of the given version (1, 2 or 3). Records inside carry
// the schema of their generation: 1 in version 1 files, 2 in version 2, 3 in 3.
std::string WriteNotebookVersion(const CTesselyDoc& doc, int version);

}  // namespace tessely::test
