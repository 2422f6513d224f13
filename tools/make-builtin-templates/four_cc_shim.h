/*
 * Packs four characters into a 32-bit number, the first in the top byte: "name" gives 0x6E616D65.
 */
#pragma once
#include <cstdint>
namespace tandrel {
constexpr uint32_t FourCC(const char (&text)[5]) {
  return (uint32_t{static_cast<uint8_t>(text[0])} << 24) | (uint32_t{static_cast<uint8_t>(text[1])} << 16) |
         (uint32_t{static_cast<uint8_t>(text[2])} << 8) | uint32_t{static_cast<uint8_t>(text[3])};
}
}
