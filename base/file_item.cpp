/*
 * Opens, creates, reads, writes, renames and deletes items on disk. The open and create calls turn
 * a location and names into a path with FormPath, check what is there and end in Publish, which
 * enters the new item in liveItems. Later calls that take an item look it up there before reading
 * it, and FileClose takes it out. Regular files hold a descriptor, through which size, reads and
 * writes go; folders and aliases are kept as a path and kind, so the descriptor tests refuse them.
 */
#include "base/file_item.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/disk_names.h"
#include "base/disk_path.h"
#include "base/disk_stat.h"
#include "base/error.h"
#include "base/file_item_record.h"
#include "base/file_names.h"
#include "base/live_set.h"
#include "base/pstring.h"
#include "base/program_folder.h"
#include "base/text_encoding.h"

namespace tandrel {

namespace {

// Every item made and not closed.
LiveSet<FileItem> liveItems;

using ItemHolder = std::unique_ptr<FileItem>;

// The holder still owns the item while it is inserted, so a raise there frees it and closes its
// descriptor. Ownership passes to the live set's user only afterwards, until FileClose.
FileItem* Publish(ItemHolder item) {
  liveItems.Insert(item.get());
  return item.release();
}

ItemHolder NewItem(std::string path, uint32_t kind, uint32_t flags) {
  auto item = std::make_unique<FileItem>();
  item->path = std::move(path);
  item->kind = kind;
  item->flags = flags;
  return item;
}

bool IsProgramLocation(FileLocation location) {
  // No item lives at so low an address.
  return location >= 1 && location <= 255;
}

// Sharing between openers. The system enforces none, so every open takes shared
// open-file-description locks on bytes far past any end of file that say what it
// does (reads, writes) and what it refuses others (reading, writing), and first looks
// for the locks of others that refuse what it wants. Other programs see nothing of it.
enum ShareByte : off_t { ShareReading, ShareWriting, ShareDenyingRead, ShareDenyingWrite };
// The four bytes used, at offsets ending in 00 to 03, still fit a signed 64-bit offset, whose
// largest value ends in FF.
constexpr off_t ShareBase = 0x7FFFFFFFFFFFFF00;

// Clearing the whole structure matters: open-file-description locks require l_pid to be 0.
struct flock ShareLock(ShareByte byte, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = ShareBase + byte;
  lock.l_len = 1;
  return lock;
}

// 0 when the open may go on, EBUSY when another opener refuses it.
int ApplySharing(int fd, bool write, bool denyRead, bool denyWrite) {
  const bool wanted[4] = {true, write, denyRead, denyWrite};
  // What this opener wants against what others refuse, and what it refuses against
  // what others do.
  const bool conflicts[4] = {denyRead, denyWrite, true, write};
  // Asking for a write lock finds a read lock of another opener; nothing is placed by the
  // question. If A reads and refuses writing, it holds bytes 0 and 3. B, opening to write, probes
  // byte 3 and gets EBUSY; C, only reading, probes byte 2, finds it free and goes on.
  for (int byte = 0; byte < 4; ++byte) {
    if (!conflicts[byte]) continue;
    struct flock probe = ShareLock(static_cast<ShareByte>(byte), F_WRLCK);
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return 0;  // no locks on this file system
    if (probe.l_type != F_UNLCK) return EBUSY;
  }
  for (int byte = 0; byte < 4; ++byte) {
    if (!wanted[byte]) continue;
    // Read locks can be held by several openers at once and need only a descriptor open for
    // reading, which each one here is. Locks taken before a failure go when the caller closes the
    // descriptor.
    struct flock lock = ShareLock(static_cast<ShareByte>(byte), F_RDLCK);
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
      if (errno == EAGAIN || errno == EACCES) return EBUSY;
      // Any other failure counts as a file system without locks, and the open goes on.
      return 0;
    }
  }
  return 0;
}

enum CreateHow { MustExist, CreateNew, CreateOrOpen, CreateOrReplace };

// The mode matters only when the request may create the file.
struct OpenRequest {
  bool write = false;
  bool denyRead = false;
  bool denyWrite = false;
  CreateHow how = MustExist;
  mode_t mode = 0666;
};

// Replacing empties the file whatever access was asked: a handle for reading only
// cannot cut, so a second one opened for writing does, when there is anything to cut
// (a new file made read-only could not be opened so). 0, or -1 with errno set.
int CutToEmpty(int fd, const std::string& path, bool writable, off_t size) {
  if (writable) return ftruncate(fd, 0);
  if (size == 0) return 0;
  const int cut = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (cut < 0) return -1;
  const int result = ftruncate(cut, 0);
  // close may change errno, which the caller reads.
  const int error = errno;
  close(cut);
  errno = error;
  return result;
}

// An open handle, or -1 with error set: the system's errno, EBUSY for sharing, or
// EISDIR / ENODEV for what is not a regular file.
int AttemptOpen(const std::string& path, const OpenRequest& request, int& error) {
  // Without O_NONBLOCK, opening a named pipe could wait for its other end. The flag is taken off
  // again once the file proves to be a regular one.
  int options = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (request.write ? O_RDWR : O_RDONLY);
  // A creating open refuses a link as the last name instead of creating or opening its target.
  if (request.how != MustExist) options |= O_CREAT | O_NOFOLLOW;
  if (request.how == CreateNew) options |= O_EXCL;
  const int fd = open(path.c_str(), options, request.mode);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  // The code is passed in before close runs, so an errno given here is not overwritten.
  auto fail = [&](int code) {
    error = code;
    close(fd);
    return -1;
  };
  struct stat info {};
  // The check is made on the descriptor, so it concerns the very file that was opened, even if the
  // path changes meanwhile.
  if (fstat(fd, &info) != 0) return fail(errno);
  if (S_ISDIR(info.st_mode)) return fail(EISDIR);
  if (!S_ISREG(info.st_mode)) return fail(ENODEV);
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return fail(errno);
  if (const int shared = ApplySharing(fd, request.write, request.denyRead, request.denyWrite); shared != 0) {
    return fail(shared);
  }
  // Cutting comes last and not through O_TRUNC, so an open refused for sharing leaves the contents
  // as they were.
  if (request.how == CreateOrReplace && CutToEmpty(fd, path, request.write, info.st_size) != 0) return fail(errno);
  return fd;
}

[[noreturn]] void RaiseOpenError(int error) {
  if (error == EISDIR || error == ENODEV) RaiseError(ErrFsNotFile);
  RaiseOsError(error);
}

// Only these errors allow the second, read-only attempt; a missing file, for example, is reported
// at once.
bool RefusedForAccessOrSharing(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY || error == EBUSY;
}

// Opens the file and, if FileFlagRetryReadOnly is set, tries a refused open again for reading
// only. The item keeps the flags as asked, while writable records what was obtained: a write
// request on a read-only file system can succeed here, and a later FileWrite then raises for
// EACCES.
FileItem* OpenFileItem(const std::string& path, uint32_t flags, CreateHow how, mode_t mode) {
  OpenRequest request;
  request.write = (flags & FileFlagWrite) != 0;
  request.denyRead = (flags & FileFlagDenyRead) != 0;
  request.denyWrite = (flags & FileFlagDenyWrite) != 0;
  request.how = how;
  request.mode = mode;
  int error = 0;
  int fd = AttemptOpen(path, request, error);
  if (fd < 0 && (flags & FileFlagRetryReadOnly) != 0 && RefusedForAccessOrSharing(error)) {
    // The second attempt also gives up refusing others, as their present use may be what stood in
    // the way.
    request.write = false;
    request.denyRead = false;
    request.denyWrite = false;
    // An attempt for reading only must not empty the file.
    if (request.how == CreateOrReplace) request.how = CreateOrOpen;
    fd = AttemptOpen(path, request, error);
  }
  if (fd < 0) {
    // A creating open makes a missing file itself, so ENOENT here points to the folder.
    if (how != MustExist && (error == ENOENT || error == ENOTDIR)) RaiseError(ErrFsNoSuchFolder);
    RaiseOpenError(error);
  }
  ItemHolder item = NewItem(path, FileKindFile, flags);
  item->fd = fd;
  item->writable = request.write;
  return Publish(std::move(item));
}

enum OpenKind { OpenAnyFile, OpenAnyFolder, OpenAnyItem };

// Looks at the path without following a final link, then picks the item by what is there and what
// was asked. FormPath has already followed a final link for files and folders; for any item the
// link itself is wanted, giving an alias.
FileItem* OpenExisting(OpenKind kind, FileLocation location, const uint8_t* record, size_t recordLength,
                       const uint8_t* name, uint32_t flags) {
  const ErrorCode missing = kind == OpenAnyFile     ? ErrFsNoSuchFile
                            : kind == OpenAnyFolder ? ErrFsNoSuchFolder
                                                    : ErrFsNoSuchItem;
  std::string path;
  if (FormPath(location, record, recordLength, name, kind != OpenAnyItem, path) != PathFormed) RaiseError(missing);
  DiskEntry entry;
  if (!ReadDiskEntry(AT_FDCWD, path.c_str(), false, entry)) {
    // Kept because the lookups for the link below change errno; if they find nothing, the first
    // failure is reported.
    const int error = errno;
    std::string_view folder, last;
    // A missing name may be kept as a link called name + ".lnk".
    if (kind != OpenAnyFile && SplitDiskPath(path, folder, last) && !IsAliasName(last.data(), last.size())) {
      const std::string linkPath = path + ".lnk";
      DiskEntry link;
      if (ReadDiskEntry(AT_FDCWD, linkPath.c_str(), false, link) && link.type == DiskSymlink) {
        // With "Docs" missing and "Docs.lnk" a link, asking for any item gives the alias
        // "Docs.lnk", while asking for a folder gives an item with the target's path, provided the
        // target is a folder.
        if (kind == OpenAnyItem) return Publish(NewItem(linkPath, FileKindAlias, flags));
        std::string target;
        DiskEntry targetEntry;
        if (FollowLink(linkPath, target) && ReadDiskEntry(AT_FDCWD, target.c_str(), true, targetEntry) &&
            targetEntry.type == DiskFolder) {
          return Publish(NewItem(target, FileKindFolder, flags));
        }
      }
    }
    if (error == ENOENT || error == ENOTDIR) RaiseError(missing);
    RaiseOsError(error);
  }
  switch (entry.type) {
    case DiskSymlink:
      // Only met when the last link is not followed.
      return Publish(NewItem(path, FileKindAlias, flags));
    case DiskFolder:
      if (kind == OpenAnyFile) RaiseError(ErrFsNotFile);
      return Publish(NewItem(path, FileKindFolder, flags));
    case DiskRegular:
      if (kind == OpenAnyFolder) RaiseError(ErrFsNotFolder);
      // Nothing is created with MustExist, so the mode is not used.
      return OpenFileItem(path, flags, MustExist, 0);
    default:
      RaiseError(kind == OpenAnyFolder ? ErrFsNotFolder : ErrFsNotFile);
  }
}

// The final name a create operation makes: the name, else the record's last one.
bool FinalNameIsAlias(const std::string& lastName) { return IsAliasName(lastName.data(), lastName.size()); }

// A write may store only part of what it is given: of 10000 bytes, 4096 may go first, and the next
// turn writes 5904 at offset + 4096. A call broken off by a signal is repeated. A count of 0
// raises, as the loop would otherwise never end.
void WriteAllAt(int fd, uint64_t offset, const uint8_t* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t written = pwrite(fd, bytes + done, length - done, static_cast<off_t>(offset + done));
    if (written < 0) {
      if (errno == EINTR) continue;
      RaiseLastOsError();
    }
    if (written == 0) RaiseError(ErrFsUnknown);
    done += static_cast<size_t>(written);
  }
}

