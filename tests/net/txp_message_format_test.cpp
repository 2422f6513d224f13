/*
 * Pins the wire form of a message: a 16-byte header block followed by the payload, padded to whole
 * 16-byte blocks, with everything encrypted under one Twofish key. The header, id and size helpers
 * are tested alone first. The encoder is then tested by decrypting its output and comparing
 * header, payload and padding with what went in.
 */
#include "net/txp_message_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/hex_bytes.h"

namespace tandrel {
namespace {

TwofishKey TestKey() {
  uint8_t bytes[TwofishKeySize];
  for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(0xA0 + i);
  TwofishKey key;
  TwofishSetKey(&key, bytes);
  return key;
}

TEST(TxpMessageFormat, HeaderIsBigEndianInItsFiveFields) {
  // Id and type take four bytes each, flags and reserved two each, length four; 2760 is 0x0AC8.
  TxpHeader header{0x01020304, 0x000000C9, TxpFlagReply, 0, 2760};
  uint8_t block[TxpHeaderSize];
  WriteTxpHeader(block, header);
  EXPECT_EQ(testing::HexText(block, 16), "01020304" "000000c9" "0001" "0000" "00000ac8");
  TxpHeader back = ReadTxpHeader(block);
  EXPECT_EQ(back.id, header.id);
  EXPECT_EQ(back.type, header.type);
  EXPECT_EQ(back.flags, header.flags);
  EXPECT_EQ(back.reserved, 0);
  EXPECT_EQ(back.length, 2760u);
}

// Zero is no valid message id: TxpSend reads it as a request for the next one.
TEST(TxpMessageFormat, IdsSkipZeroWhenTheCounterWraps) {
  EXPECT_EQ(TxpNextMessageId(76), 77u);
  EXPECT_EQ(TxpNextMessageId(0xFFFFFFFE), 0xFFFFFFFFu);
  EXPECT_EQ(TxpNextMessageId(0xFFFFFFFF), 1u);
  EXPECT_EQ(TxpNextMessageId(0), 1u);
}

TEST(TxpMessageFormat, WireSizeNeverWraps) {
  // 0xFFFFFFFF rounds up to 0x100000000 before the header's 16 are added; in 32 bits the result
  // would be just 16.
  EXPECT_EQ(TxpWireSize(0xFFFFFFFFull), 16ull + 0x100000000ull);
}

// L = 0 sends 16 bytes, 16 sends 32 without padding, 17 sends 48 whose last block
// holds one payload byte and 15 bytes of the padding word.
TEST(TxpMessageFormat, EncodedSizesAndPadding) {
  struct Case {
    uint32_t length;
    size_t wire;
  };
  // 2760 is 172 blocks and 8 bytes, so it takes 173 blocks, or 2768 bytes.
  const Case cases[] = {{0, 16}, {1, 32}, {15, 32}, {16, 32}, {17, 48}, {2760, 16 + 2768}};
  TwofishKey key = TestKey();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<uint8_t> payload(c.length);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7 + 1);
    TxpHeader header{77, 201, 0, 0, c.length};
    size_t size = 0;
    MemBlock wire = EncodeTxpMessage(key, header, payload.data(), &size);
    ASSERT_EQ(size, c.wire);
    ASSERT_EQ(TxpWireSize(c.length), c.wire);

    std::vector<uint8_t> plain(size);
    TwofishDecrypt(key, plain.data(), wire.get(), size / 16);
    uint8_t headerBlock[TxpHeaderSize];
    std::memcpy(headerBlock, plain.data(), 16);
    TxpHeader back = ReadTxpHeader(headerBlock);
    EXPECT_EQ(back.id, 77u);
    EXPECT_EQ(back.length, c.length);
    if (c.length > 0) {
      EXPECT_EQ(std::memcmp(plain.data() + 16, payload.data(), c.length), 0);
    }
    // Padding: the word 77 * 1103515245 + 12345, little-endian, at every position
    // of the last block that the payload leaves free.
    uint32_t word = TxpPaddingWord(77);
    // The padding word is aligned to the block and not to the payload's end, so its first byte may
    // be skipped. With length 17 the first free byte is at inBlock 1 and holds the word's second
    // byte. Lengths 0 and 16 leave nothing to check.
    for (size_t i = 16 + c.length; i < size; ++i) {
      size_t inBlock = (i - 16) % 16;
      EXPECT_EQ(plain[i], static_cast<uint8_t>(word >> (8 * (inBlock % 4)))) << i;
    }
  }
}

TEST(TxpMessageFormat, SeventeenByteLastBlockHoldsPayloadThenPaddingWord) {
  TwofishKey key = TestKey();
  uint8_t payload[17];
  std::memset(payload, 0xEE, sizeof payload);
  size_t size = 0;
  MemBlock wire = EncodeTxpMessage(key, TxpHeader{1, 5, 0, 0, 17}, payload, &size);
  uint8_t last[16];
  // Offset 32 skips the header block and the first payload block; the third block decrypts on its
  // own.
  TwofishDecrypt(key, last, wire.get() + 32, 1);
  // TxpPaddingWord(1) = 1103527590 = 0x41C67EA6, stored a6 7e c6 41.
  EXPECT_EQ(testing::HexText(last, 16), "ee7ec641a67ec641a67ec641a67ec641");
}

}  // namespace
}  // namespace tandrel
