// make-builtin-appearance SOURCE_ROOT OUTPUT.cpp [ICON_THEME]
//
// Makes ui/look/builtin_appearance_data.cpp, every piece of the built-in appearance:
//   - the colour table and the 15 colour schemes, from the role table (roles.txt) and
//     each scheme's key colours (schemes.txt), fitted to the scheme's exact count of
//     distinct colours;
//   - the small widget images and the program's emblem, from the text art (art.txt),
//     kept in colour-table entries so that the schemes recolour them;
//   - the alert, file and volume icons from the Tango icon theme (public domain;
//     Debian's tango-icon-theme, /usr/share/icons/Tango unless ICON_THEME is given),
//     quantised to 256 colours with an alpha plane;
//   - the status light, a shaded disc of 16 neutral shades.
// The same sources always give the same bytes; a test checks the checked-in file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "art_file.h"
#include "icon_image.h"
#include "role_table.h"

namespace tandrel::look_tool {

namespace {

constexpr char Description[] =
    "Tandrel's own look: calm dark grey panels, clear white text and gentle blue accents, drawn by the program itself.";

struct IconSource {
  int number;
  const char* path;  // under the theme's size folder, without ".png"
};

// Icons 1 to 3 are the alerts' (error, note, caution); the rest are the file types'
// and the volumes' of the file chooser.
constexpr IconSource Icons[] = {
    {1, "status/dialog-error"},
    {2, "status/dialog-information"},
    {3, "status/dialog-warning"},
    {10, "mimetypes/application-x-executable"},
    {11, "emblems/emblem-system"},
    {12, "mimetypes/binary"},
    {16, "emblems/emblem-symbolic-link"},
    {17, "mimetypes/empty"},
    {18, "mimetypes/text-x-generic"},
    {19, "mimetypes/image-x-generic"},
    {20, "mimetypes/audio-x-generic"},
    {21, "mimetypes/video-x-generic"},
    {22, "mimetypes/font-x-generic"},
    {23, "mimetypes/package-x-generic"},
    {24, "status/image-missing"},
    {40, "places/folder"},
    {43, "places/folder-remote"},
    {44, "status/folder-drag-accept"},
    {60, "devices/media-flash"},
    {61, "devices/drive-harddisk"},
    {63, "devices/drive-optical"},
};

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void Align4(std::vector<uint8_t>& bytes) {
  while (bytes.size() % 4) bytes.push_back(0);
}

std::vector<uint8_t> StatusLight() {
  // A disc lit from the upper left, in 16 grey shades that the light's tint colours.
  constexpr int Size = 16, Shades = 16, Sub = 8;
  std::vector<uint32_t> palette;
  for (int i = 0; i < Shades; ++i) {
    uint32_t grey = static_cast<uint32_t>(36 + i * (236 - 36) / (Shades - 1));
    palette.push_back(grey << 16 | grey << 8 | grey);
  }
  std::vector<uint8_t> indices(Size * Size), alpha(Size * Size);
  for (int y = 0; y < Size; ++y) {
    for (int x = 0; x < Size; ++x) {
      int inside = 0;
      for (int sy = 0; sy < Sub; ++sy)
        for (int sx = 0; sx < Sub; ++sx) {
          double px = x + (sx + 0.5) / Sub - 8, py = y + (sy + 0.5) / Sub - 8;
          if (px * px + py * py <= 6.6 * 6.6) ++inside;
        }
      double px = (x + 0.5 - 8) / 6.6, py = (y + 0.5 - 8) / 6.6;
      double r2 = std::min(1.0, px * px + py * py);
      double z = std::sqrt(1 - r2);
      double light = std::max(0.0, (-0.45 * px - 0.55 * py + 0.70 * z));
      double glint = std::pow(std::max(0.0, -0.35 * px - 0.45 * py + 0.82 * z), 24);
      double shade = std::clamp(0.30 + 0.55 * light + 0.5 * glint, 0.0, 1.0);
      indices[y * Size + x] = static_cast<uint8_t>(std::lround(shade * (Shades - 1)));
      alpha[y * Size + x] = static_cast<uint8_t>((inside * 255 + Sub * Sub / 2) / (Sub * Sub));
    }
  }
  return PackPartImage(Size, Size, 4, 8, palette, indices, alpha);
}

std::vector<uint8_t> ColourSection(const std::array<Rgb, EntryCount>& table) {
  std::vector<uint8_t> bytes(4 * EntryCount, 0);
  for (int entry = 0; entry < EntryCount; ++entry) PutU32(bytes, 4 * entry, table[entry]);
  return bytes;
}

std::vector<uint8_t> CompactScheme(const std::array<Rgb, EntryCount>& table) {
  std::vector<Rgb> values;
  std::vector<uint8_t> indexes;
  for (Rgb value : table) {
    auto found = std::find(values.begin(), values.end(), value);
    if (found == values.end()) found = values.insert(values.end(), value);
    indexes.push_back(static_cast<uint8_t>(found - values.begin()));
  }
  if (values.size() > 255) Fail("a scheme of more than 255 colours");
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(values.size()), static_cast<uint8_t>(EntryCount)};
  for (Rgb value : values) {
    bytes.push_back(static_cast<uint8_t>(value >> 16));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
  }
  bytes.insert(bytes.end(), indexes.begin(), indexes.end());
  return bytes;
}

std::vector<uint8_t> BuiltinFile(const std::array<Rgb, EntryCount>& table, const std::string& theme) {
  std::vector<uint8_t> file(136, 0);
  PutU32(file, 0, 0x254C4F4B);
  file[4] = 0;
  file[5] = 1;
  for (int at = 124; at < 128; ++at) file[at] = 1;

  size_t infoAt = file.size();
  std::string name = "Standard";
  if (sizeof Description - 1 != 113) Fail("the description must be 113 characters, not " + std::to_string(sizeof Description - 1));
  file.push_back(static_cast<uint8_t>(name.size()));
  file.insert(file.end(), name.begin(), name.end());
  file.push_back(static_cast<uint8_t>(sizeof Description - 1));
  file.insert(file.end(), Description, Description + sizeof Description - 1);
  PutU32(file, 44, static_cast<uint32_t>(infoAt));
  PutU32(file, 48, static_cast<uint32_t>(file.size() - infoAt));
  Align4(file);

  size_t coloursAt = file.size();
  std::vector<uint8_t> colours = ColourSection(table);
  file.insert(file.end(), colours.begin(), colours.end());
  PutU32(file, 60, static_cast<uint32_t>(coloursAt));
  PutU32(file, 64, static_cast<uint32_t>(colours.size()));

  std::vector<uint8_t> icons(192 * 16, 0);
  for (const IconSource& source : Icons) {
    for (int large = 0; large < 2; ++large) {
      std::string path = theme + (large ? "/32x32/" : "/16x16/") + source.path + ".png";
      std::vector<uint8_t> image = QuantisedPartImage(ReadPng(path));
      PutU32(icons, 16 * source.number + 4 * large, static_cast<uint32_t>(icons.size()));
      icons.insert(icons.end(), image.begin(), image.end());
      Align4(icons);
    }
  }
  size_t iconsAt = file.size();
  file.insert(file.end(), icons.begin(), icons.end());
  PutU32(file, 68, static_cast<uint32_t>(iconsAt));
  PutU32(file, 72, static_cast<uint32_t>(icons.size()));
  return file;
}

void WriteBytes(std::ostream& out, const std::string& declaration, const std::vector<uint8_t>& bytes) {
  out << declaration << " = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02x,", bytes[i]);
    out << hex;
  }
  out << "\n};\n";
}

}  // namespace

