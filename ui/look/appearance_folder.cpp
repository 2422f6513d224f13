/*
 * Lists the files of the program's appearance folder and reads one of them by name. Both jobs open
 * the folder through OpenFolder, whose handle closes itself, and both hold names to
 * ValidAppearanceName, so a listed name passes the name check when it is read. A missing folder
 * means an empty list when listing but an error when reading.
 */
#include "ui/look/appearance_folder.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "base/file_info.h"
#include "base/file_item.h"
#include "base/file_location.h"
#include "base/folder_list.h"
#include "ui/look/appearance_file.h"

namespace tandrel {

namespace {

struct ClosesItem {
  void operator()(FileItem* item) const { FileClose(item); }
};
using OpenItem = std::unique_ptr<FileItem, ClosesItem>;

OpenItem OpenFolder() {
  PString name = PString::From(AppearanceFolderName);
  return OpenItem(FolderOpen(FileLocationProgram, nullptr, 0, name.Ref(), FileFlagRead));
}

}  // namespace

bool AppearanceFolderExists() {
  try {
    // The returned handle is a temporary, so the folder is closed again at the end of this
    // statement.
    OpenFolder();
    return true;
  } catch (const SError&) {
    return false;
  }
}

std::vector<PString> ListAppearanceFiles() {
  std::vector<PString> names;
  OpenItem folder;
  try {
    folder = OpenFolder();
  } catch (const SError&) {
    return names;
  }
  size_t size = 0;
  MemBlock list = FolderList(folder.get(), FolderListSorted, &size);
  const FileInfo* records = FileListRecords(list.get());
  for (uint32_t i = 0; i < FileListCount(list.get()); ++i) {
    const FileInfo& info = records[i];
    // The flags are compared whole: an entry with a further bit set beside FileKindFile is
    // skipped.
    if (info.kindFlags != FileKindFile || !ValidAppearanceName(info.name)) continue;
    PString name;
    PStringCopy(name.Ref(), info.name);
    names.push_back(name);
  }
  return names;
}

bool ValidAppearanceName(const uint8_t* name) {
  std::string_view text = PStringView(name);
  if (text.empty() || text.size() > AppearanceNameMax || text == "." || text == "..") return false;
  return text.find('/') == std::string_view::npos && text.find('\0') == std::string_view::npos;
}

MemBlock ReadAppearanceFile(const uint8_t* name, size_t* length) {
  *length = 0;
  if (!ValidAppearanceName(name)) RaiseError(ErrFsBadName);
  OpenItem folder = OpenFolder();
  // Not followed: a link in the folder is not one of its files.
  OpenItem item(FileOpenItem(FileLocationOf(folder.get()), nullptr, 0, name, FileFlagRead));
  if (FileItemKind(item.get()) != FileKindFile) RaiseError(ErrFsNotFile);
  // The minimum is taken in 64 bits before the cast, so a huge size cannot wrap to a small one.
  size_t size = static_cast<size_t>(std::min<uint64_t>(FileSize(item.get(), 0), AppearanceFileMax));
  // Shorter than any header: refused as a bad appearance, never read as "none".
  if (size == 0) RaiseError(ErrDataCorrupt);
  size_t read = size;
  MemBlock bytes = FileRead(item.get(), 0, &read, 0);
  *length = read;
  return bytes;
}

}  // namespace tandrel