// Raises unless the item is live, is a file and was really opened for writing, in this order, so
// an item that got only read access is refused here.
FileItem* WritableFile(FileItem* item) {
  FileItem* live = CheckedFileItem(item);
  if (live->fd < 0) RaiseError(ErrFsNotFile);
  if (!live->writable) RaiseOsError(EACCES);
  return live;
}

// A rename changes the folder's entries, so the folder itself must be flushed for the new name to
// last through a power failure.
void FlushFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) RaiseLastOsError();
  // Some file systems cannot flush a folder; the rename stands there anyway.
  if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    const int error = errno;
    close(fd);
    RaiseOsError(error);
  }
  close(fd);
}

// The final link is not followed, so renaming and deleting act on a link and not on its target. An
// existing alias may be named, but a new name may not be an alias name.
std::string PathWithName(FileLocation location, const uint8_t* name, bool asNewName) {
  if (!name || name[0] == 0) RaiseError(ErrInvalidValue);
  std::string path, lastName;
  const PathForming formed = FormPath(location, nullptr, 0, name, false, path, &lastName);
  if (formed == PathBadName || (asNewName && FinalNameIsAlias(lastName))) RaiseError(ErrFsBadName);
  if (formed != PathFormed) RaiseError(ErrFsNoSuchFolder);
  return path;
}

}  // namespace

