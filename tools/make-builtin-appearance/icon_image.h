// Icons from the Tango icon theme (public domain): a PNG read with libpng and turned
// into a part image of 8 bits per pixel with at most 256 palette colours (median cut)
// and an 8-bit alpha plane.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tandrel::look_tool {

struct Rgba {
  uint8_t r, g, b, a;
};

struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<Rgba> pixels;
};

// Exits with a message when the file cannot be read.
Picture ReadPng(const std::string& path);

// The part image bytes: header, palette, pixel rows, alpha rows.
std::vector<uint8_t> QuantisedPartImage(const Picture& picture);

// Part image bytes of width x height with bits per pixel and an alpha plane of
// maskBits, from palette indices and alphas.
std::vector<uint8_t> PackPartImage(uint32_t width, uint32_t height, uint32_t bits, uint32_t maskBits,
                                   const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices,
                                   const std::vector<uint8_t>& alpha);

}  // namespace tandrel::look_tool
