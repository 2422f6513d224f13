#include "base/text_encoding.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(TextEncoding, EveryCodeRoundTrips) {
  std::string all;
  for (int code = 1; code < 256; ++code) all += static_cast<char>(code);
  const std::string utf8 = Utf8From1252(all);
  std::string back;
  ASSERT_TRUE(Win1252FromUtf8(utf8, back));
  EXPECT_EQ(back, all);
}

TEST(TextEncoding, KnownCharacters) {
  EXPECT_EQ(Utf8From1252("\x80"), "\xE2\x82\xAC");    // euro sign
  EXPECT_EQ(Utf8From1252("\xE9"), "\xC3\xA9");        // e acute
  EXPECT_EQ(Utf8From1252("\x9F"), "\xC5\xB8");        // Y diaeresis
  EXPECT_EQ(Utf8From1252("\x81"), "\xC2\x81");        // unassigned: its C1 control
  std::string text;
  ASSERT_TRUE(Win1252FromUtf8("caf\xC3\xA9 \xE2\x80\x94", text));
  EXPECT_EQ(text, "caf\xE9 \x97");
}

TEST(TextEncoding, ExactConversionRefusesWhatItCannotKeep) {
  const char* refused[] = {
      "\xE4\xB8\x80",      // U+4E00, not in the code page
      "\xF0\x9F\x98\x80",  // an emoji
      "\xC0\xAF",          // overlong "/"
      "\xE0\x80\xAF",      // overlong "/"
      "\xED\xA0\x80",      // a surrogate
      "\xC3",              // cut short
      "\xFF",              // never valid
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
  };
  for (const char* utf8 : refused) {
    std::string text;
    EXPECT_FALSE(Win1252FromUtf8(utf8, text)) << utf8;
  }
}

TEST(TextEncoding, LossyConversionReplacesEachBadPiece) {
  EXPECT_EQ(Win1252FromUtf8Lossy("a\xE4\xB8\x80" "b\xFF\xFE" "c\xC3\xA9", '?'), "a?b??c\xE9");
  EXPECT_EQ(Win1252FromUtf8Lossy("\xC0\xAF", '?'), "??");
  EXPECT_EQ(Win1252FromUtf8Lossy("", '?'), "");
}

}  // namespace
}  // namespace tandrel
