#include "tools/make-builtin-fonts/font_builder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "ui/draw/bitmap_font.h"

namespace tandrel {

namespace {

constexpr const char* DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* LiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* Fixed7x13 = "/usr/share/fonts/X11/misc/7x13.pcf.gz";
constexpr const char* Fixed6x13 = "/usr/share/fonts/X11/misc/6x13.pcf.gz";
constexpr const char* Terminus16 = "/usr/share/fonts/X11/misc/ter-u16n_unicode.pcf.gz";

// Windows-1252 0x80 to 0x9F; 0 where the code page leaves a code undefined.
constexpr uint32_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The pictures on the codes below 0x20, each with a second choice for fonts that
// lack the first.
struct SpecialCode {
  uint8_t code;
  uint32_t first, second;
};
constexpr SpecialCode SpecialCodes[] = {
    {0x11, 0x2302, 0x2302},  // house
    {0x12, 0x2713, 0},       // check mark; drawn here where the font has none
    {0x13, 0x25C6, 0x2666},  // diamond
    {0x19, 0x221E, 0x221E},  // infinity
    {0x1A, 0x03C0, 0x03C0},  // pi
    {0x1B, 0x0394, 0x2206},  // capital delta
    {0x1C, 0x2260, 0x2260},  // not equal
    {0x1D, 0x2248, 0x2248},  // approximately equal
    {0x1E, 0x2264, 0x2264},  // less or equal
    {0x1F, 0x2265, 0x2265},  // greater or equal
};

// The program's emblem, a speech bubble, drawn here in three sizes; its tail ends
// one row below the baseline.
const char* const EmblemLarge[] = {
    "..#######..", ".#########.", "###########", "##.##.##.##", "###########",
    ".#########.", "..###......", "..##.......", "..#........",
};
const char* const EmblemMedium[] = {
    ".#####.", "#######", "#.#.#.#", "#######", ".#####.", ".##....", ".#.....",
};
const char* const EmblemSmall[] = {
    ".###.", "#####", "#.#.#", "#####", ".###.", ".#...", "#....",
};

// Check marks for the fixed-width fonts, whose sources have none.
const char* const CheckLarge[] = {
    "......#", ".....##", "#...##.", "##.##..", ".###...", "..#....",
};
const char* const CheckSmall[] = {
    ".....#", "....##", "#..##.", "##.#..", ".###..", "..#...",
};

struct Art {
  const char* const* rows;
  int count;
};

// A glyph as the tool shapes it: ink in a box placed relative to the pen position
// and the top of the line.
struct Glyph {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> ink;  // width * height, 1 for ink
  int advance = 0;

