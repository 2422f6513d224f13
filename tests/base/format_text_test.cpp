/*
 * Checks a printf-like formatter that writes into a caller's buffer and returns the number of
 * characters stored. Most tests go through the Format helper, which passes its arguments on and
 * builds a string from the count. The capacity tests call FormatText directly to see the bytes
 * past the end, and the last test uses FormatTextV with an argument list. The '#' flag has a
 * second meaning here: with %s it takes a PString instead of a zero-terminated text.
 */
#include "base/format_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/pstring.h"

namespace tandrel {
namespace {

// The result is built from the count, so zero bytes in the output survive. The buffer has room for
// the 600-character fields used further down.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buffer[1200];
  const size_t count = FormatText(buffer, sizeof buffer, format, args...);
  return std::string(buffer, count);
}

TEST(FormatText, MixedConversions) {
  const PString xyz = PString::From("xyz");
  // In the first field the precision makes 7 into "007" and the width of 5 then adds two spaces.
  EXPECT_EQ(Format("%5.3d|%-4s|%#x|%#s", 7, "ab", 255, xyz.Ref()), "  007|ab  |0xff|xyz");
}

TEST(FormatText, IntegerConversions) {
  struct Case {
    const char* format;
    int value;
    const char* expected;
  };
  // Every row passes an int, those with l or L too. The h rows keep the low 16 bits: 0x18000
  // becomes 0x8000, which is -32768 when signed, and 0x12345 becomes 0x2345, which is 9029. Unlike
  // the C library, "%#x" keeps its prefix for zero and "%.0d" still prints a 0.
  const Case cases[] = {
      {"%d", 0, "0"},
      {"%d", -2147483647 - 1, "-2147483648"},
      {"%i", 123, "123"},
      {"%+d", 5, "+5"},
      {"%+d", -5, "-5"},
      {"% d", 5, " 5"},
      {"%+ d", 5, "+5"},
      {"%05d", -42, "-0042"},
      {"%05d", 42, "00042"},
      {"%+05d", 42, "+0042"},
      {"%-05d", 42, "42   "},  // left-justify cancels the zero fill
      {"%0-5d", 42, "42   "},
      {"%5d", -42, "  -42"},
      {"%-5d|", -42, "-42  |"},
      {"%05.3d", 7, "  007"},  // a precision wins over the zero fill
      {"%.0d", 0, "0"},
      {"%.d", 5, "5"},         // a lone "." is precision 0
      {"%2d", 12345, "12345"},
      {"%u", -1, "4294967295"},
      {"%o", 8, "10"},
      {"%#o", 8, "010"},
      {"%#o", 0, "0"},
      {"%#.3o", 8, "010"},     // already starts with 0: no second one
      {"%#5o", 8, "  010"},
      {"%x", 255, "ff"},
      {"%X", 255, "FF"},
      {"%#x", 0, "0x0"},
      {"%#X", 0xAB, "0XAB"},
      {"%#06x", 0xAB, "0x00ab"},  // the zero fill leaves room for the prefix
      {"%06x", 0xAB, "0000ab"},
      {"%#8.3x", 1, "   0x001"},
      {"%x", -1, "ffffffff"},
      {"%hd", 0x18000, "-32768"},
      {"%hu", 0x12345, "9029"},
      {"%hx", -1, "ffff"},
      {"%ld", -7, "-7"},
      {"%lu", 7, "7"},
      {"%Li", 7, "7"},
      {"%8.8lX", 0x1A2B, "00001A2B"},
      {"%c", 'A', "A"},
      {"%3c|", 'A', "  A|"},
      {"%-3c|", 0xE9, "\xE9  |"},
      {"%05c", 'z', "    z"},  // zero fill is for numbers only
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.value), c.expected) << c.format;
}

TEST(FormatText, StarWidthAndPrecision) {
  EXPECT_EQ(Format("%*d|", 5, 42), "   42|");
  EXPECT_EQ(Format("%*d|", -5, 42), "42   |");  // a negative width left-justifies
  EXPECT_EQ(Format("%0*d|", -5, 42), "42   |");
  EXPECT_EQ(Format("%.*d", 4, 42), "0042");
  EXPECT_EQ(Format("%05.*d", -1, 42), "00042");  // a negative precision counts as none
  // The stars take their values in order, width 6 and then precision 2, before the text itself is
  // taken.
  EXPECT_EQ(Format("%*.*s|", 6, 2, "abcdef"), "    ab|");
}

TEST(FormatText, Texts) {
  const PString abc = PString::From("abc");
  EXPECT_EQ(Format("%s", "hello"), "hello");
  EXPECT_EQ(Format("%.2s", "hello"), "he");
  EXPECT_EQ(Format("%7s|", "hello"), "  hello|");
  EXPECT_EQ(Format("%-7s|", "hello"), "hello  |");
  // The cast is needed so that the null travels as a pointer of the right type through the
  // variable arguments.
  EXPECT_EQ(Format("[%s]", static_cast<const char*>(nullptr)), "[]");
  EXPECT_EQ(Format("%#s", abc.Ref()), "abc");
  EXPECT_EQ(Format("%#.2s", abc.Ref()), "ab");
  EXPECT_EQ(Format("%#5s|", abc.Ref()), "  abc|");
  EXPECT_EQ(Format("[%#s]", static_cast<const uint8_t*>(nullptr)), "[]");
  // A PString's characters are counted by its length byte, zero bytes included.
  PString withZero = PString::From(std::string("a\0b", 3));
  EXPECT_EQ(Format("%#s", withZero.Ref()), std::string("a\0b", 3));
  // A precision reads no further than it needs: the text need not be terminated.
  const char unterminated[3] = {'x', 'y', 'z'};
  EXPECT_EQ(Format("%.3s", unterminated), "xyz");
}

