// The clipboard as the text views use it: plain text in Windows-1252 with carriage
// returns for line ends. The screen backend installs the system clipboard; until one
// is installed (and in tests) a clipboard of the program's own stands in, holding the
// text as a system clipboard would, in UTF-8 with carriage return plus line feed.
#pragma once

#include <cstddef>
#include <string>

#include "base/memory.h"

namespace tandrel {

class TextClipboard {
 public:
  virtual ~TextClipboard() = default;
  // Nothing is put for length 0.
  virtual void PutText(const char* chars, size_t length) = 0;
  // A new block with the text and its length, or none.
  virtual MemBlock GetText(size_t* length) = 0;
};

// The clipboard in use: the installed one, else the program's own.
TextClipboard& CurrentTextClipboard();
// Borrowed until replaced; null goes back to the program's own.
void SetTextClipboard(TextClipboard* clipboard);

// The program's own clipboard, for tests: what it holds in the system's form.
class MemoryTextClipboard final : public TextClipboard {
 public:
  void PutText(const char* chars, size_t length) override;
  MemBlock GetText(size_t* length) override;
  // UTF-8, lines ended by carriage return plus line feed.
  std::string systemText;
  bool hasText = false;
};
MemoryTextClipboard& OwnTextClipboard();

}  // namespace tandrel