FileItem::~FileItem() {
  // Closing the descriptor also gives up the sharing locks, so that other openers are no longer
  // refused.
  if (fd >= 0) close(fd);
}

FileItem* LiveFileItem(FileLocation value) {
  // Only compared, never read, until it is known to be alive.
  auto* item = reinterpret_cast<FileItem*>(value);
  return liveItems.Contains(item) ? item : nullptr;
}

// Raises for null and for an item that is not open, so callers can use the result without a test.
FileItem* CheckedFileItem(const FileItem* item) {
  // The layer's own record: const only in the caller's view of it.
  return &liveItems.Checked(const_cast<FileItem*>(item));
}

FileItem* FileOpen(FileLocation location, const uint8_t* record, size_t recordLength, const uint8_t* name,
                   uint32_t flags) {
  return OpenExisting(OpenAnyFile, location, record, recordLength, name, flags);
}

FileItem* FolderOpen(FileLocation location, const uint8_t* record, size_t recordLength, const uint8_t* name,
                     uint32_t flags) {
  return OpenExisting(OpenAnyFolder, location, record, recordLength, name, flags);
}

FileItem* FileOpenItem(FileLocation location, const uint8_t* record, size_t recordLength, const uint8_t* name,
                       uint32_t flags) {
  return OpenExisting(OpenAnyItem, location, record, recordLength, name, flags);
}

