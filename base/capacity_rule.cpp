/*
 * Turns a byte count into a block size: 2048 stays 2048, while 2049 becomes one 4096-byte page.
 */
#include "base/capacity_rule.h"

#include <cstdint>

#include "base/error.h"

namespace tandrel {

size_t CapacityFor(size_t neededBytes) {
  if (neededBytes == 0) return 0;
  if (neededBytes <= 2048) {
    size_t capacity = 16;
    while (capacity < neededBytes) capacity <<= 1;
    return capacity;
  }
  // Beyond this, adding 4095 would wrap round to a tiny size.
  if (neededBytes > SIZE_MAX - 4095) RaiseError(ErrMemFull);
  return (neededBytes + 4095) & ~size_t{4095};
}

}  // namespace tandrel
