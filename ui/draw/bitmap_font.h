// Bitmap fonts in the "%FNT" format: faces, each with strikes at a few pixel sizes,
// each strike a table of one-bit glyph images for the byte codes of Windows-1252.
// A font is immutable once read, and every width is a pure function of its data, so
// text layout is tested without pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tandrel {

// The file layout (big-endian numbers).
constexpr uint32_t FontMagic = 0x25464E54;  // "%FNT"
constexpr uint16_t FontVersion = 1;
constexpr size_t FontShortNameAt = 8;
constexpr size_t FontTotalSizeAt = 40;
constexpr size_t FontFaceCountAt = 55;
constexpr size_t FontFaceTableAt = 56;
constexpr size_t FontFaceEntryBytes = 40;
constexpr size_t FontFaceNameAt = 8;   // within a face entry: PString, 32 bytes
constexpr size_t FontSizeEntryBytes = 8;
constexpr size_t FontStrikeHeaderBytes = 16;
constexpr size_t FontStrikeLastCodeAt = 14;
constexpr size_t FontGlyphRecordBytes = 12;

constexpr uint8_t CharReturn = 13;
constexpr uint8_t CharTab = 9;
constexpr uint8_t CharEllipsis = 0x85;

// One glyph as it is drawn and measured: the substitute glyph already stands in for
// codes above the strike's last and for glyphs without advance.
struct FontGlyph {
  uint32_t bitmapOffset = 0;  // from the start of the font data
  uint8_t width = 0;          // bitmap width in pixels; rows are (width + 7) / 8 bytes
  uint8_t height = 0;         // bitmap rows
  uint8_t xOffset = 0;        // from the pen position
  uint8_t yOffset = 0;        // from the top of the line
  uint8_t advance = 0;
};

struct BitmapFont;

// One face at one size.
struct FontStrike {
  const BitmapFont* font = nullptr;
  uint8_t size = 0;
  uint8_t ascent = 0;
  uint8_t descent = 0;
  uint16_t lastCode = 0;
  std::array<FontGlyph, 256> glyphs{};  // by byte code, substitution applied

  const FontGlyph& Glyph(uint8_t code) const { return glyphs[code]; }
  int32_t Advance(uint8_t code) const { return glyphs[code].advance; }
  int32_t LineHeight() const { return int32_t{ascent} + descent; }
};

struct FontFace {
  std::array<uint8_t, 32> name{};  // PString
  std::vector<FontStrike> strikes;  // ascending sizes, at least one
};

struct BitmapFont {
  std::vector<uint8_t> data;  // the whole font, up to its total size
  std::array<uint8_t, 32> shortName{};  // PString
  std::vector<FontFace> faces;  // at least one; face 0 is the default

  BitmapFont() = default;
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;
};

using OwnedBitmapFont = std::unique_ptr<const BitmapFont>;

// Reads a font from bytes the caller keeps nothing of (they are copied). Every
// count, offset and bitmap is checked against both the font's own total size and the
// bytes given. Raises ErrDataFormat for another magic, ErrDataVersion for another
// version, ErrDataCorrupt for anything out of bounds or out of order, ErrMemFull.
OwnedBitmapFont BitmapFontRead(std::span<const uint8_t> bytes);

// The face of that name (a PString), or face 0 when there is no name or none matches.
const FontFace& BitmapFontFace(const BitmapFont& font, const uint8_t* name);
// The first strike whose size is at least the size asked, else the largest.
const FontStrike& FontFaceStrike(const FontFace& face, uint32_t size);

// The rows of a glyph's bitmap inside the font data.
inline const uint8_t* FontGlyphBits(const FontStrike& strike, const FontGlyph& glyph) {
  return strike.font->data.data() + glyph.bitmapOffset;
}

}  // namespace tandrel
