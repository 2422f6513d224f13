// Character classes and the case and sort tables of the program's 8-bit text
// (Windows-1252): one class bit per code, to-lower, to-upper, and the sort folding
// that puts accented letters beside their base letters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

// Every code has exactly one of these class bits.
constexpr uint8_t CharLower = 0x01;
constexpr uint8_t CharUpper = 0x02;
constexpr uint8_t CharDigit = 0x04;
constexpr uint8_t CharPunctuation = 0x08;
constexpr uint8_t CharSymbol = 0x10;
constexpr uint8_t CharBlank = 0x20;
constexpr uint8_t CharLineBreak = 0x40;
constexpr uint8_t CharControl = 0x80;
// White space is a blank or a line break; the line feed (0x0A) is a control character.
constexpr uint8_t CharWhiteSpace = CharBlank | CharLineBreak;

// 256-entry tables, indexed by the character code.
const uint8_t* CharClassTable();
const uint8_t* ToLowerTable();
const uint8_t* ToUpperTable();
const uint8_t* SortTable();

uint8_t CharClass(uint8_t ch);
bool IsWhiteSpace(uint8_t ch);
uint8_t ToLowerChar(uint8_t ch);
uint8_t ToUpperChar(uint8_t ch);

// The length of text without its trailing white space.
size_t TrimmedLength(const char* text, size_t length);

// The run of white space, or of other characters, that holds text[position]: its
// start and length, and true. A position at or past the end gives start = length,
// wordLength = 0 and false. Used for double-click selection.
bool WordBounds(const char* text, size_t length, size_t position, size_t& start, size_t& wordLength);

}  // namespace tandrel
