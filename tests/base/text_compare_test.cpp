/*
 * Checks the comparison and search functions for Windows-1252 text, which take a pointer and a
 * length instead of relying on a terminator. Ordering folds case and accents first, then puts a
 * shorter text ahead of a longer one, and falls back on raw bytes to break a tie. Equality and
 * searching fold case on request but keep accents distinct. The cases are independent and share no
 * state.
 */
#include "base/text_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/pstring.h"

namespace tandrel {
namespace {

// Takes the lengths from the strings. The table below compares the result exactly, so CompareText
// has to return -1, 0 or 1 and not just some negative or positive number.
int Compare(const std::string& a, const std::string& b) {
  return CompareText(a.data(), a.size(), b.data(), b.size());
}

TEST(TextCompare, CompareTextOrder) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"abc", "ABD", -1},
      {"Abc", "abc", -1},  // folded equal: raw 'A' < 'a'
      {"abc", "Abc", 1},
      {"ab", "abc", -1},
      {"abc", "ab", 1},
      {"\xE9", "e", 1},     // é folds to e; raw E9 > 65
      {"\xC4", "\xE4", -1},  // Ä before ä
      {"\xE9z", "fa", -1},   // é sorts with the e's, before f
      {"b", "\xE1", 1},      // á sorts with the a's
      {"same", "same", 0},
      {"", "", 0},
      {"", "a", -1},
      {"ab", "ABC", -1},  // a shorter text wins over raw case
  };
  for (const Case& c : cases) EXPECT_EQ(Compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(TextCompare, CompareTextSortsNamesTogether) {
  std::vector<std::string> names = {"\xC9mile", "zoe", "Anna", "eva", "anna", "Bob"};
  // The raw-byte tie-break gives "Anna" and "anna" a fixed order, so the result does not depend on
  // how std::sort treats equal elements. \xC9 folds to e, which leaves m against v to put
  // "\xC9mile" before "eva".
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
  const std::vector<std::string> expected = {"Anna", "anna", "Bob", "\xC9mile", "eva", "zoe"};
  EXPECT_EQ(names, expected);
}

TEST(TextCompare, EqualTextWithAndWithoutCase) {
  EXPECT_TRUE(EqualText("Hello", 5, "Hello", 5, false));
  EXPECT_FALSE(EqualText("Hello", 5, "hello", 5, false));
  EXPECT_TRUE(EqualText("Hello", 5, "hELLO", 5, true));
  EXPECT_TRUE(EqualText("\xC4", 1, "\xE4", 1, true));   // Ä ä
  EXPECT_FALSE(EqualText("\xE9", 1, "e", 1, true));     // accents are not folded
  EXPECT_FALSE(EqualText("abc", 3, "abcd", 4, true));
  // A null pointer is acceptable when its length is 0, and it equals an empty text.
  EXPECT_TRUE(EqualText("", 0, nullptr, 0, false));
}

TEST(TextCompare, FindCharInText) {
  EXPECT_EQ(FindCharInText('l', "Hello", 5, false), 2u);
  EXPECT_EQ(FindCharInText('h', "Hello", 5, false), TextNotFound);
  EXPECT_EQ(FindCharInText('h', "Hello", 5, true), 0u);
  EXPECT_EQ(FindCharInText(0xE9, "caf\xC9", 4, true), 3u);  // é finds É
  EXPECT_EQ(FindCharInText('o', "Hello", 4, false), TextNotFound);  // beyond the length
  // The explicit length 3 keeps the zero byte inside the string, so zero can be searched for like
  // another character.
  EXPECT_EQ(FindCharInText(0, std::string("a\0b", 3).data(), 3, false), 1u);
}

TEST(TextCompare, FindText) {
  const PString lo = PString::From("lo");
  const PString wo = PString::From("WO");
  const char* text = "hello world";
  const size_t length = std::strlen(text);
  EXPECT_EQ(FindText(lo.Ref(), text, length, false), 3u);
  EXPECT_EQ(FindText(wo.Ref(), text, length, false), TextNotFound);
  EXPECT_EQ(FindText(wo.Ref(), text, length, true), 6u);
  // Offset 6 plus 5 characters is exactly the length 11, so the last possible start has to be
  // tried. "worlds" would need 12.
  EXPECT_EQ(FindText(PString::From("world").Ref(), text, length, false), 6u);  // at the very end
  EXPECT_EQ(FindText(PString::From("worlds").Ref(), text, length, false), TextNotFound);
  EXPECT_EQ(FindText(PString().Ref(), text, length, false), TextNotFound);  // empty pattern
  EXPECT_EQ(FindText(nullptr, text, length, false), TextNotFound);
  EXPECT_EQ(FindText(PString::From("abc").Ref(), "ab", 2, false), TextNotFound);  // longer than text
  EXPECT_EQ(FindText(PString::From("ab").Ref(), "ab", 2, false), 0u);
}

}  // namespace
}  // namespace tandrel
