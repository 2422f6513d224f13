// The data of a drag in progress over one of the program's windows: the text and
// the file paths the window system offers, as the backend received them (UTF-8).
// Views read them through the operations below while the drag lasts.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_item.h"
#include "base/live_set.h"

namespace tandrel {

class DragData {
 public:
  DragData(std::optional<std::string> utf8Text, std::vector<std::string> nativePaths);
  ~DragData();
  DragData(const DragData&) = delete;
  DragData& operator=(const DragData&) = delete;

  const std::optional<std::string>& Text() const { return text_; }
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  std::optional<std::string> text_;
  std::vector<std::string> paths_;
};

LiveSet<DragData>& LiveDragData();

struct FileItemCloser {
  void operator()(FileItem* item) const { FileClose(item); }
};
using OwnedFileItem = std::unique_ptr<FileItem, FileItemCloser>;

// Every operation raises ErrInvalidValue for null and ErrInvalidObject for drag data
// that is gone.
// The number of files, or 1 when the drag carries no file list.
size_t DragDataCount(DragData* data);
// The text in Windows-1252, up to its first zero byte, lines ended by carriage
// returns; empty when the drag carries none.
std::string DragDataText(DragData* data);
// The file at that index, opened by its path; none for no file list, an index out of
// range, or a path that is empty or 4096 bytes or longer.
OwnedFileItem DragDataFile(DragData* data, size_t index);

}  // namespace tandrel
