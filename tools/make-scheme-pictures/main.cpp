// make-scheme-pictures OUTPUT_FOLDER
//
// Draws one picture of the built-in appearance and of each colour scheme: a focused
// window in front of a window in the background, with the controls in their states,
// a menu, a list, the alert icons and the status light, all through the look's own
// drawing calls onto a canvas; each is saved as a PNG (NN-name.png) for docs/.

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory.h"
#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/draw/text_layout.h"
#include "ui/look/appearance.h"
#include "ui/look/colour_scheme.h"
#include "ui/look/control_look.h"
#include "ui/look/frame_drawing.h"
#include "ui/look/part_drawing.h"
#include "tools/support/window_png.h"

namespace tandrel {
namespace {

// Picture places everything by literal coordinates that fit this size: the back window ends at x
// 708, the front one at y 408. A smaller canvas needs those rectangles moved too.
constexpr int32_t Width = 720;
constexpr int32_t Height = 420;
// Used both for drawing and for the TextWidth calls in Picture; the caret and the group box title
// line up only while both use the same font.
constexpr uint32_t Font = 2;

// DrawText takes no colour, so the canvas colour is set first and stays set afterwards. The length
// is passed along, so the text needs no terminating zero.
void Text(Canvas& canvas, const Rect& rect, std::string_view text, uint32_t colour, uint32_t align = TextAlignMiddle) {
  CanvasSetColour(&canvas, colour);
  DrawText(&canvas, Font, rect, reinterpret_cast<const uint8_t*>(text.data()), text.size(), align);
}

// DrawButton returns the rectangle left for the title. The same state goes to the face and to the
// text colour, so the two match.
void Button(Canvas& canvas, const Rect& rect, std::string_view title, uint32_t state) {
  Rect face = DrawButton(canvas, rect, state);
  Text(canvas, face, title, ButtonTextColour(state), TextAlignCentre | TextAlignMiddle);
}

void Check(Canvas& canvas, const Rect& rect, std::string_view title, uint32_t state) {
  Rect label = DrawCheckBox(canvas, rect, state);
  Text(canvas, label, title, CheckBoxTextColour(state));
}

// A window frame around a content rectangle; returns the content.
Rect Window(Canvas& canvas, const Rect& outer, std::string_view title, bool focused, uint32_t style) {
  // The frame keeps a bare pointer into the title, whose characters must therefore stay alive
  // until DrawWindowFrame returns.
  FrameDrawing frame{outer, style, focused, FramePartNone, reinterpret_cast<const uint8_t*>(title.data()), title.size()};
  DrawWindowFrame(canvas, frame);
  Rect content = AppearanceFramePartRect(FramePartContent, outer, style);
  FillElement(canvas, content, 2);
  return content;
}

// Paints strictly from back to front, as later drawing covers earlier: background, back window,
// front window, menu. Colours come from the appearance set at the time of the call, so Run sets it
// first.
void Picture(Canvas& canvas, std::string_view name) {
  CanvasSetColour(&canvas, 0x24272B);
  // The canvas is reused for every scheme; filling all of it removes the previous picture.
  CanvasFillRect(&canvas, Rect{0, 0, Width, Height});

  // The window behind: the address book, not focused.
  Rect back = Window(canvas, Rect{462, 14, 708, 250}, "Address Book", false, FrameHasClose | FrameHasZoom);
  const char* names[] = {"Ada", "Brook", "Carmen", "Dov", "Esme", "Farid", "Gus", "Hana"};
  for (int i = 0; i < 8; ++i) {
    // Rows are 22 high, so row 2 spans back.top + 48 to back.top + 70. The right edge stops 20
    // short to leave room for the scroll bar.
    Rect row{back.left + 4, back.top + 4 + 22 * i, back.right - 20, back.top + 26 + 22 * i};
    uint32_t state = (i % 2 ? LookAlternate : 0) | (i == 2 ? LookSelected : 0);
    Rect inner = DrawListRow(canvas, row, state);
    DrawIcon(i % 3 == 0 ? 40 : 20, canvas, Rect{inner.left, inner.top, inner.left + 24, inner.bottom});
    Text(canvas, Rect{inner.left + 28, inner.top, inner.right, inner.bottom}, names[i], ListRowTextColour(state));
  }
  // The bar is 14 wide, which makes its 14 high end buttons square. The thumb is drawn after the
  // track because it lies on it.
  Rect bar{back.right - 16, back.top + 4, back.right - 2, back.bottom - 4};
  DrawScrollButton(canvas, Rect{bar.left, bar.top, bar.right, bar.top + 14}, ScrollArrowUp, LookVertical);
  DrawScrollTrack(canvas, Rect{bar.left, bar.top + 14, bar.right, bar.bottom - 14}, LookVertical);
  DrawScrollThumb(canvas, Rect{bar.left, bar.top + 40, bar.right, bar.top + 90}, LookVertical);
  DrawScrollButton(canvas, Rect{bar.left, bar.bottom - 14, bar.right, bar.bottom}, ScrollArrowDown, LookVertical);

  // The window in front: the settings, focused.
  std::string title = "Tandrel \x97 " + std::string(name);
  Rect c = Window(canvas, Rect{12, 40, 452, 408}, title, true, FrameHasClose | FrameHasZoom | FrameResizable);
  int32_t x = c.left + 12, y = c.top + 12;
  Text(canvas, Rect{x, y, x + 60, y + 22}, "Name:", LookColour(5));
  Rect field = DrawTextFieldFrame(canvas, Rect{x + 64, y, x + 250, y + 22}, LookFocused);
  FillElement(canvas, field, 10);
  Text(canvas, Rect{field.left + 4, field.top, field.right, field.bottom}, "Ada Lovelace", LookColour(8));
  // The text starts at field.left + 4, so the caret's place is that plus the measured width; 12 is
  // the byte count of "Ada Lovelace" and must change with it.
  int32_t caret = field.left + 4 + TextWidth(Font, reinterpret_cast<const uint8_t*>("Ada Lovelace"), 12);
  CanvasVLine(&canvas, caret + 1, field.top + 3, field.bottom - 3, LookColour(14));
  Rect password = DrawTextFieldFrame(canvas, Rect{x + 260, y, x + 410, y + 22}, 0);
  FillElement(canvas, password, 10);
  for (int i = 0; i < 8; ++i) {
    CanvasSetColour(&canvas, LookColour(11));
    CanvasFillRect(&canvas, Rect{password.left + 8 + 8 * i, password.top + 8, password.left + 12 + 8 * i, password.top + 12});
  }

  // Each step of y is the height of the row above plus a gap of 12: 22 + 12 here, then 26 + 12
  // after the buttons and 112 + 12 after the group box.
  y += 34;
  Button(canvas, Rect{x, y, x + 90, y + 26}, "Call", LookDefault);
  // The default button is 26 high and the others 20, so an offset of 3 centres them on it.
  Button(canvas, Rect{x + 100, y + 3, x + 184, y + 23}, "Hang Up", 0);
  Button(canvas, Rect{x + 194, y + 3, x + 278, y + 23}, "Pressed", LookPressed);
  Button(canvas, Rect{x + 288, y + 3, x + 372, y + 23}, "Dimmed", LookDisabled);

  y += 38;
  // The box is given the title's width in pixels and returns where the title goes; 7 is the byte
  // count of "Options".
  Rect title2 = DrawGroupBox(canvas, Rect{x, y, x + 200, y + 112}, 0,
                             TextWidth(Font, reinterpret_cast<const uint8_t*>("Options"), 7));
  Text(canvas, title2, "Options", LookColour(132));
  Check(canvas, Rect{x + 10, y + 16, x + 190, y + 34}, "Push to talk", LookChecked);
  Check(canvas, Rect{x + 10, y + 36, x + 190, y + 54}, "Record on call", 0);
  Check(canvas, Rect{x + 10, y + 56, x + 190, y + 74}, "Some chosen", LookMixed);
  Check(canvas, Rect{x + 10, y + 76, x + 100, y + 94}, "Guests", LookRadio | LookChecked);
  Check(canvas, Rect{x + 100, y + 76, x + 190, y + 94}, "Ask", LookRadio | LookDisabled);

  Rect popup = DrawPopupButton(canvas, Rect{x + 214, y + 8, x + 340, y + 30}, 0);
  Text(canvas, popup, "11025 Hz", ButtonTextColour(0));
  DrawSeparator(canvas, Rect{x + 214, y + 38, x + 410, y + 44}, 0);
  Rect slider{x + 214, y + 52, x + 410, y + 66};
  // The filled width is worked out in pixels of the interior, multiplying before dividing so that
  // the integer division does not give 0. The last argument repeats the percentage and has to
  // agree with it.
  DrawProgressBar(canvas, slider, 0, ProgressInteriorWidth(RectWidth(slider)) * 42 / 100, 42);
  Rect done{x + 214, y + 72, x + 410, y + 86};
  DrawProgressBar(canvas, done, 0, ProgressInteriorWidth(RectWidth(done)), 100);
  for (uint32_t light : {1u, 2u, 4u}) {
    // Lights 1, 2 and 4 go to places 0, 1 and 2: light - 1 suits the first two, but would put 4 in
    // place 3.
    int32_t lx = x + 214 + 22 * static_cast<int32_t>(light == 4 ? 2 : light - 1);
    DrawStatusLight(canvas, Rect{lx, y + 92, lx + 16, y + 108}, light);
  }

  Rect slider2{x + 290, y + 90, x + 410, y + 110};
  SliderMetrics metrics = SliderMetricsFor(slider2, 0);
  // The thumb's travel is the width less both insets and the thumb's own length; three fifths of
  // that is its offset.
  DrawSlider(canvas, slider2, 0, (RectWidth(slider2) - metrics.startInset - metrics.thumbLength - metrics.endInset) * 3 / 5);

  y += 124;
  Text(canvas, Rect{x, y, x + 400, y + 18}, "Alerts, the emblem and the chooser's icons:", LookColour(5));
  y += 22;
  uint32_t icons[] = {1, 2, 3, 91, 40, 20, 18, 61, 63};
  for (size_t i = 0; i < sizeof icons / sizeof icons[0]; ++i) {
    int32_t ix = x + static_cast<int32_t>(i) * 42;
    DrawIcon(icons[i], canvas, Rect{ix, y, ix + 32, y + 32});
  }
  // Repeats the front window's outer rectangle, so both must change together. No title is needed
  // for the grow box alone.
  FrameDrawing front{Rect{12, 40, 452, 408}, FrameResizable, true, FramePartNone, nullptr, 0};
  DrawGrowBox(canvas, front);

  // An open pop-up menu over the front window.
  const char* items[] = {"Connect\x85", "Send Sound\x85", "", "Chat", "Disabled"};
  int32_t mx = 520, my = 270;
  for (int i = 0; i < 5; ++i) {
    // The flags combine: row 4 is both last and disabled, while row 2 is only a separator, 8 high
    // and without text.
    uint32_t state = (i == 0 ? LookFirstRow : 0) | (i == 4 ? LookLastRow | LookDisabled : 0) |
                     (i == 2 ? LookSeparator : 0) | (i == 1 ? LookSelected : 0);
    int32_t h = i == 2 ? 8 : 20;
    Rect row{mx, my, mx + 140, my + h};
    Rect text = DrawMenuRow(canvas, row, state);
    if (i != 2) Text(canvas, text, items[i], MenuRowTextColour(state));
    my += h;
  }
}

// Writes rows from the top, three bytes a pixel, red first: 0x24272B becomes 24, 27, 2B. The casts
// drop whatever lies above the low 24 bits.
bool SavePng(const Canvas& canvas, const std::string& path) {
  std::vector<uint8_t> rgb;
  for (int32_t y = 0; y < canvas.height; ++y)
    for (int32_t x = 0; x < canvas.width; ++x) {
      Colour c = CanvasPixelAt(&canvas, x, y);
      rgb.push_back(static_cast<uint8_t>(c >> 16));
      rgb.push_back(static_cast<uint8_t>(c >> 8));
      rgb.push_back(static_cast<uint8_t>(c));
    }
  return WritePngRgb(rgb, canvas.width, canvas.height, path);
}

// Runs of other characters become one hyphen, and none is left at the end: number 3 with "Caf\xE9
// (Noir)" gives "03-cafe-noir.png". The leading digits stop the trimming loop, so a name without
// letters or digits gives "03.png".
std::string FileName(uint32_t number, std::string_view name) {
  std::string file = (number < 10 ? "0" : "") + std::to_string(number) + "-";
  for (char c : name) {
    // A plain char may be negative, which isalnum and tolower do not accept. The name is read as
    // single bytes, where 0xE9 is an accented e; in the default C locale isalnum rejects it, so it
    // reaches its own branch.
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u))
      file += static_cast<char>(std::tolower(u));
    else if (u == 0xE9)
      file += 'e';
    else if (!file.empty() && file.back() != '-')
      file += '-';
  }
  while (file.back() == '-') file.pop_back();
  return file + ".png";
}

}  // namespace

