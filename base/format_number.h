// Whole numbers to text and back, and byte sizes as short texts ("1.5K"). Nothing
// here writes a terminator: the count of characters written is returned.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

// FormatNumber flags. The low seven bits are the width.
constexpr uint32_t NumberWidthMask = 0x7F;
// The width is a field filled with spaces on the left; without it the width is a
// minimum digit count filled with zeros.
constexpr uint32_t NumberFieldWidth = 0x100;
constexpr uint32_t NumberGrouped = 0x200;  // decimal only: "1,234,567"
constexpr uint32_t NumberBinary = 0x400;
constexpr uint32_t NumberHex = 0x1000;     // upper-case digits; wins over NumberBinary
constexpr uint32_t NumberPrefix = 0x2000;  // "0x" or "0b"
constexpr uint32_t NumberPlus = 0x4000;    // decimal only
constexpr uint32_t NumberMinus = 0x10000;  // decimal only; the caller passes the magnitude

// ParseNumber flags (besides NumberHex and NumberBinary, each with an optional prefix).
constexpr uint32_t NumberDecimalOnly = 0x800;
constexpr uint32_t NumberSigned = 0x10000;  // the result is a two's complement int32_t

// When the text does not fit capacity its leftmost capacity characters are written.
size_t FormatNumber(uint32_t value, char* out, size_t capacity, uint32_t flags);
size_t FormatNumber64(uint64_t value, char* out, size_t capacity, uint32_t flags);

// Leading white space and a "+" are skipped; "-" only counts with NumberSigned (else
// the result is 0). Without a base flag a "0x" or "0b" prefix chooses the base.
// Decimal digits may be grouped with ","; the first other character ends the number.
// Overflow gives 0xFFFFFFFF, or with NumberSigned clamps to INT32_MIN / INT32_MAX.
uint32_t ParseNumber(const char* text, size_t length, uint32_t flags);

// "0", "1023", "1.5K", "4.8K", "1.0M" ... "15.9E": at most 7 characters, the tenth
// truncated.
size_t FormatByteSize(uint64_t value, char* out, size_t capacity);

}  // namespace tandrel
