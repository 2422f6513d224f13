/*
 * Converts a message header to and from its 16-byte block and encrypts whole messages for sending.
 * The writer and the reader must agree on offsets and byte order, since the receiving end finds
 * the message length through them.
 */
#include "net/txp_message_format.h"

#include <cstring>

#include "base/byte_order.h"

namespace tandrel {

void WriteTxpHeader(uint8_t (&block)[TxpHeaderSize], const TxpHeader& header) {
  WriteU32BE(block, header.id);
  WriteU32BE(block + 4, header.type);
  WriteU16BE(block + 8, header.flags);
  WriteU16BE(block + 10, header.reserved);
  WriteU32BE(block + 12, header.length);
}

TxpHeader ReadTxpHeader(const uint8_t (&block)[TxpHeaderSize]) {
  TxpHeader header;
  header.id = ReadU32BE(block);
  header.type = ReadU32BE(block + 4);
  header.flags = ReadU16BE(block + 8);
  header.reserved = ReadU16BE(block + 10);
  header.length = ReadU32BE(block + 12);
  return header;
}

MemBlock EncodeTxpMessage(const TwofishKey& key, const TxpHeader& header, const uint8_t* payload, size_t* size) {
  size_t length = header.length;
  size_t total = static_cast<size_t>(TxpWireSize(length));
  MemBlock wire = MemBlockAllocate(total);
  uint8_t* out = wire.get();

  uint8_t headerBlock[TxpHeaderSize];
  WriteTxpHeader(headerBlock, header);
  TwofishEncrypt(key, out, headerBlock, 1);

  size_t wholeBlocks = length / TwofishBlockSize;
  // For length 20 this encrypts one block and leaves 4 bytes for the last. For length 0 it covers
  // no blocks, so a null payload is not read.
  TwofishEncrypt(key, out + TxpHeaderSize, payload, wholeBlocks);

  size_t rest = length % TwofishBlockSize;
  if (rest > 0) {
    uint8_t last[TwofishBlockSize];
    uint32_t padding = TxpPaddingWord(header.id);
    // The whole block is filled first and the payload then overwrites its start. With id 1 and 4
    // bytes left, bytes 4 to 15 hold A6 7E C6 41 three times.
    for (size_t i = 0; i < 4; ++i) WriteU32LE(last + 4 * i, padding);
    std::memcpy(last, payload + wholeBlocks * TwofishBlockSize, rest);
    TwofishEncrypt(key, out + TxpHeaderSize + wholeBlocks * TwofishBlockSize, last, 1);
  }
  *size = total;
  return wire;
}

}  // namespace tandrel
