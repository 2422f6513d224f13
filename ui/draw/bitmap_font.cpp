#include "ui/draw/bitmap_font.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/byte_order.h"
#include "base/error.h"

namespace tandrel {

namespace {

// The bytes of the font that offsets may point into: its own total size, which must
// not claim more than was given.
struct FontBytes {
  const uint8_t* data;
  size_t limit;

  // Raises ErrDataCorrupt unless [offset, offset + length) lies inside.
  const uint8_t* At(uint64_t offset, uint64_t length) const {
    if (offset > limit || length > limit - offset) RaiseError(ErrDataCorrupt);
    return data + offset;
  }
};

// A 32-byte PString field: its length must leave it inside the field.
std::array<uint8_t, 32> ReadName(const uint8_t* field) {
  if (field[0] > 31) RaiseError(ErrDataCorrupt);
  std::array<uint8_t, 32> name{};
  std::memcpy(name.data(), field, 32);
  return name;
}

FontStrike ReadStrike(const FontBytes& bytes, const BitmapFont* font, uint8_t size, uint32_t offset) {
  const uint8_t* header = bytes.At(offset, FontStrikeHeaderBytes);
  FontStrike strike;
  strike.font = font;
  strike.size = size;
  strike.ascent = header[0];
  strike.descent = header[1];
  strike.lastCode = ReadU16BE(header + FontStrikeLastCodeAt);
  uint64_t count = uint64_t{strike.lastCode} + 1;
  const uint8_t* records = bytes.At(uint64_t{offset} + FontStrikeHeaderBytes, count * FontGlyphRecordBytes);

  // Every record is checked, also those of codes a byte can never reach.
  std::vector<FontGlyph> table(count);
  for (uint64_t code = 0; code < count; ++code) {
    const uint8_t* record = records + code * FontGlyphRecordBytes;
    FontGlyph& glyph = table[code];
    glyph.bitmapOffset = ReadU32BE(record);
    glyph.width = record[4];
    glyph.height = record[5];
    glyph.xOffset = record[6];
    glyph.yOffset = record[7];
    glyph.advance = record[8];
    bytes.At(glyph.bitmapOffset, uint64_t{glyph.height} * ((glyph.width + 7) / 8));
  }

  // Resolved once, so measuring and drawing never look twice: codes above the last
  // and glyphs without advance become glyph 0; a carriage return is nothing at all.
  for (uint32_t code = 0; code < 256; ++code) {
    if (code == CharReturn) {
      strike.glyphs[code] = FontGlyph{};
      continue;
    }
    const FontGlyph& own = code < count ? table[code] : table[0];
    strike.glyphs[code] = own.advance == 0 ? table[0] : own;
  }
  return strike;
}

}  // namespace

OwnedBitmapFont BitmapFontRead(std::span<const uint8_t> input) {
  if (input.size() < FontFaceTableAt) {
    if (input.size() >= 4 && ReadU32BE(input.data()) != FontMagic) RaiseError(ErrDataFormat);
    RaiseError(ErrDataCorrupt);
  }
  if (ReadU32BE(input.data()) != FontMagic) RaiseError(ErrDataFormat);
  if (ReadU16BE(input.data() + 4) != FontVersion) RaiseError(ErrDataVersion);
  uint32_t totalSize = ReadU32BE(input.data() + FontTotalSizeAt);
  if (totalSize < FontFaceTableAt || totalSize > input.size()) RaiseError(ErrDataCorrupt);

  std::unique_ptr<BitmapFont> font(new (std::nothrow) BitmapFont);
  if (!font) RaiseError(ErrMemFull);
  try {
    font->data.assign(input.begin(), input.begin() + totalSize);
  } catch (const std::bad_alloc&) {
    RaiseError(ErrMemFull);
  }
  FontBytes bytes{font->data.data(), font->data.size()};
  font->shortName = ReadName(bytes.data + FontShortNameAt);

  uint32_t faceCount = bytes.data[FontFaceCountAt];
  if (faceCount == 0) RaiseError(ErrDataCorrupt);
  const uint8_t* faceTable = bytes.At(FontFaceTableAt, uint64_t{faceCount} * FontFaceEntryBytes);
  font->faces.resize(faceCount);
  for (uint32_t f = 0; f < faceCount; ++f) {
    const uint8_t* entry = faceTable + f * FontFaceEntryBytes;
    FontFace& face = font->faces[f];
    face.name = ReadName(entry + FontFaceNameAt);
    uint32_t sizeCount = entry[5];
    if (sizeCount == 0) RaiseError(ErrDataCorrupt);
    const uint8_t* sizes = bytes.At(ReadU32BE(entry), uint64_t{sizeCount} * FontSizeEntryBytes);
    for (uint32_t s = 0; s < sizeCount; ++s) {
      const uint8_t* sizeEntry = sizes + s * FontSizeEntryBytes;
      uint8_t size = sizeEntry[3];
      // The lookup takes the first size that is large enough, so the order matters.
      if (!face.strikes.empty() && size <= face.strikes.back().size) RaiseError(ErrDataCorrupt);
      face.strikes.push_back(ReadStrike(bytes, font.get(), size, ReadU32BE(sizeEntry + 4)));
    }
  }
  return OwnedBitmapFont(font.release());
}

const FontFace& BitmapFontFace(const BitmapFont& font, const uint8_t* name) {
  if (name && name[0] != 0) {
    for (const FontFace& face : font.faces) {
      if (face.name[0] == name[0] && std::memcmp(face.name.data() + 1, name + 1, name[0]) == 0) return face;
    }
  }
  return font.faces[0];
}

const FontStrike& FontFaceStrike(const FontFace& face, uint32_t size) {
  for (const FontStrike& strike : face.strikes) {
    if (strike.size >= size) return strike;
  }
  return face.strikes.back();
}

}  // namespace tandrel
