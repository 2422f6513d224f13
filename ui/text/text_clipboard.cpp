/*
 * Chooses between an installed clipboard and a built-in one that keeps its text in memory. The
 * built-in one converts on the way in and back on the way out, so "a\rb" is held as "a\r\nb" and
 * comes back as "a\rb".
 */
#include "ui/text/text_clipboard.h"

#include <cstring>

#include "base/text_encoding.h"

namespace tandrel {

namespace {
TextClipboard* installed = nullptr;
}

MemoryTextClipboard& OwnTextClipboard() {
  static MemoryTextClipboard own;
  return own;
}

TextClipboard& CurrentTextClipboard() { return installed ? *installed : OwnTextClipboard(); }

void SetTextClipboard(TextClipboard* clipboard) { installed = clipboard; }

void MemoryTextClipboard::PutText(const char* chars, size_t length) {
  // An empty put leaves the earlier text in place.
  if (length == 0) return;
  std::string crlf;
  crlf.reserve(length + length / 8);
  for (size_t i = 0; i < length; ++i) {
    crlf.push_back(chars[i]);
    if (chars[i] == '\r') crlf.push_back('\n');
  }
  systemText = Utf8From1252(crlf);
  hasText = true;
}

MemBlock MemoryTextClipboard::GetText(size_t* length) {
  *length = 0;
  if (!hasText) return nullptr;
  // As from the system: up to the first zero byte, line feeds dropped.
  std::string text = Win1252FromUtf8Lossy(systemText.c_str(), '?');
  std::string program;
  program.reserve(text.size());
  for (char c : text)
    if (c != '\n') program.push_back(c);
  // Text made up of line feeds alone also counts as none, with the length still 0.
  if (program.empty()) return nullptr;
  *length = program.size();
  return MemBlockDuplicate(program.data(), program.size());
}

}  // namespace tandrel
