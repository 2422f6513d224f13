/*
 * Lists the mounted volumes by reading the kernel's mount table, dropping system mounts and
 * describing the rest as file list records. VolumeList drives the work: it parses the table, keeps
 * the last mount at each point, filters, assigns a number, measures the space and classifies the
 * volume. The numbers index a list of mount points that lasts as long as the program, and
 * VolumeMountPoint uses it to turn a number back into a path. So a volume must have been listed
 * before its number can be resolved.
 */
#include "base/volume_list.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "base/disk_names.h"
#include "base/disk_path.h"
#include "base/file_list_block.h"
#include "base/whole_file.h"

namespace tandrel {

namespace {

// Keeps the highest number at 255, the most that the uint8_t volume parameter can carry.
constexpr size_t VolumeNumberCount = 256;

// Mount points by volume number, in the order they were first listed.
std::vector<std::string> volumePoints;

constexpr std::string_view SystemTypes[] = {
    "proc",      "sysfs",    "cgroup",   "cgroup2",   "devtmpfs", "devpts",   "mqueue",     "debugfs",
    "tracefs",   "securityfs", "pstore", "bpf",       "configfs", "fusectl",  "hugetlbfs",  "autofs",
    "binfmt_misc", "efivarfs", "selinuxfs", "rpc_pipefs", "nsfs", "nfsd",     "fuse.gvfsd-fuse", "fuse.portal",
};

constexpr std::string_view NetworkTypes[] = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "9p", "davfs", "fuse.sshfs",
};

bool IsUnder(std::string_view path, std::string_view folder) {
  // The slash test keeps "/run/mediaplayer" from counting as under "/run/media"; the length test
  // before it keeps the index inside the path.
  return path == folder || (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
                            path[folder.size()] == '/');
}

template <size_t N>
bool Contains(const std::string_view (&names)[N], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The mount table writes blanks and backslashes inside a field as three octal digits: \040 gives 0
// * 64 + 4 * 8 + 0 = 32, a space. A first digit above 3 would not fit a byte, so such text, like
// an incomplete escape, is copied as it stands.
std::string DecodeField(std::string_view field) {
  std::string decoded;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      decoded += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      decoded += field[i];
    }
  }
  return decoded;
}

bool SysfsSaysRemovable(const std::string& device) {
  // The source may be a symbolic link, while sysfs lists devices under their kernel names, so the
  // link is resolved first.
  char* resolved = realpath(device.c_str(), nullptr);
  if (!resolved) return false;
  std::string_view folder, name;
  const std::string path(resolved);
  std::free(resolved);
  if (!SplitDiskPath(path, folder, name) || name.empty()) return false;
  // A partition has no flag of its own; its disk, one folder up, has.
  for (const char* place : {"/removable", "/../removable"}) {
    std::string flag;
    // An unreadable or empty flag file leads on to the next place.
    if (ReadWholeFile(("/sys/class/block/" + std::string(name) + place).c_str(), flag) && !flag.empty()) {
      return flag[0] == '1';
    }
  }
  return false;
}

// Mount points are never removed from the list, so a volume that is unmounted and mounted again
// gets its old number back. Once all 256 are taken, a new mount point gets -1.
int VolumeNumberFor(const std::string& mountPoint) {
  auto known = std::find(volumePoints.begin(), volumePoints.end(), mountPoint);
  if (known != volumePoints.end()) return static_cast<int>(known - volumePoints.begin());
  if (volumePoints.size() >= VolumeNumberCount) return -1;
  volumePoints.push_back(mountPoint);
  return static_cast<int>(volumePoints.size() - 1);
}

}  // namespace

std::vector<MountEntry> ParseMounts(std::string_view text) {
  std::vector<MountEntry> mounts;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::string_view fields[3];
    size_t found = 0;
    while (found < 3) {
      const size_t start = line.find_first_not_of(" \t");
      if (start == std::string_view::npos) break;
      line.remove_prefix(start);
      // The last field may run to the end of the line, where the search finds nothing and the
      // line's size serves as the stop.
      const size_t stop = std::min(line.find_first_of(" \t"), line.size());
      fields[found++] = line.substr(0, stop);
      line.remove_prefix(stop);
    }
    if (found < 3) continue;
    // Decoding waits until the line is split; a decoded space would otherwise cut a mount point in
    // two.
    mounts.push_back({DecodeField(fields[0]), DecodeField(fields[1]), DecodeField(fields[2])});
  }
  return mounts;
}

