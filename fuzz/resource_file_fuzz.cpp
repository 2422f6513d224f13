// The resource container over hostile bytes: opening it checks the table, and every
// lookup that follows must stay inside the block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/byte_order.h"
#include "base/error.h"
#include "base/resource_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tandrel;
  // An exact copy on the heap, aligned as the container expects, so that a read past
  // the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  try {
    ResourceFile file(bytes.data(), bytes.size());
    uint64_t sum = 0;
    for (size_t i = 0; i < file.EntryCount(); ++i) {
      const uint8_t* entry = bytes.data() + ResourceHeaderLength + i * ResourceEntryLength;
      size_t length = 0;
      const uint8_t* found = ResourceFind(file, ReadU32BE(entry), ReadU32BE(entry + 4), &length);
      for (size_t j = 0; j < length; ++j) sum += found[j];
    }
    try {
      ResourceFind(file, 0x5657494E, 0x6E616D65);
    } catch (const SError&) {
    }
    volatile uint64_t sink = sum;
    (void)sink;
  } catch (const SError&) {
  }
  return 0;
}
