// What the file layer reads about an entry on disk: its kind, size and times in the
// program's time base. Creation times come from the file system's birth time and are
// 0 (no time) where it keeps none.
#pragma once

#include <cstdint>

#include "base/time_text.h"

namespace tandrel {

enum DiskEntryType : uint8_t { DiskMissing, DiskRegular, DiskFolder, DiskSymlink, DiskSpecial };

struct DiskEntry {
  DiskEntryType type = DiskMissing;
  uint64_t size = 0;
  Time modified = 0;
  Time created = 0;
};

// The entry at path (relative to folderFd when it is not absolute; AT_FDCWD for
// none), the link itself unless follow. False with errno set when it cannot be read.
bool ReadDiskEntry(int folderFd, const char* path, bool follow, DiskEntry& entry);
// The entry of an open file.
bool ReadOpenFileEntry(int fd, DiskEntry& entry);

}  // namespace tandrel
