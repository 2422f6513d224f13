// The list of a folder's entries, as one block of FileInfo records (file_info.h):
// hidden entries (names beginning with ".") and devices, pipes and sockets are left
// out; links are aliases and show what they point to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/memory.h"

namespace tandrel {

struct FileItem;

// FolderList options.
constexpr uint32_t FolderListSorted = 0x02;  // by name, with CompareText

// One record per entry: files with their size, times and type name; folders with
// kind FileKindFolder, type "folder" and item count FileItemCountUnknown; links with
// FileKindAlias and the size and times of their target, plus FileKindAliasFolder and
// type "alias/folder" for a folder target, or FileKindAliasUnattached, type
// "alias/unattached" and size 0 when the target cannot be found. None with size 0 for
// an empty or unreadable folder. Raises ErrInvalidValue for null, ErrInvalidObject for
// an item that is not open.
MemBlock FolderList(FileItem* folder, uint32_t options, size_t* size);

}  // namespace tandrel
