// Small canvases drawn as text for the tests: one character per pixel, '#' for the
// ink colour and '.' for anything else, rows joined by newlines, so a failure shows
// the picture that was drawn.
#pragma once

#include <string>

#include "ui/draw/canvas.h"

namespace tandrel::testing {

constexpr Colour Ink = 0x00123456;
constexpr Colour Paper = 0x00FFFFFF;

inline std::string Picture(const Canvas* canvas, Colour ink = Ink) {
  std::string text;
  for (int32_t y = 0; y < canvas->height; ++y) {
    for (int32_t x = 0; x < canvas->width; ++x) text += CanvasPixelAt(canvas, x, y) == ink ? '#' : '.';
    text += '\n';
  }
  return text;
}

// A canvas filled with Paper and the pen set to Ink.
inline OwnedCanvas PaperCanvas(int32_t width, int32_t height) {
  OwnedCanvas canvas = CanvasCreate(width, height);
  CanvasSetColour(canvas.get(), Paper);
  CanvasFillRect(canvas.get(), {0, 0, width, height});
  CanvasSetColour(canvas.get(), Ink);
  return canvas;
}

}  // namespace tandrel::testing
