// Builds the one-block form of folder and volume lists: header, records, then the
// texts the records point to, each a PString followed by a zero byte.
#pragma once

#include <string>
#include <vector>

#include "base/file_info.h"
#include "base/memory.h"

namespace tandrel {

struct FileListEntry {
  FileInfo info;         // its text pointers are set by the builder
  std::string name;      // cut to 255 characters
  std::string typeName;  // cut to 255 characters
  bool withComment = true;  // an empty third text; false keeps info.location instead
};

// None with size 0 for no entries.
MemBlock BuildFileList(std::vector<FileListEntry>& entries, size_t* size);

}  // namespace tandrel
