#include "base/byte_buffer.h"

#include <algorithm>
#include <cstring>

#include "base/capacity_rule.h"
#include "base/error.h"
#include "base/memory.h"

namespace tandrel {
namespace {

void CheckArguments(const ByteBuffer* buffer, const void* bytes, size_t length) {
  if (!buffer || (!bytes && length != 0)) RaiseError(ErrInvalidValue);
}

// Makes room for `added` more bytes. The block only grows here, and only when the
// content no longer fits, so a run of small appends reallocates at the steps alone.
void GrowFor(ByteBuffer* buffer, size_t added) {
  if (added > SIZE_MAX - buffer->length) RaiseError(ErrMemFull);
  size_t newLength = buffer->length + added;
  if (newLength <= buffer->capacity) return;
  size_t capacity = CapacityFor(newLength);
  buffer->data = static_cast<uint8_t*>(MemResize(buffer->data, capacity));
  buffer->capacity = capacity;
}

// Fits the block to the current length by the capacity rule; an empty buffer keeps
// no block.
void FitBlock(ByteBuffer* buffer) {
  size_t capacity = CapacityFor(buffer->length);
  if (capacity == buffer->capacity) return;
  if (capacity == 0) {
    MemFree(buffer->data);
    buffer->data = nullptr;
  } else {
    buffer->data = static_cast<uint8_t*>(MemResize(buffer->data, capacity));
  }
  buffer->capacity = capacity;
}

// Whether the source lies in the buffer's own block, which a reallocation may move.
bool IsInside(const ByteBuffer* buffer, const uint8_t* source) {
  uintptr_t begin = reinterpret_cast<uintptr_t>(buffer->data);
  uintptr_t at = reinterpret_cast<uintptr_t>(source);
  return buffer->data && at >= begin && at - begin < buffer->capacity;
}

}  // namespace

ByteBuffer::~ByteBuffer() { FreeBuffer(this); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data(other.data), length(other.length), capacity(other.capacity) {
  other.data = nullptr;
  other.length = 0;
  other.capacity = 0;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    FreeBuffer(this);
    data = other.data;
    length = other.length;
    capacity = other.capacity;
    other.data = nullptr;
    other.length = 0;
    other.capacity = 0;
  }
  return *this;
}

void SetBytes(ByteBuffer* buffer, const void* bytes, size_t length) {
  CheckArguments(buffer, bytes, length);
  const uint8_t* source = static_cast<const uint8_t*>(bytes);
  if (IsInside(buffer, source)) {
    // A part of the own content: it fits already, and may overlap its new place.
    std::memmove(buffer->data, source, length);
  } else {
    if (length > buffer->capacity) {
      // The old content is dropped, so a fresh block saves copying it; the old one
      // goes only once the new one is had.
      size_t capacity = CapacityFor(length);
      uint8_t* block = static_cast<uint8_t*>(MemAllocate(capacity));
      MemFree(buffer->data);
      buffer->data = block;
      buffer->capacity = capacity;
    }
    if (length != 0) std::memcpy(buffer->data, source, length);
  }
  buffer->length = length;
}

size_t AppendBytes(ByteBuffer* buffer, const void* bytes, size_t length) {
  CheckArguments(buffer, bytes, length);
  size_t oldLength = buffer->length;
  if (length == 0) return oldLength;
  const uint8_t* source = static_cast<const uint8_t*>(bytes);
  if (IsInside(buffer, source)) {
    size_t sourceOffset = source - buffer->data;
    GrowFor(buffer, length);
    source = buffer->data + sourceOffset;
  } else {
    GrowFor(buffer, length);
  }
  std::memcpy(buffer->data + oldLength, source, length);
  buffer->length = oldLength + length;
  return oldLength;
}

void InsertBytes(ByteBuffer* buffer, size_t offset, const void* bytes, size_t length) {
  CheckArguments(buffer, bytes, length);
  if (length == 0) return;
  offset = std::min(offset, buffer->length);
  const uint8_t* source = static_cast<const uint8_t*>(bytes);
  bool inside = IsInside(buffer, source);
  size_t sourceOffset = inside ? source - buffer->data : 0;
  GrowFor(buffer, length);
  uint8_t* at = buffer->data + offset;
  std::memmove(at + length, at, buffer->length - offset);
  if (!inside) {
    std::memcpy(at, source, length);
  } else {
    // The own bytes before the insertion point stayed; those at or after it moved up
    // by length. Neither part overlaps the gap, which the move left behind.
    size_t sourceEnd = sourceOffset + length;
    size_t stayed = sourceOffset < offset ? std::min(sourceEnd, offset) - sourceOffset : 0;
    std::memcpy(at, buffer->data + sourceOffset, stayed);
    std::memcpy(at + stayed, buffer->data + std::max(sourceOffset, offset) + length, length - stayed);
  }
  buffer->length += length;
}

void InsertFill(ByteBuffer* buffer, size_t offset, uint8_t value, size_t count) {
  if (!buffer) RaiseError(ErrInvalidValue);
  if (count == 0) return;
  offset = std::min(offset, buffer->length);
  GrowFor(buffer, count);
  uint8_t* at = buffer->data + offset;
  std::memmove(at + count, at, buffer->length - offset);
  std::memset(at, value, count);
  buffer->length += count;
}

void RemoveBytes(ByteBuffer* buffer, size_t offset, size_t length) {
  if (!buffer) return;
  if (offset < buffer->length) {
    length = std::min(length, buffer->length - offset);
    uint8_t* at = buffer->data + offset;
    std::memmove(at, at + length, buffer->length - offset - length);
    buffer->length -= length;
  }
  FitBlock(buffer);
}

void FreeBuffer(ByteBuffer* buffer) {
  if (!buffer) return;
  MemFree(buffer->data);
  buffer->data = nullptr;
  buffer->length = 0;
  buffer->capacity = 0;
}

}  // namespace tandrel
