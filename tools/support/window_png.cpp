/*
 * Flattens a window of the in-memory screen into packed RGB bytes and has libpng write them,
 * returning false on failure.
 */
#include "tools/support/window_png.h"

#include <png.h>

namespace tandrel {

bool WritePngRgb(const std::vector<uint8_t>& rgb, int32_t width, int32_t height, const std::string& path) {
  // The signs are checked before the casts, which would turn a negative into a huge size; 2 x 3
  // pixels need exactly 18 bytes.
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
    return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 means rows follow each other without padding.
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool SaveScreenWindowPng(const MemoryScreen& screen, BackendWindowId id, const std::string& path) {
  const MemoryScreen::MemoryWindow* w = screen.Find(id);
  if (!w) return false;
  const int32_t width = RectWidth(w->rect), height = RectHeight(w->rect);
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = screen.PixelAt(id, x, y);
      // The casts keep the low byte: 0x123456 gives 0x12, 0x34, 0x56; bits above 23 are dropped.
      rgb.push_back(static_cast<uint8_t>(c >> 16));
      rgb.push_back(static_cast<uint8_t>(c >> 8));
      rgb.push_back(static_cast<uint8_t>(c));
    }
  return WritePngRgb(rgb, width, height, path);
}

}  // namespace tandrel
