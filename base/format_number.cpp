/*
 * Turns unsigned integers into text and reads them back, using stack buffers and no shared state.
 * Both FormatNumber functions go through BuildNumber, which composes the complete text in a work
 * buffer; CopyTextCut then cuts it to the caller's capacity, so a short buffer loses the rightmost
 * characters. ParseNumber goes the other way in one pass: white space, sign, base prefix, digits,
 * then clamping. FormatByteSize builds on FormatNumber64 and adds a tenth and a unit letter.
 */
#include "base/format_number.h"

#include <cstring>

#include "base/char_class.h"
#include "base/format_text.h"

namespace tandrel {
namespace {

// Room for the widest text: 127 grouped digits (169 characters), a prefix and a sign.
constexpr size_t WorkSize = 256;

// Writes the whole text into work (WorkSize bytes) and returns its length.
size_t BuildNumber(uint64_t value, uint32_t flags, char* work) {
  const bool hex = (flags & NumberHex) != 0;
  const bool binary = !hex && (flags & NumberBinary) != 0;
  const bool decimal = !hex && !binary;
  const unsigned base = hex ? 16 : binary ? 2 : 10;
  const size_t width = flags & NumberWidthMask;
  const bool field = (flags & NumberFieldWidth) != 0;
  const bool grouped = decimal && (flags & NumberGrouped) != 0;

  char digits[WorkSize];
  size_t digitCount = 0;
  // Runs at least once, so 0 still gives one digit.
  do {
    digits[digitCount++] = "0123456789ABCDEF"[value % base];
    value /= base;
  } while (value != 0);
  // The zeros count digits alone: width 5 turns 42 into "00042", or "00,042" when grouped, and a
  // sign or prefix comes on top.
  if (!field) {
    while (digitCount < width) digits[digitCount++] = '0';
  }

  const char* lead = "";
  if (decimal) {
    if (flags & NumberMinus) {
      lead = "-";
    } else if (flags & NumberPlus) {
      lead = "+";
    }
  } else if (flags & NumberPrefix) {
    lead = hex ? "0x" : "0b";
  }
  const size_t leadLength = std::strlen(lead);
  // 7 digits take 7 + 6 / 3 = 9 characters, as in "1,234,567".
  const size_t bodyLength = grouped ? digitCount + (digitCount - 1) / 3 : digitCount;
  const size_t textLength = leadLength + bodyLength;
  // A field width covers the sign and commas too: "-1,234" in width 8 gets 2 spaces.
  const size_t padding = field && width > textLength ? width - textLength : 0;

  char* cursor = work;
  std::memset(cursor, ' ', padding);
  cursor += padding;
  std::memcpy(cursor, lead, leadLength);
  cursor += leadLength;
  // digits holds the least significant digit first; the body is written from the right.
  char* end = cursor + bodyLength;
  char* write = end;
  for (size_t i = 0; i < digitCount; ++i) {
    if (grouped && i > 0 && i % 3 == 0) *--write = ',';
    *--write = digits[i];
  }
  return static_cast<size_t>(end - work);
}

int DigitValue(uint8_t ch, unsigned base) {
  int value = -1;
  if (ch >= '0' && ch <= '9') {
    value = ch - '0';
  } else if (ch >= 'A' && ch <= 'F') {
    value = ch - 'A' + 10;
  } else if (ch >= 'a' && ch <= 'f') {
    value = ch - 'a' + 10;
  }
  // A digit too large for the base is refused like any other character, so "12" read as binary
  // gives 1.
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

bool HasPrefix(const char* text, size_t length, size_t at, char letter) {
  // The length test keeps text[at + 1] inside the text; subtracting 0x20 gives the upper-case
  // letter.
  return at + 1 < length && text[at] == '0' && (text[at + 1] == letter || text[at + 1] == letter - 0x20);
}

}  // namespace

size_t FormatNumber(uint32_t value, char* out, size_t capacity, uint32_t flags) {
  return FormatNumber64(value, out, capacity, flags);
}

size_t FormatNumber64(uint64_t value, char* out, size_t capacity, uint32_t flags) {
  char work[WorkSize];
  const size_t length = BuildNumber(value, flags, work);
  return CopyTextCut(std::string_view(work, length), out, capacity);
}

uint32_t ParseNumber(const char* text, size_t length, uint32_t flags) {
  if (!text) return 0;
  size_t at = 0;
  while (at < length && IsWhiteSpace(static_cast<uint8_t>(text[at]))) ++at;
  if (at == length) return 0;

  const bool isSigned = (flags & NumberSigned) != 0;
  bool negative = false;
  if (text[at] == '+') {
    ++at;
  } else if (text[at] == '-') {
    if (!isSigned) return 0;
    negative = true;
    ++at;
  }

  unsigned base = 10;
  if (flags & NumberHex) {
    base = 16;
    if (HasPrefix(text, length, at, 'x')) at += 2;
  } else if (flags & NumberBinary) {
    base = 2;
    if (HasPrefix(text, length, at, 'b')) at += 2;
  } else if (!(flags & NumberDecimalOnly)) {
    if (HasPrefix(text, length, at, 'x')) {
      base = 16;
      at += 2;
    } else if (HasPrefix(text, length, at, 'b')) {
      base = 2;
      at += 2;
    }
  }

  // Saturates just past 32 bits, which is all the clamping below needs to know.
  constexpr uint64_t Saturated = uint64_t{1} << 33;
  uint64_t magnitude = 0;
  bool anyDigit = false;
  for (; at < length; ++at) {
    const uint8_t ch = static_cast<uint8_t>(text[at]);
    // A comma is skipped anywhere after the first digit, whatever the group size: "1,23" is 123,
    // but ",5" stops at once and gives 0.
    if (base == 10 && ch == ',' && anyDigit) continue;
    const int digit = DigitValue(ch, base);
    if (digit < 0) break;
    anyDigit = true;
    magnitude = magnitude * base + static_cast<unsigned>(digit);
    // Clamping after each digit bounds the next product by 2^33 * 16 + 15, so 64 bits cannot wrap.
    // Further digits cannot bring a clamped value back into range.
    if (magnitude > Saturated) magnitude = Saturated;
  }

  if (!isSigned) return magnitude > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(magnitude);
  if (negative) {
    if (magnitude >= 0x80000000u) return 0x80000000u;
    // Unsigned subtraction yields the two's complement: a magnitude of 5 becomes 0xFFFFFFFB.
    return static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude));
  }
  return magnitude > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<uint32_t>(magnitude);
}

size_t FormatByteSize(uint64_t value, char* out, size_t capacity) {
  char work[32];
  size_t length = 0;
  if (value < 1024) {
    length = FormatNumber64(value, work, sizeof work, 0);
  } else {
    static constexpr char Units[] = "KMGTPE";
    unsigned unit = 0;
    while (unit < 5 && value >= (uint64_t{1} << (10 * (unit + 2)))) ++unit;
    // For 1536 the unit stays 0 (K) and the shift is 10: the whole part is 1 and the remainder 512
    // gives 512 * 5 >> 9 = 5, so "1.5K".
    const unsigned shift = 10 * (unit + 1);
    length = FormatNumber64(value >> shift, work, sizeof work, 0);
    work[length++] = '.';
    // Times 5 over 512 is times 10 over 1024; the largest remainder, 1023, gives 9, so the tenth
    // is one digit and never carries.
    work[length++] = static_cast<char>('0' + ((((value >> (shift - 10)) & 1023) * 5) >> 9));
    work[length++] = Units[unit];
  }
  return CopyTextCut(std::string_view(work, length), out, capacity);
}

}  // namespace tandrel
