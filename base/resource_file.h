// The "%REZ" resource container: a table of typed, numbered resources followed by
// their bytes, all big-endian. The program carries one, built in, that holds its
// window templates; a container is read-only and its bytes outlive every lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tandrel {

constexpr uint32_t ResourceFileMagic = 0x2552455A;  // "%REZ"
constexpr size_t ResourceHeaderLength = 24;
constexpr size_t ResourceEntryLength = 20;

// A container over bytes owned elsewhere. Making one checks that the entry table
// fits, that every entry's bytes lie inside the block and that the entries are in
// ascending order, so a lookup never reads outside the block: anything else raises
// ErrDataCorrupt. The magic, version and total length are not needed to look
// anything up and are not checked.
class ResourceFile {
 public:
  ResourceFile(const uint8_t* bytes, size_t length);

  size_t EntryCount() const { return count_; }
  std::span<const uint8_t> Bytes() const { return {bytes_, length_}; }

  // The resource's bytes inside the container, or an empty span with found false.
  struct Lookup {
    bool found = false;
    std::span<const uint8_t> bytes;
  };
  Lookup Find(uint32_t type, uint32_t identifier) const;

 private:
  const uint8_t* bytes_;
  size_t length_;
  size_t count_;
};

// The bytes of a resource; size, when given, receives their length. A resource the
// container lacks raises ErrResourceMissing.
const uint8_t* ResourceFind(const ResourceFile& file, uint32_t type, uint32_t identifier, size_t* size = nullptr);

// The program's own container, and the lookup in it.
const ResourceFile& BuiltinResources();
const uint8_t* ResourceFind(uint32_t type, uint32_t identifier, size_t* size = nullptr);

}  // namespace tandrel
