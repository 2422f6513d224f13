/*
 * Checks the block cipher and SHA-1 against fixed known answers, and the helpers for wiping keys
 * and comparing bytes against small hand-made inputs. Keys and blocks are kept as hex text, turned
 * to bytes for the calls and back to lower-case hex for comparing, so a failure prints readable
 * values. The tests share only constant data and can run in any order.
 */
#include "net/txp_cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/hex_bytes.h"

namespace tandrel {
namespace {

using testing::HexBytes;
using testing::HexText;

// All three are hex: 64 digits of key, and 32 digits for each 16-byte block.
struct TwofishVector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// Known-answer vectors for 256-bit keys published with the cipher (the variable-text
// table's first entries, its last, and the full-key example).
const TwofishVector twofishVectors[] = {
    {"0000000000000000000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
     "57FF739D4DC92C1BD7FC01700CC8216F"},
    {"0000000000000000000000000000000000000000000000000000000000000000", "57FF739D4DC92C1BD7FC01700CC8216F",
     "D43BB7556EA32E46F2A282B7D45B4E0D"},
    {"57FF739D4DC92C1BD7FC01700CC8216F00000000000000000000000000000000", "D43BB7556EA32E46F2A282B7D45B4E0D",
     "90AFE91BB288544F2C32DC239B2635E6"},
    {"D43BB7556EA32E46F2A282B7D45B4E0D57FF739D4DC92C1BD7FC01700CC8216F", "90AFE91BB288544F2C32DC239B2635E6",
     "6CB4561C40BF0A9705931CB6D408E7FA"},
    {"248A7F3528B168ACFDD1386E3F51E30C2E2158BC3E5FC714C1EEECA0EA696D48", "431058F4DBC7F734DA4F02F04CC4F459",
     "37FE26FF1CF66175F5DDF4C33B97A205"},
    {"0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF", "00000000000000000000000000000000",
     "37527BE0052334B89F0CFCCAE87CFA20"},
};

// The hex text must give at least TwofishKeySize bytes, because the copy below does not look at
// the vector's length.
void SetKey(TwofishKey* key, const char* hex) {
  std::vector<uint8_t> bytes = HexBytes(hex);
  uint8_t keyBytes[TwofishKeySize];
  std::memcpy(keyBytes, bytes.data(), sizeof keyBytes);
  TwofishSetKey(key, keyBytes);
}

// HexText writes lower case while the vectors are in upper case.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(TxpCipher, TwofishMatchesPublishedVectorsBothWays) {
  for (const TwofishVector& vector : twofishVectors) {
    SCOPED_TRACE(vector.key);
    TwofishKey key;
    SetKey(&key, vector.key);
    std::vector<uint8_t> plain = HexBytes(vector.plain);
    uint8_t out[16];
    TwofishEncrypt(key, out, plain.data(), 1);
    EXPECT_EQ(HexText(out, 16), Lower(vector.cipher));
    TwofishDecrypt(key, out, out, 1);  // in place
    EXPECT_EQ(HexText(out, 16), Lower(vector.plain));
  }
}

TEST(TxpCipher, TwofishTreatsEveryBlockOnItsOwn) {
  TwofishKey key;
  // Entry 5 has the all-zero plain text, so its cipher text is the value expected below three
  // times.
  SetKey(&key, twofishVectors[5].key);
  uint8_t plain[48] = {};  // three equal blocks give three equal cipher blocks
  uint8_t out[48];
  // The last argument counts 16-byte blocks, so 3 covers all 48 bytes.
  TwofishEncrypt(key, out, plain, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(HexText(out + 16 * i, 16), "37527be0052334b89f0cfccae87cfa20");
}

TEST(TxpCipher, WipeClearsTheKeyTables) {
  TwofishKey key;
  SetKey(&key, twofishVectors[5].key);
  TwofishWipe(&key);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&key.tables);
  for (size_t i = 0; i < sizeof key.tables; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(TxpCipher, Sha1MatchesTheStandardsExamples) {
  struct Case {
    std::string message;
    const char* digest;
  };
  // The second message is 56 bytes: with the padding byte and 8 length bytes it needs 65, so it
  // spills into a second 64-byte block. The million bytes fill 15625 blocks exactly, which leaves
  // the padding a block of its own.
  const Case cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    uint8_t digest[Sha1DigestSize];
    Sha1Digest(c.message.data(), c.message.size(), digest);
    EXPECT_EQ(HexText(digest, sizeof digest), c.digest) << c.message.substr(0, 10);
  }
  // Given in pieces, the digest is the same, and the object starts over.
  Sha1 sha;
  sha.Update("ab", 2);
  sha.Update("c", 1);
  uint8_t digest[Sha1DigestSize];
  sha.Final(digest);
  EXPECT_EQ(HexText(digest, sizeof digest), cases[0].digest);
  // There is no reset in between: Final has to leave sha ready for a new message.
  sha.Update("abc", 3);
  sha.Final(digest);
  EXPECT_EQ(HexText(digest, sizeof digest), cases[0].digest);
}

TEST(TxpCipher, ConstantTimeEqualComparesEveryByte) {
  const uint8_t a[4] = {1, 2, 3, 4};
  const uint8_t b[4] = {1, 2, 3, 5};
  EXPECT_TRUE(ConstantTimeEqual(a, a, 4));
  EXPECT_FALSE(ConstantTimeEqual(a, b, 4));
  // The differing byte, at index 3, lies outside a length of 3.
  EXPECT_TRUE(ConstantTimeEqual(a, b, 3));
}

}  // namespace
}  // namespace tandrel
