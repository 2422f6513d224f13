/*
 * Finds an image inside a section, checks its header and size once, and then answers questions
 * about single pixels straight from the section's bytes. ReadPartImage fills a PartImage that
 * keeps a pointer to its header and copies no pixels, so the section must stay in memory as long
 * as the image is used. IndexAt, ColourAt and AlphaAt work out positions from the stored row sizes
 * and check no coordinates themselves.
 */
#include "ui/look/part_image.h"

#include "base/byte_order.h"
#include "base/error.h"

namespace tandrel {

namespace {

bool ValidDepth(uint32_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

// The value of the bits-wide field of pixel x in a row (most significant bits first).
uint8_t FieldAt(const uint8_t* row, uint32_t x, uint32_t bits) {
  // A field never crosses a byte, because bits divides 8. Pixel 5 at 2 bits starts at bit 10: byte
  // 1, shift 8 - 2 - 2 = 4.
  uint32_t bit = x * bits;
  uint32_t shift = 8 - bits - (bit & 7);
  return static_cast<uint8_t>((row[bit >> 3] >> shift) & ((1u << bits) - 1));
}

}  // namespace

size_t PartRowBytes(uint32_t width, uint32_t bitsPerPixel) {
  // 33 pixels at 1 bit give (33 + 31) / 32 = 2 words, so 8 bytes.
  size_t bits = size_t{width} * bitsPerPixel;
  return ((bits + 31) / 32) * 4;
}

PartImage ReadPartImage(const uint8_t* section, size_t size, size_t offset) {
  // The offset is compared first, so that size - offset cannot wrap round.
  if (offset > size || size - offset < PartImageHeaderSize) RaiseError(ErrDataCorrupt);
  const uint8_t* header = section + offset;
  PartImage image;
  image.width = ReadU16BE(header);
  image.height = ReadU16BE(header + 2);
  image.maskKind = header[4] & 0x0F;
  image.bitsPerPixel = header[5];
  // The byte holds the count less one: 0 means 1 entry, 255 means 256.
  image.paletteCount = uint32_t{header[6]} + 1;
  image.transparentIndex = header[7];
  image.textColour = ReadU32BE(header + 8) & 0xFFFFFF;
  image.insetLeft = header[12];
  image.insetTop = header[13];
  image.insetRight = header[14];
  image.insetBottom = header[15];
  image.marginLeft = header[16];
  image.marginTop = header[17];
  image.marginRight = header[18];
  image.marginBottom = header[19];
  if (image.width == 0 || image.width > PartImageSideMax || image.height == 0 || image.height > PartImageSideMax)
    RaiseError(ErrDataCorrupt);
  if (!ValidDepth(image.bitsPerPixel)) RaiseError(ErrDataCorrupt);
  if (image.maskKind != PartMaskNone && image.maskKind != PartMaskIndex && !ValidDepth(image.maskKind))
    RaiseError(ErrDataCorrupt);
  // Nine-slice corners that overlap would be drawn twice and sampled outside.
  if (uint32_t{image.insetLeft} + image.insetRight > image.width ||
      uint32_t{image.insetTop} + image.insetBottom > image.height)
    RaiseError(ErrDataCorrupt);

  image.rowBytes = PartRowBytes(image.width, image.bitsPerPixel);
  // From 2 up the mask kind is also the mask's bits per pixel; kinds 0 and 1 have no mask rows.
  image.maskRowBytes = image.maskKind >= 2 ? PartRowBytes(image.width, image.maskKind) : 0;
  // At most 20 + 1024 + 16384 * (8192 + 8192) bytes: no overflow in size_t.
  image.size = PartImageHeaderSize + 4 * size_t{image.paletteCount} +
               size_t{image.height} * (image.rowBytes + image.maskRowBytes);
  if (image.size > size - offset) RaiseError(ErrDataCorrupt);
  image.bytes = header;
  return image;
}

uint8_t PartImage::IndexAt(uint32_t x, uint32_t y) const {
  const uint8_t* row = bytes + PartImageHeaderSize + 4 * size_t{paletteCount} + size_t{y} * rowBytes;
  return FieldAt(row, x, bitsPerPixel);
}

uint32_t PartImage::ColourAt(uint32_t x, uint32_t y) const {
  uint32_t index = IndexAt(x, y);
  // A 4-bit index of 12 in a palette of 10 entries reads entry 9.
  if (index >= paletteCount) index = paletteCount - 1;
  return ReadU32BE(bytes + PartImageHeaderSize + 4 * size_t{index}) & 0xFFFFFF;
}

uint8_t PartImage::AlphaAt(uint32_t x, uint32_t y) const {
  if (maskKind == PartMaskNone) return 255;
  if (maskKind == PartMaskIndex) return IndexAt(x, y) == transparentIndex ? 0 : 255;
  const uint8_t* row = bytes + PartImageHeaderSize + 4 * size_t{paletteCount} + size_t{height} * rowBytes +
                       size_t{y} * maskRowBytes;
  uint32_t value = FieldAt(row, x, maskKind);
  uint32_t top = (1u << maskKind) - 1;
  // Spreads the value over 0 to 255: 8 of 15 becomes 136.
  return static_cast<uint8_t>(value * 255 / top);
}

}  // namespace tandrel
