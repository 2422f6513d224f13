// make-builtin-fonts OUTPUT.cpp
// make-builtin-fonts --sample OUTPUT.ppm
//
// Rasterises freely licensed fonts of the Debian packages fonts-dejavu-core,
// fonts-liberation2, xfonts-base and xfonts-terminus with FreeType into the program's
// four built-in %FNT fonts and writes them into a C++ source file, which is checked
// in as ui/draw/builtin_fonts_data.cpp (licences in ui/draw/builtin_fonts_licences.txt).
// Exits with 2 when a source font is missing, naming it.
//
// With --sample it instead draws a page of every built-in font, as compiled into
// this tool, through the program's own text drawing into a PPM image.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/make-builtin-fonts/font_builder.h"
#include "tools/make-builtin-fonts/font_sample.h"

int main(int argc, char** argv) {
  using namespace tandrel;
  if (argc == 3 && std::strcmp(argv[1], "--sample") == 0) return WriteFontSample(argv[2]) ? 0 : 1;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-builtin-fonts OUTPUT.cpp | --sample OUTPUT.ppm\n");
    return 1;
  }
  return BuildBuiltinFonts(argv[1]);
}
