/*
 * Checks which file names are accepted and which count as alias names, both passed as pointer and
 * length. Valid wraps the first check so that the tables can hold string views.
 */
#include "base/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace tandrel {
namespace {

bool Valid(std::string_view name) { return IsValidName(name.data(), name.size()); }

TEST(FileNames, ValidNames) {
  for (std::string_view name : {"a", "Tandrel.stg", "caf\xE9 noir", "a.b.c", "x~1", "tab\there", "(1)"}) {
    EXPECT_TRUE(Valid(name)) << name;
  }
  for (std::string_view name : {"", ".hidden", "name.", "name ", "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b",
                                "a<b", "a>b", "a|b", "a\nb", "a\rb", ".", ".."}) {
    EXPECT_FALSE(Valid(name)) << name;
  }
  // The explicit length keeps the zero byte in the view; a plain literal would end after "a" and
  // be valid.
  EXPECT_FALSE(Valid(std::string_view("a\0b", 3)));
  EXPECT_FALSE(IsValidName(nullptr, 3));
}

TEST(FileNames, OnlyTheFirst255CharactersCount) {
  std::string name(255, 'a');
  name += '.';  // the 256th character is not looked at
  EXPECT_TRUE(Valid(name));
  // Index 254 is the 255th character, the last one examined, so this dot counts as a trailing one.
  name[254] = '.';
  EXPECT_FALSE(Valid(name));
}

TEST(FileNames, AliasNames) {
  for (std::string_view name : {"a.lnk", "B.LNK", ".lnk", "x.LnK"}) {
    EXPECT_TRUE(IsAliasName(name.data(), name.size())) << name;
  }
  for (std::string_view name : {"lnk", "a.lnkx", "alnk", "a.ln", ""}) {
    EXPECT_FALSE(IsAliasName(name.data(), name.size())) << name;
  }
}

}  // namespace
}  // namespace tandrel
