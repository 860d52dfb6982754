/*
 * Stores an attachment's key, source and bytes, clones them for another notebook, and reads and
 * writes them in the order key, source, data. Read and Write must both keep that order.
 */
#include "model/CNoteAttatch.h"

#include "model/ArchiveReader.h"
#include "model/ArchiveWriter.h"
#include "model/ContentReader.h"
#include "model/FileUtil.h"

namespace tessely {

bool CNoteAttatch::SetSource(std::string source, const std::vector<char>* data) {
    m_source = std::move(source);
    // The data is cleared first, so a failed file read leaves it empty; the error text from the
    // read is dropped.
    m_data.clear();
    if (data) {
        m_data = *data;
        return true;
    }
    std::string error;
    return ReadWholeFile(m_source, m_data, error);
}

std::unique_ptr<CNoteAttatch> CNoteAttatch::Clone() const {
    // The clone's use count starts at zero rather than being copied.
    auto copy = std::make_unique<CNoteAttatch>();
    copy->m_key = m_key;
    copy->m_source = m_source;
    copy->m_data = m_data;
    return copy;
}

void CNoteAttatch::Read(ArchiveReader& ar) {
    m_key = ar.ReadString();
    m_source = ar.ReadString();
    ContentReader* reader = ar.GetContentReader();
    // When a content reader says attachment data is not kept, the bytes are consumed and
    // discarded, so the archive moves on to the next record. In that case m_data keeps what it
    // already held.
    if (reader && !reader->KeepAttachmentData()) {
        ar.ReadChunks(ar.ReadCount(1), [](std::string_view) {});
    } else {
        m_data = ar.ReadByteArray();
    }
}

void CNoteAttatch::Write(ArchiveWriter& ar) const {
    ar.WriteString(m_key);
    ar.WriteString(m_source);
    ar.WriteByteArray(m_data);
}

}  // namespace tessely