FileItem* FileCreate(FileLocation location, const uint8_t* record, size_t recordLength, const uint8_t* name,
                     const uint8_t* typeName, uint32_t flags, uint32_t mode) {
  if (!typeName || typeName[0] == 0) RaiseError(ErrInvalidValue);
  // Made sure of first, since the path is then formed inside this folder.
  if (IsProgramLocation(location)) ProgramFolderEnsure();
  std::string path, lastName;
  const PathForming formed = FormPath(location, record, recordLength, name, false, path, &lastName);
  if (formed == PathFailed) RaiseError(ErrFsNoSuchFolder);
  // A location alone is not enough: without a final name there is nothing to create.
  if (formed == PathBadName || lastName.empty() || FinalNameIsAlias(lastName)) RaiseError(ErrFsBadName);
  // A link is an alias: it is not written through.
  DiskEntry entry;
  if (ReadDiskEntry(AT_FDCWD, path.c_str(), false, entry) && entry.type == DiskSymlink) RaiseError(ErrFsBadName);
  // Replacing wins when both flags are set. With neither, the name must be new, and an existing
  // file makes the open fail with EEXIST.
  const CreateHow how = (flags & FileFlagReplace) != 0        ? CreateOrReplace
                        : (flags & FileFlagOpenOrCreate) != 0 ? CreateOrOpen
                                                              : CreateNew;
  return OpenFileItem(path, flags, how, static_cast<mode_t>(mode));
}

FileItem* FolderCreate(FileLocation location, const uint8_t* record, size_t recordLength, const uint8_t* name,
                       uint32_t flags, uint32_t mode) {
  if (IsProgramLocation(location)) ProgramFolderEnsure();
  const bool openExisting = (flags & FileFlagOpenOrCreate) != 0;
  std::string path, lastName;
  // A final link is followed only when an existing folder may be opened, so a link to a folder
  // then counts as that folder.
  const PathForming formed = FormPath(location, record, recordLength, name, openExisting, path, &lastName);
  if (formed == PathFailed) RaiseError(ErrFsNoSuchFolder);
  if (formed == PathBadName || lastName.empty()) RaiseError(ErrFsBadName);
  if (openExisting) {
    DiskEntry entry;
    if (ReadDiskEntry(AT_FDCWD, path.c_str(), true, entry)) {
      // Something other than a folder already has the name, and opening cannot turn it into one.
      if (entry.type != DiskFolder) RaiseError(ErrFsNameExists);
      return Publish(NewItem(path, FileKindFolder, flags));
    }
  } else if (FinalNameIsAlias(lastName)) {
    RaiseError(ErrFsBadName);
  }
  if (mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) {
    // This first error is the one reported even if the replacement fails: a folder that still has
    // entries gives EEXIST, not the error of rmdir.
    const int error = errno;
    DiskEntry entry;
    // The entry is read without following links, so a link to a folder is not taken for a folder
    // to replace.
    const bool replace = (flags & FileFlagReplace) != 0 && error == EEXIST &&
                         ReadDiskEntry(AT_FDCWD, path.c_str(), false, entry) && entry.type == DiskFolder;
    // Only an empty folder gives way: rmdir refuses any other.
    if (!replace || rmdir(path.c_str()) != 0 || mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) {
      if (error == ENOENT || error == ENOTDIR) RaiseError(ErrFsNoSuchFolder);
      RaiseOsError(error);
    }
  }
  return Publish(NewItem(path, FileKindFolder, flags));
}

