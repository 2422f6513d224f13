#include "app/settings_store.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "base/error.h"
#include "base/file_item.h"
#include "base/file_location.h"
#include "base/file_types.h"
#include "base/pstring.h"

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

}  // namespace

void SaveSettings(Application& app) {
  std::vector<uint8_t> bytes = BuildSettingsFile(app, {});
  PString finalName = PString::From(SettingsFileName);
  // One temporary name per process, so that two copies never write into each other's.
  PString temporaryName = PString::From(std::string(SettingsFileName) + "." + std::to_string(getpid()) + ".new");
  PString type = TypeName(finalName);
  try {
    OwnedFile file(FileCreate(FileLocationProgram, nullptr, 0, temporaryName.Ref(), type.Ref(), FileFlagWrite | FileFlagReplace,
                             SettingsFileMode));
    FileWriteAll(file.get(), MemBlockDuplicate(bytes.data(), bytes.size()), bytes.size());
    file.reset();
    FileRename(FileLocationProgram, temporaryName.Ref(), finalName.Ref());
  } catch (...) {
    try {
      FileDelete(FileLocationProgram, temporaryName.Ref());
    } catch (const SError&) {
      // Nothing was made, or it cannot be removed: the old file is what counts.
    }
    throw;
  }
}

void LoadSettings(Application& app) {
  PString name = PString::From(SettingsFileName);
  try {
    OwnedFile file(FileOpen(FileLocationProgram, nullptr, 0, name.Ref(), FileFlagRead));
    size_t length = SettingsReadLimit;
    MemBlock block = FileRead(file.get(), 0, &length, 0);
    if (!block) return;
    ApplySettingsFile(app, std::vector<uint8_t>(block.get(), block.get() + length), nullptr);
  } catch (const SError&) {
    // No file, or one that cannot be read: the defaults stay.
  }
}

}  // namespace tandrel
