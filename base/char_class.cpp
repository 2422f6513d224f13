/*
 * Classifies and folds single-byte characters by table lookup. Four 256-entry tables are built at
 * compile time from lists of code ranges, and a uint8_t index always falls inside them, so the
 * lookups need no bounds check. The two text scans at the end rest on the class table alone,
 * through IsWhiteSpace.
 */
#include "base/char_class.h"

#include <array>

namespace tandrel {
namespace {

using Table = std::array<uint8_t, 256>;

struct Range {
  uint8_t first;
  uint8_t last;
};

// Overwrites rather than combines, so where ranges overlap the later call wins. Both ends of a
// range are included.
constexpr void Mark(Table& table, uint8_t value, std::initializer_list<Range> ranges) {
  for (Range range : ranges) {
    // The counter is wider than uint8_t: a range ending at 0xFF would otherwise wrap to 0 and loop
    // forever.
    for (unsigned code = range.first; code <= range.last; ++code) table[code] = value;
  }
}

// The lists together name each of the 256 codes once. To move a code to another class, take it out
// of its old list too; a code in no list would keep 0, which is no class.
constexpr Table MakeClassTable() {
  Table table{};
  Mark(table, CharLower, {{0x61, 0x7A}, {0x83, 0x83}, {0xDF, 0xF6}, {0xF8, 0xFF}});
  Mark(table, CharUpper, {{0x41, 0x5A}, {0x9F, 0x9F}, {0xC0, 0xD6}, {0xD8, 0xDE}});
  Mark(table, CharDigit, {{0x30, 0x39}});
  Mark(table, CharPunctuation,
       {{0x21, 0x22}, {0x27, 0x29}, {0x2C, 0x2F}, {0x3A, 0x3B}, {0x3F, 0x3F}, {0x5B, 0x5D}, {0x7B, 0x7D},
        {0x91, 0x94}, {0x97, 0x97}, {0xA1, 0xA1}, {0xAD, 0xAD}, {0xBF, 0xBF}});
  Mark(table, CharSymbol,
       {{0x10, 0x13}, {0x19, 0x1F}, {0x23, 0x26}, {0x2A, 0x2B}, {0x3C, 0x3E}, {0x40, 0x40}, {0x5E, 0x60},
        {0x7E, 0x7E}, {0x85, 0x87}, {0x89, 0x89}, {0x95, 0x95}, {0x99, 0x99}, {0xA2, 0xAC}, {0xAE, 0xBE},
        {0xD7, 0xD7}, {0xF7, 0xF7}});
  Mark(table, CharBlank, {{0x09, 0x09}, {0x20, 0x20}, {0xA0, 0xA0}});
  Mark(table, CharLineBreak, {{0x0B, 0x0B}, {0x0D, 0x0D}});
  Mark(table, CharControl,
       {{0x00, 0x08}, {0x0A, 0x0A}, {0x0C, 0x0C}, {0x0E, 0x0F}, {0x14, 0x18}, {0x7F, 0x82}, {0x84, 0x84},
        {0x88, 0x88}, {0x8A, 0x90}, {0x96, 0x96}, {0x98, 0x98}, {0x9A, 0x9E}});
  return table;
}

constexpr Table MakeIdentity() {
  Table table{};
  for (unsigned code = 0; code < 256; ++code) table[code] = static_cast<uint8_t>(code);
  return table;
}

constexpr Table MakeLowerTable() {
  Table table = MakeIdentity();
  // 0xD7 is left out because it is the multiplication sign; adding 0x20 would turn it into the
  // division sign, 0xF7.
  for (Range range : {Range{0x41, 0x5A}, Range{0xC0, 0xD6}, Range{0xD8, 0xDE}}) {
    for (unsigned code = range.first; code <= range.last; ++code) table[code] = static_cast<uint8_t>(code + 0x20);
  }
  // This pair is not 0x20 apart, so it is set by hand; UpperTable holds the reverse.
  table[0x9F] = 0xFF;
  return table;
}

constexpr Table MakeUpperTable() {
  Table table = MakeIdentity();
  // 0xDF and 0xF7 are in no range and map to themselves.
  for (Range range : {Range{0x61, 0x7A}, Range{0xE0, 0xF6}, Range{0xF8, 0xFE}}) {
    for (unsigned code = range.first; code <= range.last; ++code) table[code] = static_cast<uint8_t>(code - 0x20);
  }
  // Subtracting 0x20 here would give 0xDF, another lower-case letter.
  table[0xFF] = 0x9F;
  return table;
}

// To-lower, then every accented letter folds to its base letter, so that "Émile"
// sorts among the e's.
constexpr Table MakeSortTable() {
  // The marks below index by the original code, not the lowered one, so both cases are listed:
  // 0xC9 and 0xE9 each become 'e'.
  Table table = MakeLowerTable();
  Mark(table, 'a', {{0xC0, 0xC6}, {0xE0, 0xE6}});
  Mark(table, 'c', {{0xC7, 0xC7}, {0xE7, 0xE7}});
  Mark(table, 'e', {{0xC8, 0xCB}, {0xE8, 0xEB}});
  Mark(table, 'i', {{0xCC, 0xCF}, {0xEC, 0xEF}});
  Mark(table, 'n', {{0xD1, 0xD1}, {0xF1, 0xF1}});
  Mark(table, 'o', {{0xD2, 0xD6}, {0xD8, 0xD8}, {0xF2, 0xF6}, {0xF8, 0xF8}});
  Mark(table, 'u', {{0xD9, 0xDC}, {0xF9, 0xFC}});
  Mark(table, 'y', {{0xDD, 0xDD}, {0xFD, 0xFD}, {0xFF, 0xFF}, {0x9F, 0x9F}});
  table[0xD0] = 0xF0;
  table[0xDE] = 0xFE;
  return table;
}

constexpr Table ClassTable = MakeClassTable();
constexpr Table LowerTable = MakeLowerTable();
constexpr Table UpperTable = MakeUpperTable();
constexpr Table SortFoldTable = MakeSortTable();

}  // namespace

// The tables live as long as the program. Code indexing one with a plain char must convert it to
// uint8_t first, as codes from 0x80 up may be negative.
const uint8_t* CharClassTable() { return ClassTable.data(); }
const uint8_t* ToLowerTable() { return LowerTable.data(); }
const uint8_t* ToUpperTable() { return UpperTable.data(); }
const uint8_t* SortTable() { return SortFoldTable.data(); }

uint8_t CharClass(uint8_t ch) { return ClassTable[ch]; }
bool IsWhiteSpace(uint8_t ch) { return (ClassTable[ch] & CharWhiteSpace) != 0; }
uint8_t ToLowerChar(uint8_t ch) { return LowerTable[ch]; }
uint8_t ToUpperChar(uint8_t ch) { return UpperTable[ch]; }

// "ab \r" gives 2, but a final line feed stops the trimming, since its class is control. Null text
// gives 0.
size_t TrimmedLength(const char* text, size_t length) {
  if (!text) return 0;
  while (length > 0 && IsWhiteSpace(static_cast<uint8_t>(text[length - 1]))) --length;
  return length;
}

// In "ab  cd" (length 6), position 2 is a blank: the scan back stops at 'b', the scan on stops at
// 'c', giving start 2 and wordLength 2. Null text is treated like a position past the end.
bool WordBounds(const char* text, size_t length, size_t position, size_t& start, size_t& wordLength) {
  if (!text || position >= length) {
    start = length;
    wordLength = 0;
    return false;
  }
  const bool white = IsWhiteSpace(static_cast<uint8_t>(text[position]));
  size_t first = position;
  while (first > 0 && IsWhiteSpace(static_cast<uint8_t>(text[first - 1])) == white) --first;
  size_t end = position + 1;
  while (end < length && IsWhiteSpace(static_cast<uint8_t>(text[end])) == white) ++end;
  start = first;
  wordLength = end - first;
  return true;
}

}  // namespace tandrel
