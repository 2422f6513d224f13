// What another program offers on the clipboard, as text and as a uri-list: the
// conversions never read outside the offer, the program's text holds no line feed
// and no zero byte, and a named file is an absolute path without a zero byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/platform/clipboard_text.h"

using namespace tandrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view offer(reinterpret_cast<const char*>(data), size);
  if (std::optional<std::string> text = ClipboardTextFromOffer(offer)) {
    if (text->empty() || text->find('\n') != std::string::npos || text->find('\0') != std::string::npos) std::abort();
    // Out again and back: the same text.
    const std::string again = ClipboardOfferFromText(text->data(), text->size());
    if (ClipboardTextFromOffer(again) != text) std::abort();
  }
  if (std::optional<std::string> path = FileFromUriList(offer)) {
    if (path->empty() || (*path)[0] != '/' || path->find('\0') != std::string::npos) std::abort();
  }
  return 0;
}
