#pragma once
#include <cstdint>
#include <string>

namespace tessely {

class ArchiveReader;
class ArchiveWriter;

// A notebook's password and protection mode. The password is kept enciphered.
class CDocProtected {
public:
    enum Mode : std::int32_t { kNone = 0, kWriteProtected = 1, kOpenProtected = 2 };

    bool IsWriteProtected() const { return m_mode == kWriteProtected; }
    bool IsOpenProtected() const { return m_mode == kOpenProtected; }
    bool HasPassword() const { return !m_cipher.empty(); }

    // An empty password removes password and protection (result false).
    bool SetPassword(const std::string& password, std::int32_t mode);
    bool CheckPassword(const std::string& password) const;
    // True when there was no password or the right one was given; the notebook is
    // then unprotected.
    bool RemovePassword(const std::string& password);

    static constexpr std::size_t kMaxPasswordLength = 20;

    // schema is the record's schema word, or kDirectRecord for old files.
    void Read(ArchiveReader& ar, int schema);
    void Write(ArchiveWriter& ar) const;

    std::string m_cipher;  // enciphered password bytes; empty: no password
    std::int32_t m_mode = kNone;
    std::int32_t m_passwordLength = 0;
};

}  // namespace tessely