  bool At(int x, int y) const { return ink[size_t(y) * width + x] != 0; }
};

struct Source {
  const char* path;
  int pixelSize;       // outline fonts: the size to render at; 0 for bitmap fonts
  bool linearAdvance;  // advances from the unhinted outline, rounded
  // DejaVu's own instructions give even stems at one bit; Liberation's do not, and
  // FreeType's automatic hinter draws it more calmly.
  FT_Int32 hinting = FT_LOAD_TARGET_MONO;
  FT_Face face = nullptr;
};

struct StrikeSpec {
  uint8_t size;
  uint8_t ascent, descent;
  int baselineRow;    // the row of the line where the baseline lies
  int fixedAdvance;   // 0 for a proportional strike
  int tabAdvance;
  Art emblem;
  std::vector<Source*> sources;  // the first that has a character draws it
};

struct FontSpec {
  const char* arrayName;
  const char* shortName;
  std::vector<StrikeSpec> strikes;
};

FT_Library library = nullptr;
int clippedPixels = 0;

Glyph FromArt(const Art& art, int baselineRow, int advance) {
  Glyph glyph;
  glyph.width = int(std::strlen(art.rows[0]));
  glyph.height = art.count;
  glyph.ink.resize(size_t(glyph.width) * glyph.height);
  for (int y = 0; y < art.count; ++y)
    for (int x = 0; x < glyph.width; ++x) glyph.ink[size_t(y) * glyph.width + x] = art.rows[y][x] == '#';
  glyph.left = (advance - glyph.width) / 2;
  glyph.top = baselineRow + 2 - art.count;  // the tail reaches a row below the baseline
  glyph.advance = advance;
  return glyph;
}

// The substitute glyph of the fixed-width fonts: an empty box of capital height.
Glyph Box(int baselineRow, int advance) {
  Glyph glyph;
  glyph.width = advance - 2;
  glyph.height = 9;
  glyph.ink.assign(size_t(glyph.width) * glyph.height, 0);
  for (int y = 0; y < glyph.height; ++y)
    for (int x = 0; x < glyph.width; ++x)
      glyph.ink[size_t(y) * glyph.width + x] = y == 0 || y == glyph.height - 1 || x == 0 || x == glyph.width - 1;
  glyph.left = 1;
  glyph.top = baselineRow - glyph.height;
  glyph.advance = advance;
  return glyph;
}

// Renders a character with one-bit hinting; false when the source lacks it.
bool Render(Source& source, uint32_t codePoint, int baselineRow, Glyph* glyph, int* hintedAdvance) {
  FT_UInt index = FT_Get_Char_Index(source.face, codePoint);
  if (index == 0) return false;
  FT_Int32 flags = source.pixelSize ? FT_LOAD_RENDER | source.hinting : FT_LOAD_RENDER | FT_LOAD_MONOCHROME;
  if (FT_Load_Glyph(source.face, index, flags) != 0) return false;
  FT_GlyphSlot slot = source.face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.rows > 0) return false;
  glyph->width = int(bitmap.width);
  glyph->height = int(bitmap.rows);
  glyph->ink.assign(size_t(glyph->width) * glyph->height, 0);
  for (int y = 0; y < glyph->height; ++y) {
    const uint8_t* row = bitmap.buffer + y * bitmap.pitch;
    for (int x = 0; x < glyph->width; ++x) glyph->ink[size_t(y) * glyph->width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
  glyph->left = slot->bitmap_left;
  glyph->top = baselineRow - slot->bitmap_top;
  *hintedAdvance = int(slot->advance.x >> 6);
  glyph->advance = source.linearAdvance ? int(std::lround(slot->linearHoriAdvance / 65536.0)) : *hintedAdvance;
  return true;
}

// Moves a glyph's ink inside its cell (the advance by the line height) where it can,
// and cuts what still sticks out, so no glyph ever inks its neighbour's cell.
void FitIntoCell(Glyph* glyph, int lineHeight, uint8_t code) {
  if (glyph->left < 0) glyph->left = 0;
  if (glyph->left + glyph->width > glyph->advance) glyph->left = std::max(0, glyph->advance - glyph->width);
  Glyph fitted = *glyph;
  int cut = 0;
  for (int y = 0; y < glyph->height; ++y) {
    for (int x = 0; x < glyph->width; ++x) {
      int cellX = glyph->left + x, cellY = glyph->top + y;
      bool inside = cellX >= 0 && cellX < glyph->advance && cellY >= 0 && cellY < lineHeight;
      if (!inside && glyph->At(x, y)) {
        fitted.ink[size_t(y) * glyph->width + x] = 0;
        ++cut;
      }
    }
  }
  if (cut) std::fprintf(stderr, "  code 0x%02x: %d pixels outside the cell cut\n", code, cut);
  clippedPixels += cut;
  *glyph = fitted;
}

// Shrinks the box to the ink; a glyph without ink has an empty box at 0, 0.
void TrimToInk(Glyph* glyph) {
  int minX = glyph->width, minY = glyph->height, maxX = -1, maxY = -1;
  for (int y = 0; y < glyph->height; ++y)
    for (int x = 0; x < glyph->width; ++x)
      if (glyph->At(x, y)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  Glyph trimmed;
  trimmed.advance = glyph->advance;
  if (maxX >= 0) {
    trimmed.left = glyph->left + minX;
    trimmed.top = glyph->top + minY;
    trimmed.width = maxX - minX + 1;
    trimmed.height = maxY - minY + 1;
    trimmed.ink.resize(size_t(trimmed.width) * trimmed.height);
    for (int y = 0; y < trimmed.height; ++y)
      for (int x = 0; x < trimmed.width; ++x)
        trimmed.ink[size_t(y) * trimmed.width + x] = glyph->At(minX + x, minY + y);
  }
  *glyph = trimmed;
}

uint32_t CodePoint(uint8_t code) {
  if (code >= 0x80 && code < 0xA0) return Cp1252High[code - 0x80];
  return code;
}

// One glyph of a strike; advance 0 leaves the code to the substitute glyph.
Glyph MakeGlyph(const StrikeSpec& spec, uint8_t code) {
  int lineHeight = spec.ascent + spec.descent;
  Glyph glyph;
  int cell = spec.fixedAdvance;
  if (code == 0) {
    glyph = cell ? Box(spec.baselineRow, cell) : FromArt(spec.emblem, spec.baselineRow, 13);
  } else if (code == 0x10) {
    glyph = FromArt(spec.emblem, spec.baselineRow, cell ? cell : 13);
  } else if (code == CharTab) {
    glyph.advance = spec.tabAdvance;  // blank, four cells wide in the fixed-width fonts
    return glyph;
  } else if (code < 0x20 || code == 0x7F) {
    const SpecialCode* special = nullptr;
    for (const SpecialCode& s : SpecialCodes)
      if (s.code == code) special = &s;
    if (!special) return glyph;  // advance 0: drawn as the substitute (13 draws nothing)
    bool found = false;
    for (uint32_t choice : {special->first, special->second}) {
      if (choice == 0) continue;
      for (Source* source : spec.sources) {
        int hinted = 0;
        if (Render(*source, choice, spec.baselineRow, &glyph, &hinted)) {
          found = true;
          break;
        }
      }
      if (found) break;
    }
    if (!found && code == 0x12) {
      Art check = cell >= 8 ? Art{CheckLarge, int(std::size(CheckLarge))} : Art{CheckSmall, int(std::size(CheckSmall))};
      glyph = FromArt(check, spec.baselineRow, cell ? cell : 9);
      glyph.top = spec.baselineRow - check.count;  // standing on the baseline
    }
  } else {
    uint32_t codePoint = CodePoint(code);
    if (codePoint == 0) return glyph;
    bool found = false;
    for (Source* source : spec.sources) {
      int hinted = 0;
      if (Render(*source, codePoint, spec.baselineRow, &glyph, &hinted)) {
        found = true;
        // A proportional glyph hinted narrower than its rounded advance is centred
        // in the spare room.
        if (!cell && glyph.advance > hinted) glyph.left += (glyph.advance - hinted) / 2;
        break;
      }
    }
    if (!found) {
      std::fprintf(stderr, "  code 0x%02x (U+%04X): in no source, left to the substitute\n", code, codePoint);
      return Glyph{};
    }
  }
  if (cell && glyph.advance != 0 && glyph.advance != cell) {
    // From a source of another width: centred in the cell.
    glyph.left += (cell - glyph.advance) / 2;
  }
  if (cell && glyph.advance != 0) glyph.advance = cell;
  FitIntoCell(&glyph, lineHeight, code);
  TrimToInk(&glyph);
  return glyph;
}

void PutPString(uint8_t* field, const char* text) {
  size_t length = std::strlen(text);
  field[0] = uint8_t(length);
  std::memcpy(field + 1, text, length);
}

// The %FNT file of one face with its strikes.
std::vector<uint8_t> BuildFont(const FontSpec& spec) {
  size_t strikeCount = spec.strikes.size();
  size_t sizeListAt = FontFaceTableAt + FontFaceEntryBytes;
  size_t strikeBytes = FontStrikeHeaderBytes + 256 * FontGlyphRecordBytes;
  size_t firstStrikeAt = sizeListAt + strikeCount * FontSizeEntryBytes;
  std::vector<uint8_t> file(firstStrikeAt + strikeCount * strikeBytes, 0);
  WriteU32BE(&file[0], FontMagic);
  WriteU16BE(&file[4], FontVersion);
  PutPString(&file[FontShortNameAt], spec.shortName);
  file[FontFaceCountAt] = 1;
  uint8_t* face = &file[FontFaceTableAt];
  WriteU32BE(face, uint32_t(sizeListAt));
  face[5] = uint8_t(strikeCount);

  for (size_t s = 0; s < strikeCount; ++s) {
    const StrikeSpec& strikeSpec = spec.strikes[s];
    std::fprintf(stderr, "%s size %d:\n", spec.shortName, strikeSpec.size);
    size_t strikeAt = firstStrikeAt + s * strikeBytes;
    uint8_t* sizeEntry = &file[sizeListAt + s * FontSizeEntryBytes];
    sizeEntry[3] = strikeSpec.size;
    WriteU32BE(sizeEntry + 4, uint32_t(strikeAt));
    file[strikeAt] = strikeSpec.ascent;
    file[strikeAt + 1] = strikeSpec.descent;
    WriteU16BE(&file[strikeAt + FontStrikeLastCodeAt], 255);
    for (int code = 0; code < 256; ++code) {
      Glyph glyph = MakeGlyph(strikeSpec, uint8_t(code));
      size_t bitmapAt = file.size();
      size_t rowBytes = size_t(glyph.width + 7) / 8;
      file.resize(bitmapAt + rowBytes * glyph.height, 0);
      for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
          if (glyph.At(x, y)) file[bitmapAt + y * rowBytes + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
      // Once the records are written the vector may move: index, do not point.
      size_t recordAt = strikeAt + FontStrikeHeaderBytes + size_t(code) * FontGlyphRecordBytes;
      WriteU32BE(&file[recordAt], uint32_t(glyph.height ? bitmapAt : 0));
      file[recordAt + 4] = uint8_t(glyph.width);
      file[recordAt + 5] = uint8_t(glyph.height);
      file[recordAt + 6] = uint8_t(glyph.left);
      file[recordAt + 7] = uint8_t(glyph.top);
      file[recordAt + 8] = uint8_t(glyph.advance);
    }
  }
  WriteU32BE(&file[FontTotalSizeAt], uint32_t(file.size()));
  return file;
}

void WriteArray(FILE* file, const char* name, const std::vector<uint8_t>& bytes) {
  std::fprintf(file, "\nconst uint8_t %s[] = {", name);
  for (size_t i = 0; i < bytes.size(); ++i) std::fprintf(file, "%s0x%02x,", i % 16 == 0 ? "\n    " : " ", bytes[i]);
  std::fprintf(file, "\n};\nconst size_t %sLength = sizeof %s;\n", name, name);
}

bool Open(Source& source) {
  if (FT_New_Face(library, source.path, 0, &source.face) != 0) {
    std::fprintf(stderr, "cannot read %s\n", source.path);
    return false;
  }
  if (source.pixelSize) return FT_Set_Pixel_Sizes(source.face, 0, FT_UInt(source.pixelSize)) == 0;
  return source.face->num_fixed_sizes > 0 && FT_Select_Size(source.face, 0) == 0;
}

}  // namespace

int BuildBuiltinFonts(const char* outputPath) {
  for (const char* path : {DejaVuSans, LiberationSans, Fixed7x13, Fixed6x13, Terminus16}) {
    struct stat info;
    if (stat(path, &info) != 0) {
      std::fprintf(stderr, "source font missing: %s\n", path);
      return 2;
    }
  }
  if (FT_Init_FreeType(&library) != 0) return 1;
  Source dejaVu14{DejaVuSans, 14, true}, dejaVu15{DejaVuSans, 15, true};
  Source liberation15{LiberationSans, 15, true, FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT};
  Source fixed7{Fixed7x13, 0, false}, fixed6{Fixed6x13, 0, false}, terminus{Terminus16, 0, false};
  for (Source* source : {&dejaVu14, &dejaVu15, &liberation15, &fixed7, &fixed6, &terminus}) {
    if (!Open(*source)) return 1;
  }
  const Art large{EmblemLarge, int(std::size(EmblemLarge))};
  const Art medium{EmblemMedium, int(std::size(EmblemMedium))};
  const Art small{EmblemSmall, int(std::size(EmblemSmall))};
  const FontSpec fonts[] = {
      {"BuiltinRegularFontData", "reg", {{15, 15, 1, 13, 0, 16, large, {&dejaVu14}}}},
      {"BuiltinFixedFontData",
       "fix",
       {{12, 12, 1, 11, 7, 28, small, {&fixed7, &fixed6}}, {15, 15, 1, 12, 8, 32, medium, {&terminus}}}},
      {"BuiltinSecondFontData", "alt", {{15, 15, 1, 13, 0, 16, large, {&liberation15, &dejaVu15}}}},
      {"BuiltinSmallFixedFontData", "sfx", {{12, 12, 1, 11, 6, 24, small, {&fixed6}}}},
  };

  std::string temporary = std::string(outputPath) + ".part";
  FILE* file = std::fopen(temporary.c_str(), "w");
  if (!file) return 1;
  std::fprintf(file,
               "// The built-in fonts as complete %%FNT files. Generated by tools/make-builtin-fonts\n"
               "// from DejaVu Sans, Liberation Sans, misc-fixed and Terminus (licences in\n"
               "// builtin_fonts_licences.txt); do not edit.\n"
               "#include \"ui/draw/builtin_fonts_data.h\"\n\nnamespace tandrel {\n");
  for (const FontSpec& spec : fonts) WriteArray(file, spec.arrayName, BuildFont(spec));
  std::fprintf(file, "\n}  // namespace tandrel\n");
  if (std::fclose(file) != 0 || std::rename(temporary.c_str(), outputPath) != 0) return 1;
  std::fprintf(stderr, "%d pixels cut in all\n", clippedPixels);
  return 0;
}

}  // namespace tandrel
