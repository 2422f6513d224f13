/*
 * Keeps the palette window in one static owner and turns a press on its grid into typed
 * characters. Opening replaces the current window with one placed at the field's caret, and mouse
 * moves go through CellAt and Hover, which repaints the cells that change. A press closes the
 * window before typing, so MouseDown works from local copies and looks the borrowed field up among
 * the live views before each character.
 */
#include "ui/text/character_palette.h"

#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/look/appearance.h"
#include "ui/text/text_field.h"
#include "ui/view/view_owner.h"
#include "ui/view/window.h"
#include "ui/window/window_life.h"

namespace tandrel {

namespace {

constexpr uint32_t MenuFaceEntry = 104;
constexpr uint32_t MenuLightEntry = 105;
constexpr uint32_t MenuShadowEntry = 106;
constexpr uint32_t CharacterEntry = 107;
constexpr uint32_t HoverFillEntry = 109;
constexpr uint32_t HoverCharacterEntry = 111;

WindowOwner<>& Palette() {
  static WindowOwner<> palette;
  return palette;
}

void PaletteEvent(Window& window, PlatformWindow& platform, const ViewEvent& event) {
  // Both events end the palette. The default handling is skipped because the window is gone once
  // it has been closed.
  if (event.kind == EventTransientsDismissed || event.kind == EventCloseBox) {
    CloseCharacterPalette();
    return;
  }
  DefaultWindowEvent(window, platform, event);
}

}  // namespace

const ViewClass& CharacterPaletteView::Class() {
  static const ViewClass viewClass{FourCC("CHRP"), "CharacterPaletteView", &MakeViewOf<CharacterPaletteView>};
  return viewClass;
}

Window* CharacterPaletteWindow() { return Palette().get(); }

void CloseCharacterPalette() {
  // Released first, so that nothing reaches the palette while it is destroyed.
  WindowOwner<> gone = std::move(Palette());
}

void OpenCharacterPalette(TextField* field) {
  TextField& f = CheckedTextField(field);
  if (!f.Editor().IsEditable() || !f.owner) return;
  CloseCharacterPalette();
  Rect caret = f.GetScroller().ContentToOwner(f.Editor().CaretRect());
  Point origin = f.owner->GetScreenOrigin();
  // The caret is in the field owner's coordinates, so the owner's screen origin is added. With
  // origin (100, 200) and caret (40, 10) the content is {140, 210, 444, 498}.
  Rect content{origin.x + caret.left, origin.y + caret.top, origin.x + caret.left + PaletteWidth,
               origin.y + caret.top + PaletteHeight};
  Palette() = CreateWindow<>(content, CharacterPaletteStyle, "", &PaletteEvent);
  auto* view = CreateView<CharacterPaletteView>(Palette().get(), {0, 0, PaletteWidth, PaletteHeight}, OptionVisible);
  view->field = field;
}

int CharacterPaletteView::CellAt(Point point) {
  // Checked before dividing, because integer division rounds toward zero and x = -5 would land in
  // column 0. Inside the grid, point (40, 20) is row 1, column 2: cell 18.
  if (point.x < 0 || point.y < 0 || point.x >= PaletteWidth || point.y >= PaletteHeight) return -1;
  return (point.y / PaletteCellHeight) * 16 + point.x / PaletteCellWidth;
}

// The reverse of CellAt, but with the frame's origin added, as drawing and invalidating use the
// owner's coordinates.
Rect CharacterPaletteView::CellRect(int cell) const {
  int32_t x = frame.left + (cell % 16) * PaletteCellWidth;
  int32_t y = frame.top + (cell / 16) * PaletteCellHeight;
  return {x, y, x + PaletteCellWidth, y + PaletteCellHeight};
}

void CharacterPaletteView::Draw(Canvas& canvas, const Rect& update, uint32_t) {
  for (int cell = 0; cell < 256; ++cell) {
    Rect r = CellRect(cell);
    if (!RectIntersects(r, update)) continue;
    bool hot = cell == hovered;
    CanvasSetColour(&canvas, LookColour(hot ? HoverFillEntry : MenuFaceEntry));
    CanvasFillRect(&canvas, r);
    if (!hot) {
      // A light top-left and a shadowed bottom-right edge: each cell stands out as a key.
      CanvasHLine(&canvas, r.left, r.top, r.right, LookColour(MenuLightEntry));
      CanvasVLine(&canvas, r.left, r.top, r.bottom, LookColour(MenuLightEntry));
      CanvasHLine(&canvas, r.left, r.bottom - 1, r.right, LookColour(MenuShadowEntry));
      CanvasVLine(&canvas, r.right - 1, r.top, r.bottom, LookColour(MenuShadowEntry));
    }
    uint8_t c = static_cast<uint8_t>(cell);
    CanvasSetColour(&canvas, LookColour(hot ? HoverCharacterEntry : CharacterEntry));
    // The length is passed as 1 because the byte itself may be 0.
    DrawText(&canvas, 0u, r, &c, 1, TextAlignCentre | TextAlignMiddle);
  }
}

void CharacterPaletteView::Hover(int cell) {
  // Moves within one cell repaint nothing. The value -1 stands for no cell and has no rectangle to
  // invalidate.
  if (cell == hovered) return;
  if (hovered >= 0) InvalidateView(this, CellRect(hovered));
  hovered = cell;
  if (hovered >= 0) InvalidateView(this, CellRect(hovered));
}

void CharacterPaletteView::MouseMove(const MouseEvent& event) {
  Hover(CellAt({event.x - frame.left, event.y - frame.top}));
}

void CharacterPaletteView::MouseLeave(const MouseEvent& event) {
  View::MouseLeave(event);
  Hover(-1);
}

void CharacterPaletteView::MouseDown(const MouseEvent& event) {
  int cell = CellAt({event.x - frame.left, event.y - frame.top});
  View* target = field;
  bool alt = event.modifiers & ModAlt;
  CloseCharacterPalette();  // this view is gone from here on
  // A press outside the grid has closed the palette and types nothing.
  if (cell < 0 || !LiveViews().Contains(target)) return;
  TextField& f = CheckedTextField(target);
  // Cell 169 is 0xA9, so "A" and then "9" are typed. The field is looked up again in between,
  // since handling the first digit may destroy it.
  if (alt) {
    static const char digits[] = "0123456789ABCDEF";
    f.TypeCharacter(static_cast<uint8_t>(digits[cell >> 4]), 0);
    if (LiveViews().Contains(target)) f.TypeCharacter(static_cast<uint8_t>(digits[cell & 15]), 0);
  } else {
    f.TypeCharacter(static_cast<uint8_t>(cell), 0);
  }
}

}  // namespace tandrel
