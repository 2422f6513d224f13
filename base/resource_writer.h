// Packs resources into a "%REZ" container: the entries sorted by type and then
// identifier, the resources one after another behind the table, the total length
// rounded up to 16. Used by the tool that makes the built-in container, and by
// tests that need containers of their own.
#pragma once

#include <cstdint>
#include <vector>

namespace tandrel {

struct ResourceEntry {
  uint32_t type = 0;
  uint32_t identifier = 0;
  std::vector<uint8_t> bytes;
};

// Two entries with the same type and identifier raise ErrItemExists; a container
// that would exceed 4 GB raises ErrLimitExceeded.
std::vector<uint8_t> WriteResourceFile(std::vector<ResourceEntry> entries);

}  // namespace tandrel
