/*
 * Exercises a growable byte block through its free functions for setting, appending, inserting,
 * filling, removing and freeing. Each test builds its own buffer, changes it and then compares
 * length, content and capacity, because the capacity shows when the block was reallocated. Growth
 * keeps spare room, while a removal fits the block to what is left. The later tests cover sources
 * inside the buffer's own block, null arguments, impossible sizes and the handover of the block by
 * moving.
 */
#include "base/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::RaisedCode;

// Takes the length from the buffer, not from a terminator, so zero bytes and missing terminators
// do not distort a comparison.
std::string Content(const ByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.data), buffer.length);
}

ByteBuffer BufferOf(const std::string& text) {
  ByteBuffer buffer;
  SetBytes(&buffer, text.data(), text.size());
  return buffer;
}

TEST(ByteBuffer, GrowingByteByByteReallocatesOnlyAtTheSteps) {
  ByteBuffer buffer;
  std::vector<size_t> grownAt;
  for (size_t i = 0; i < 5000; ++i) {
    uint8_t byte = static_cast<uint8_t>(i * 7);
    size_t before = buffer.capacity;
    // The result is the offset at which the new byte landed, which equals the length before the
    // call.
    EXPECT_EQ(AppendBytes(&buffer, &byte, 1), i);
    if (buffer.capacity != before) grownAt.push_back(buffer.length);
  }
  // Each entry is the first length that no longer fitted: 16 bytes hold lengths 1 to 16, so the
  // 17th byte forces the step to 32.
  EXPECT_EQ(grownAt, (std::vector<size_t>{1, 17, 33, 65, 129, 257, 513, 1025, 2049, 4097}));
  EXPECT_EQ(buffer.capacity, 8192u);
  // ASSERT stops at the first wrong byte, where EXPECT could report thousands after one bad copy.
  for (size_t i = 0; i < 5000; ++i) ASSERT_EQ(buffer.data[i], static_cast<uint8_t>(i * 7)) << i;
}

TEST(ByteBuffer, RemovingAllButTenOfFiveThousandShrinksTo16) {
  ByteBuffer buffer;
  InsertFill(&buffer, 0, 0xAB, 5000);
  // Marks the last byte. Removing 4990 in front must bring it to index 4999 - 4990 = 9, which
  // proves that the tail was moved before the block shrank.
  buffer.data[4999] = 0x01;
  ASSERT_EQ(buffer.capacity, 8192u);
  RemoveBytes(&buffer, 0, 4990);
  EXPECT_EQ(buffer.length, 10u);
  EXPECT_EQ(buffer.capacity, 16u);
  EXPECT_EQ(buffer.data[0], 0xAB);
  EXPECT_EQ(buffer.data[9], 0x01);
}

TEST(ByteBuffer, AddingNeverShrinksButEveryRemovalFitsTheBlock) {
  ByteBuffer buffer;
  InsertFill(&buffer, 0, 'x', 3000);
  SetBytes(&buffer, "short", 5);
  EXPECT_EQ(Content(buffer), "short");
  EXPECT_EQ(buffer.capacity, 4096u);
  RemoveBytes(&buffer, 99, 1);  // nothing removed, still fitted
  EXPECT_EQ(buffer.capacity, 16u);
  EXPECT_EQ(Content(buffer), "short");
  // The length is clipped from 100 to the 5 bytes present. An emptied buffer keeps no block at
  // all, hence the null pointer.
  RemoveBytes(&buffer, 0, 100);
  EXPECT_EQ(buffer.length, 0u);
  EXPECT_EQ(buffer.capacity, 0u);
  EXPECT_EQ(buffer.data, nullptr);
}

TEST(ByteBuffer, InsertsAndRemovesAtOffsets) {
  ByteBuffer buffer = BufferOf("0123456789");
  InsertBytes(&buffer, 3, "ab", 2);
  EXPECT_EQ(Content(buffer), "012ab3456789");
  InsertBytes(&buffer, 1000, "END", 3);  // beyond the end means the end
  EXPECT_EQ(Content(buffer), "012ab3456789END");
  InsertFill(&buffer, 0, '-', 2);
  EXPECT_EQ(Content(buffer), "--012ab3456789END");
  InsertFill(&buffer, 99, '+', 3);
  EXPECT_EQ(Content(buffer), "--012ab3456789END+++");
  // The length before the call is 2 + 12 + 3 + 3 = 20, and 21 bytes need the 32-byte step.
  EXPECT_EQ(AppendBytes(&buffer, "!", 1), 20u);
  EXPECT_EQ(buffer.capacity, 32u);
}

