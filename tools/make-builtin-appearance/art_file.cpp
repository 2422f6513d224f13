/*
 * Parses the art text in one pass: a count of outstanding grid rows decides whether a line is
 * coverage or a keyword line, and rows go to the newest layer of the newest image.
 */
#include "art_file.h"

#include <fstream>
#include <sstream>

#include "role_table.h"

namespace tandrel::look_tool {

std::vector<ArtImage> ReadArt(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  std::vector<ArtImage> images;
  std::string line;
  int rowsLeft = 0;
  while (std::getline(in, line)) {
    // Must come before the comment test below, because a grid row may itself start with '#',
    // meaning full coverage.
    if (rowsLeft > 0) {
      ArtImage& image = images.back();
      if (static_cast<int>(line.size()) != image.width) Fail("row of the wrong width in " + image.name);
      for (char c : line) {
        // Digits are tenths of 255, rounded: '5' gives (1275 + 5) / 10 = 128.
        int value = c == '.' ? 0 : c == '#' ? 255 : (c >= '1' && c <= '9') ? ((c - '0') * 255 + 5) / 10 : -1;
        if (value < 0) Fail(std::string("bad coverage '") + c + "' in " + image.name);
        image.layers.back().coverage.push_back(static_cast<uint8_t>(value));
      }
      --rowsLeft;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    if (word == "image") {
      ArtImage image;
      fields >> image.name >> image.width >> image.height;
      // A missing or non-numeric size reads as 0, so it stops here too.
      if (image.width <= 0 || image.height <= 0) Fail("bad size of " + image.name);
      images.push_back(image);
    } else if (word == "layer") {
      if (images.empty()) Fail("layer outside an image");
      ArtLayer layer;
      fields >> layer.role;
      if (layer.role < 0 || layer.role >= EntryCount) Fail("bad role in " + images.back().name);
      images.back().layers.push_back(layer);
      rowsLeft = images.back().height;
    } else if (word != "end") {
      // An "end" line has no effect; the image height alone ends a layer.
      Fail("unexpected line: " + line);
    }
  }
  return images;
}

}  // namespace tandrel::look_tool
