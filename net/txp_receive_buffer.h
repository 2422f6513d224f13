// The bytes a transport connection has read and not yet used: the socket's blocks
// kept as they came, up to 128 of them, so that reading costs no copy. Only when
// all 128 places are taken are the unused bytes merged into one block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/memory.h"

namespace tandrel {

class TxpReceiveBuffer {
 public:
  static constexpr size_t ChunkCapacity = 128;

  size_t Total() const { return total_; }
  size_t ChunkCount() const { return count_; }

  // Takes the block of size bytes over (an empty one is dropped). With every place
  // taken, the unused bytes and the block become one new block; when that cannot be
  // allocated ErrMemFull is raised, the block is freed and the buffer is unchanged.
  void Append(MemBlock block, size_t size);
  // Copies count bytes starting offset bytes past the unused start, without using
  // them up. Copies nothing and returns false when fewer are buffered.
  bool Peek(size_t offset, void* dst, size_t count) const;
  // Uses up count bytes from the start (at most what is buffered).
  void Consume(size_t count);
  void Clear();

 private:
  struct Chunk {
    MemBlock block;
    size_t size = 0;
  };
  void Merge(MemBlock block, size_t size);

  Chunk chunks_[ChunkCapacity];
  size_t count_ = 0;
  size_t consumed_ = 0;  // used bytes at the start of the first chunk
  size_t total_ = 0;     // unused bytes in all chunks
};

}  // namespace tandrel
