#include "model/CDocProtected.h"

#include "model/ArchiveReader.h"
#include "model/ArchiveWriter.h"
#include "model/Des.h"

namespace tessely {

namespace {
// The stored password is only hidden, not secret: the key is fixed and public.
constexpr unsigned char kKey[8] = {'m', 'i', 's', 't', 'f', 'a', 'r', 'n'};

// Blocks for a password of length bytes: always room for its terminating zero.
std::size_t BlockBytes(std::size_t length) { return 8 * (length / 8 + 1); }
}  // namespace

bool CDocProtected::SetPassword(const std::string& password, std::int32_t mode) {
    if (password.empty()) {
        m_cipher.clear();
        m_passwordLength = 0;
        m_mode = kNone;
        return false;
    }
    std::string plain = password;
    plain.resize(BlockBytes(password.size()), '\0');
    m_cipher = DesEcbEncrypt(kKey, plain);
    m_passwordLength = static_cast<std::int32_t>(password.size());
    m_mode = mode;
    return true;
}

bool CDocProtected::CheckPassword(const std::string& password) const {
    if (m_passwordLength < 0) return false;
    std::size_t need = BlockBytes(static_cast<std::size_t>(m_passwordLength));
    // A record too short for the blocks it claims cannot match anything.
    if (m_cipher.size() < need) return false;
    std::string plain = DesEcbDecrypt(kKey, std::string_view(m_cipher).substr(0, need));
    return plain.substr(0, plain.find('\0')) == password;
}

bool CDocProtected::RemovePassword(const std::string& password) {
    if (HasPassword() && !CheckPassword(password)) return false;
    m_cipher.clear();
    m_passwordLength = 0;
    m_mode = kNone;
    return true;
}

void CDocProtected::Read(ArchiveReader& ar, int schema) {
    m_cipher = ar.ReadString();
    m_passwordLength = ar.ReadLong();
    m_mode = schema >= 3 ? ar.ReadLong() : kNone;
    // Protection without a password means nothing to check against.
    if (m_cipher.empty()) m_mode = kNone;
}

void CDocProtected::Write(ArchiveWriter& ar) const {
    ar.WriteString(m_cipher);
    ar.WriteLong(m_passwordLength);
    ar.WriteLong(m_mode);
}

}  // namespace tessely
