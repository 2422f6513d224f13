#include "ui/window/drag_data.h"

#include "base/error.h"
#include "base/text_encoding.h"

namespace tandrel {

namespace {

constexpr size_t PathLimit = 4096;

}  // namespace

LiveSet<DragData>& LiveDragData() {
  // Never destroyed (see LiveSet).
  static LiveSet<DragData>& live = *new LiveSet<DragData>;
  return live;
}

DragData::DragData(std::optional<std::string> utf8Text, std::vector<std::string> nativePaths)
    : text_(std::move(utf8Text)), paths_(std::move(nativePaths)) {
  LiveDragData().Insert(this);
}

DragData::~DragData() { LiveDragData().Erase(this); }

size_t DragDataCount(DragData* data) {
  DragData& d = LiveDragData().Checked(data);
  return d.Paths().empty() ? 1 : d.Paths().size();
}

std::string DragDataText(DragData* data) {
  DragData& d = LiveDragData().Checked(data);
  if (!d.Text()) return {};
  std::string text = Win1252FromUtf8Lossy(*d.Text(), '?');
  // The program's line separator is the carriage return: a CR LF pair keeps its CR,
  // and a lone LF (the usual end of line here) becomes one, so lines stay apart.
  std::string out;
  for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
    char c = text[i];
    if (c == '\n') {
      if (i == 0 || text[i - 1] != '\r') out += '\r';
    } else {
      out += c;
    }
  }
  return out;
}

OwnedFileItem DragDataFile(DragData* data, size_t index) {
  DragData& d = LiveDragData().Checked(data);
  if (index >= d.Paths().size()) return nullptr;
  const std::string& path = d.Paths()[index];
  if (path.empty() || path.size() >= PathLimit) return nullptr;
  return OwnedFileItem(FileOpenNativePath(path, FileFlagRead, nullptr, nullptr));
}

}  // namespace tandrel
