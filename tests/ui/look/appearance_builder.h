// Appearance files written in a test: a header with its section table, then the
// sections given, each at a multiple of 4; and part images of any depth and mask.
#pragma once

#include <cstdint>
#include <vector>

#include "base/byte_order.h"
#include "ui/look/appearance_file.h"

namespace tandrel::look_test {

using Bytes = std::vector<uint8_t>;

// The defaults describe a valid 2 by 2 image without a mask, so a test can spoil one field and
// know what is refused. The values are written as given, without any check. The palette needs at
// least one colour, because the file stores its count less one.
struct PartSpec {
  uint16_t width = 2;
  uint16_t height = 2;
  uint8_t maskKind = 0;
  uint8_t bits = 8;
  std::vector<uint32_t> palette = {0x000000};
  uint8_t transparent = 0;
  uint32_t textColour = 0;
  uint8_t insets[4] = {0, 0, 0, 0};
  uint8_t margins[4] = {0, 0, 0, 0};
  std::vector<uint8_t> pixels;  // one index per pixel, row by row; zeros when short
  std::vector<uint8_t> mask;    // one mask value per pixel (in the mask's own bits)
};

// Packs fields from the high bit down: with 4 bits, x = 0 goes to the high half of the byte and x
// = 1 to the low half. The value is ORed in, so the bits must still be 0, and a field must lie
// within one byte, which holds for widths of 1, 2, 4 and 8.
inline void PutField(Bytes& bytes, size_t rowStart, uint32_t x, uint32_t bits, uint32_t value) {
  uint32_t bit = x * bits;
  bytes[rowStart + bit / 8] |= static_cast<uint8_t>((value & ((1u << bits) - 1)) << (8 - bits - bit % 8));
}

// Rows are padded to a multiple of 4 bytes: 5 pixels of 8 bits are 40 bits and take 8 bytes.
inline size_t RowBytesOf(uint32_t width, uint32_t bits) { return ((size_t{width} * bits + 31) / 32) * 4; }

// The layout is a 20-byte header, the palette at 4 bytes a colour, the pixel rows and then the
// mask rows.
inline Bytes PartBytes(const PartSpec& spec) {
  size_t rowBytes = RowBytesOf(spec.width, spec.bits);
  // From 2 up the mask kind is also the number of bits per mask value. Kinds 0 and 1 add no mask
  // rows.
  size_t maskRowBytes = spec.maskKind >= 2 ? RowBytesOf(spec.width, spec.maskKind) : 0;
  // Zeroed because PutField only sets bits, and because pixels missing from the spec count as 0.
  Bytes bytes(20 + 4 * spec.palette.size() + spec.height * (rowBytes + maskRowBytes), 0);
  WriteU16BE(bytes.data(), spec.width);
  WriteU16BE(bytes.data() + 2, spec.height);
  bytes[4] = spec.maskKind;
  bytes[5] = spec.bits;
  bytes[6] = static_cast<uint8_t>(spec.palette.size() - 1);
  bytes[7] = spec.transparent;
  WriteU32BE(bytes.data() + 8, spec.textColour);
  for (int i = 0; i < 4; ++i) bytes[12 + i] = spec.insets[i], bytes[16 + i] = spec.margins[i];
  for (size_t i = 0; i < spec.palette.size(); ++i) WriteU32BE(bytes.data() + 20 + 4 * i, spec.palette[i]);
  size_t pixels = 20 + 4 * spec.palette.size();
  size_t mask = pixels + spec.height * rowBytes;
  for (uint32_t y = 0; y < spec.height; ++y)
    for (uint32_t x = 0; x < spec.width; ++x) {
      size_t i = size_t{y} * spec.width + x;
      // Without pixels in the spec nothing is packed, which lets a test write a depth that
      // PutField cannot handle, such as 3 or 16.
      if (i < spec.pixels.size()) PutField(bytes, pixels + y * rowBytes, x, spec.bits, spec.pixels[i]);
      if (maskRowBytes && i < spec.mask.size()) PutField(bytes, mask + y * maskRowBytes, x, spec.maskKind, spec.mask[i]);
    }
  return bytes;
}

// A parts section: the 64-byte header, 512 slots, then the images at the slots given.
inline Bytes PartsSection(const std::vector<std::pair<uint32_t, Bytes>>& images) {
  Bytes section(AppearancePartsSectionMin, 0);
  for (const auto& [slot, image] : images) {
    while (section.size() % 4) section.push_back(0);
    // Offsets count from the start of the section. The size is taken after the padding and before
    // the image is added, so it is where the image begins. The slot must be below 512, or the
    // write would land past the table.
    WriteU32BE(section.data() + AppearancePartsHeaderSize + 4 * slot, static_cast<uint32_t>(section.size()));
    section.insert(section.end(), image.begin(), image.end());
  }
  return section;
}

// An icon section: 192 entries, then the small and large images given.
inline Bytes IconSection(const std::vector<std::pair<uint32_t, std::pair<Bytes, Bytes>>>& icons) {
  Bytes section(AppearanceIconSectionMin, 0);
  for (const auto& [number, images] : icons) {
    for (int large = 0; large < 2; ++large) {
      const Bytes& image = large ? images.second : images.first;
      // A size that is not given keeps the offset 0 in its entry.
      if (image.empty()) continue;
      while (section.size() % 4) section.push_back(0);
      // Each entry holds the small image's offset first and the large one's 4 bytes later.
      WriteU32BE(section.data() + AppearanceIconEntrySize * number + 4 * large, static_cast<uint32_t>(section.size()));
      section.insert(section.end(), image.begin(), image.end());
    }
  }
  return section;
}

inline Bytes ColourSection(uint32_t fill, const std::vector<std::pair<uint32_t, uint32_t>>& entries = {}) {
  Bytes section(AppearanceColourSectionSize, 0);
  for (size_t entry = 0; entry < AppearanceColourCount; ++entry) WriteU32BE(section.data() + 4 * entry, fill);
  // Written after the fill, so these replace it; if an entry is given twice, the later value
  // stays.
  for (auto [entry, value] : entries) WriteU32BE(section.data() + 4 * entry, value);
  return section;
}

// A section left empty is absent from the file.
struct FileSpec {
  Bytes parts;
  Bytes colours;
  Bytes icons;
  uint32_t platform = 0;
};

// The header comes first and is filled in as the sections are appended, since their offsets are
// known only then.
inline Bytes AppearanceBytes(const FileSpec& spec) {
  Bytes file(AppearanceHeaderSize, 0);
  WriteU32BE(file.data(), AppearanceMagic);
  WriteU16BE(file.data() + AppearanceVersionAt, AppearanceVersion);
  WriteU32BE(file.data() + AppearancePlatformAt, spec.platform);
  auto add = [&](size_t at, const Bytes& section) {
    // Leaves both the offset and the size in the header at 0.
    if (section.empty()) return;
    while (file.size() % 4) file.push_back(0);
    WriteU32BE(file.data() + at, static_cast<uint32_t>(file.size()));
    // Records the section's own length; padding added before the next section is not part of it.
    WriteU32BE(file.data() + at + 4, static_cast<uint32_t>(section.size()));
    file.insert(file.end(), section.begin(), section.end());
  };
  add(AppearanceColoursAt, spec.colours);
  add(AppearancePartsAt, spec.parts);
  add(AppearanceIconsAt, spec.icons);
  return file;
}

}  // namespace tandrel::look_test
