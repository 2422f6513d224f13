// File items: one open file, folder or alias, reached from a FileLocation, an
// optional PathRecord and a name, and released with FileClose. Aliases are symbolic
// links. Every failure is raised as an SError; a null item raises ErrInvalidValue and
// an item that is not open ErrInvalidObject, except in FileClose.
//
// Names are the program's (Windows-1252 PStrings); they reach the disk as UTF-8, and
// a name shown for an item that has no exact Windows-1252 form opens that item
// (disk_names.h). A name never reaches beyond its folder. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/file_info.h"
#include "base/file_location.h"
#include "base/memory.h"

namespace tandrel {

struct FileItem;

// Open flags.
constexpr uint32_t FileFlagRead = 0x01;            // always granted
constexpr uint32_t FileFlagWrite = 0x02;           // write as well as read
constexpr uint32_t FileFlagDenyRead = 0x04;        // other openers may not read
constexpr uint32_t FileFlagDenyWrite = 0x08;       // other openers may not write
constexpr uint32_t FileFlagNoneAtTop = 0x10;       // FileParent: none instead of failing
constexpr uint32_t FileFlagReplace = 0x20;         // create: replace an existing file (or empty folder)
constexpr uint32_t FileFlagOpenOrCreate = 0x40;    // create: open what exists, else create
constexpr uint32_t FileFlagRetryReadOnly = 0x100;  // refused for access or sharing: open read-only, sharing all

// FileSize and FileRead: the item's second data stream, always empty here.
constexpr uint32_t FileStreamSecond = 0x4000;

// FileOpen follows links on the way and at the end; ErrFsNoSuchFile when the path
// cannot be formed, ErrFsNotFile for a folder (or a device, pipe or socket).
FileItem* FileOpen(FileLocation location, const uint8_t* record, size_t recordLength, const uint8_t* name,
                   uint32_t flags);
// ErrFsNoSuchFolder, ErrFsNotFolder. When name is missing but a link name + ".lnk"
// exists, its target is used.
FileItem* FolderOpen(FileLocation location, const uint8_t* record, size_t recordLength, const uint8_t* name,
                     uint32_t flags);
// A file (opened), a folder, or a link (not followed, kind FileKindAlias);
// ErrFsNoSuchItem.
FileItem* FileOpenItem(FileLocation location, const uint8_t* record, size_t recordLength, const uint8_t* name,
                       uint32_t flags);
// A new file, or per FileFlagReplace / FileFlagOpenOrCreate an existing one, made
// with mode (less the process's umask). ErrInvalidValue without a type name;
// ErrFsBadName for a bad name, a name ending in ".lnk" or a name that is a link;
// ErrFsNoSuchFolder. The program's folder is made first when it is missing.
FileItem* FileCreate(FileLocation location, const uint8_t* record, size_t recordLength, const uint8_t* name,
                     const uint8_t* typeName, uint32_t flags, uint32_t mode = 0666);
// A new folder, or per FileFlagOpenOrCreate an existing one (ErrFsNameExists when
// that is not a folder), or per FileFlagReplace in place of an existing empty one.
FileItem* FolderCreate(FileLocation location, const uint8_t* record, size_t recordLength, const uint8_t* name,
                       uint32_t flags, uint32_t mode = 0777);
// The item at a full path in the program's text ("/"-separated, Windows-1252;
// stand-ins shown by the layer are understood): folder, link (not followed) or file
// (opened). ErrInvalidValue for an empty path, ErrFsNoSuchItem when nothing is there.
// nameOut (a 256-byte PString buffer) receives the display name, kindOut the kind;
// either may be null.
FileItem* FileOpenPath(const char* path, size_t length, uint32_t flags, uint8_t* nameOut, uint32_t* kindOut);
// The same for a path exactly as the system spells it (a dropped file's, in UTF-8).
FileItem* FileOpenNativePath(std::string_view path, uint32_t flags, uint8_t* nameOut, uint32_t* kindOut);
// The folder that holds the location; ErrFsNoSuchFolder for "/" unless
// FileFlagNoneAtTop asks for none.
FileItem* FileParent(FileLocation location, uint32_t flags);

// Closes the handle and frees the item; null, closed and unknown pointers (a volume
// location among them) are ignored.
void FileClose(FileItem* item);

struct FileItemDeleter {
  void operator()(FileItem* item) const { FileClose(item); }
};
using OwnedFile = std::unique_ptr<FileItem, FileItemDeleter>;

uint32_t FileItemKind(const FileItem* item);
// The item's path as the system spells it.
std::string_view FileItemNativePath(const FileItem* item);

// ErrFsNotFile for an item without a handle.
uint64_t FileSize(FileItem* item, uint32_t stream);
// At most *length bytes from offset: a new block and *length the count read, or
// none and *length 0 at or past the end (and for the second stream).
MemBlock FileRead(FileItem* item, uint64_t offset, size_t* length, uint32_t stream);
// Writes every byte at offset, growing the file as needed; length 0 does nothing.
// ErrAccessDenied when the item was not opened for writing.
void FileWrite(FileItem* item, uint64_t offset, const void* bytes, size_t length);
// Replaces the whole content with length bytes of block and flushes it to the disk.
// The block is freed in every case. ErrInvalidValue for no item, no block or length
// 0; ErrFsUnknown when the system takes fewer bytes than given.
void FileWriteAll(FileItem* item, MemBlock block, size_t length);
// Flushes what was written to the disk (fsync).
void FileFlush(FileItem* item);

// Renames an item inside the folder of location, replacing an existing file of the
// new name at once (rename), then flushes the folder. The new name follows
// FileCreate's rules.
void FileRename(FileLocation location, const uint8_t* name, const uint8_t* newName);
// Removes a file (a link itself, not its target). ErrFsNotFile for a folder.
void FileDelete(FileLocation location, const uint8_t* name);

}  // namespace tandrel
