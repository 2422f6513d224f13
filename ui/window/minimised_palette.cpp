// The palette of minimised windows: a small program window with one row per hidden
// window; releasing the mouse over a row shows that window again.
#include <algorithm>
#include <vector>

#include "ui/draw/canvas.h"
#include "ui/draw/font_registry.h"
#include "ui/draw/text_drawing.h"
#include "ui/view/view_class.h"
#include "ui/window/layer_state.h"
#include "ui/window/window_life.h"

namespace tandrel {

namespace {

constexpr int32_t PaletteWidth = 200;
constexpr int32_t RowHeight = 22;
constexpr uint32_t PaletteStyle = 0x50;  // shown at once, no minimise box

constexpr Colour RowBackground = 0x00F4F5F7;
constexpr Colour RowHighlight = 0x00C9D6E3;
constexpr Colour RowRule = 0x00DADDE1;
constexpr Colour RowText = 0x00303840;

class PaletteView;

// The rows are borrowed pointers, and a row's index is also its place on screen. The view belongs
// to the window, so the pointer to it is cleared before the window is destroyed.
struct Palette {
  std::vector<PlatformWindow*> rows;
  WindowOwner<> window;
  PaletteView* view = nullptr;
  bool placed = false;
  Point lastPosition;  // content top-left the palette had
};

Palette& PaletteState() {
  static Palette palette;
  return palette;
}

class PaletteView final : public View {
 public:
  static const ViewClass& Class() {
    static const ViewClass viewClass{FourCC("MPAL"), "MinimisedPalette", &MakeViewOf<PaletteView>};
    return viewClass;
  }

  void Draw(Canvas& canvas, const Rect& update, uint32_t) override {
    Canvas* c = &canvas;
    const auto& rows = PaletteState().rows;
    for (size_t i = 0; i < rows.size(); ++i) {
      Rect row{frame.left, frame.top + int32_t(i) * RowHeight, frame.right, frame.top + int32_t(i + 1) * RowHeight};
      // Row 2 covers 44 to 66 below the frame's top; rows outside the update are skipped.
      if (!RectIntersects(row, update)) continue;
      CanvasSetColour(c, int(i) == highlighted ? RowHighlight : RowBackground);
      CanvasFillRect(c, row);
      CanvasHLine(c, row.left, row.bottom - 1, row.right, RowRule);
      // The background is already painted, but the title may be read only while the window is
      // still live.
      if (!LivePlatformWindows().Contains(rows[i])) continue;
      const std::string& title = rows[i]->title;
      CanvasSetColour(c, RowText);
      DrawTextTruncated(c, FontIdRegular, {row.left + 8, row.top, row.right - 8, row.bottom - 1},
                        reinterpret_cast<const uint8_t*>(title.data()), title.size(), TextAlignMiddle);
    }
  }

  void MouseDown(const MouseEvent& event) override {
    View::MouseDown(event);
    if (event.button == 1) SetHighlighted(RowAt(event.Where()));
  }
  void MouseMove(const MouseEvent& event) override {
    if (flags & FlagButton1Down) SetHighlighted(RowAt(event.Where()));
  }
  // Only records the choice; PaletteEvent acts on it. A release outside the rows gives -1 and
  // chooses nothing.
  void MouseUp(const MouseEvent& event) override {
    View::MouseUp(event);
    if (event.button != 1) return;
    int row = RowAt(event.Where());
    SetHighlighted(-1);
    if (row >= 0) chosen = PaletteState().rows[size_t(row)];
  }

  // The bounds test comes first because division truncates towards zero: a point 5 above the frame
  // would otherwise count as row 0. At 50 below the top the result is 50 / 22 = 2, or -1 if there
  // are just two rows.
  int RowAt(Point p) const {
    if (!RectContains(frame, p)) return -1;
    int row = (p.y - frame.top) / RowHeight;
    return row < int(PaletteState().rows.size()) ? row : -1;
  }

  // Repaints the row losing the highlight and the one gaining it; movement within one row stops at
  // the first test and repaints nothing.
  void SetHighlighted(int row) {
    if (row == highlighted) return;
    auto rowRect = [&](int r) {
      return Rect{frame.left, frame.top + r * RowHeight, frame.right, frame.top + (r + 1) * RowHeight};
    };
    if (highlighted >= 0) InvalidateView(this, rowRect(highlighted));
    highlighted = row;
    if (row >= 0) InvalidateView(this, rowRect(row));
  }

