/*
 * Reads an item's display name and climbs from parent to parent to collect the names above it.
 */
#include "ui/chooser/chooser_location.h"

#include "base/file_info.h"
#include "base/file_location.h"
#include "base/pstring.h"

namespace tandrel {

std::string ChooserItemName(const FileItem* item) {
  char name[PStringMax];
  // The result of FileDisplayName serves as the length, so the buffer needs no terminator.
  return std::string(name, FileDisplayName(item, name, sizeof name));
}

std::vector<std::string> ChooserParentNames(const FileItem* item) {
  constexpr uint32_t flags = FileFlagRead | FileFlagNoneAtTop;
  std::vector<std::string> names;
  for (OwnedFile folder(FileParent(FileLocationOf(item), flags)); folder;
       folder.reset(FileParent(FileLocationOf(folder.get()), flags)))
    names.push_back(ChooserItemName(folder.get()));
  return names;
}

}  // namespace tandrel
