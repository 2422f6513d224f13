/*
 * Checks the lookup tables that classify, change the case of and fold single-byte character codes,
 * and the text helpers for trimming and finding words. The classes come first because the later
 * expectations depend on them: the case test picks its checks by class, and trimming stops at a
 * line feed because that code is not white space.
 */
#include "base/char_class.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstring>

namespace tandrel {
namespace {

TEST(CharClass, EveryCodeHasExactlyOneClass) {
  const uint8_t* table = CharClassTable();
  for (int code = 0; code < 256; ++code) {
    // Classes are single bits. A count of 1 rules out both an unclassified code and one with two
    // classes.
    EXPECT_EQ(std::bitset<8>(table[code]).count(), 1u) << "code " << code;
  }
}

TEST(CharClass, ClassesOfRepresentativeCodes) {
  struct Case {
    uint8_t code;
    uint8_t charClass;
  };
  const Case cases[] = {
      {'a', CharLower},        {0x83, CharLower},   {0xDF, CharLower},       {0xFF, CharLower},
      {'Z', CharUpper},        {0x9F, CharUpper},   {0xC0, CharUpper},       {0xDE, CharUpper},
      {'0', CharDigit},        {'9', CharDigit},    {'!', CharPunctuation},  {'"', CharPunctuation},
      {'?', CharPunctuation},  {0x97, CharPunctuation}, {0xBF, CharPunctuation}, {'#', CharSymbol},
      {'@', CharSymbol},       {'`', CharSymbol},   {0x10, CharSymbol},      {0xD7, CharSymbol},
      {0xF7, CharSymbol},      {'\t', CharBlank},   {' ', CharBlank},        {0xA0, CharBlank},
      {0x0B, CharLineBreak},   {'\r', CharLineBreak}, {'\n', CharControl},   {0x00, CharControl},
      {0x7F, CharControl},     {0x8A, CharControl}, {0x9E, CharControl},     {0x14, CharControl},
  };
  // The cast to int makes a failure print the code as a number; a uint8_t would be streamed as a
  // character.
  for (const Case& c : cases) EXPECT_EQ(CharClass(c.code), c.charClass) << "code " << int{c.code};
}

// White space takes in blanks and carriage return, but the line feed is classed as a control code
// and so stays outside.
TEST(CharClass, LineFeedIsNotWhiteSpace) {
  EXPECT_TRUE(IsWhiteSpace(' '));
  EXPECT_TRUE(IsWhiteSpace('\r'));
  EXPECT_TRUE(IsWhiteSpace(0xA0));
  EXPECT_FALSE(IsWhiteSpace('\n'));
  EXPECT_FALSE(IsWhiteSpace('x'));
}

TEST(CharClass, CaseTablesAreInverseOverLetters) {
  for (int code = 0; code < 256; ++code) {
    const uint8_t ch = static_cast<uint8_t>(code);
    if (CharClass(ch) == CharUpper) {
      EXPECT_EQ(ToUpperChar(ToLowerChar(ch)), ch) << "code " << code;
      EXPECT_NE(ToLowerChar(ch), ch) << "code " << code;
    } else if (CharClass(ch) != CharLower) {
      // Codes that are not letters must pass through both tables unchanged. Lower-case letters get
      // no check in this loop, since some, such as 0xDF, have no capital to return from.
      EXPECT_EQ(ToLowerChar(ch), ch) << "code " << code;
      EXPECT_EQ(ToUpperChar(ch), ch) << "code " << code;
    }
  }
  EXPECT_EQ(ToLowerChar('A'), 'a');
  EXPECT_EQ(ToLowerChar(0xC4), 0xE4);  // Ä
  EXPECT_EQ(ToLowerChar(0x9F), 0xFF);  // Ÿ
  EXPECT_EQ(ToUpperChar(0xFF), 0x9F);
  EXPECT_EQ(ToUpperChar(0xDF), 0xDF);  // ß has no capital
  EXPECT_EQ(ToUpperChar(0xF7), 0xF7);  // ÷ is a symbol
  EXPECT_EQ(ToLowerChar(0xD7), 0xD7);  // × is a symbol
}

TEST(CharClass, SortTableFoldsAccentsToBaseLetters) {
  struct Case {
    uint8_t code;
    uint8_t folded;
  };
  // Accented letters share the value of their lower-case base letter, so 0xC0 and 0xE5 both give
  // 'a'. 0xD0 and 0xDE have no base letter here and fold only to their own lower-case forms, 0xF0
  // and 0xFE.
  const Case cases[] = {
      {'A', 'a'},  {'a', 'a'},  {0xC0, 'a'}, {0xC6, 'a'}, {0xE5, 'a'}, {0xC7, 'c'}, {0xE7, 'c'},
      {0xC9, 'e'}, {0xEB, 'e'}, {0xCC, 'i'}, {0xEF, 'i'}, {0xD1, 'n'}, {0xF1, 'n'}, {0xD6, 'o'},
      {0xD8, 'o'}, {0xF8, 'o'}, {0xDC, 'u'}, {0xF9, 'u'}, {0xDD, 'y'}, {0xFD, 'y'}, {0xFF, 'y'},
      {0x9F, 'y'}, {0xD0, 0xF0}, {0xF0, 0xF0}, {0xDE, 0xFE}, {0xFE, 0xFE}, {0xD7, 0xD7}, {0xDF, 0xDF},
      {0xF7, 0xF7}, {'[', '['},
  };
  for (const Case& c : cases) EXPECT_EQ(SortTable()[c.code], c.folded) << "code " << int{c.code};
}

TEST(CharClass, TrimmedLengthDropsTrailingWhiteSpaceOnly) {
  // Three trailing characters go, 7 - 3 = 4; the two leading spaces still count towards the
  // length.
  EXPECT_EQ(TrimmedLength("  ab \t\r", 7), 4u);
  EXPECT_EQ(TrimmedLength("ab\n", 3), 3u);  // a line feed is kept
  EXPECT_EQ(TrimmedLength("   ", 3), 0u);
  EXPECT_EQ(TrimmedLength("", 0), 0u);
}

TEST(CharClass, WordBoundsFindsTheRunAroundPosition) {
  const char* text = "hello  big\tworld";
  const size_t length = std::strlen(text);
  struct Case {
    size_t position;
    size_t start;
    size_t length;
  };
  // A stretch of blanks is a run of its own, so a position on a space yields the spaces and not a
  // neighbouring word.
  const Case cases[] = {
      {0, 0, 5},    // "hello"
      {4, 0, 5},
      {5, 5, 2},    // the two spaces
      {6, 5, 2},
      {8, 7, 3},    // "big"
      {10, 10, 1},  // the tab
      {15, 11, 5},  // "world", last character
  };
  for (const Case& c : cases) {
    // 99 is no expected result, so an output that the call leaves unwritten shows up as a failure.
    size_t start = 99;
    size_t wordLength = 99;
    EXPECT_TRUE(WordBounds(text, length, c.position, start, wordLength)) << c.position;
    EXPECT_EQ(start, c.start) << c.position;
    EXPECT_EQ(wordLength, c.length) << c.position;
  }
}

TEST(CharClass, WordBoundsPastTheEnd) {
  size_t start = 99;
  size_t wordLength = 99;
  // Position 3 is one past the last character. The call returns false but still sets both outputs,
  // giving an empty run at the end of the text.
  EXPECT_FALSE(WordBounds("abc", 3, 3, start, wordLength));
  EXPECT_EQ(start, 3u);
  EXPECT_EQ(wordLength, 0u);
  EXPECT_FALSE(WordBounds("", 0, 0, start, wordLength));
  EXPECT_EQ(start, 0u);
}

}  // namespace
}  // namespace tandrel
