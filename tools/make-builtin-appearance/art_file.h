// The text art (art.txt): small images drawn as layers of colour-table entries, each
// a grid of coverage, so that every colour scheme recolours them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tandrel::look_tool {

struct ArtLayer {
  int role = 0;
  std::vector<uint8_t> coverage;
};

struct ArtImage {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<ArtLayer> layers;
};

// Every image of the file, in its order; exits with a message on any error.
std::vector<ArtImage> ReadArt(const std::string& path);

}  // namespace tandrel::look_tool
