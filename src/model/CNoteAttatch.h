#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/CNoteItem.h"

namespace tessely {

class ArchiveReader;
class ArchiveWriter;

// A resource (image, style sheet, ...) kept once in the notebook and used by key.
class CNoteAttatch : public CNoteItem {
public:
    CNoteAttatch() : CNoteItem(kAttachment) {}

    const std::string& Key() const { return m_key; }
    // Only the document sets keys: it keeps them unique in its attachment map.
    void SetKey(std::string key) { m_key = std::move(key); }

    // Sets the source and the data: the given bytes, or the file named by source when
    // data is null. False when the file cannot be read (the data is then empty).
    bool SetSource(std::string source, const std::vector<char>* data);
    std::unique_ptr<CNoteAttatch> Clone() const;

    void Read(ArchiveReader& ar);
    void Write(ArchiveWriter& ar) const;

    std::string m_source;
    std::vector<char> m_data;
    std::int32_t m_refCount = 0;  // not stored; recounted before a purge

private:
    std::string m_key;
};

}  // namespace tessely