bool IsListedMount(const MountEntry& mount) {
  if (mount.mountPoint.empty() || mount.mountPoint[0] != '/') return false;
  if (Contains(SystemTypes, mount.type)) return false;
  const std::string_view point = mount.mountPoint;
  for (std::string_view system : {"/proc", "/sys", "/dev", "/snap"}) {
    if (IsUnder(point, system)) return false;
  }
  // Of everything below /run, only the mounts under /run/media are kept.
  if (IsUnder(point, "/run") && !IsUnder(point, "/run/media")) return false;
  return true;
}

uint32_t VolumeKindCode(const MountEntry& mount) {
  const std::string_view type = mount.type;
  if (type == "tmpfs" || type == "ramfs") return VolumeKindRamDisk;
  if (Contains(NetworkTypes, type)) return VolumeKindNetwork;
  // This must come before the test for "/dev/", which a source such as "/dev/sr0" would pass as
  // well, ending up as removable or fixed.
  if (type == "iso9660" || type == "udf" || mount.source.rfind("/dev/sr", 0) == 0) return VolumeKindCdRom;
  if (mount.source.rfind("/dev/", 0) != 0) return VolumeKindOther;
  // The two path tests are cheap and come first, so sysfs is read only when they do not decide.
  if (IsUnder(mount.mountPoint, "/media") || IsUnder(mount.mountPoint, "/run/media") ||
      SysfsSaysRemovable(mount.source)) {
    return VolumeKindRemovable;
  }
  return VolumeKindFixed;
}

MemBlock VolumeList(size_t* size) {
  // Set first, so that a caller sees 0 when the mount table cannot be read.
  if (size) *size = 0;
  std::string text;
  if (!ReadWholeFile("/proc/self/mounts", text)) return MemBlock();
  const std::vector<MountEntry> mounts = ParseMounts(text);

  // A mount point mounted over again shows what was mounted last, in the place of
  // the first.
  std::vector<std::string> order;
  // The pointers lead into mounts, which must not change while they are in use.
  std::unordered_map<std::string, const MountEntry*> latest;
  for (const MountEntry& mount : mounts) {
    const std::string point = NormalDiskPath(mount.mountPoint);
    if (latest.count(point) == 0) order.push_back(point);
    latest[point] = &mount;
  }

  std::vector<FileListEntry> entries;
  for (const std::string& point : order) {
    const MountEntry& mount = *latest[point];
    // Tested on the latest mount, so a system mount laid over a disk hides that disk.
    if (!IsListedMount(mount)) continue;
    struct stat info {};
    // A mount point that cannot be reached or is not a folder is left out.
    if (stat(point.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    // Numbers are handed out after the checks, so mounts that are skipped use up none of the 256.
    const int number = VolumeNumberFor(point);
    if (number < 0) continue;
    FileListEntry entry;
    struct statvfs space {};
    if (statvfs(point.c_str(), &space) == 0) {
      entry.info.size = static_cast<uint64_t>(space.f_blocks) * space.f_frsize;
      // A volume's record carries its used bytes here, its capacity in size and its kind code in
      // created. With 1000 blocks of 4096 bytes and 400 free, the used space is 600 * 4096 =
      // 2457600.
      entry.info.modified = static_cast<uint64_t>(space.f_blocks - space.f_bfree) * space.f_frsize;
    }
    entry.info.created = VolumeKindCode(mount);
    entry.info.reserved1[0] = VolumeRecordMark;
    entry.info.location = FileLocationVolume(static_cast<uint8_t>(number));
    entry.name = ProgramTextFromDiskPath(point);
    entry.withComment = false;
    entries.push_back(std::move(entry));
  }
  return BuildFileList(entries, size);
}

bool VolumeMountPoint(uint8_t volume, std::string& path) {
  // A number not handed out yet fails and leaves path unchanged. One whose volume has since been
  // unmounted still gives its old mount point.
  if (volume >= volumePoints.size()) return false;
  path = volumePoints[volume];
  return true;
}

}  // namespace tandrel
