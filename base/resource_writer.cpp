/*
 * Packs the entries in two passes after sorting them: the first adds up the sizes so the block is
 * allocated once, the second writes each table row and copies its bytes to a running offset.
 * Sorting and the duplicate test come first because ResourceFile accepts only ascending entries.
 */
#include "base/resource_writer.h"

#include <algorithm>

#include "base/byte_order.h"
#include "base/error.h"
#include "base/resource_file.h"

namespace tandrel {

namespace {

bool KeyLess(const ResourceEntry& a, const ResourceEntry& b) {
  return a.type != b.type ? a.type < b.type : a.identifier < b.identifier;
}

}  // namespace

std::vector<uint8_t> WriteResourceFile(std::vector<ResourceEntry> entries) {
  std::sort(entries.begin(), entries.end(), KeyLess);
  // Sorting has made equal keys neighbours, so comparing adjacent pairs finds any duplicate.
  for (size_t i = 1; i < entries.size(); ++i)
    if (!KeyLess(entries[i - 1], entries[i])) RaiseError(ErrItemExists);

  uint64_t end = ResourceHeaderLength + uint64_t{ResourceEntryLength} * entries.size();
  for (const ResourceEntry& entry : entries) end += entry.bytes.size();
  // One entry of 5 bytes ends at 24 + 20 + 5 = 49, which rounds up to 64.
  const uint64_t total = (end + 15) & ~uint64_t{15};
  if (total > UINT32_MAX) RaiseError(ErrLimitExceeded);

  std::vector<uint8_t> file(total, 0);
  WriteU32BE(file.data(), ResourceFileMagic);
  WriteU16BE(file.data() + 4, 1);
  WriteU32BE(file.data() + 8, static_cast<uint32_t>(total));
  WriteU32BE(file.data() + 20, static_cast<uint32_t>(entries.size()));
  size_t offset = ResourceHeaderLength + ResourceEntryLength * entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* entry = file.data() + ResourceHeaderLength + i * ResourceEntryLength;
    WriteU32BE(entry, entries[i].type);
    WriteU32BE(entry + 4, entries[i].identifier);
    // Bytes 8 to 11 of the row keep their zero from the allocation.
    WriteU32BE(entry + 12, static_cast<uint32_t>(entries[i].bytes.size()));
    WriteU32BE(entry + 16, static_cast<uint32_t>(offset));
    std::copy(entries[i].bytes.begin(), entries[i].bytes.end(), file.begin() + offset);
    offset += entries[i].bytes.size();
  }
  return file;
}

}  // namespace tandrel
