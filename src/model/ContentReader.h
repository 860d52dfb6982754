#pragma once
#include <cstdint>

namespace tessely {

class ArchiveReader;
class CNote;

// Takes over reading the content of each note, for work that needs to look at every
// page once without keeping them all (a search of the whole notebook). It must consume
// exactly size bytes from the reader.
class ContentReader {
public:
    virtual ~ContentReader() = default;
    virtual void ReadContent(ArchiveReader& ar, CNote& note, std::uint32_t size) = 0;
    // Attachments keep their data unless the work has no use for it.
    virtual bool KeepAttachmentData() const { return true; }
};

}  // namespace tessely
