// Comparing and searching 8-bit texts given as (characters, length) pairs. Characters
// are read as unsigned bytes. Positions are 0-based indexes into the text; "not
// found" is TextNotFound.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

constexpr size_t TextNotFound = static_cast<size_t>(-1);

// -1, 0 or 1. The first difference through the sort table decides; texts that fold
// equal compare by their raw bytes when their lengths are equal ("A" before "a", "e"
// before "é"), else the shorter comes first. Lists of names are sorted with it.
int CompareText(const char* a, size_t aLength, const char* b, size_t bLength);

// Equal lengths and equal bytes, through the to-lower table when ignoreCase.
bool EqualText(const char* a, size_t aLength, const char* b, size_t bLength, bool ignoreCase);

// The index of the first ch in text, or TextNotFound.
size_t FindCharInText(uint8_t ch, const char* text, size_t length, bool ignoreCase);

// The index of the first occurrence of the PString pattern in text, or TextNotFound;
// an empty (or null) pattern, or one longer than the text, is never found.
size_t FindText(const uint8_t* pattern, const char* text, size_t length, bool ignoreCase);

}  // namespace tandrel
