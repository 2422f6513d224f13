/*
 * Queues received blocks oldest first and lets a reader treat them as one run of bytes. Peek
 * copies without changing anything, so a message can be examined before Consume frees the chunks
 * it covered. Throughout, total_ equals the sum of the chunk sizes less consumed_.
 */
#include "net/txp_receive_buffer.h"

#include <cstring>
#include <utility>

namespace tandrel {

void TxpReceiveBuffer::Append(MemBlock block, size_t size) {
  if (!block || size == 0) return;
  if (count_ == ChunkCapacity) {
    Merge(std::move(block), size);
    return;
  }
  chunks_[count_].block = std::move(block);
  chunks_[count_].size = size;
  ++count_;
  total_ += size;
}

void TxpReceiveBuffer::Merge(MemBlock block, size_t size) {
  MemBlock merged = MemBlockAllocate(total_ + size);  // raises ErrMemFull; block is freed on the way out
  Peek(0, merged.get(), total_);
  std::memcpy(merged.get() + total_, block.get(), size);
  size_t mergedSize = total_ + size;
  // The old chunks may go only now that Peek has copied them. Clear also zeroes consumed_, which
  // is right because the merged block begins with the first unused byte.
  Clear();
  chunks_[0].block = std::move(merged);
  chunks_[0].size = mergedSize;
  count_ = 1;
  total_ = mergedSize;
}

bool TxpReceiveBuffer::Peek(size_t offset, void* dst, size_t count) const {
  // Subtracting avoids the wrap that offset + count could have.
  if (offset > total_ || count > total_ - offset) return false;
  auto* out = static_cast<uint8_t*>(dst);
  size_t skip = consumed_ + offset;
  for (size_t i = 0; i < count_ && count > 0; ++i) {
    const Chunk& chunk = chunks_[i];
    if (skip >= chunk.size) {
      skip -= chunk.size;
      continue;
    }
    size_t take = chunk.size - skip;
    if (take > count) take = count;
    std::memcpy(out, chunk.block.get() + skip, take);
    out += take;
    count -= take;
    skip = 0;
  }
  return true;
}

void TxpReceiveBuffer::Consume(size_t count) {
  if (count > total_) count = total_;
  total_ -= count;
  size_t offset = consumed_ + count;
  size_t used = 0;  // chunks used up; no chunk is empty
  // Equality counts as used up, so consumed_ stays below the first chunk's size: with chunks of 60
  // and 80 bytes and consumed_ 10, using 50 frees the first and leaves 0.
  while (used < count_ && offset >= chunks_[used].size) {
    offset -= chunks_[used].size;
    chunks_[used].block.reset();
    chunks_[used].size = 0;
    ++used;
  }
  if (used > 0) {
    for (size_t i = used; i < count_; ++i) chunks_[i - used] = std::move(chunks_[i]);
    count_ -= used;
  }
  consumed_ = offset;
}

void TxpReceiveBuffer::Clear() {
  for (size_t i = 0; i < count_; ++i) {
    chunks_[i].block.reset();
    chunks_[i].size = 0;
  }
  count_ = 0;
  consumed_ = 0;
  total_ = 0;
}

}  // namespace tandrel
