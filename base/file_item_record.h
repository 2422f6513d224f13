// The file item record and the list of live items, shared by the file layer's own
// sources. Callers see FileItem only as an opaque pointer.
#pragma once

#include <cstdint>
#include <string>

#include "base/file_location.h"

namespace tandrel {

struct FileItem {
  int fd = -1;              // files only
  std::string path;         // normal-form disk path
  uint32_t kind = 0;        // FileKindFile, FileKindFolder or FileKindAlias
  uint32_t flags = 0;       // the open flags given
  bool writable = false;    // the handle was opened for writing

  FileItem() = default;
  FileItem(const FileItem&) = delete;
  FileItem& operator=(const FileItem&) = delete;
  ~FileItem();
};

// The item at value when it is live, else null; never reads a pointer that is not
// alive.
FileItem* LiveFileItem(FileLocation value);
// Raises ErrInvalidValue for null and ErrInvalidObject for an item that is not live.
FileItem* CheckedFileItem(const FileItem* item);

}  // namespace tandrel
