/*
 * Reads PNG files into RGBA pixels and packs pictures into a byte form with a palette, indexed
 * pixel rows and an optional alpha mask. QuantisedPartImage reduces a picture to at most 256
 * colours by median cut, maps each visible pixel to its nearest palette entry and hands indices
 * and alpha to PackPartImage, which lays out the bytes. PackPartImage can also be called directly
 * with other depths and a ready palette.
 */
#include "icon_image.h"

#include <png.h>

#include <algorithm>
#include <array>

#include "role_table.h"

namespace tandrel::look_tool {

namespace {

struct Box {
  std::vector<std::array<uint8_t, 3>> colours;  // one per opaque-enough pixel
  // Returns the channel with the largest spread and puts that spread in range; on a tie the
  // earlier channel wins. The box must not be empty, as the extremes are dereferenced.
  int Widest(int* range) const {
    int best = 0;
    *range = -1;
    for (int c = 0; c < 3; ++c) {
      auto [low, high] = std::minmax_element(colours.begin(), colours.end(),
                                             [c](const auto& a, const auto& b) { return a[c] < b[c]; });
      int spread = (*high)[c] - (*low)[c];
      if (spread > *range) *range = spread, best = c;
    }
    return best;
  }
};

// Adding n / 2 rounds to the nearest value: 10 and 11 give (21 + 1) / 2 = 11. The box must hold at
// least one colour. The result is 0xRRGGBB.
uint32_t Average(const Box& box) {
  uint64_t sum[3] = {};
  for (const auto& colour : box.colours)
    for (int c = 0; c < 3; ++c) sum[c] += colour[c];
  uint64_t n = box.colours.size();
  return static_cast<uint32_t>(((sum[0] + n / 2) / n) << 16 | ((sum[1] + n / 2) / n) << 8 | ((sum[2] + n / 2) / n));
}

// Fills bytes from the high bits down: with 4 bits, x = 4 takes the high half of byte 2 and x = 5
// the low half. It ORs, so the target must start as zero, and bits must be 1, 2, 4 or 8 so that no
// value crosses a byte.
void PutBits(std::vector<uint8_t>& bytes, size_t rowStart, uint32_t x, uint32_t bits, uint32_t value) {
  uint32_t bit = x * bits;
  bytes[rowStart + bit / 8] |= static_cast<uint8_t>(value << (8 - bits - bit % 8));
}

// Rows are padded to 32 bits: 5 pixels of 8 bits take 8 bytes.
size_t RowBytes(uint32_t width, uint32_t bits) { return ((size_t{width} * bits + 31) / 32) * 4; }

}  // namespace

Picture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) Fail("cannot read " + path);
  image.format = PNG_FORMAT_RGBA;
  Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  // libpng writes straight into this buffer, so Rgba must be exactly four bytes in the order r, g,
  // b, a. The row stride of 0 below means rows without gaps.
  picture.pixels.resize(size_t{image.width} * image.height);
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) Fail("cannot decode " + path);
  return picture;
}

std::vector<uint8_t> PackPartImage(uint32_t width, uint32_t height, uint32_t bits, uint32_t maskBits,
                                   const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices,
                                   const std::vector<uint8_t>& alpha) {
  size_t rowBytes = RowBytes(width, bits);
  size_t maskRowBytes = maskBits ? RowBytes(width, maskBits) : 0;
  std::vector<uint8_t> bytes(20 + 4 * palette.size() + height * (rowBytes + maskRowBytes), 0);
  bytes[0] = static_cast<uint8_t>(width >> 8);
  bytes[1] = static_cast<uint8_t>(width);
  bytes[2] = static_cast<uint8_t>(height >> 8);
  bytes[3] = static_cast<uint8_t>(height);
  bytes[4] = static_cast<uint8_t>(maskBits);
  bytes[5] = static_cast<uint8_t>(bits);
  // Stored less one so that 256 colours fit in a byte; the palette must hold 1 to 256 entries.
  bytes[6] = static_cast<uint8_t>(palette.size() - 1);
  for (size_t i = 0; i < palette.size(); ++i) {
    bytes[20 + 4 * i + 1] = static_cast<uint8_t>(palette[i] >> 16);
    bytes[20 + 4 * i + 2] = static_cast<uint8_t>(palette[i] >> 8);
    bytes[20 + 4 * i + 3] = static_cast<uint8_t>(palette[i]);
  }
  size_t pixels = 20 + 4 * palette.size();
  size_t mask = pixels + height * rowBytes;
  uint32_t top = maskBits ? (1u << maskBits) - 1 : 0;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      size_t i = size_t{y} * width + x;
      PutBits(bytes, pixels + y * rowBytes, x, bits, indices[i]);
      // Scales alpha to the mask depth with rounding: at 1 bit, 127 gives 0 and 128 gives 1; at 8
      // bits the value is unchanged.
      if (maskBits) PutBits(bytes, mask + y * maskRowBytes, x, maskBits, (alpha[i] * top + 127) / 255);
    }
  }
  return bytes;
}

std::vector<uint8_t> QuantisedPartImage(const Picture& picture) {
  std::vector<Box> boxes(1);
  for (const Rgba& p : picture.pixels)
    if (p.a != 0) boxes[0].colours.push_back({p.r, p.g, p.b});
  // A fully transparent picture still needs one colour, for Widest, Average and the palette size.
  if (boxes[0].colours.empty()) boxes[0].colours.push_back({0, 0, 0});
  // Median cut: split the box with the widest channel at its median until 256 boxes.
  while (boxes.size() < 256) {
    int chosen = -1, widest = 0, channel = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      int range = 0;
      int c = boxes[i].Widest(&range);
      if (range > widest && boxes[i].colours.size() > 1) widest = range, chosen = static_cast<int>(i), channel = c;
    }
    // Every box left has a single colour, so the palette stays below 256 entries.
    if (chosen < 0) break;
    Box& box = boxes[chosen];
    std::stable_sort(box.colours.begin(), box.colours.end(),
                     [channel](const auto& a, const auto& b) { return a[channel] < b[channel]; });
    size_t half = box.colours.size() / 2;
    // Both halves get at least one pixel, since the chosen box has two or more. The box reference
    // must not be used after push_back, which may move the vector's contents.
    Box upper;
    upper.colours.assign(box.colours.begin() + half, box.colours.end());
    box.colours.resize(half);
    boxes.push_back(std::move(upper));
  }
  std::vector<uint32_t> palette;
  for (const Box& box : boxes) {
    uint32_t colour = Average(box);
    // Different boxes can average to the same colour, which is stored once.
    if (std::find(palette.begin(), palette.end(), colour) == palette.end()) palette.push_back(colour);
  }
  std::vector<uint8_t> indices(picture.pixels.size(), 0);
  std::vector<uint8_t> alpha(picture.pixels.size(), 0);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const Rgba& p = picture.pixels[i];
    alpha[i] = p.a;
    if (p.a == 0) continue;
    int best = -1;
    for (size_t k = 0; k < palette.size(); ++k) {
      int dr = p.r - static_cast<int>(palette[k] >> 16 & 0xFF);
      int dg = p.g - static_cast<int>(palette[k] >> 8 & 0xFF);
      int db = p.b - static_cast<int>(palette[k] & 0xFF);
      // Weighted squared distance, with green counting most: a difference of 10 costs 400 in
      // green, 300 in red and 200 in blue. The earlier entry wins a tie.
      int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (best < 0 || d < best) best = d, indices[i] = static_cast<uint8_t>(k);
    }
  }
  return PackPartImage(picture.width, picture.height, 8, 8, palette, indices, alpha);
}

}  // namespace tandrel::look_tool
