/*
 * Turns a location, an optional record of folder names and a final name into one disk path.
 * FormPath takes its starting folder from FileLocationPath, then appends one name at a time,
 * resolving a link before the next name is looked up, so each name is translated against the
 * folder it really lies in. Records are checked in full by IsValidPathRecord before
 * RecordComponents reads them without bounds checks.
 */
#include "base/file_location.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>

#include "base/byte_order.h"
#include "base/disk_names.h"
#include "base/disk_path.h"
#include "base/disk_stat.h"
#include "base/error.h"
#include "base/file_item_record.h"
#include "base/program_folder.h"
#include "base/volume_list.h"

namespace tandrel {

namespace {

// The smallest room a formed path gets; it grows with long location paths.
constexpr size_t PathWorkArea = 4096;

// The names of a record that IsValidPathRecord has accepted.
std::vector<std::string_view> RecordComponents(const uint8_t* record) {
  // The views point into the record's own bytes, so the record must outlive them.
  std::vector<std::string_view> components;
  const size_t count = ReadU16BE(record);
  size_t at = 2;
  for (size_t i = 0; i < count; ++i) {
    const size_t size = record[at + 2];
    components.emplace_back(reinterpret_cast<const char*>(record + at + 3), size);
    at += 3 + size;
  }
  return components;
}

// An entry that cannot be read counts as no link, which lets FormPath form the path of a file that
// does not exist yet.
bool IsSymlink(const std::string& path) {
  DiskEntry entry;
  return ReadDiskEntry(AT_FDCWD, path.c_str(), false, entry) && entry.type == DiskSymlink;
}

}  // namespace

bool IsValidPathRecord(const uint8_t* record, size_t length) {
  if (!record || length < 2) return false;
  const size_t count = ReadU16BE(record);
  if (count < 1 || count > PathRecordMaxComponents) return false;
  size_t at = 2;
  for (size_t i = 0; i < count; ++i) {
    // The three leading bytes must fit before the length byte is read, then the characters too.
    // With one component "abc" the check is 2 + 3 + 3 = 8, so a length of 8 passes and 7 fails;
    // bytes after the last component are ignored.
    if (at + 3 > length) return false;
    const size_t size = record[at + 2];
    if (size == 0 || at + 3 + size > length) return false;
    at += 3 + size;
  }
  return true;
}

std::vector<uint8_t> MakePathRecord(const std::vector<std::string_view>& components) {
  std::vector<uint8_t> record(2);
  WriteU16BE(record.data(), static_cast<uint16_t>(components.size()));
  for (std::string_view component : components) {
    const size_t size = std::min<size_t>(component.size(), 255);
    record.push_back(0);
    record.push_back(0);
    record.push_back(static_cast<uint8_t>(size));
    record.insert(record.end(), component.begin(), component.begin() + size);
  }
  return record;
}

bool FileLocationPath(FileLocation location, std::string& path) {
  if (location == 0) RaiseError(ErrInvalidValue);
  // Live items are looked up before the number ranges, so an item whose address happens to fall in
  // the volume range is still found as an item.
  if (const FileItem* item = LiveFileItem(location)) {
    path = item->path;
    return true;
  }
  if (location <= 255) return ProgramFolderPath(path);
  if (location >= FileLocationVolumeBase && location <= (FileLocationVolumeBase | 0xFF)) {
    if (!VolumeMountPoint(static_cast<uint8_t>(location & 0xFF), path)) return false;
    path = NormalDiskPath(path);
    return true;
  }
  RaiseError(ErrInvalidObject);
}

bool FollowLink(const std::string& path, std::string& target) {
  // Given a null buffer, realpath allocates the result, which must be freed here. It fails when
  // the target is missing, so a dangling link cannot be followed.
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return false;
  target = NormalDiskPath(resolved);
  std::free(resolved);
  return true;
}

PathForming FormPath(FileLocation location, const uint8_t* record, size_t recordLength, const uint8_t* name,
                     bool followLast, std::string& path, std::string* lastName) {
  if (lastName) lastName->clear();
  if (!FileLocationPath(location, path)) return PathFailed;
  const size_t nameLength = name ? name[0] : 0;
  const size_t room = std::max(PathWorkArea, path.size() + recordLength + nameLength + 4);

  // Appends one program name, then follows it when it is a link and follow says so.
  auto append = [&](std::string_view programName, bool follow, bool isLast) {
    std::string diskName;
    if (!DiskNameFromProgram(path, programName, diskName)) return isLast ? PathBadName : PathFailed;
    path = JoinDiskPath(path, diskName);
    if (path.size() + 1 > room) return PathFailed;
    if (follow && IsSymlink(path)) {
      std::string target;
      if (!FollowLink(path, target)) return PathFailed;
      path = target;
    }
    if (isLast && lastName) lastName->assign(programName);
    return PathFormed;
  };

  if (record) {
    if (!IsValidPathRecord(record, recordLength)) return PathFailed;
    const std::vector<std::string_view> components = RecordComponents(record);
    for (size_t i = 0; i < components.size(); ++i) {
      // With record "a", "b" and name "c", both components are followed and only "c" is last.
      // Without a name, "b" becomes last and followLast decides about it.
      const bool isLast = i + 1 == components.size() && nameLength == 0;
      const PathForming formed = append(components[i], !isLast || followLast, isLast);
      if (formed != PathFormed) return formed;
    }
  }
  if (nameLength > 0) {
    return append(std::string_view(reinterpret_cast<const char*>(name + 1), nameLength), followLast, true);
  }
  // Neither record nor name was given, so the path is the location itself, which may be an alias
  // item. A valid record has at least one component and was dealt with above.
  if (!record && followLast && IsSymlink(path)) {
    std::string target;
    if (!FollowLink(path, target)) return PathFailed;
    path = target;
  }
  return PathFormed;
}

}  // namespace tandrel