  int highlighted = -1;
  // Borrowed; held from MouseUp until PaletteEvent collects it.
  PlatformWindow* chosen = nullptr;
};

// The palette's window may be destroyed by what a choice does, so the choice is
// acted on after the views are done with the event.
void PaletteEvent(Window& window, PlatformWindow& platform, const ViewEvent& event) {
  DefaultWindowEvent(window, platform, event);
  if (event.kind != EventMouseUp || !PaletteState().view) return;
  PlatformWindow* chosen = PaletteState().view->chosen;
  // Cleared before acting, because showing the window may destroy the palette and this view with
  // it.
  PaletteState().view->chosen = nullptr;
  if (!LivePlatformWindows().Contains(chosen)) return;
  PlatformShow(chosen, 0x10);
  // Checked again, as the window may not survive being shown.
  if (LivePlatformWindows().Contains(chosen)) PlatformBringToFront(chosen);
}

// Both callers make sure there is at least one row, so the height is never 0. The whole view is
// repainted because removing a row shifts those below it.
void FitPalette() {
  Palette& p = PaletteState();
  int32_t height = RowHeight * int32_t(p.rows.size());
  ResizeWindow(p.window.get(), PaletteWidth, height);
  if (p.view) InvalidateWholeView(p.view);
}

}  // namespace

void PaletteAdd(PlatformWindow* window) {
  Palette& p = PaletteState();
  if (PaletteHas(window)) return;
  p.rows.push_back(window);
  if (!p.window) {
    // A palette that was open before returns to its last position; the first one opens at the
    // top-left of the window being minimised.
    Point at = p.placed ? p.lastPosition : Point{window->windowRect.left, window->windowRect.top};
    Rect content{at.x, at.y, at.x + PaletteWidth, at.y + RowHeight};
    p.window = CreateWindow<>(content, PaletteStyle, WindowLayer().paletteName, &PaletteEvent);
    p.view = CreateView<PaletteView>(p.window.get(), {0, 0, PaletteWidth, RowHeight}, OptionVisible);
  } else {
    FitPalette();
  }
}

void PaletteRemove(PlatformWindow* window) {
  Palette& p = PaletteState();
  auto it = std::find(p.rows.begin(), p.rows.end(), window);
  if (it == p.rows.end()) return;
  p.rows.erase(it);
  if (!p.window) return;
  // The index may now lie past the end: with row 2 highlighted and two rows left, it is reset.
  if (p.view && p.view->highlighted >= int(p.rows.size())) p.view->highlighted = -1;
  if (!p.rows.empty()) {
    FitPalette();
    return;
  }
  // The last row is gone, so the palette closes. Its position has to be read while the platform
  // window still exists.
  Rect content = PlatformGetFrame(p.window->platform);
  p.lastPosition = {content.left, content.top};
  p.placed = true;
  // Cleared before the reset frees the view, since PaletteEvent tests this pointer to learn
  // whether the palette is still there.
  p.view = nullptr;
  p.window.reset();
}

bool PaletteHas(const PlatformWindow* window) {
  const auto& rows = PaletteState().rows;
  return std::find(rows.begin(), rows.end(), window) != rows.end();
}

// Unlike removing the last row, this also drops the remembered position.
void PaletteForget() {
  Palette& p = PaletteState();
  p.rows.clear();
  p.view = nullptr;
  p.window.reset();
  p.placed = false;
}

void PlatformMinimise(PlatformWindow* window) {
  PlatformWindow& w = LivePlatformWindows().Checked(window);
  // A window already in the palette is left as it is, neither hidden nor listed twice.
  if (PaletteHas(&w)) return;
  PlatformHide(&w);
  PaletteAdd(&w);
}

size_t MinimisedCount() { return PaletteState().rows.size(); }
// A row past the end gives null, so callers may probe without asking for the count first.
PlatformWindow* MinimisedWindow(size_t row) { return row < PaletteState().rows.size() ? PaletteState().rows[row] : nullptr; }
PlatformWindow* PaletteWindow() { return PaletteState().window ? PaletteState().window->platform : nullptr; }

}  // namespace tandrel
