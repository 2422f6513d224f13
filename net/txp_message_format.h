// The wire form of one transport message: a 16-byte header block (id, type, flags,
// reserved, payload length L, all big-endian) and the payload padded to whole
// 16-byte blocks, every block Twofish-encrypted on its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/memory.h"
#include "net/txp_cipher.h"

namespace tandrel {

constexpr size_t TxpHeaderSize = 16;
constexpr uint16_t TxpFlagReply = 0x0001;

struct TxpHeader {
  uint32_t id = 0;
  uint32_t type = 0;
  uint16_t flags = 0;
  uint16_t reserved = 0;
  uint32_t length = 0;
};

// 16 + 16 * ceil(L / 16); 64-bit so that no length can wrap it.
constexpr uint64_t TxpWireSize(uint64_t length) { return TxpHeaderSize + (length + 15) / 16 * 16; }
constexpr uint64_t TxpPaddedSize(uint64_t length) { return (length + 15) / 16 * 16; }

// The id of the next new message after counter: counter + 1, never 0.
constexpr uint32_t TxpNextMessageId(uint32_t counter) { return counter + 1 == 0 ? 1 : counter + 1; }
// The word whose four little-endian copies fill the unused part of the last block.
constexpr uint32_t TxpPaddingWord(uint32_t id) { return id * 1103515245u + 12345u; }

void WriteTxpHeader(uint8_t (&block)[TxpHeaderSize], const TxpHeader& header);
TxpHeader ReadTxpHeader(const uint8_t (&block)[TxpHeaderSize]);

// The encrypted wire form of a message, in one allocation and one pass of the
// cipher; writes its size. The payload may be null only when length is 0.
MemBlock EncodeTxpMessage(const TwofishKey& key, const TxpHeader& header, const uint8_t* payload, size_t* size);

}  // namespace tandrel
