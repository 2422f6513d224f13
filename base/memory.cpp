/*
 * Wraps the C heap so that a zero size or a failed allocation raises an error and a returned block
 * is not null.
 */
#include "base/memory.h"

#include <cstdlib>
#include <cstring>

#include "base/error.h"

namespace tandrel {

void* MemAllocate(size_t size) {
  // malloc(0) may give null, which would look like exhaustion.
  if (size == 0) RaiseError(ErrInvalidValue);
  void* block = std::malloc(size);
  if (!block) RaiseError(ErrMemFull);
  return block;
}

void* MemAllocateZero(size_t size) {
  if (size == 0) RaiseError(ErrInvalidValue);
  void* block = std::calloc(1, size);
  if (!block) RaiseError(ErrMemFull);
  return block;
}

void* MemDuplicate(const void* bytes, size_t size) {
  if (!bytes) RaiseError(ErrInvalidValue);
  void* block = MemAllocate(size);
  std::memcpy(block, bytes, size);
  return block;
}

void* MemResize(void* block, size_t size) {
  // Tested before realloc, which may free the block when asked for zero bytes.
  if (size == 0) RaiseError(ErrInvalidValue);
  void* resized = std::realloc(block, size);
  if (!resized) RaiseError(ErrMemFull);
  return resized;
}

void MemFree(void* block) { std::free(block); }

}  // namespace tandrel
