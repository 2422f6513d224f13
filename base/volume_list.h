// The volume list: the mounted file systems that hold the user's files (not proc,
// sysfs, cgroup and the like), read from /proc/self/mounts and named by mount point.
// Every mount point listed gets a volume number (0 to 255) that names it for the life
// of the program, so FileLocationVolume(n) stays valid while the list changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_info.h"
#include "base/memory.h"

namespace tandrel {

constexpr uint32_t VolumeKindOther = 0;
constexpr uint32_t VolumeKindRamDisk = 0x100;
constexpr uint32_t VolumeKindNetwork = 0x200;
constexpr uint32_t VolumeKindRemovable = 0x300;
constexpr uint32_t VolumeKindFixed = 0x400;
constexpr uint32_t VolumeKindCdRom = 0x500;

// The value of reserved1[0] in every volume record.
constexpr uint32_t VolumeRecordMark = 8;

struct MountEntry {
  std::string source;
  std::string mountPoint;
  std::string type;
};

// The lines of a mounts table, with the octal escapes (\040 and the like) decoded.
std::vector<MountEntry> ParseMounts(std::string_view text);
// Whether the list shows a mount: not a system file system, nor under /proc, /sys,
// /dev or /run (but /run/media), nor a snap package image.
bool IsListedMount(const MountEntry& mount);
// The kind code of a mount, by its file system type and device.
uint32_t VolumeKindCode(const MountEntry& mount);

// A block as folder lists are (file_info.h), one record per volume: size is the
// capacity in bytes, modified the bytes used (both 0 when they cannot be read), the
// low 32 bits of created the kind code, reserved1[0] VolumeRecordMark, name the mount
// point, type name empty, and location the volume's FileLocation. None with size 0
// when nothing is mounted that can be listed.
MemBlock VolumeList(size_t* size);

inline uint64_t VolumeCapacity(const FileInfo& record) { return record.size; }
inline uint64_t VolumeUsed(const FileInfo& record) { return record.modified; }
inline uint32_t VolumeKind(const FileInfo& record) { return static_cast<uint32_t>(record.created); }

// The mount point of volume number n; false when no list has named it.
bool VolumeMountPoint(uint8_t volume, std::string& path);

}  // namespace tandrel
