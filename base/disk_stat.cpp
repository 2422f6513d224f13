/*
 * Fills a DiskEntry through statx, either by path or from an open descriptor; both ways share
 * ReadStatx.
 */
#include "base/disk_stat.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tandrel {

namespace {

Time TimeFromStatx(const struct statx_timestamp& stamp) { return TimeFromUnixTime(stamp.tv_sec, stamp.tv_nsec); }

bool ReadStatx(int folderFd, const char* path, int flags, DiskEntry& entry) {
  struct statx info {};
  if (statx(folderFd, path, flags | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return false;
  const mode_t format = info.stx_mode & S_IFMT;
  entry.type = format == S_IFREG   ? DiskRegular
               : format == S_IFDIR ? DiskFolder
               : format == S_IFLNK ? DiskSymlink
                                   : DiskSpecial;
  entry.size = info.stx_size;
  entry.modified = TimeFromStatx(info.stx_mtime);
  // The mask tells whether the file system really supplied a birth time; the field alone cannot.
  entry.created = (info.stx_mask & STATX_BTIME) != 0 ? TimeFromStatx(info.stx_btime) : 0;
  return true;
}

}  // namespace

bool ReadDiskEntry(int folderFd, const char* path, bool follow, DiskEntry& entry) {
  // Clearing first means that a failed read leaves DiskMissing and zeros, not an earlier entry's
  // values.
  entry = DiskEntry{};
  return ReadStatx(folderFd, path, follow ? 0 : AT_SYMLINK_NOFOLLOW, entry);
}

bool ReadOpenFileEntry(int fd, DiskEntry& entry) {
  entry = DiskEntry{};
  // With AT_EMPTY_PATH and an empty path, statx describes the descriptor itself.
  return ReadStatx(fd, "", AT_EMPTY_PATH, entry);
}

}  // namespace tandrel
