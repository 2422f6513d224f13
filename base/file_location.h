// Where the file layer looks a name up. A FileLocation is pointer-sized: any value
// from 1 to 255 is the program's own folder, 0xFFFFFF00 | n is volume n of the volume
// list, and any other value is an open folder FileItem. A PathRecord optionally lists
// folder names between a location and the final name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

struct FileItem;

using FileLocation = uintptr_t;

constexpr FileLocation FileLocationProgram = 1;
constexpr FileLocation FileLocationVolumeBase = 0xFFFFFF00u;
constexpr FileLocation FileLocationVolume(uint8_t volume) { return FileLocationVolumeBase | volume; }
inline FileLocation FileLocationOf(const FileItem* folder) { return reinterpret_cast<FileLocation>(folder); }

// PathRecord, big-endian: a 16-bit count (1 to 1024), then per component two bytes
// that are not read, a length byte (1 or more) and that many characters. Valid only
// when every component lies inside length.
constexpr size_t PathRecordMaxComponents = 1024;
bool IsValidPathRecord(const uint8_t* record, size_t length);
// A record of the given names (each 1 to 255 characters), for callers that build one.
std::vector<uint8_t> MakePathRecord(const std::vector<std::string_view>& components);

// The disk path of a location, in normal form. False when it names nothing that can
// be reached (a volume not in the list, no home folder for the program's folder).
// Raises ErrInvalidValue for 0 and ErrInvalidObject for a value that is neither a
// program or volume location nor an open item.
bool FileLocationPath(FileLocation location, std::string& path);

enum PathForming { PathFormed, PathBadName, PathFailed };

// Forms the disk path of location, record and name (a PString; null or empty for
// none). Every name must be valid or a stand-in shown for its folder (disk_names.h);
// a bad final name (or last component, without a final name) gives PathBadName, any
// other failure PathFailed. Symbolic links among the components are followed to
// their target at once; the last one only when followLast. lastName receives the
// program's form of the final name (empty when the path is the location itself).
// Raises as FileLocationPath.
PathForming FormPath(FileLocation location, const uint8_t* record, size_t recordLength, const uint8_t* name,
                     bool followLast, std::string& path, std::string* lastName = nullptr);

// The target of the symbolic link at path, every link on the way resolved: false
// when it cannot be followed.
bool FollowLink(const std::string& path, std::string& target);

}  // namespace tandrel
