/*
 * Describes items for display: names, type names, sizes, times and entry counts. The two name
 * functions write nothing for a closed item, while FileGetInfo raises, because it goes through
 * CheckedFileItem. All names start from DisplayNameOf, so the type name is derived from the name
 * the user sees.
 */
#include "base/file_info.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "base/disk_names.h"
#include "base/disk_path.h"
#include "base/disk_stat.h"
#include "base/error.h"
#include "base/file_item_record.h"
#include "base/file_types.h"
#include "base/format_text.h"
#include "base/pstring.h"

namespace tandrel {

namespace {

constexpr size_t InfoTypeNameMax = 63;

std::string DisplayNameOf(const FileItem& item) {
  std::string_view folder, name;
  // The root cannot be split into folder and name, so its path "/" serves as the name.
  if (!SplitDiskPath(item.path, folder, name)) return item.path;
  return ProgramNameFromDisk(folder, name);
}

size_t TypeNameOf(const FileItem& item, char* out, size_t capacity) {
  if (item.kind == FileKindFolder) return CopyTextCut("folder", out, capacity);
  const std::string name = DisplayNameOf(item);
  return TypeNameForFileName(name.data(), name.size(), out, capacity);
}

// The open item at item, or null once it is closed; null itself is refused.
const FileItem* OpenItemOrNull(const FileItem* item) {
  if (!item) RaiseError(ErrInvalidValue);
  return LiveFileItem(reinterpret_cast<FileLocation>(item));
}

}  // namespace

size_t FileDisplayName(const FileItem* item, char* out, size_t capacity) {
  const FileItem* live = OpenItemOrNull(item);
  if (!live || !out) return 0;
  return CopyTextCut(DisplayNameOf(*live), out, capacity);
}

size_t FileTypeName(const FileItem* item, char* out, size_t capacity) {
  const FileItem* live = OpenItemOrNull(item);
  if (!live || !out) return 0;
  return TypeNameOf(*live, out, capacity);
}

void FileGetInfo(const FileItem* item, FileInfo* info) {
  const FileItem* live = CheckedFileItem(item);
  if (!info) RaiseError(ErrInvalidValue);
  // The record is reset below, which would lose the caller's buffer pointers; they are kept here
  // and put back.
  uint8_t* name = info->name;
  uint8_t* typeName = info->typeName;
  uint8_t* comment = info->comment;
  *info = FileInfo{};
  info->name = name;
  info->typeName = typeName;
  info->comment = comment;
  info->kindFlags = live->kind;

  DiskEntry entry;
  // An open file is asked through its descriptor, which still reaches it after a rename. An alias
  // describes the link itself. If the lookup fails, size and times stay 0.
  const bool found = live->fd >= 0 ? ReadOpenFileEntry(live->fd, entry)
                                   : ReadDiskEntry(AT_FDCWD, live->path.c_str(), live->kind != FileKindAlias, entry);
  if (found) {
    info->size = entry.size;
    info->modified = entry.modified;
    info->created = entry.created;
  }
  if (live->kind == FileKindFolder) {
    info->size = 0;
    // The field has 16 bits: 70000 entries give 65535 instead of wrapping to 4464.
    info->itemCount = static_cast<uint16_t>(std::min<uint32_t>(FolderItemCount(live->path), 0xFFFF));
  }
  if (name) {
    const std::string text = DisplayNameOf(*live);
    PStringSetChars(name, text.data(), std::min(text.size(), PStringMax));
  }
  if (typeName) {
    char text[InfoTypeNameMax];
    PStringSetChars(typeName, text, TypeNameOf(*live, text, sizeof text));
  }
  if (comment) comment[0] = 0;
}

uint32_t FolderItemCount(std::string_view path) {
  // opendir needs a terminator, which the view may lack.
  const std::string folder(path);
  DIR* listing = opendir(folder.c_str());
  if (!listing) return 0;
  uint32_t count = 0;
  while (const struct dirent* entry = readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  }
  closedir(listing);
  return count;
}

}  // namespace tandrel