// Turns a path in the program's character set into a disk path and leaves the opening to
// FileOpenNativePath. For "/Docs/../x" the disk path goes from "/" to "/Docs", back to "/" and
// then to "/x".
FileItem* FileOpenPath(const char* path, size_t length, uint32_t flags, uint8_t* nameOut, uint32_t* kindOut) {
  if (!path || length == 0) RaiseError(ErrInvalidValue);
  const std::string_view text(path, length);
  if (text[0] != '/') RaiseError(ErrFsNoSuchItem);
  // Name by name, so that a stand-in shown for a folder finds its disk name there.
  std::string diskPath = "/";
  size_t at = 1;
  while (at <= text.size()) {
    size_t end = text.find('/', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view name = text.substr(at, end - at);
    // Doubled slashes and one at the end give empty names, which are skipped: "/a//b/" means
    // "/a/b".
    if (!name.empty()) {
      std::string diskName;
      // A name not found in the folder is only converted to UTF-8; whether the item exists is
      // settled by the open at the end.
      if (!DiskNameFromProgram(diskPath, name, diskName)) diskName = Utf8From1252(name);
      // Resolves "." and ".." at once, so that the next name is looked up in the folder
      // it is really in.
      diskPath = NormalDiskPath(JoinDiskPath(diskPath, diskName));
    }
    at = end + 1;
  }
  return FileOpenNativePath(diskPath, flags, nameOut, kindOut);
}

// Opens whatever is at the path and takes the kind from the disk. A final link is not followed and
// gives an alias item.
FileItem* FileOpenNativePath(std::string_view path, uint32_t flags, uint8_t* nameOut, uint32_t* kindOut) {
  if (path.empty()) RaiseError(ErrInvalidValue);
  // A zero byte inside would end the path early for the system, which would then open another
  // item.
  if (path[0] != '/' || path.find('\0') != std::string_view::npos) RaiseError(ErrFsNoSuchItem);
  const std::string normal = NormalDiskPath(path);
  DiskEntry entry;
  if (!ReadDiskEntry(AT_FDCWD, normal.c_str(), false, entry)) {
    if (errno == ENOENT || errno == ENOTDIR) RaiseError(ErrFsNoSuchItem);
    RaiseLastOsError();
  }
  FileItem* item = nullptr;
  switch (entry.type) {
    case DiskSymlink: item = Publish(NewItem(normal, FileKindAlias, flags)); break;
    case DiskFolder: item = Publish(NewItem(normal, FileKindFolder, flags)); break;
    case DiskRegular: item = OpenFileItem(normal, flags, MustExist, 0); break;
    default: RaiseError(ErrFsNotFile);
  }
  if (nameOut) {
    // The caller's buffer must hold the length byte and up to 255 characters.
    char name[PStringMax];
    PStringSetChars(nameOut, name, FileDisplayName(item, name, sizeof name));
  }
  if (kindOut) *kindOut = item->kind;
  return item;
}

// The item is made from the path text alone; the folder is not looked up on disk here. The root
// has no parent: that gives null with FileFlagNoneAtTop and raises otherwise.
FileItem* FileParent(FileLocation location, uint32_t flags) {
  std::string path;
  if (!FileLocationPath(location, path)) RaiseError(ErrFsNoSuchFolder);
  std::string_view folder, name;
  if (!SplitDiskPath(path, folder, name)) {
    if ((flags & FileFlagNoneAtTop) != 0) return nullptr;
    RaiseError(ErrFsNoSuchFolder);
  }
  return Publish(NewItem(std::string(folder), FileKindFolder, flags));
}

void FileClose(FileItem* item) {
  // Null and items already closed are ignored, because the pointer is only compared and not read.
  if (!liveItems.Contains(item)) return;
  // Taken out before it is freed, so the set holds no pointer to a freed item.
  liveItems.Erase(item);
  std::unique_ptr<FileItem> closed(item);
}

uint32_t FileItemKind(const FileItem* item) { return CheckedFileItem(item)->kind; }

std::string_view FileItemNativePath(const FileItem* item) { return CheckedFileItem(item)->path; }

uint64_t FileSize(FileItem* item, uint32_t stream) {
  FileItem* live = CheckedFileItem(item);
  // The second stream counts as empty for every live item, folders too, since this comes before
  // the test for a file.
  if ((stream & FileStreamSecond) != 0) return 0;
  if (live->fd < 0) RaiseError(ErrFsNotFile);
  DiskEntry entry;
  if (!ReadOpenFileEntry(live->fd, entry)) RaiseLastOsError();
  return entry.size;
}

// length is the wanted count on entry and the count read on return. It is set to 0 early, so it is
// also 0 after a later raise or an empty result.
MemBlock FileRead(FileItem* item, uint64_t offset, size_t* length, uint32_t stream) {
  FileItem* live = CheckedFileItem(item);
  if (!length) RaiseError(ErrInvalidValue);
  const size_t requested = *length;
  *length = 0;
  if (live->fd < 0) RaiseError(ErrFsNotFile);
  if ((stream & FileStreamSecond) != 0) return MemBlock();
  const uint64_t size = FileSize(live, 0);
  if (offset >= size || requested == 0) return MemBlock();
  // With a size of 1000, offset 900 and 500 bytes wanted, 100 are read. The test above ensures
  // offset < size, so the subtraction cannot wrap.
  const size_t count = static_cast<size_t>(std::min<uint64_t>(requested, size - offset));
  MemBlock block = MemBlockAllocate(count);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(live->fd, block.get() + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      RaiseLastOsError();
    }
    if (got == 0) break;  // the file became shorter meanwhile
    done += static_cast<size_t>(got);
  }
  // No bytes came, so an empty block is returned, the same as for a read at the end.
  if (done == 0) return MemBlock();
  *length = done;
  return block;
}