TEST(FormatText, PercentIgnoresWidthAndFlags) {
  EXPECT_EQ(Format("100%%"), "100%");
  EXPECT_EQ(Format("%-5%|"), "%|");
  EXPECT_EQ(Format("%05%|"), "%|");
}

TEST(FormatText, PointerIsEightUpperCaseHexDigitsAtLeast) {
  // The value is filled with zeros up to eight digits, but a longer address is printed whole, as
  // the 11 digits of the last case show.
  EXPECT_EQ(Format("%p", reinterpret_cast<const void*>(uintptr_t{0xBEEF})), "0000BEEF");
  EXPECT_EQ(Format("%p", static_cast<const void*>(nullptr)), "00000000");
  EXPECT_EQ(Format("%p", reinterpret_cast<const void*>(uintptr_t{0x12345678ABCull})), "12345678ABC");
}

TEST(FormatText, CountStoresCharactersSoFar) {
  int count = -1;
  int16_t shortCount = -1;
  // The second count is taken after "abc" and a field of five, so it is 8. With h the target is a
  // 16-bit integer, and a pointer to a wider type would be filled only in part.
  EXPECT_EQ(Format("abc%n%5d%hn", &count, 1, &shortCount), "abc    1");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(shortCount, 8);
}

TEST(FormatText, UnknownConversionEndsTheFormatting) {
  struct Case {
    const char* format;
    const char* expected;
  };
  const Case cases[] = {
      {"ab%fcd", "ab"},
      {"ab%e", "ab"},
      {"ab%", "ab"},
      {"x%.2#s", "x"},  // '#' after the precision stands where the letter belongs
      {"x%lq", "x"},
      {"x%5", "x"},
  };
  const PString abc = PString::From("abc");
  // All rows get the same two arguments, and the output ends before either is printed. Text in
  // front of the bad conversion is kept, while text behind it, as in "ab%fcd", is dropped.
  for (const Case& c : cases) EXPECT_EQ(Format(c.format, 1.5, abc.Ref()), c.expected) << c.format;
}

TEST(FormatText, StopsAtCapacity) {
  // The filler shows where writing stops: after a capacity of 3 the fourth byte is still '#', so
  // neither a further character nor a terminating zero was stored.
  char buffer[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
  EXPECT_EQ(FormatText(buffer, 3, "abcdef"), 3u);
  EXPECT_EQ(std::string(buffer, 4), "abc#");
  // The full field is seven spaces and a 1; only its first four spaces fit.
  EXPECT_EQ(FormatText(buffer, 4, "%8d", 1), 4u);
  EXPECT_EQ(std::string(buffer, 5), "    #");
  EXPECT_EQ(FormatText(buffer, 5, "ab%sxyz", "cdef"), 5u);
  EXPECT_EQ(std::string(buffer, 5), "abcde");
  EXPECT_EQ(FormatText(buffer, 0, "abc"), 0u);
  EXPECT_EQ(FormatText(nullptr, 0, "abc"), 0u);
  // %n after the buffer is full is not reached.
  int count = -1;
  // The text "abc" fills both places before the conversion is reached, so the count keeps its
  // starting value.
  EXPECT_EQ(FormatText(buffer, 2, "abc%n", &count), 2u);
  EXPECT_EQ(count, -1);
}

TEST(FormatText, NumericFieldIsAtMost500Characters) {
  // The limit covers sign, prefix and digits together: 1 + 498 + 1 in the second case and 2 + 497
  // + 1 in the third are both 500.
  EXPECT_EQ(Format("%.600d", 7), std::string(499, '0') + "7");
  EXPECT_EQ(Format("%+.600d", 7), "+" + std::string(498, '0') + "7");
  EXPECT_EQ(Format("%#.600x", 7), "0x" + std::string(497, '0') + "7");
  // The width still pads the cut field with spaces.
  EXPECT_EQ(Format("%0600d", 7), std::string(100, ' ') + std::string(499, '0') + "7");
  EXPECT_EQ(Format("%600d", 7), std::string(599, ' ') + "7");
}

TEST(FormatText, ErrorFormats) {
  const PString message = PString::From("Remote host refused connection.");
  EXPECT_EQ(Format("%#s (ID %i/%i [%li] @ %s #%lu)", message.Ref(), 4, 107, 111, "socket.cpp", 42u),
            "Remote host refused connection. (ID 4/107 [111] @ socket.cpp #42)");
  EXPECT_EQ(Format("Error 0x%8.8lX", 0x4006Bu), "Error 0x0004006B");
}

TEST(FormatText, VariantTakesAnArgumentList) {
  // An argument list can be started only inside a function with variable arguments, so this lambda
  // stands in for such a caller. It also has to end the list itself once FormatTextV has returned.
  auto call = [](char* buffer, size_t capacity, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const size_t count = FormatTextV(buffer, capacity, format, arguments);
    va_end(arguments);
    return count;
  };
  char buffer[32];
  const size_t count = call(buffer, sizeof buffer, "%s=%03u", "id", 7u);
  EXPECT_EQ(std::string(buffer, count), "id=007");
}

}  // namespace
}  // namespace tandrel
