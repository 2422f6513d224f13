// The names the chooser and its information window show for where an item is.
#pragma once

#include <string>
#include <vector>

#include "base/file_item.h"

namespace tandrel {

// The item's display name (FileDisplayName), empty for an item that is closed.
std::string ChooserItemName(const FileItem* item);

// The display names of the folders that hold the item, the nearest first, up to the
// top of its volume.
std::vector<std::string> ChooserParentNames(const FileItem* item);

}  // namespace tandrel
