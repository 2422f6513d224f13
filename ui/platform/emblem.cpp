/*
 * Picks or makes the emblem image for a requested pixel size. A size found in the bitmap table is
 * copied as it is, a size between two entries is averaged down from the next larger one, and a
 * size above the table falls back to the last entry.
 */
#include "ui/platform/emblem.h"

#include <algorithm>

#include "ui/platform/emblem_data.h"

namespace tandrel {

namespace {

// Averages the source down to size x size, weighting each source pixel by the part
// of it under the target pixel and its colour by its alpha, so edges stay clean.
TrayImage Shrink(const EmblemBitmap& source, uint32_t size) {
  TrayImage image;
  image.width = image.height = size;
  image.argb.resize(size_t(size) * size);
  // Source pixels per target pixel, from 48 down to 40 for instance 1.2: target column 1 then
  // spans 1.2 to 2.4 and takes 0.8 of source column 1 and 0.4 of column 2.
  const double step = double(source.size) / size;
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) {
      double sum[4] = {}, area = 0;
      const double top = y * step, bottom = top + step, left = x * step, right = left + step;
      for (uint32_t sy = uint32_t(top); sy < source.size && sy < bottom; ++sy) {
        const double h = std::min<double>(sy + 1, bottom) - std::max<double>(sy, top);
        for (uint32_t sx = uint32_t(left); sx < source.size && sx < right; ++sx) {
          const double w = (std::min<double>(sx + 1, right) - std::max<double>(sx, left)) * h;
          const uint32_t pixel = source.argb[size_t(sy) * source.size + sx];
          const double alpha = (pixel >> 24) / 255.0;
          sum[0] += w * alpha;
          for (int c = 1; c < 4; ++c) sum[c] += w * alpha * ((pixel >> (24 - 8 * c)) & 0xFF);
          area += w;
        }
      }
      const double alpha = area > 0 ? sum[0] / area : 0;
      uint32_t word = uint32_t(alpha * 255 + 0.5) << 24;
      if (sum[0] > 0)
        for (int c = 1; c < 4; ++c) word |= uint32_t(sum[c] / sum[0] + 0.5) << (24 - 8 * c);
      image.argb[size_t(y) * size + x] = word;
    }
  return image;
}

}  // namespace

TrayImage EmblemImage(uint32_t size) {
  if (size == 0) return TrayImage{};
  for (const EmblemBitmap& bitmap : EmblemBitmaps) {
    // The first entry large enough wins, so the table has to run from small to large.
    if (bitmap.size < size) continue;
    if (bitmap.size > size) return Shrink(bitmap, size);
    TrayImage image;
    image.width = image.height = size;
    image.argb.assign(bitmap.argb, bitmap.argb + size_t(size) * size);
    return image;
  }
  return EmblemImage(EmblemBitmaps[EmblemBitmapCount - 1].size);
}

}  // namespace tandrel
