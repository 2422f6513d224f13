// The drawing surface every view draws into: 32-bit pixels held as native words
// 0x00RRGGBB (the layout of the window surface, so a window is painted by copying
// rows), an origin added to every coordinate, a clip rectangle that cuts everything,
// and a pen colour. Right and bottom edges are exclusive everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "ui/draw/geometry.h"

namespace tandrel {

// 0x00RRGGBB.
using Colour = uint32_t;

constexpr Colour ColourRgb(uint8_t red, uint8_t green, uint8_t blue) {
  return (Colour{red} << 16) | (Colour{green} << 8) | blue;
}

// A borrowed view of an image's pixel memory. At 32 bits per pixel each pixel is a
// native word 0x00RRGGBB; images stored as the bytes pad, red, green, blue are
// converted when they are loaded.
struct PixelImage {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t bitsPerPixel = 32;
  uint32_t rowBytes = 0;
  void* pixels = nullptr;
};

constexpr int32_t CanvasSizeMax = 32767;

// The fields are read by the copy to a window and by the text drawing; change them
// only through the operations below.
struct Canvas {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t bitsPerPixel = 32;
  uint32_t rowBytes = 0;    // width * 4 rounded up to 8 for created canvases
  uint32_t* pixels = nullptr;
  bool ownsPixels = false;  // a wrapped image's memory is left alone
  Point origin;             // added to every coordinate given to the primitives
  Rect clip;                // pixel coordinates, always inside (0, 0, width, height)
  Colour pen = 0;
};

void CanvasDestroy(Canvas* canvas);

struct CanvasDeleter {
  void operator()(Canvas* canvas) const { CanvasDestroy(canvas); }
};
using OwnedCanvas = std::unique_ptr<Canvas, CanvasDeleter>;

// A canvas of its own pixel memory (whole 4096-byte pages, cleared to black), origin
// (0, 0), clip the whole area, pen black. Raises ErrInvalidValue for a zero or
// negative size, ErrLimitExceeded above CanvasSizeMax, ErrMemFull.
OwnedCanvas CanvasCreate(int32_t width, int32_t height);
// Draws straight into an image's memory, which must outlive the canvas. Raises
// ErrOutOfRange unless the image has 32 bits per pixel, ErrInvalidValue for no
// pixels, an empty or oversized image, or rows shorter than the width.
OwnedCanvas CanvasWrap(const PixelImage& image);

// Every operation below raises ErrInvalidValue for a null canvas and ErrInvalidObject
// for one that is not live (destroyed, or never made by CanvasCreate/CanvasWrap).

Point CanvasGetOrigin(const Canvas* canvas);
void CanvasSetOrigin(Canvas* canvas, int32_t x, int32_t y);
void CanvasOffsetOrigin(Canvas* canvas, int32_t dx, int32_t dy);

// The rectangle (origin coordinates) moved by the origin and clamped to the pixel
// area; an inverted result becomes empty.
void CanvasSetClip(Canvas* canvas, const Rect& rect);
// The clip in origin coordinates.
Rect CanvasGetClip(const Canvas* canvas);
// Narrows the clip to its common part with the rectangle (origin coordinates).
void CanvasIntersectClip(Canvas* canvas, const Rect& rect);

void CanvasSetColour(Canvas* canvas, Colour colour);
Colour CanvasGetColour(const Canvas* canvas);
// Appearance colour numbers are resolved by the appearance layer, which installs its
// lookup here; without one every number gives black.
using CanvasColourSource = Colour (*)(uint32_t entry);
void CanvasSetColourSource(CanvasColourSource source);
void CanvasSetColourIndex(Canvas* canvas, uint32_t entry);
// A value that carries a colour (256 and above) sets the pen; element numbers (under
// 256) leave it as it is.
void CanvasSetColourFromElement(Canvas* canvas, uint32_t element);

// The ends may come in either order; the span covers [min, max), so x2 and y2 are
// exclusive when they are the larger end. Everything is clipped.
void CanvasHLine(Canvas* canvas, int32_t x1, int32_t y, int32_t x2, Colour colour);
void CanvasVLine(Canvas* canvas, int32_t x, int32_t y1, int32_t y2, Colour colour);
void CanvasPixel(Canvas* canvas, int32_t x, int32_t y, Colour colour);

// In the pen colour. An empty or inverted rectangle draws nothing.
void CanvasFillRect(Canvas* canvas, const Rect& rect);
// Thickness 1 draws the four edges; a larger thickness fills four bands of that
// thickness, or the whole rectangle when twice the thickness reaches its width or
// height; thickness 0 (or less) draws nothing.
void CanvasFrameRect(Canvas* canvas, const Rect& rect, int32_t thickness);
// From (x1, y1) up to but not including (x2, y2), each point the top-left corner of
// a thickness x thickness pen, in the pen colour. Thickness 0 draws nothing.
void CanvasLine(Canvas* canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness);
// Even-odd fill of the polygon through the points (closed), in the pen colour: a
// pixel is filled when its centre lies inside, so a rectangle's vertices fill exactly
// that rectangle. Fewer than three points draw nothing.
void CanvasFillPolygon(Canvas* canvas, std::span<const Point> points);
// Fills the rectangle with a 32-bit pattern image repeated at multiples of its size
// in origin coordinates, so neighbouring drawings meet seamlessly; an image one pixel
// wide is a vertical colour ramp repeated down the rectangle from its top. Raises
// ErrOutOfRange for another depth, ErrInvalidValue for an empty image.
void CanvasTile(Canvas* canvas, const Rect& rect, const PixelImage& image);

// Copies the source rectangle (source pixel coordinates, cut to the source's area) to
// the target point (target origin coordinates); the target's clip cuts it. Ignores
// the source's origin and clip. The same canvas may be both.
void CanvasCopy(const Canvas* source, const Rect& sourceRect, Canvas* target, Point targetPoint);
// Copies the source rectangle (source pixel coordinates) into a raw buffer of
// width x height words whose rows are pitchBytes apart, at the target point (buffer
// coordinates), cut to the buffer. Raises ErrInvalidValue for a null buffer or a
// pitch shorter than a row.
void CanvasCopyToBuffer(const Canvas* source, const Rect& sourceRect, uint32_t* buffer, int32_t bufferWidth,
                        int32_t bufferHeight, size_t pitchBytes, Point targetPoint);
// The reverse: a rectangle of a raw buffer (buffer coordinates) to the target point
// (target origin coordinates), cut by the target's clip.
void CanvasCopyFromBuffer(const uint32_t* buffer, int32_t bufferWidth, int32_t bufferHeight, size_t pitchBytes,
                          const Rect& sourceRect, Canvas* target, Point targetPoint);

// Reads one pixel in pixel coordinates (origin and clip ignored). Raises
// ErrOutOfRange outside the canvas.
Colour CanvasPixelAt(const Canvas* canvas, int32_t x, int32_t y);
// The first word of a row, in pixel coordinates. Raises ErrOutOfRange outside.
uint32_t* CanvasRow(Canvas* canvas, int32_t y);
const uint32_t* CanvasRow(const Canvas* canvas, int32_t y);

// For the drawing code of this folder: the live canvas or a raise as above.
Canvas* CanvasChecked(Canvas* canvas);
const Canvas* CanvasChecked(const Canvas* canvas);

}  // namespace tandrel