TEST(ByteBuffer, RemovalIsClippedToTheContent) {
  struct Case {
    size_t offset;
    size_t length;
    const char* left;
  };
  // With {4, SIZE_MAX} the sum of offset and length wraps round to 3, so clipping must compare the
  // length with the bytes remaining after the offset, not with that sum.
  const Case cases[] = {
      {0, 3, "3456789"}, {7, 3, "0123456"}, {7, 100, "0123456"}, {4, SIZE_MAX, "0123"},
      {10, 5, "0123456789"}, {SIZE_MAX, 1, "0123456789"}, {2, 0, "0123456789"}, {0, 10, ""},
  };
  for (const Case& c : cases) {
    ByteBuffer buffer = BufferOf("0123456789");
    RemoveBytes(&buffer, c.offset, c.length);
    EXPECT_EQ(Content(buffer), c.left) << c.offset << "+" << c.length;
  }
}

TEST(ByteBuffer, SourceInsideTheOwnBlockSurvivesReallocation) {
  ByteBuffer buffer = BufferOf("0123456789abcdef");  // exactly full: the next byte reallocates
  ASSERT_EQ(buffer.capacity, 16u);
  // The source pointer refers to the block that growth to 32 bytes replaces, so its bytes must be
  // copied before that block is gone.
  AppendBytes(&buffer, buffer.data, buffer.length);
  EXPECT_EQ(Content(buffer), "0123456789abcdef0123456789abcdef");

  // A source straddling the insertion point: part of it moves up before it is copied.
  buffer = BufferOf("0123456789abcdef");
  // The source is "234567": bytes 2 and 3 stay put, while bytes 4 to 7 move up by 6 to open the
  // gap.
  InsertBytes(&buffer, 4, buffer.data + 2, 6);
  EXPECT_EQ(Content(buffer), "0123234567456789abcdef");
  buffer = BufferOf("0123456789");
  // Here 13 bytes still fit in 16, so the block stays, but the whole source "567" lies behind the
  // insertion point and shifts by 3.
  InsertBytes(&buffer, 2, buffer.data + 5, 3);
  EXPECT_EQ(Content(buffer), "0156723456789");

  // Source bytes 4 to 8 overlap target bytes 0 to 4, so the copy has to tolerate overlap.
  SetBytes(&buffer, buffer.data + 4, 5);
  EXPECT_EQ(Content(buffer), "72345");
}

TEST(ByteBuffer, NullBufferRaisesExceptOnRemovalAndFree) {
  EXPECT_EQ(RaisedCode([] { SetBytes(nullptr, "a", 1); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { AppendBytes(nullptr, "a", 1); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { InsertBytes(nullptr, 0, "a", 1); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { InsertFill(nullptr, 0, 1, 1); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { RemoveBytes(nullptr, 0, 1); }), 0u);
  EXPECT_EQ(RaisedCode([] { FreeBuffer(nullptr); }), 0u);

  ByteBuffer buffer;
  // A null source is an error only when bytes are to be read from it; with length 0 the call
  // passes and allocates nothing.
  EXPECT_EQ(RaisedCode([&] { AppendBytes(&buffer, nullptr, 1); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { AppendBytes(&buffer, nullptr, 0); }), 0u);
  EXPECT_EQ(buffer.capacity, 0u);
}

TEST(ByteBuffer, GrowthThatCannotBeHadRaisesAndKeepsTheContent) {
  ByteBuffer buffer = BufferOf("keep");
  // 4 + SIZE_MAX wraps to 3, which would seem to fit in the present block, so the overflow has to
  // be noticed before capacities are compared.
  EXPECT_EQ(RaisedCode([&] { AppendBytes(&buffer, "x", SIZE_MAX); }), ErrMemFull);
  // This sum does not wrap, but it is too large to round up to a capacity.
  EXPECT_EQ(RaisedCode([&] { InsertFill(&buffer, 0, 0, SIZE_MAX - 10); }), ErrMemFull);
  EXPECT_EQ(Content(buffer), "keep");
  EXPECT_EQ(buffer.capacity, 16u);
}

TEST(ByteBuffer, MovingHandsTheBlockOver) {
  ByteBuffer source = BufferOf("moved");
  const uint8_t* block = source.data;
  ByteBuffer target(std::move(source));
  // The same address shows that the block itself changed hands and no bytes were copied.
  EXPECT_EQ(target.data, block);
  EXPECT_EQ(Content(target), "moved");
  EXPECT_EQ(source.data, nullptr);
  EXPECT_EQ(source.capacity, 0u);

  ByteBuffer other = BufferOf("replaced");
  other = std::move(target);  // frees the old block of other (checked by the leak sanitizer)
  EXPECT_EQ(Content(other), "moved");
  EXPECT_EQ(target.length, 0u);

  FreeBuffer(&other);
  EXPECT_EQ(other.data, nullptr);
  EXPECT_EQ(other.length, 0u);
  EXPECT_EQ(other.capacity, 0u);
}

}  // namespace
}  // namespace tandrel
