#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessely {

// Single DES (FIPS 46-3). Kept only to read and write data that was protected
// with it; it is not a cipher to choose for anything new.
class Des {
public:
    // The low bit of each key byte is a parity bit and is ignored.
    explicit Des(const unsigned char key[8]);

    void EncryptBlock(const unsigned char in[8], unsigned char out[8]) const;
    void DecryptBlock(const unsigned char in[8], unsigned char out[8]) const;

private:
    std::uint64_t Crypt(std::uint64_t block, bool decrypt) const;

    std::uint64_t m_subkeys[16];  // 48-bit round keys, right-aligned
};

// ECB over whole 8-byte blocks, no padding. Returns an empty string when the
// size is not a multiple of 8.
std::string DesEcbEncrypt(const unsigned char key[8], std::string_view plain);
std::string DesEcbDecrypt(const unsigned char key[8], std::string_view cipher);

}  // namespace tessely
