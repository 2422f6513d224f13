/*
 * Checks the hello that opens a connection: a fixed 32-byte header, an optional extension, a
 * 67-byte banner and a name of up to 31 characters as built here. The tests build a good hello
 * with Build, then read its bytes, or copy its header, change single fields and hand it to
 * CheckTxpHelloHeader. The last two tests cover the banner comparison and the login proof computed
 * from a key and the hello's challenge.
 */
#include "net/txp_hello.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "base/pstring.h"
#include "tests/support/hex_bytes.h"

namespace tandrel {
namespace {

constexpr uint32_t ProtocolId = 0x254E464F;  // "%NFO"

// Copies the built block into a string, so the MemBlock can go when Build returns. The size
// pointer must not be null, because it is read again for the copy.
std::string Build(const std::string& name, size_t* size, const uint32_t (&challenge)[3] = {1, 2, 3}) {
  PString pname = PString::From(name);
  MemBlock hello = BuildTxpHello(ProtocolId, 1, pname.Ref(), challenge, size);
  return std::string(reinterpret_cast<const char*>(hello.get()), *size);
}

TEST(TxpHello, LayoutOfTheBuiltHello) {
  size_t size = 0;
  std::string hello = Build("Ada", &size, {0x01020304, 0x05060708, 0x090A0B0C});
  ASSERT_EQ(size, 99u + 3);
  auto* p = reinterpret_cast<const uint8_t*>(hello.data());
  // Numbers are big-endian. By offset: 0 magic, 4 protocol id, 8 framing, protocol and hello
  // versions, 11 name length, 16 extension length, 18 banner length (0x43 = 67), 20 the three
  // challenge words.
  EXPECT_EQ(testing::HexText(p, 32),
            "25545850" "254e464f" "01" "01" "01" "03" "00000000" "0000" "0043"
            "01020304" "05060708" "090a0b0c");
  EXPECT_EQ(hello.substr(32, 67), TxpBanner);
  EXPECT_EQ(hello.substr(99), "Ada");
}

TEST(TxpHello, NameIsCutTo31Characters) {
  size_t size = 0;
  std::string hello = Build(std::string(40, 'n'), &size);
  EXPECT_EQ(size, 99u + 31);
  EXPECT_EQ(static_cast<uint8_t>(hello[11]), 31);
}

TEST(TxpHello, HeaderOfAGoodHelloGivesItsLayout) {
  size_t size = 0;
  std::string hello = Build("Bo", &size);
  uint8_t header[TxpHelloHeaderSize];
  std::memcpy(header, hello.data(), sizeof header);
  // Byte 17 is the low half of the extension length, so the banner starts at 32 + 5 = 37 and the
  // name at 37 + 67 = 104.
  header[17] = 5;  // an extension of 5 bytes moves the banner and the name
  TxpHelloLayout layout;
  ASSERT_EQ(CheckTxpHelloHeader(header, ProtocolId, 1, &layout), 0u);
  EXPECT_EQ(layout.extensionLength, 5u);
  EXPECT_EQ(layout.nameLength, 2u);
  EXPECT_EQ(layout.totalLength, 32u + 5 + 67 + 2);
  EXPECT_EQ(layout.BannerOffset(), 37u);
  EXPECT_EQ(layout.NameOffset(), 104u);
}

TEST(TxpHello, HeaderFaultsInTheirOrder) {
  struct Case {
    const char* what;
    std::function<void(uint8_t*)> change;
    ErrorCode error;
  };
  // Cases that spoil two fields pin the order of the checks: magic, framing, protocol, hello
  // version, banner length, total size. The limit is on the sum: 0x069F is 1695, and 32 + 1695 +
  // 67 + 255 = 2049. The largest extension gives 65634, which would wrap to 98 in 16 bits and
  // pass.
  const Case cases[] = {
      {"magic", [](uint8_t* h) { h[0] = 'X'; }, ErrNetUnknownProtocol},
      {"protocol id", [](uint8_t* h) { h[7] ^= 1; }, ErrNetUnknownProtocol},
      {"magic before versions", [](uint8_t* h) { h[3] = 0; h[8] = 9; }, ErrNetUnknownProtocol},
      {"framing 0", [](uint8_t* h) { h[8] = 0; }, ErrNetPeerTooOld},
      {"framing 2", [](uint8_t* h) { h[8] = 2; }, ErrNetPeerTooNew},
      {"framing before protocol", [](uint8_t* h) { h[8] = 2; h[9] = 0; }, ErrNetPeerTooNew},
      {"protocol 0", [](uint8_t* h) { h[9] = 0; }, ErrNetPeerTooOld},
      {"protocol 2", [](uint8_t* h) { h[9] = 2; }, ErrNetPeerTooNew},
      {"hello 0", [](uint8_t* h) { h[10] = 0; }, ErrNetPeerTooOld},
      {"hello 7", [](uint8_t* h) { h[10] = 7; }, ErrNetPeerTooNew},
      {"banner length", [](uint8_t* h) { h[19] = 66; }, ErrNetBadData},
      {"version before banner", [](uint8_t* h) { h[10] = 2; h[19] = 66; }, ErrNetPeerTooNew},
      {"2049 bytes", [](uint8_t* h) { h[11] = 255; h[16] = 0x06; h[17] = 0x9F; }, ErrNetLimitExceeded},
      {"largest extension", [](uint8_t* h) { h[16] = 0xFF; h[17] = 0xFF; }, ErrNetLimitExceeded},
      {"banner before size", [](uint8_t* h) { h[16] = 0xFF; h[19] = 0; }, ErrNetBadData},
  };
  size_t size = 0;
  std::string hello = Build("", &size);
  for (const Case& c : cases) {
    uint8_t header[TxpHelloHeaderSize];
    // A new copy for each case keeps one case's change out of the next.
    std::memcpy(header, hello.data(), sizeof header);
    c.change(header);
    TxpHelloLayout layout;
    EXPECT_EQ(CheckTxpHelloHeader(header, ProtocolId, 1, &layout), c.error) << c.what;
  }
  // 2048 bytes exactly is still accepted: 32 + 1694 + 67 + 255.
  uint8_t header[TxpHelloHeaderSize];
  std::memcpy(header, hello.data(), sizeof header);
  header[11] = 255;
  header[16] = 0x06;
  header[17] = 0x9E;
  TxpHelloLayout layout;
  EXPECT_EQ(CheckTxpHelloHeader(header, ProtocolId, 1, &layout), 0u);
  EXPECT_EQ(layout.totalLength, 2048u);
}

TEST(TxpHello, BannerIsComparedByteForByte) {
  EXPECT_EQ(std::strlen(TxpBanner), 67u);
  uint8_t banner[TxpBannerSize];
  std::memcpy(banner, TxpBanner, sizeof banner);
  EXPECT_TRUE(TxpBannerMatches(banner));
  // Spoiling just the last byte catches a comparison that stops short.
  banner[66] ^= 0x20;
  EXPECT_FALSE(TxpBannerMatches(banner));
}

TEST(TxpHello, ProofIsTheDigestOfKeyAndChallengeBytes) {
  LoginKey key;
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i);
  uint8_t challenge[TxpChallengeSize];
  TxpChallengeBytes({0x01020304, 0x05060708, 0x090A0B0C}, challenge);
  EXPECT_EQ(testing::HexText(challenge, sizeof challenge), "0102030405060708090a0b0c");
  uint8_t proof[TxpProofSize];
  ComputeTxpProof(key, challenge, proof);
  // 32 key bytes come first, then the 12 challenge bytes in the order they have in the hello; both
  // ends must join them this way to get the same proof.
  uint8_t joined[44];
  std::memcpy(joined, key.data(), 32);
  std::memcpy(joined + 32, challenge, 12);
  uint8_t expected[Sha1DigestSize];
  Sha1Digest(joined, sizeof joined, expected);
  EXPECT_EQ(testing::HexText(proof, sizeof proof), testing::HexText(expected, sizeof expected));
}

}  // namespace
}  // namespace tandrel
