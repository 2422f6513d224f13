#include "base/resource_file.h"

#include <cstdint>

#include "base/builtin_resources_data.h"
#include "base/byte_order.h"
#include "base/error.h"
#include "base/error_report.h"

namespace tandrel {

namespace {

constexpr uint8_t UnalignedText[] = "\x0eUNALIGNED REZ!";

struct Key {
  uint32_t type;
  uint32_t identifier;
};

// Codes are compared as the unsigned numbers the table is sorted by: a difference
// of signed values would put a code whose first character is above 0x7F before
// "AAAA", and could overflow.
int CompareKey(const Key& a, const Key& b) {
  if (a.type != b.type) return a.type < b.type ? -1 : 1;
  if (a.identifier != b.identifier) return a.identifier < b.identifier ? -1 : 1;
  return 0;
}

Key EntryKey(const uint8_t* entry) { return {ReadU32BE(entry), ReadU32BE(entry + 4)}; }

}  // namespace

ResourceFile::ResourceFile(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length), count_(0) {
  if (!bytes || length < ResourceHeaderLength) RaiseError(ErrDataCorrupt);
  const uint64_t count = ReadU32BE(bytes + 20);
  if (count > (length - ResourceHeaderLength) / ResourceEntryLength) RaiseError(ErrDataCorrupt);
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* entry = bytes + ResourceHeaderLength + i * ResourceEntryLength;
    const uint64_t size = ReadU32BE(entry + 12);
    const uint64_t offset = ReadU32BE(entry + 16);
    if (offset > length || size > length - offset) RaiseError(ErrDataCorrupt);
    // The lookup halves the table, so an entry out of order could hide others.
    if (i > 0 && CompareKey(EntryKey(entry - ResourceEntryLength), EntryKey(entry)) >= 0) RaiseError(ErrDataCorrupt);
  }
  count_ = static_cast<size_t>(count);
}

ResourceFile::Lookup ResourceFile::Find(uint32_t type, uint32_t identifier) const {
  const Key key{type, identifier};
  // An empty table finds nothing; there is no entry 0 to compare with.
  size_t low = 0;
  size_t high = count_;
  while (low < high) {
    const size_t probe = low + (high - low) / 2;
    const uint8_t* entry = bytes_ + ResourceHeaderLength + probe * ResourceEntryLength;
    const int order = CompareKey(key, EntryKey(entry));
    if (order == 0) return {true, {bytes_ + ReadU32BE(entry + 16), ReadU32BE(entry + 12)}};
    if (order < 0) {
      high = probe;
    } else {
      low = probe + 1;
    }
  }
  return {};
}

const uint8_t* ResourceFind(const ResourceFile& file, uint32_t type, uint32_t identifier, size_t* size) {
  // Nothing here needs alignment, but the built-in container is laid out on a
  // 4-byte boundary and anything else means it was not built as it should be.
  if (reinterpret_cast<uintptr_t>(file.Bytes().data()) % 4 != 0) DebugMessageText(UnalignedText);
  const ResourceFile::Lookup found = file.Find(type, identifier);
  if (!found.found) RaiseError(ErrResourceMissing);
  if (size) *size = found.bytes.size();
  return found.bytes.data();
}

const ResourceFile& BuiltinResources() {
  static const ResourceFile file(BuiltinResourceBytes, BuiltinResourceLength);
  return file;
}

const uint8_t* ResourceFind(uint32_t type, uint32_t identifier, size_t* size) {
  return ResourceFind(BuiltinResources(), type, identifier, size);
}

}  // namespace tandrel
