// The text views' and the controls' clipboard served by the screen's: the window
// layer's backend, which on the real screen is the system clipboard (ClipboardPutText
// and ClipboardGetText) and on the in-memory screen its own.
#pragma once

#include "ui/text/text_clipboard.h"

namespace tandrel {

class ScreenTextClipboard final : public TextClipboard {
 public:
  void PutText(const char* chars, size_t length) override;
  MemBlock GetText(size_t* length) override;
};

ScreenTextClipboard& TheScreenTextClipboard();

// For SetControlClipboard: the label's copy, the password field's paste.
void ScreenClipboardPut(const uint8_t* text, size_t length);
// Copies at most capacity bytes of the clipboard's text; returns how many.
size_t ScreenClipboardGet(uint8_t* buffer, size_t capacity);

}  // namespace tandrel