int Run(int argc, char** argv) {
  if (argc < 3) Fail("usage: make-builtin-appearance SOURCE_ROOT OUTPUT.cpp [ICON_THEME]");
  std::string root = std::string(argv[1]) + "/tools/make-builtin-appearance/";
  std::string theme = argc > 3 ? argv[3] : "/usr/share/icons/Tango";
  RoleTable roles(root + "roles.txt");
  SchemeList list = ReadSchemes(root + "schemes.txt");
  std::vector<ArtImage> art = ReadArt(root + "art.txt");

  std::array<Rgb, EntryCount> builtin{};
  std::vector<std::vector<uint8_t>> schemes;
  for (const Scheme& scheme : list.schemes) {
    std::array<Rgb, EntryCount> table = roles.Evaluate(scheme.keys);
    if (scheme.number == "builtin") {
      for (auto [entry, value] : list.builtinFixed) table[entry] = value;
      builtin = table;
      continue;
    }
    if (std::getenv("LOOK_TOOL_COUNTS")) std::fprintf(stderr, "scheme %s: %d natural, %d wanted\n", scheme.number.c_str(), DistinctCount(table), scheme.count);
    FitDistinctCount(table, scheme.count, list.keep, roles);
    if (std::atoi(scheme.number.c_str()) != static_cast<int>(schemes.size()) + 1) Fail("schemes out of order");
    schemes.push_back(CompactScheme(table));
  }
  if (schemes.size() != 15) Fail("there must be 15 schemes");

  std::ofstream out(argv[2], std::ios::binary);
  out << "// The built-in appearance: its file (colour table and icons), the colour schemes,\n"
         "// the widget images and the status light. Generated by tools/make-builtin-appearance\n"
         "// from roles.txt, schemes.txt and art.txt beside it and from the Tango icon theme\n"
         "// (public domain); do not edit.\n"
         "#include \"ui/look/builtin_appearance_data.h\"\n\nnamespace tandrel {\n\n";
  WriteBytes(out, "const uint8_t BuiltinAppearanceFile[]", BuiltinFile(builtin, theme));
  out << "const size_t BuiltinAppearanceFileSize = sizeof BuiltinAppearanceFile;\n\n";
  std::vector<uint8_t> all;
  std::vector<uint32_t> offsets = {0};
  for (const auto& scheme : schemes) {
    all.insert(all.end(), scheme.begin(), scheme.end());
    offsets.push_back(static_cast<uint32_t>(all.size()));
  }
  WriteBytes(out, "const uint8_t BuiltinSchemeData[]", all);
  out << "const uint32_t BuiltinSchemeOffsets[BuiltinSchemeCount + 1] = {";
  for (size_t i = 0; i < offsets.size(); ++i) out << (i ? ", " : "") << offsets[i];
  out << "};\n\nnamespace {\n\n";
  for (const ArtImage& image : art) {
    for (size_t k = 0; k < image.layers.size(); ++k)
      WriteBytes(out, "const uint8_t " + image.name + "Layer" + std::to_string(k) + "[]", image.layers[k].coverage);
    out << "const RoleLayer " << image.name << "Layers[] = {";
    for (size_t k = 0; k < image.layers.size(); ++k)
      out << (k ? ", " : "") << "{" << image.layers[k].role << ", " << image.name << "Layer" << k << "}";
    out << "};\n\n";
  }
  out << "}  // namespace\n\nconst RoleImage BuiltinRoleImages[BuiltinRoleImageCount] = {\n";
  for (const ArtImage& image : art)
    out << "    {" << image.width << ", " << image.height << ", " << image.layers.size() << ", " << image.name
        << "Layers},\n";
  out << "};\n\n";
  for (size_t i = 0; i < art.size(); ++i)
    out << "static_assert(Role" << art[i].name << " == " << i << ");\n";
  out << "static_assert(BuiltinRoleImageCount == " << art.size() << ");\n\n";
  WriteBytes(out, "const uint8_t BuiltinStatusLightImage[]", StatusLight());
  out << "const size_t BuiltinStatusLightImageSize = sizeof BuiltinStatusLightImage;\n\n}  // namespace tandrel\n";
  if (!out.good()) Fail(std::string("cannot write ") + argv[2]);
  return 0;
}

}  // namespace tandrel::look_tool

int main(int argc, char** argv) { return tandrel::look_tool::Run(argc, argv); }
