#pragma once
#include <cstdint>
#include <string>

namespace tessely {

class ArchiveReader;
class ArchiveWriter;

// Settings of the web downloads. The download thread of each import reads them.
class ConnectionSettings {
public:
    // Fields in the options file's order, which is not the order below. Reading stops
    // at the first failure with the fields read so far kept; the failure propagates.
    void Read(ArchiveReader& ar);
    void Write(ArchiveWriter& ar) const;

    bool operator==(const ConnectionSettings&) const = default;

    bool m_captureResources = true;  // pictures, style sheets and the like become attachments
    // Kept so that a file written by an older version survives a round trip; unused.
    std::int32_t m_connectionValue1 = 1;
    std::int32_t m_connectionValue2 = 1;
    std::int32_t m_connectionValue3 = 1;
    std::int32_t m_connectionValue4 = 0;
    // Handed to each download's connection; no options page edits them.
    std::int32_t m_accessValue = 0;
    std::string m_accessName;
    std::string m_accessText;  // stored only
    bool m_proxyAuthentication = false;
    std::string m_proxyUserName;
    std::string m_proxyPassword;  // plain text in the file, which is why the file is 0600
    std::int32_t m_attemptCount = 10;
    bool m_retryWithoutLimit = false;
};

}  // namespace tessely