// Writing nothing still requires a writable file, but bytes may then be null.
void FileWrite(FileItem* item, uint64_t offset, const void* bytes, size_t length) {
  FileItem* live = WritableFile(item);
  if (length == 0) return;
  if (!bytes) RaiseError(ErrInvalidValue);
  WriteAllAt(live->fd, offset, static_cast<const uint8_t*>(bytes), length);
}

// The block belongs to this call and is freed when it ends, also by a raise.
void FileWriteAll(FileItem* item, MemBlock block, size_t length) {
  if (!item || !block || length == 0) RaiseError(ErrInvalidValue);
  FileItem* live = WritableFile(item);
  // Sets the final length first, so a shorter text leaves no rest of the old one: 200 bytes over
  // 500 give a file of 200.
  if (ftruncate(live->fd, static_cast<off_t>(length)) != 0) RaiseLastOsError();
  WriteAllAt(live->fd, 0, block.get(), length);
  // Flushed before returning, so a failure to store the data reaches the caller.
  if (fsync(live->fd) != 0) RaiseLastOsError();
}

void FileFlush(FileItem* item) {
  FileItem* live = CheckedFileItem(item);
  if (live->fd < 0) RaiseError(ErrFsNotFile);
  if (fsync(live->fd) != 0) RaiseLastOsError();
}

void FileRename(FileLocation location, const uint8_t* name, const uint8_t* newName) {
  const std::string from = PathWithName(location, name, false);
  const std::string to = PathWithName(location, newName, true);
  // An existing file with the new name is replaced in one step. If the folder flush below raises,
  // the name has already changed.
  if (rename(from.c_str(), to.c_str()) != 0) RaiseLastOsError();
  std::string_view folder, last;
  if (SplitDiskPath(to, folder, last)) FlushFolder(std::string(folder));
}

void FileDelete(FileLocation location, const uint8_t* name) {
  const std::string path = PathWithName(location, name, false);
  // unlink refuses folders. A file that is still open loses its name at once, but its contents
  // stay until the last descriptor is closed.
  if (unlink(path.c_str()) != 0) RaiseLastOsError();
}

}  // namespace tandrel
