// make-desktop-icons SOURCE_ROOT OUTPUT_ROOT
//
// Makes the program's emblem (icon 91) for the desktop, from sources in the repository:
//   - desktop/icons/hicolor/NxN/apps/tandrel.png for the usual theme sizes: 16 and 32
//     straight from the text art that the built-in appearance draws icon 91 with
//     (tools/make-builtin-appearance/art.txt), the others rendered from the same
//     emblem's shapes (emblem.txt beside this tool);
//   - desktop/icons/hicolor/scalable/apps/tandrel.svg from the shapes;
//   - ui/platform/emblem_data.cpp, the window and tray icon sizes as ARGB words.
// Colours are the built-in appearance's colour-table entries (roles.txt, schemes.txt).
// The same sources always give the same bytes; a test checks the checked-in files.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../make-builtin-appearance/art_file.h"
#include "../make-builtin-appearance/role_table.h"

namespace tandrel::look_tool {

namespace {

struct Shape {
  bool arc = false;
  int entry = 0;
  double cx = 0, cy = 0, radius = 0, width = 0, from = 0, to = 0, opacity = 1;
};

constexpr double Units = 32;  // the shapes' square, the art's large size
constexpr double Pi = 3.14159265358979323846;

std::vector<Shape> ReadShapes(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  std::vector<Shape> shapes;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind;
    Shape shape;
    fields >> kind >> shape.entry >> shape.cx >> shape.cy >> shape.radius;
    if (kind == "arc") {
      shape.arc = true;
      fields >> shape.width >> shape.from >> shape.to;
      if (!(fields >> shape.opacity)) shape.opacity = 1;
      if (shape.width <= 0 || shape.to <= shape.from) Fail("bad arc: " + line);
    } else if (kind != "disc") {
      Fail("unexpected line: " + line);
    }
    if (fields.fail() && !shape.arc) Fail("bad disc: " + line);
    if (shape.entry < 0 || shape.entry >= EntryCount || shape.radius <= 0) Fail("bad shape: " + line);
    shapes.push_back(shape);
  }
  if (shapes.empty()) Fail("no shapes in " + path);
  return shapes;
}

// Premultiplied red, green, blue and alpha in 0..1.
struct Pixel {
  double r = 0, g = 0, b = 0, a = 0;
};

struct Image {
  int size = 0;
  std::vector<Pixel> pixels;
};

void Over(Pixel& under, Rgb colour, double alpha) {
  under.r = ((colour >> 16) & 0xFF) / 255.0 * alpha + under.r * (1 - alpha);
  under.g = ((colour >> 8) & 0xFF) / 255.0 * alpha + under.g * (1 - alpha);
  under.b = (colour & 0xFF) / 255.0 * alpha + under.b * (1 - alpha);
  under.a = alpha + under.a * (1 - alpha);
}

bool Inside(const Shape& shape, double u, double v) {
  const double dx = u - shape.cx, dy = v - shape.cy;
  if (!shape.arc) return dx * dx + dy * dy <= shape.radius * shape.radius;
  const double half = shape.width / 2;
  const double angle = std::atan2(dy, dx) * 180 / Pi;
  if (angle >= shape.from && angle <= shape.to) return std::fabs(std::sqrt(dx * dx + dy * dy) - shape.radius) <= half;
  // Past either end: the round cap.
  for (double end : {shape.from, shape.to}) {
    const double ex = shape.cx + shape.radius * std::cos(end * Pi / 180);
    const double ey = shape.cy + shape.radius * std::sin(end * Pi / 180);
    if ((u - ex) * (u - ex) + (v - ey) * (v - ey) <= half * half) return true;
  }
  return false;
}

// Each pixel's coverage from 16 x 16 samples.
Image RenderShapes(const std::vector<Shape>& shapes, const std::array<Rgb, EntryCount>& table, int size) {
  constexpr int Samples = 16;
  Image image{size, std::vector<Pixel>(size_t(size) * size)};
  const double scale = Units / size;
  for (const Shape& shape : shapes) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        int hits = 0;
        for (int sy = 0; sy < Samples; ++sy)
          for (int sx = 0; sx < Samples; ++sx)
            hits += Inside(shape, (x + (sx + 0.5) / Samples) * scale, (y + (sy + 0.5) / Samples) * scale);
        if (hits) Over(image.pixels[size_t(y) * size + x], table[shape.entry], shape.opacity * hits / (Samples * Samples));
      }
  }
  return image;
}

Image RenderArt(const ArtImage& art, const std::array<Rgb, EntryCount>& table) {
  if (art.width != art.height) Fail(art.name + " is not square");
  Image image{art.width, std::vector<Pixel>(size_t(art.width) * art.height)};
  for (const ArtLayer& layer : art.layers)
    for (size_t i = 0; i < image.pixels.size(); ++i)
      if (layer.coverage[i]) Over(image.pixels[i], table[layer.role], layer.coverage[i] / 255.0);
  return image;
}

// Straight (not premultiplied) 8-bit channels.
void Straight(const Pixel& p, uint8_t out[4]) {
  const double a = std::clamp(p.a, 0.0, 1.0);
  out[3] = static_cast<uint8_t>(std::lround(a * 255));
  if (out[3] == 0) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  out[0] = static_cast<uint8_t>(std::lround(std::clamp(p.r / a, 0.0, 1.0) * 255));
  out[1] = static_cast<uint8_t>(std::lround(std::clamp(p.g / a, 0.0, 1.0) * 255));
  out[2] = static_cast<uint8_t>(std::lround(std::clamp(p.b / a, 0.0, 1.0) * 255));
}

