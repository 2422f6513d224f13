/*
 * Checks strings that keep their length in the first byte and so hold at most 255 characters. The
 * functions take a pointer to that byte, cut whatever doesn't fit, and the ones that change a
 * string return its new length. A null source reads as an empty string, and the tests that chain
 * several edits on one string rely on the result of the step before.
 */
#include "base/pstring.h"

#include <gtest/gtest.h>

#include <string>

#include "base/format_number.h"

namespace tandrel {
namespace {

TEST(PString, FromCutsAt255) {
  EXPECT_EQ(PString::From("abc").View(), "abc");
  EXPECT_EQ(PString::From("abc").Length(), 3u);
  EXPECT_EQ(PString::From(std::string(300, 'x')).Length(), 255u);
  EXPECT_EQ(PString::From("").Length(), 0u);
}

TEST(PString, AppendCutsAt255) {
  PString a = PString::From(std::string(200, 'a'));
  const PString b = PString::From(std::string(100, 'b'));
  // 200 + 100 would be 300, so 55 characters of b fit and 45 are dropped.
  EXPECT_EQ(PStringAppend(a.Ref(), b.Ref()), 255u);
  EXPECT_EQ(a.View(), std::string(200, 'a') + std::string(55, 'b'));
}

TEST(PString, AppendToItself) {
  PString a = PString::From("abc");
  // Source and target share one length byte, so the source's length has to be settled before the
  // target's is changed.
  EXPECT_EQ(PStringAppend(a.Ref(), a.Ref()), 6u);
  EXPECT_EQ(a.View(), "abcabc");
}

TEST(PString, CopyAndAppendVariants) {
  const PString hello = PString::From("hello");
  PString s = PString::From("old text");
  EXPECT_EQ(PStringCopy(s.Ref(), hello.Ref()), 5u);
  EXPECT_EQ(s.View(), "hello");
  // A null source empties the target instead of leaving the old text.
  EXPECT_EQ(PStringCopy(s.Ref(), nullptr), 0u);
  EXPECT_EQ(s.View(), "");
  EXPECT_EQ(PStringCopyMax(s.Ref(), hello.Ref(), 3), 3u);
  EXPECT_EQ(s.View(), "hel");
  // The limit is only an upper bound: 5 characters exist, so 5 are copied.
  EXPECT_EQ(PStringCopyMax(s.Ref(), hello.Ref(), 1000), 5u);
  EXPECT_EQ(PStringAppendMax(s.Ref(), hello.Ref(), 2), 7u);
  EXPECT_EQ(s.View(), "hellohe");
  EXPECT_EQ(PStringAppend(s.Ref(), nullptr), 7u);
  EXPECT_EQ(PStringAppendChars(s.Ref(), "!?", 2), 9u);
  // A character above 0x7F is stored as the single byte it is.
  EXPECT_EQ(PStringAppendChar(s.Ref(), 0xE9), 10u);
  EXPECT_EQ(s.View(), "hellohe!?\xE9");
  EXPECT_EQ(PStringSetChars(s.Ref(), "xy", 2), 2u);
  EXPECT_EQ(s.View(), "xy");
  // The temporary string lives until the end of the full expression, so its data is valid during
  // the call.
  EXPECT_EQ(PStringSetChars(s.Ref(), std::string(400, 'z').data(), 400), 255u);
}

TEST(PString, AppendCharStopsAtFullLength) {
  PString s = PString::From(std::string(254, 'a'));
  EXPECT_EQ(PStringAppendChar(s.Ref(), 'b'), 255u);
  EXPECT_EQ(PStringAppendChar(s.Ref(), 'c'), 255u);
  // bytes[0] is the length, so bytes[255] is the last character; the 'c' was dropped and didn't
  // replace it.
  EXPECT_EQ(s.bytes[255], 'b');
  EXPECT_EQ(PStringAppendChars(s.Ref(), "more", 4), 255u);
}

TEST(PString, AppendNumberUsesTheRemainingRoom) {
  PString s = PString::From("n=");
  // Two characters plus the nine of "1,234,567" make 11.
  EXPECT_EQ(PStringAppendNumber(s.Ref(), 1234567, NumberGrouped), 11u);
  EXPECT_EQ(s.View(), "n=1,234,567");

  PString full = PString::From(std::string(252, 'a'));
  // 252 characters leave room for three of the six digits.
  EXPECT_EQ(PStringAppendNumber(full.Ref(), 123456, 0), 255u);
  EXPECT_EQ(full.View().substr(252), "123");  // the leftmost digits survive
}

TEST(PString, GetCharsAndCString) {
  const PString s = PString::From("hello");
  char out[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
  EXPECT_EQ(PStringGetChars(s.Ref(), out, 3), 3u);
  EXPECT_EQ(std::string(out, 4), "hel#");  // no terminator
  // The limit doesn't count the terminator: 3 characters take four bytes, and a limit of 7 is the
  // most this array of 8 can take.
  EXPECT_EQ(PStringToCString(out, s.Ref(), 3), 3u);
  EXPECT_STREQ(out, "hel");
  EXPECT_EQ(PStringToCString(out, s.Ref(), 7), 5u);
  EXPECT_STREQ(out, "hello");
  EXPECT_EQ(PStringToCString(out, nullptr, 7), 0u);
  EXPECT_STREQ(out, "");
}

TEST(PString, NewAndDuplicate) {
  MemBlock block = PStringNew("abc", 3);
  ASSERT_TRUE(block);
  EXPECT_EQ(PStringView(block.get()), "abc");
  // No characters gives no block at all, not a block with length zero.
  EXPECT_FALSE(PStringNew("abc", 0));

  const std::string longText(300, 'q');
  MemBlock cut = PStringNew(longText.data(), longText.size());
  ASSERT_TRUE(cut);
  // The length byte of the cut copy: 300 characters came in, 255 were kept.
  EXPECT_EQ(cut[0], 255);

  const PString s = PString::From("copy me");
  MemBlock copy = PStringDuplicate(s.Ref());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), s.Ref());
  EXPECT_TRUE(PStringEqual(copy.get(), s.Ref()));
  EXPECT_FALSE(PStringDuplicate(nullptr));
  EXPECT_FALSE(PStringDuplicate(PString().Ref()));
}

TEST(PString, EqualIsExact) {
  const PString abc = PString::From("abc");
  EXPECT_TRUE(PStringEqual(abc.Ref(), PString::From("abc").Ref()));
  EXPECT_FALSE(PStringEqual(abc.Ref(), PString::From("ABC").Ref()));
  EXPECT_FALSE(PStringEqual(abc.Ref(), PString::From("abcd").Ref()));
  // Null and the empty string count as equal.
  EXPECT_TRUE(PStringEqual(nullptr, PString().Ref()));
  EXPECT_FALSE(PStringEqual(nullptr, abc.Ref()));
}

TEST(PString, FindCharPositionsCountFromOne) {
  const PString s = PString::From("a.b.c");
  // Position 1 is the first character, which leaves 0 free to mean not found.
  EXPECT_EQ(PStringFindChar(s.Ref(), '.'), 2u);
  EXPECT_EQ(PStringFindLastChar(s.Ref(), '.'), 4u);
  EXPECT_EQ(PStringFindChar(s.Ref(), 'a'), 1u);
  EXPECT_EQ(PStringFindLastChar(s.Ref(), 'c'), 5u);
  EXPECT_EQ(PStringFindChar(s.Ref(), 'x'), 0u);
  EXPECT_EQ(PStringFindLastChar(s.Ref(), 'x'), 0u);
  EXPECT_EQ(PStringFindChar(nullptr, 'a'), 0u);
  // A character past the length byte is not part of the text.
  PString shorter = PString::From("ab");
  // With length 2 the text ends at bytes[2], so this is the first byte beyond it.
  shorter.bytes[3] = 'z';
  EXPECT_EQ(PStringFindChar(shorter.Ref(), 'z'), 0u);
}

}  // namespace
}  // namespace tandrel
