/*
 * Checks a byte queue made of appended memory blocks: reading at an offset without removing
 * anything, dropping bytes from the front, and joining the blocks once there are too many.
 * AppendText feeds it and PeekText turns a refused read into a marker text. Each test is a run of
 * steps on one buffer, so every line depends on those before it.
 */
#include "net/txp_receive_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tandrel {
namespace {

// The text may be a temporary that dies with the call, so the block must hold its own copy.
void AppendText(TxpReceiveBuffer* buffer, const std::string& text) {
  buffer->Append(MemBlockDuplicate(text.data(), text.size()), text.size());
}

std::string PeekText(const TxpReceiveBuffer& buffer, size_t offset, size_t count) {
  std::string text(count, '?');
  if (!buffer.Peek(offset, text.data(), count)) return "<short>";
  return text;
}

TEST(TxpReceiveBuffer, PeekAcrossChunksAndConsumeFreesUsedChunks) {
  TxpReceiveBuffer buffer;
  AppendText(&buffer, "abc");
  AppendText(&buffer, "de");
  AppendText(&buffer, "fghij");
  EXPECT_EQ(buffer.Total(), 10u);
  EXPECT_EQ(PeekText(buffer, 2, 5), "cdefg");
  EXPECT_EQ(PeekText(buffer, 0, 10), "abcdefghij");
  EXPECT_EQ(PeekText(buffer, 8, 3), "<short>");
  // An offset past the 10 bytes held is refused even when no bytes are asked for.
  EXPECT_EQ(PeekText(buffer, 11, 0), "<short>");
  buffer.Consume(4);  // "abc" used up, one byte of "de"
  EXPECT_EQ(buffer.ChunkCount(), 2u);
  EXPECT_EQ(buffer.Total(), 6u);
  EXPECT_EQ(PeekText(buffer, 0, 6), "efghij");
  buffer.Consume(1);  // exactly the end of a chunk
  EXPECT_EQ(buffer.ChunkCount(), 1u);
  EXPECT_EQ(PeekText(buffer, 0, 5), "fghij");
  buffer.Consume(100);  // clipped
  EXPECT_EQ(buffer.Total(), 0u);
  EXPECT_EQ(buffer.ChunkCount(), 0u);
  AppendText(&buffer, "k");
  EXPECT_EQ(PeekText(buffer, 0, 1), "k");
}

TEST(TxpReceiveBuffer, EmptyBlocksTakeNoPlace) {
  TxpReceiveBuffer buffer;
  buffer.Append(MemBlock(), 0);
  // The length passed decides, so a block with room for 4 bytes still counts as empty.
  buffer.Append(MemBlockAllocate(4), 0);
  EXPECT_EQ(buffer.ChunkCount(), 0u);
}

TEST(TxpReceiveBuffer, The129thBlockMergesTheUnusedBytesIntoOne) {
  TxpReceiveBuffer buffer;
  std::string all;
  for (int i = 0; i < 128; ++i) {
    std::string piece(1 + i % 3, static_cast<char>('A' + i % 26));
    AppendText(&buffer, piece);
    all += piece;
  }
  buffer.Consume(5);
  all.erase(0, 5);
  EXPECT_EQ(buffer.ChunkCount(), 126u);  // pieces of 1 and 2 bytes used up, 2 of the next 3
  // Two appends bring the count back to 128, so that the next one is the 129th.
  while (buffer.ChunkCount() < 128) {
    AppendText(&buffer, "z");
    all += "z";
  }
  AppendText(&buffer, "last");
  all += "last";
  EXPECT_EQ(buffer.ChunkCount(), 1u);
  EXPECT_EQ(buffer.Total(), all.size());
  EXPECT_EQ(PeekText(buffer, 0, all.size()), all);
  AppendText(&buffer, "next");
  EXPECT_EQ(buffer.ChunkCount(), 2u);
}

}  // namespace
}  // namespace tandrel
