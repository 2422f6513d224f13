#include "app/settings_store.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "app/window_places.h"
#include "base/disk_path.h"
#include "base/error.h"
#include "base/file_info.h"
#include "base/file_item.h"
#include "base/file_location.h"
#include "base/file_types.h"
#include "base/folder_list.h"
#include "base/pstring.h"
#include "ui/look/appearance_choice.h"

namespace tandrel {

namespace {

constexpr char SettingsFileName[] = "Tandrel.stg";
constexpr uint32_t SettingsFileMode = 0600;

PString TypeName(const PString& name) {
  PString type;
  type.bytes[0] = static_cast<uint8_t>(
      TypeNameForFileName(name.Chars(), name.Length(), reinterpret_cast<char*>(type.bytes + 1), PStringMax));
  return type;
}

// The name a save of this process writes before it renames: one per process, so that
// two copies never write into each other's.
std::string TemporaryName(long pid) { return std::string(SettingsFileName) + "." + std::to_string(pid) + ".new"; }

// The process id in a temporary name of a save ("Tandrel.stg.<pid>.new"), or 0 for
// any other name.
long PidOfTemporaryName(std::string_view name) {
  constexpr std::string_view Prefix = "Tandrel.stg.";
  constexpr std::string_view Suffix = ".new";
  if (name.size() <= Prefix.size() + Suffix.size() || !name.starts_with(Prefix) || !name.ends_with(Suffix)) return 0;
  std::string_view digits = name.substr(Prefix.size(), name.size() - Prefix.size() - Suffix.size());
  if (digits.size() > 9 || digits[0] == '0') return 0;
  long pid = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return 0;
    pid = pid * 10 + (ch - '0');
  }
  return pid;
}

// Where a save goes: the settings file in the program's folder or, when that is a
// symbolic link (a dotfile manager keeps one), the file it leads to, written beside
// it, so that the link stays a link.
struct SaveTarget {
  OwnedFile folder;  // the target's folder, when it is not the program's
  FileLocation location = FileLocationProgram;
  PString name = PString::From(SettingsFileName);
};

void FindSaveTarget(SaveTarget& target) {
  OwnedFile item;
  try {
    item.reset(FileOpenItem(FileLocationProgram, nullptr, 0, target.name.Ref(), FileFlagRead));
  } catch (const SError&) {
    return;  // nothing there yet (or nothing readable): the file is made in the program's folder
  }
  // Only the settings file's own name counts: the file layer also finds a link kept
  // as "Tandrel.stg.lnk", which is not ours to write through.
  if (FileItemKind(item.get()) != FileKindAlias ||
      !FileItemNativePath(item.get()).ends_with(std::string("/") + SettingsFileName))
    return;
  // A link that leads nowhere (or round in a circle) is not replaced by a file of ours.
  std::string resolved;
  std::string_view folder, name;
  if (!FollowLink(std::string(FileItemNativePath(item.get())), resolved) || !SplitDiskPath(resolved, folder, name))
    RaiseError(ErrFsNoSuchFile);
  uint32_t kind = 0;
  PString targetName;
  OwnedFile file(FileOpenNativePath(resolved, FileFlagRead, targetName.bytes, &kind));
  if (kind != FileKindFile) RaiseError(ErrFsNotFile);
  target.folder.reset(FileOpenNativePath(folder, FileFlagRead, nullptr, &kind));
  if (kind != FileKindFolder) RaiseError(ErrFsNoSuchFolder);
  target.location = FileLocationOf(target.folder.get());
  target.name = targetName;
}

}  // namespace

void SaveSettings(Application& app) {
  StoreWindowPlaces(app);
  std::vector<uint8_t> bytes = BuildSettingsFile(app, SaveAppearanceChoice());
  SaveTarget target;
  FindSaveTarget(target);
  PString temporaryName = PString::From(TemporaryName(getpid()));
  PString type = TypeName(PString::From(SettingsFileName));
  try {
    OwnedFile file(FileCreate(target.location, nullptr, 0, temporaryName.Ref(), type.Ref(),
                             FileFlagWrite | FileFlagReplace, SettingsFileMode));
    FileWriteAll(file.get(), MemBlockDuplicate(bytes.data(), bytes.size()), bytes.size());
    file.reset();
    FileRename(target.location, temporaryName.Ref(), target.name.Ref());
  } catch (...) {
    try {
      FileDelete(target.location, temporaryName.Ref());
    } catch (const SError&) {
      // Nothing was made, or it cannot be removed: the old file is what counts.
    }
    throw;
  }
}

void RemoveStaleSaves() {
  MemBlock list;
  size_t size = 0;
  try {
    OwnedFile folder(FolderOpen(FileLocationProgram, nullptr, 0, nullptr, FileFlagRead));
    list = FolderList(folder.get(), 0, &size);
  } catch (const SError&) {
    return;  // no folder yet: nothing to remove
  }
  const long own = getpid();
  const FileInfo* records = FileListRecords(list.get());
  for (uint32_t i = 0; i < FileListCount(list.get()); ++i) {
    // Files only: a link of that name was not made by a save and is left alone.
    if (records[i].kindFlags != FileKindFile) continue;
    const uint8_t* name = records[i].name;
    long pid = PidOfTemporaryName(std::string_view(reinterpret_cast<const char*>(name + 1), name[0]));
    // This process has not saved yet, so a file of its number is another's, long gone.
    if (pid == 0 || (pid != own && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))) continue;
    try {
      FileDelete(FileLocationProgram, name);
    } catch (const SError&) {
      // Left for the next start.
    }
  }
}

void LoadSettings(Application& app) {
  PString name = PString::From(SettingsFileName);
  std::vector<uint8_t> appearance;
  try {
    OwnedFile file(FileOpen(FileLocationProgram, nullptr, 0, name.Ref(), FileFlagRead));
    size_t length = SettingsReadLimit;
    MemBlock block = FileRead(file.get(), 0, &length, 0);
    if (!block) return;
    ApplySettingsFile(app, std::vector<uint8_t>(block.get(), block.get() + length), &appearance);
  } catch (const SError&) {
    // No file, or one that cannot be read: the defaults stay.
  }
  // Shows its own errors; the built-in appearance then stays.
  LoadAppearanceChoice(appearance.data(), appearance.size());
}

}  // namespace tandrel
