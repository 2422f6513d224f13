// The framework allocator: every block the program hands between layers comes from
// here, so that ownership rules ("the callee frees the block") have one free to
// call. Zero-byte requests raise ErrInvalidValue, exhaustion raises ErrMemFull.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace tandrel {

void* MemAllocate(size_t size);
void* MemAllocateZero(size_t size);
void* MemDuplicate(const void* bytes, size_t size);
// A null block is allocated; on failure the old block stays valid and owned by the caller.
void* MemResize(void* block, size_t size);
// Freeing nothing does nothing.
void MemFree(void* block);

struct MemDeleter {
  void operator()(void* block) const { MemFree(block); }
};

// An owned block of the framework allocator.
using MemBlock = std::unique_ptr<uint8_t[], MemDeleter>;

inline MemBlock MemBlockAllocate(size_t size) { return MemBlock(static_cast<uint8_t*>(MemAllocate(size))); }
inline MemBlock MemBlockAllocateZero(size_t size) { return MemBlock(static_cast<uint8_t*>(MemAllocateZero(size))); }
inline MemBlock MemBlockDuplicate(const void* bytes, size_t size) {
  return MemBlock(static_cast<uint8_t*>(MemDuplicate(bytes, size)));
}

// An owned block and the count of its bytes in use, so that the two travel together.
struct SizedBlock {
  MemBlock data;
  size_t length = 0;

  std::span<uint8_t> Bytes() { return {data.get(), data ? length : 0}; }
  std::span<const uint8_t> Bytes() const { return {data.get(), data ? length : 0}; }
  explicit operator bool() const { return data != nullptr; }
  void reset() {
    data.reset();
    length = 0;
  }
};

inline SizedBlock SizedBlockAllocate(size_t size) { return {MemBlockAllocate(size), size}; }
inline SizedBlock SizedBlockDuplicate(std::span<const uint8_t> bytes) {
  return {MemBlockDuplicate(bytes.data(), bytes.size()), bytes.size()};
}

}  // namespace tandrel