void WritePng(const std::string& path, const Image& image) {
  std::vector<uint8_t> rgba(image.pixels.size() * 4);
  for (size_t i = 0; i < image.pixels.size(); ++i) Straight(image.pixels[i], &rgba[4 * i]);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.size);
  png.height = static_cast<png_uint_32>(image.size);
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr)) Fail("cannot write " + path);
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string number = text;
  while (number.back() == '0') number.pop_back();
  if (number.back() == '.') number.pop_back();
  return number == "-0" ? "0" : number;
}

std::string Hex(Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", colour & 0xFFFFFF);
  return text;
}

void WriteSvg(const std::string& path, const std::vector<Shape>& shapes, const std::array<Rgb, EntryCount>& table) {
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!-- Tandrel's emblem. Generated by tools/make-desktop-icons from emblem.txt; do not edit. -->\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
  for (const Shape& shape : shapes) {
    const std::string opacity = shape.opacity < 1 ? " opacity=\"" + Number(shape.opacity) + "\"" : "";
    if (!shape.arc) {
      out << "  <circle cx=\"" << Number(shape.cx) << "\" cy=\"" << Number(shape.cy) << "\" r=\""
          << Number(shape.radius) << "\" fill=\"" << Hex(table[shape.entry]) << "\"" << opacity << "/>\n";
      continue;
    }
    auto at = [&](double angle, bool y) {
      return Number(y ? shape.cy + shape.radius * std::sin(angle * Pi / 180)
                      : shape.cx + shape.radius * std::cos(angle * Pi / 180));
    };
    out << "  <path d=\"M" << at(shape.from, false) << " " << at(shape.from, true) << "A" << Number(shape.radius)
        << " " << Number(shape.radius) << " 0 " << (shape.to - shape.from > 180 ? 1 : 0) << " 1 "
        << at(shape.to, false) << " " << at(shape.to, true) << "\" fill=\"none\" stroke=\""
        << Hex(table[shape.entry]) << "\" stroke-width=\"" << Number(shape.width)
        << "\" stroke-linecap=\"round\"" << opacity << "/>\n";
  }
  out << "</svg>\n";
  if (!out.good()) Fail("cannot write " + path);
}

void WriteEmblemData(const std::string& path, const std::vector<Image>& images) {
  std::ofstream out(path, std::ios::binary);
  out << "// The program's emblem as ARGB words (0xAARRGGBB, not premultiplied) in the sizes\n"
         "// windows and trays ask for. Generated by tools/make-desktop-icons from the emblem's\n"
         "// text art and shapes; do not edit.\n"
         "#include \"ui/platform/emblem_data.h\"\n\nnamespace tandrel {\n\nnamespace {\n\n";
  for (const Image& image : images) {
    out << "const uint32_t Emblem" << image.size << "[] = {";
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      if (i % 8 == 0) out << "\n   ";
      uint8_t c[4];
      Straight(image.pixels[i], c);
      char word[16];
      std::snprintf(word, sizeof word, " 0x%02x%02x%02x%02x,", c[3], c[0], c[1], c[2]);
      out << word;
    }
    out << "\n};\n\n";
  }
  out << "}  // namespace\n\nconst EmblemBitmap EmblemBitmaps[EmblemBitmapCount] = {\n";
  for (const Image& image : images) out << "    {" << image.size << ", Emblem" << image.size << "},\n";
  out << "};\n\nstatic_assert(EmblemBitmapCount == " << images.size() << ");\n\n}  // namespace tandrel\n";
  if (!out.good()) Fail("cannot write " + path);
}

}  // namespace

int Run(int argc, char** argv) {
  if (argc != 3) Fail("usage: make-desktop-icons SOURCE_ROOT OUTPUT_ROOT");
  const std::string source = argv[1], output = argv[2];
  const std::string look = source + "/tools/make-builtin-appearance/";
  RoleTable roles(look + "roles.txt");
  SchemeList list = ReadSchemes(look + "schemes.txt");
  std::array<Rgb, EntryCount> table{};
  bool found = false;
  for (const Scheme& scheme : list.schemes)
    if (scheme.number == "builtin") {
      table = roles.Evaluate(scheme.keys);
      for (auto [entry, value] : list.builtinFixed) table[entry] = value;
      found = true;
    }
  if (!found) Fail("no built-in scheme in schemes.txt");
  std::map<int, const ArtImage*> art;
  std::vector<ArtImage> images = ReadArt(look + "art.txt");
  for (const ArtImage& image : images)
    if (image.name == "EmblemSmall" || image.name == "EmblemLarge") art[image.width] = &image;
  if (art.size() != 2) Fail("art.txt lacks the emblem");
  const std::vector<Shape> shapes = ReadShapes(source + "/tools/make-desktop-icons/emblem.txt");

  auto emblem = [&](int size) {
    auto drawn = art.find(size);
    return drawn != art.end() ? RenderArt(*drawn->second, table) : RenderShapes(shapes, table, size);
  };
  namespace fs = std::filesystem;
  const fs::path theme = fs::path(output) / "desktop/icons/hicolor";
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const fs::path folder = theme / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    fs::create_directories(folder);
    WritePng((folder / "tandrel.png").string(), emblem(size));
  }
  fs::create_directories(theme / "scalable/apps");
  WriteSvg((theme / "scalable/apps/tandrel.svg").string(), shapes, table);
  std::vector<Image> bitmaps;
  for (int size : {16, 22, 24, 32, 48, 64}) bitmaps.push_back(emblem(size));
  fs::create_directories(fs::path(output) / "ui/platform");
  WriteEmblemData((fs::path(output) / "ui/platform/emblem_data.cpp").string(), bitmaps);
  return 0;
}

}  // namespace tandrel::look_tool

int main(int argc, char** argv) { return tandrel::look_tool::Run(argc, argv); }
