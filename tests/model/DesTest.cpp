/*
 * Tests the single-block DES cipher and its ECB helpers. The tests cover fixed known answers in
 * both directions, round trips over random keys and blocks, the effect of each key bit, the
 * complementation identity, and whole-buffer ECB against block-by-block encryption. Keys and
 * blocks travel as 8-byte arrays built from 16 hex digits. Results are compared as uppercase hex
 * strings, so a failure prints readable values. Random inputs come from fixed-seed generators, so
 * every run sees the same cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "model/Des.h"

namespace tessely {
namespace {

struct Block {
    unsigned char bytes[8];
};

// Reads two hex digits per byte for 8 bytes, so it expects exactly 16 hex digits.
Block FromHex(const char* hex) {
    Block b{};
    for (int i = 0; i < 8; ++i) {
        b.bytes[i] =
            static_cast<unsigned char>(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
    }
    return b;
}

std::string ToHex(const unsigned char* data, std::size_t size) {
    // Uppercase digits, so the output compares equal to the uppercase constants in the table
    // below.
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < size; ++i) {
        s += kDigits[data[i] >> 4];
        s += kDigits[data[i] & 0xF];
    }
    return s;
}

std::string ToHex(const std::string& s) {
    return ToHex(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

// Fills the 8 bytes from one 64-bit draw, lowest byte first, so each call uses exactly one value
// from the generator.
Block RandomBlock(std::mt19937_64& rng) {
    Block b{};
    std::uint64_t v = rng();
    for (unsigned char& byte : b.bytes) {
        byte = static_cast<unsigned char>(v);
        v >>= 8;
    }
    return b;
}

struct KnownAnswer {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published single-DES known answers: the classic worked example, FIPS 81's
// "Now is t" block, and entries from the NIST SP 800-17 variable-plaintext,
// variable-key, inverse-permutation, permutation and S-box tables.
constexpr KnownAnswer kKnownAnswers[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"0101010101010102", "0000000000000000", "869EFD7F9F265A09"},
    {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
    {"07A1133E4A0B2686", "0248D43806F67172", "868EBB51CAB4599A"},
    {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
};

TEST(DesTest, MatchesPublishedKnownAnswers) {
    for (const KnownAnswer& v : kKnownAnswers) {
        SCOPED_TRACE(std::string("key ") + v.key + " plain " + v.plain);
        const Block key = FromHex(v.key);
        const Des des(key.bytes);

        const Block plain = FromHex(v.plain);
        unsigned char out[8];
        des.EncryptBlock(plain.bytes, out);
        EXPECT_EQ(ToHex(out, 8), v.cipher);

        // Decrypting the expected cipher must restore the plaintext, which checks DecryptBlock
        // independently of EncryptBlock's output.
        const Block cipher = FromHex(v.cipher);
        des.DecryptBlock(cipher.bytes, out);
        EXPECT_EQ(ToHex(out, 8), v.plain);
    }
}

TEST(DesTest, DecryptInvertsEncryptForArbitraryKeysAndBlocks) {
    std::mt19937_64 rng(46);
    for (int i = 0; i < 200; ++i) {
        const Block key = RandomBlock(rng);
        const Block plain = RandomBlock(rng);
        const Des des(key.bytes);
        unsigned char cipher[8];
        unsigned char back[8];
        des.EncryptBlock(plain.bytes, cipher);
        des.DecryptBlock(cipher, back);
        ASSERT_EQ(ToHex(back, 8), ToHex(plain.bytes, 8)) << "key " << ToHex(key.bytes, 8);
    }
}

TEST(DesTest, KeyParityBitsDoNotAffectResult) {
    for (const KnownAnswer& v : kKnownAnswers) {
        SCOPED_TRACE(std::string("key ") + v.key);
        Block key = FromHex(v.key);
        // DES ignores the lowest bit of each key byte, so flipping all eight of them must leave
        // every known answer unchanged.
        for (unsigned char& byte : key.bytes) byte ^= 0x01;
        const Block plain = FromHex(v.plain);
        unsigned char out[8];
        Des(key.bytes).EncryptBlock(plain.bytes, out);
        EXPECT_EQ(ToHex(out, 8), v.cipher);
    }
}

TEST(DesTest, EveryNonParityKeyBitMatters) {
    const Block key = FromHex("133457799BBCDFF1");
    const Block plain = FromHex("0123456789ABCDEF");
    for (int byte = 0; byte < 8; ++byte) {
        // Bits 1 to 7 of each byte are the 56 effective key bits. Bit 0 is skipped because the
        // parity test shows it has no effect.
        for (int bit = 1; bit < 8; ++bit) {
            Block changed = key;
            changed.bytes[byte] ^= static_cast<unsigned char>(1U << bit);
            unsigned char out[8];
            Des(changed.bytes).EncryptBlock(plain.bytes, out);
            EXPECT_NE(ToHex(out, 8), "85E813540F0AB405") << "byte " << byte << " bit " << bit;
        }
    }
}

// DES(~k, ~p) == ~DES(k, p); a slip in the expansion or key schedule breaks it.
TEST(DesTest, ComplementationProperty) {
    std::mt19937_64 rng(81);
    for (int i = 0; i < 50; ++i) {
        Block key = RandomBlock(rng);
        Block plain = RandomBlock(rng);
        unsigned char out[8];
        Des(key.bytes).EncryptBlock(plain.bytes, out);
        // Complements the key, the plaintext and the first result in place, so the second
        // encryption must reproduce the complemented output.
        for (int j = 0; j < 8; ++j) {
            key.bytes[j] = static_cast<unsigned char>(~key.bytes[j]);
            plain.bytes[j] = static_cast<unsigned char>(~plain.bytes[j]);
            out[j] = static_cast<unsigned char>(~out[j]);
        }
        unsigned char outComplemented[8];
        Des(key.bytes).EncryptBlock(plain.bytes, outComplemented);
        EXPECT_EQ(ToHex(outComplemented, 8), ToHex(out, 8));
    }
}

TEST(DesTest, EcbMatchesPublishedMultiBlockExample) {
    const Block key = FromHex("0123456789ABCDEF");
    // 24 ASCII bytes, exactly three blocks. The first 16 hex digits of the expected result equal
    // the cipher of the second known answer.
    const std::string plain = "Now is the time for all ";
    const std::string cipher = DesEcbEncrypt(key.bytes, plain);
    EXPECT_EQ(ToHex(cipher), "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53");
    EXPECT_EQ(DesEcbDecrypt(key.bytes, cipher), plain);
}

TEST(DesTest, EcbEqualsBlockByBlock) {
    std::mt19937_64 rng(7);
    const Block key = RandomBlock(rng);
    const Des des(key.bytes);
    std::string plain;
    for (int i = 0; i < 5; ++i) {
        const Block b = RandomBlock(rng);
        plain.append(reinterpret_cast<const char*>(b.bytes), 8);
    }
    // Two identical blocks must encrypt identically: no chaining.
    plain.append(plain, 0, 8);

    // Reference result: each 8-byte block is encrypted on its own into the same offset; the 48
    // bytes give 6 blocks.
    std::string expected(plain.size(), '\0');
    for (std::size_t off = 0; off < plain.size(); off += 8) {
        des.EncryptBlock(reinterpret_cast<const unsigned char*>(plain.data() + off),
                         reinterpret_cast<unsigned char*>(expected.data() + off));
    }
    const std::string cipher = DesEcbEncrypt(key.bytes, plain);
    EXPECT_EQ(ToHex(cipher), ToHex(expected));
    // Block 5, at offset 40, is the copy of block 0, so its ciphertext must equal the first
    // block's.
    EXPECT_EQ(cipher.substr(0, 8), cipher.substr(40, 8));
    EXPECT_EQ(DesEcbDecrypt(key.bytes, cipher), plain);
}

TEST(DesTest, EcbRejectsPartialBlocks) {
    const Block key = FromHex("0123456789ABCDEF");
    // Sizes just below and just above one and two whole blocks. Each must yield an empty string
    // rather than a padded or truncated result.
    for (std::size_t size : {1, 7, 9, 15, 17}) {
        const std::string data(size, 'x');
        EXPECT_EQ(DesEcbEncrypt(key.bytes, data), "") << size;
        EXPECT_EQ(DesEcbDecrypt(key.bytes, data), "") << size;
    }
    // Empty input also gives an empty result, since it holds zero whole blocks.
    EXPECT_EQ(DesEcbEncrypt(key.bytes, ""), "");
}

}  // namespace
}  // namespace tessely
