// A growable block of bytes from the framework allocator. Its block follows the
// capacity rule (base/capacity_rule.h): adding grows it only when the content no
// longer fits, removing fits it to the new length every time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

struct ByteBuffer {
  uint8_t* data = nullptr;  // owned; null while capacity is 0
  size_t length = 0;        // bytes in use
  size_t capacity = 0;      // bytes in the block

  ByteBuffer() = default;
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
};

// A null buffer raises ErrInvalidValue in every adding operation, as do null bytes
// with a non-zero length. The source bytes may lie inside the buffer itself. When
// the block cannot grow, ErrMemFull is raised and the buffer is unchanged.
void SetBytes(ByteBuffer* buffer, const void* bytes, size_t length);
// Returns the length before the append, which is where the bytes now begin.
size_t AppendBytes(ByteBuffer* buffer, const void* bytes, size_t length);
// An offset beyond the end means the end.
void InsertBytes(ByteBuffer* buffer, size_t offset, const void* bytes, size_t length);
void InsertFill(ByteBuffer* buffer, size_t offset, uint8_t value, size_t count);
// The range is clipped to the content; a null buffer is ignored.
void RemoveBytes(ByteBuffer* buffer, size_t offset, size_t length);
// Frees the block and empties the buffer; a null buffer is ignored.
void FreeBuffer(ByteBuffer* buffer);

}  // namespace tandrel