// Returns 2 for wrong usage, 1 at the first picture that cannot be written, leaving the earlier
// ones in place, and 0 when all are saved.
int Run(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-scheme-pictures OUTPUT_FOLDER\n");
    return 2;
  }
  OwnedCanvas canvas = CanvasCreate(Width, Height);
  // The upper bound is included, as the pink scheme is the last one drawn; 0 stands for the
  // standard appearance, which has no scheme to build.
  for (uint32_t number = 0; number <= SchemePinkNumber; ++number) {
    std::string name = number == 0 ? std::string(StandardAppearanceName)
                       : number == SchemePinkNumber ? std::string("pink")
                                                    : std::string(SchemeMenuText(number));
    if (number == 0) {
      SetAppearance(MemBlock(), 0);
    } else {
      size_t length = 0;
      MemBlock file = BuildSchemeAppearance(number, &length);
      // BuildSchemeAppearance fills in length, so it has to run first; the block is then handed
      // over and not used again here.
      SetAppearance(std::move(file), length);
    }
    Picture(*canvas, name);
    std::string path = std::string(argv[1]) + "/" + FileName(number, name);
    if (!SavePng(*canvas, path)) {
      std::fprintf(stderr, "make-scheme-pictures: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace tandrel

int main(int argc, char** argv) { return tandrel::Run(argc, argv); }
