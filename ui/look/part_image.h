// Part images: the palette images of an appearance (window frames, buttons, icons).
// A 20-byte header (size, mask kind, bits per pixel, palette, text colour, nine-slice
// insets, margins), the palette, the pixel rows, then the mask rows. Reading checks
// every bound, so a located image can be sampled anywhere inside it without checks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

constexpr size_t PartImageHeaderSize = 20;
constexpr uint32_t PartImageSideMax = 16384;

// Mask kinds (the low 4 bits of byte 4).
constexpr uint8_t PartMaskNone = 0;
constexpr uint8_t PartMaskIndex = 1;  // one palette index is transparent
// 2, 4 and 8: a mask plane of that many bits per pixel, blended as alpha.

struct PartImage {
  const uint8_t* bytes = nullptr;  // the header; null for "no image"
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t maskKind = 0;
  uint8_t bitsPerPixel = 0;
  uint32_t paletteCount = 0;  // 1 to 256
  uint8_t transparentIndex = 0;
  uint32_t textColour = 0;  // 0x00RRGGBB
  uint8_t insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
  uint8_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
  size_t rowBytes = 0;
  size_t maskRowBytes = 0;
  size_t size = 0;  // every byte of the image, header to the last mask row

  explicit operator bool() const { return bytes != nullptr; }

  // The palette index stored at (x, y), which must lie inside the image.
  uint8_t IndexAt(uint32_t x, uint32_t y) const;
  // The colour of (x, y): an index at or past the palette's count is drawn as the
  // palette's last entry.
  uint32_t ColourAt(uint32_t x, uint32_t y) const;
  // Coverage of (x, y), 0 (transparent) to 255 (opaque).
  uint8_t AlphaAt(uint32_t x, uint32_t y) const;
};

// Bytes of one row of width pixels at bits per pixel (1, 2, 4 or 8): rows are padded
// to whole 32-bit words.
size_t PartRowBytes(uint32_t width, uint32_t bitsPerPixel);

// The image at offset inside a section of size bytes. Raises ErrDataCorrupt when the
// header or any of its rows lies outside the section, when width or height is 0 or
// over 16384, when the bits per pixel are not 1, 2, 4 or 8, when the mask kind is not
// 0, 1, 2, 4 or 8, or when the nine-slice insets do not fit the image (left + right
// over the width, top + bottom over the height).
PartImage ReadPartImage(const uint8_t* section, size_t size, size_t offset);

}  // namespace tandrel
