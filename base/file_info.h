// FileInfo, the record that describes one item (FileGetInfo) and that folder lists
// and the volume list are made of, with the kind flags and the names of an item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/file_location.h"
#include "base/time_text.h"

namespace tandrel {

// Kinds of items and the kind flags of list records.
constexpr uint32_t FileKindFile = 0x01;
constexpr uint32_t FileKindFolder = 0x02;
constexpr uint32_t FileKindAlias = 0x04;
constexpr uint32_t FileKindVolume = 0x08;
constexpr uint32_t FileKindAliasUnattached = 0x20;  // an alias whose target cannot be found
constexpr uint32_t FileKindAliasFolder = 0x40;      // an alias whose target is a folder

// The item count of a folder in a folder list: not counted.
constexpr uint16_t FileItemCountUnknown = 0xFFFF;

// The fields in this order; the pointers make it 80 bytes here. In a volume list the
// fields carry the volume's data instead (see volume_list.h), and the last pointer
// position holds the volume's FileLocation.
struct FileInfo {
  uint64_t size = 0;
  Time modified = 0;
  Time created = 0;
  uint32_t reserved1[2] = {};
  uint32_t kindFlags = 0;
  uint32_t reserved2[2] = {};
  uint16_t reserved3 = 0;
  uint16_t itemCount = 0;
  uint16_t reserved4[2] = {};
  uint8_t* name = nullptr;      // PString
  uint8_t* typeName = nullptr;  // PString
  union {
    uint8_t* comment = nullptr;  // PString, always empty
    FileLocation location;       // volume lists only
  };
};

// Folder and volume list blocks: a 32-bit zero, a 32-bit count, count FileInfo
// records, then the texts they point to. Both accept null (count 0, no records).
uint32_t FileListCount(const uint8_t* block);
FileInfo* FileListRecords(uint8_t* block);
const FileInfo* FileListRecords(const uint8_t* block);

// The last name of the item's path (its display form, disk_names.h; the root is
// "/"), cut to capacity; no terminator; returns the count. Writes nothing for an item
// that is closed. Raises ErrInvalidValue for null.
size_t FileDisplayName(const FileItem* item, char* out, size_t capacity);
// "folder" for a folder, else TypeNameForFileName of the display name; the same
// rules as FileDisplayName.
size_t FileTypeName(const FileItem* item, char* out, size_t capacity);

// Fills info for the item. name (255 characters and the length byte), typeName (63
// and the length byte) and comment (set empty) are the caller's buffers; a null
// pointer is not written. Raises ErrInvalidValue for null, ErrInvalidObject for an
// item that is not open.
void FileGetInfo(const FileItem* item, FileInfo* info);

// The number of entries of the folder at a disk path, "." and ".." not counted; 0
// when it cannot be read.
uint32_t FolderItemCount(std::string_view path);

}  // namespace tandrel
