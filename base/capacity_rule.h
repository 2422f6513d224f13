// The growth steps shared by ByteBuffer and PtrList: small blocks double from 16 to
// 2048 bytes, larger ones grow in whole 4096-byte pages, and an empty container
// holds no block at all.
#pragma once

#include <cstddef>

namespace tandrel {

// The block size that holds neededBytes: 0 for 0, else the smallest of 16, 32, ...,
// 2048 that holds it, else neededBytes rounded up to a multiple of 4096. A size too
// large to round raises ErrMemFull, since no such block could be allocated.
size_t CapacityFor(size_t neededBytes);

}  // namespace tandrel
