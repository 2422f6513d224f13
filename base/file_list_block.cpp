/*
 * Packs a folder or volume list into one memory block. BuildFileList adds up the exact size,
 * allocates once, then fills records and texts side by side, pointing each record at its own texts
 * inside the block. FileListCount and FileListRecords read the same layout back, and both accept a
 * null block.
 */
#include "base/file_list_block.h"

#include <algorithm>
#include <cstring>

#include "base/pstring.h"

namespace tandrel {

namespace {

constexpr size_t HeaderSize = 8;
static_assert(HeaderSize % alignof(FileInfo) == 0);
static_assert(sizeof(void*) != 8 || sizeof(FileInfo) == 80);

// Must match what PutText writes: a length byte, the cut text and a closing zero, so an empty text
// takes 2 bytes. A smaller figure would let PutText run past the block.
size_t TextSize(const std::string& text) { return std::min(text.size(), PStringMax) + 2; }

uint8_t* PutText(uint8_t*& at, const std::string& text) {
  uint8_t* start = at;
  const size_t length = std::min(text.size(), PStringMax);
  at[0] = static_cast<uint8_t>(length);
  if (length > 0) std::memcpy(at + 1, text.data(), length);
  at[1 + length] = 0;
  at += length + 2;
  return start;
}

}  // namespace

uint32_t FileListCount(const uint8_t* block) {
  if (!block) return 0;
  uint32_t count;
  std::memcpy(&count, block + 4, sizeof count);
  return count;
}

FileInfo* FileListRecords(uint8_t* block) { return block ? reinterpret_cast<FileInfo*>(block + HeaderSize) : nullptr; }

const FileInfo* FileListRecords(const uint8_t* block) {
  return block ? reinterpret_cast<const FileInfo*>(block + HeaderSize) : nullptr;
}

MemBlock BuildFileList(std::vector<FileListEntry>& entries, size_t* size) {
  if (size) *size = 0;
  if (entries.empty()) return MemBlock();
  size_t total = HeaderSize + entries.size() * sizeof(FileInfo);
  for (const FileListEntry& entry : entries) {
    // On a 64-bit build, a lone entry with "a.wav", "audio/wav" and a comment takes 8 + 80 + 7 +
    // 11 + 2 = 108 bytes.
    total += TextSize(entry.name) + TextSize(entry.typeName) + (entry.withComment ? TextSize(std::string()) : 0);
  }
  MemBlock block = MemBlockAllocateZero(total);
  const uint32_t count = static_cast<uint32_t>(entries.size());
  std::memcpy(block.get() + 4, &count, sizeof count);
  FileInfo* records = FileListRecords(block.get());
  uint8_t* texts = block.get() + HeaderSize + entries.size() * sizeof(FileInfo);
  for (size_t i = 0; i < entries.size(); ++i) {
    FileInfo& record = records[i];
    // The copy comes first because it overwrites the whole record, text pointers included.
    record = entries[i].info;
    record.name = PutText(texts, entries[i].name);
    record.typeName = PutText(texts, entries[i].typeName);
    if (entries[i].withComment) record.comment = PutText(texts, std::string());
  }
  if (size) *size = total;
  return block;
}

}  // namespace tandrel
