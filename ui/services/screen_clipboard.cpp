#include "ui/services/screen_clipboard.h"

#include <algorithm>
#include <cstring>

#include "ui/window/platform_window.h"

namespace tandrel {

void ScreenTextClipboard::PutText(const char* chars, size_t length) {
  if (!chars || length == 0) return;
  PlatformPutClipboardText(chars, length);
}

MemBlock ScreenTextClipboard::GetText(size_t* length) {
  *length = 0;
  std::optional<std::string> text = PlatformGetClipboardText();
  if (!text || text->empty()) return nullptr;
  *length = text->size();
  return MemBlockDuplicate(text->data(), text->size());
}

ScreenTextClipboard& TheScreenTextClipboard() {
  static ScreenTextClipboard clipboard;
  return clipboard;
}

void ScreenClipboardPut(const uint8_t* text, size_t length) {
  if (!text || length == 0) return;
  PlatformPutClipboardText(reinterpret_cast<const char*>(text), length);
}

size_t ScreenClipboardGet(uint8_t* buffer, size_t capacity) {
  std::optional<std::string> text = PlatformGetClipboardText();
  if (!text || !buffer) return 0;
  size_t count = std::min(capacity, text->size());
  std::memcpy(buffer, text->data(), count);
  return count;
}

}  // namespace tandrel
