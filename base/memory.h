// The framework allocator: every block the program hands between layers comes from
// here, so that ownership rules ("the callee frees the block") have one free to
// call. Zero-byte requests raise ErrInvalidValue, exhaustion raises ErrMemFull.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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

}  // namespace tandrel
