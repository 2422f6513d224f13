// The character palette: a small transient window showing all 256 byte values in a
// 16 x 16 grid, opened at a text field's caret. Pressing a cell closes it and types
// that character into the field (with Alt, its code as two hexadecimal digits); a
// press anywhere else closes it without typing. One palette is open at a time.
#pragma once

#include <cstdint>

#include "ui/draw/geometry.h"
#include "ui/view/view.h"

namespace tandrel {

class TextField;
struct Window;

constexpr uint32_t CharacterPaletteStyle = 0x0A800090;
constexpr int32_t PaletteCellWidth = 19;
constexpr int32_t PaletteCellHeight = 18;
constexpr int32_t PaletteWidth = 16 * PaletteCellWidth;    // 304
constexpr int32_t PaletteHeight = 16 * PaletteCellHeight;  // 288

// Opens (or moves) the palette for an editable field; nothing for a read-only one.
void OpenCharacterPalette(TextField* field);
void CloseCharacterPalette();
// The open palette's window, or null.
Window* CharacterPaletteWindow();

// The grid itself, the palette window's root view.
class CharacterPaletteView : public View {
 public:
  static const ViewClass& Class();
  // The character of the cell under a point (view coordinates), or -1.
  static int CellAt(Point point);

  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void MouseDown(const MouseEvent& event) override;
  void MouseMove(const MouseEvent& event) override;
  void MouseLeave(const MouseEvent& event) override;

  View* field = nullptr;  // borrowed; checked before use
  int hovered = -1;

 private:
  Rect CellRect(int cell) const;
  void Hover(int cell);
};

}  // namespace tandrel
