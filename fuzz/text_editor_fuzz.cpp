// Random edits of a text editor: after every edit the line table kept by relaying out
// only the changed lines must equal the table of a full layout, and the selection
// must lie inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/error.h"
#include "ui/draw/font_registry.h"
#include "ui/text/text_editor.h"
#include "ui/view/key_codes.h"

using namespace tandrel;

namespace {

void Check(const TextEditor& editor) {
  auto full = BuildLineStarts(editor.FontId(), reinterpret_cast<const uint8_t*>(editor.Text().data()),
                              editor.Length(), RectWidth(editor.Frame()));
  if (full != editor.LineStarts()) abort();
  if (editor.SelectionEnd() > editor.Length()) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Narrow widths force breaks inside words; wide ones keep whole lines.
  int32_t width = data[0] < 32 ? data[0] : data[0] * 2;
  uint32_t fontId = (data[1] & 1) ? FontIdFixedSmall : 0;
  TextEditor editor(fontId, {0, 0, width, 100}, 0);
  size_t i = 2;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    uint8_t op = next();
    size_t length = editor.Length();
    size_t a = length ? (next() * 256u + next()) % (length + 1) : 0;
    size_t n = next() % 24;
    switch (op % 6) {
      case 0:
      case 1: {
        // Insert bytes of the input, spaces, slashes and returns among them.
        size_t take = std::min(n, size - std::min(i, size));
        editor.Insert(a, data + i, take);
        i += take;
        break;
      }
      case 2:
        editor.Replace(a, a + n, data + std::min(i, size), 0);
        break;
      case 3: {
        uint8_t bytes[4] = {' ', '\r', '/', ' '};
        editor.SetSelection(static_cast<int64_t>(a), static_cast<int64_t>(std::min(a + n, length)));
        editor.ReplaceSelection(bytes + (n % 3), 1 + (n % 2));
        break;
      }
      case 4: {
        static const uint16_t keys[] = {KeyBackspace, KeyFwdDelete, KeyLeft, KeyRight, KeyUp, KeyDown};
        editor.SetSelection(static_cast<int64_t>(a), static_cast<int64_t>(a));
        KeyEvent key;
        key.keyCode = keys[n % 6];
        key.modifiers = (n & 8) ? ModShift : 0;
        editor.Key(key);
        break;
      }
      default: {
        KeyEvent key;
        key.character = static_cast<uint16_t>(next());
        editor.Key(key);
        break;
      }
    }
    Check(editor);
  }
  return 0;
}
