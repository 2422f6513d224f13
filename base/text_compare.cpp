/*
 * Compares and searches texts byte by byte, mapping both sides through a lookup table where case
 * is ignored or sort order matters. Sorting uses the sort table, while equality and searching
 * share the to-lower table. A null text counts as empty in the comparisons and is never matched in
 * the searches.
 */
#include "base/text_compare.h"

#include <cstring>

#include "base/char_class.h"

namespace tandrel {
namespace {

// Plain char may be signed; without the cast, a byte above 0x7F would become a negative table
// index.
inline uint8_t At(const char* text, size_t index) { return static_cast<uint8_t>(text[index]); }

bool SameChars(const char* a, const char* b, size_t count, const uint8_t* fold) {
  for (size_t i = 0; i < count; ++i) {
    if (fold[At(a, i)] != fold[At(b, i)]) return false;
  }
  return true;
}

}  // namespace

int CompareText(const char* a, size_t aLength, const char* b, size_t bLength) {
  if (!a) aLength = 0;
  if (!b) bLength = 0;
  const uint8_t* sort = SortTable();
  const size_t common = aLength < bLength ? aLength : bLength;
  for (size_t i = 0; i < common; ++i) {
    const uint8_t x = sort[At(a, i)];
    const uint8_t y = sort[At(b, i)];
    if (x != y) return x < y ? -1 : 1;
  }
  if (aLength != bLength) return aLength < bLength ? -1 : 1;
  // This second pass leaves 0 to identical texts alone, so a sorted list has one definite order.
  for (size_t i = 0; i < common; ++i) {
    const uint8_t x = At(a, i);
    const uint8_t y = At(b, i);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool EqualText(const char* a, size_t aLength, const char* b, size_t bLength, bool ignoreCase) {
  if (!a) aLength = 0;
  if (!b) bLength = 0;
  if (aLength != bLength) return false;
  // Two empty texts may both be null, and memcmp must not be given null pointers.
  if (aLength == 0) return true;
  if (!ignoreCase) return std::memcmp(a, b, aLength) == 0;
  return SameChars(a, b, aLength, ToLowerTable());
}

size_t FindCharInText(uint8_t ch, const char* text, size_t length, bool ignoreCase) {
  if (!text) return TextNotFound;
  if (ignoreCase) {
    const uint8_t* lower = ToLowerTable();
    const uint8_t wanted = lower[ch];
    for (size_t i = 0; i < length; ++i) {
      if (lower[At(text, i)] == wanted) return i;
    }
  } else {
    for (size_t i = 0; i < length; ++i) {
      if (At(text, i) == ch) return i;
    }
  }
  return TextNotFound;
}

size_t FindText(const uint8_t* pattern, const char* text, size_t length, bool ignoreCase) {
  if (!pattern || !text) return TextNotFound;
  const size_t patternLength = pattern[0];
  if (patternLength == 0 || patternLength > length) return TextNotFound;
  const char* chars = reinterpret_cast<const char*>(pattern + 1);
  const uint8_t* lower = ToLowerTable();
  // A pattern of 3 in a text of 5 is tried at 0, 1 and 2, so no comparison reads past the end.
  for (size_t i = 0; i + patternLength <= length; ++i) {
    if (ignoreCase ? SameChars(text + i, chars, patternLength, lower)
                   : std::memcmp(text + i, chars, patternLength) == 0) {
      return i;
    }
  }
  return TextNotFound;
}

}  // namespace tandrel
