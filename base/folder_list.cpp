/*
 * Walks a folder with readdir, turns each kept entry into a FileListEntry and passes the collected
 * vector to BuildFileList, which makes the returned block. DescribeEntry chooses what is kept and
 * how it is classified. It reads entries relative to the open folder descriptor, so that
 * descriptor must stay open until the walk ends. An entry that cannot be read is skipped and the
 * walk goes on.
 */
#include "base/folder_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "base/disk_names.h"
#include "base/disk_stat.h"
#include "base/file_info.h"
#include "base/file_item_record.h"
#include "base/file_list_block.h"
#include "base/file_types.h"
#include "base/text_compare.h"

namespace tandrel {

namespace {

std::string TypeNameOf(const std::string& name) {
  char text[FileTypeNameMax];
  return std::string(text, TypeNameForFileName(name.data(), name.size(), text, sizeof text));
}

// The record of one entry, or false when the list leaves it out.
bool DescribeEntry(int folderFd, const std::string& folderPath, const char* diskName, FileListEntry& entry) {
  // This also drops "." and "..", which readdir reports along with the real entries.
  if (diskName[0] == '.') return false;
  DiskEntry own;
  if (!ReadDiskEntry(folderFd, diskName, false, own)) return false;
  entry.name = ProgramNameFromDisk(folderPath, diskName);
  FileInfo& info = entry.info;
  switch (own.type) {
    case DiskRegular:
      info.kindFlags = FileKindFile;
      info.size = own.size;
      info.modified = own.modified;
      info.created = own.created;
      entry.typeName = TypeNameOf(entry.name);
      return true;
    case DiskFolder:
      info.kindFlags = FileKindFolder;
      info.modified = own.modified;
      info.created = own.created;
      info.itemCount = FileItemCountUnknown;
      entry.typeName = "folder";
      return true;
    case DiskSymlink: {
      info.kindFlags = FileKindAlias;
      DiskEntry target;
      // The second read follows the link. When it fails the alias is still listed, with the link's
      // own times.
      if (!ReadDiskEntry(folderFd, diskName, true, target)) {
        info.kindFlags |= FileKindAliasUnattached;
        info.modified = own.modified;
        info.created = own.created;
        entry.typeName = "alias/unattached";
        return true;
      }
      info.modified = target.modified;
      info.created = target.created;
      if (target.type == DiskFolder) {
        info.kindFlags |= FileKindAliasFolder;
        info.itemCount = FileItemCountUnknown;
        entry.typeName = "alias/folder";
      } else {
        // Any target other than a folder lands here; the type name comes from the link's own name,
        // not the target's.
        info.size = target.size;
        entry.typeName = TypeNameOf(entry.name);
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

MemBlock FolderList(FileItem* folder, uint32_t options, size_t* size) {
  if (size) *size = 0;
  const FileItem* live = CheckedFileItem(folder);
  const int folderFd = open(live->path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return MemBlock();
  DIR* listing = fdopendir(folderFd);
  if (!listing) {
    // fdopendir takes over the descriptor only when it succeeds, so here it still has to be
    // closed.
    close(folderFd);
    return MemBlock();
  }
  std::vector<FileListEntry> entries;
  while (const struct dirent* found = readdir(listing)) {
    FileListEntry entry;
    if (DescribeEntry(folderFd, live->path, found->d_name, entry)) entries.push_back(std::move(entry));
  }
  // Closes folderFd as well, so DescribeEntry cannot be called after this.
  closedir(listing);
  if ((options & FolderListSorted) != 0) {
    // Stable, so names that CompareText ranks equal keep the order readdir gave.
    std::stable_sort(entries.begin(), entries.end(), [](const FileListEntry& a, const FileListEntry& b) {
      return CompareText(a.name.data(), a.name.size(), b.name.data(), b.name.size()) < 0;
    });
  }
  return BuildFileList(entries, size);
}

}  // namespace tandrel
