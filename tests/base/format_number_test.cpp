/*
 * Checks number formatting, number parsing and short byte sizes, mostly through tables of input,
 * flags and expected text. The helpers Number64, Parse and ByteSize turn the buffer and length
 * calls into string results. The formatters return the count of characters written, and one test
 * feeds that count straight to ParseNumber to show that both directions agree.
 */
#include "base/format_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace tandrel {
namespace {

// The capacity is passed separately so that a test can claim less room than the buffer has; it
// must not exceed 256.
std::string Number64(uint64_t value, uint32_t flags, size_t capacity = 256) {
  char buffer[256];
  return std::string(buffer, FormatNumber64(value, buffer, capacity, flags));
}

TEST(FormatNumber, Table) {
  struct Case {
    uint64_t value;
    uint32_t flags;
    const char* expected;
  };
  // The low bits of the flags hold a number. Alone it is the least count of digits, so 5 with 3
  // gives "005"; with NumberFieldWidth it is the total width, filled with spaces and including
  // sign, prefix and separators. Separators are not counted as digits: 4 with grouping gives
  // "0,005".
  const Case cases[] = {
      {0, 0, "0"},
      {1234567, NumberGrouped, "1,234,567"},
      {123, NumberGrouped, "123"},
      {1000, NumberGrouped, "1,000"},
      {5, 3, "005"},
      {5, 4 | NumberGrouped, "0,005"},
      {255, NumberHex | NumberPrefix, "0xFF"},
      {255, NumberHex, "FF"},
      {5, NumberBinary | NumberPrefix, "0b101"},
      {5, NumberBinary | NumberHex, "5"},  // hexadecimal wins over base 2
      {42, 6 | NumberFieldWidth, "    42"},
      {42, 6 | NumberFieldWidth | NumberPlus, "   +42"},
      {42, 6 | NumberFieldWidth | NumberMinus, "   -42"},
      {42, NumberPlus, "+42"},
      {42, NumberMinus, "-42"},
      {42, 4 | NumberMinus, "-0042"},
      {255, 6 | NumberFieldWidth | NumberHex | NumberPrefix, "  0xFF"},
      {255, 4 | NumberHex | NumberPrefix, "0x00FF"},
      {1234, 2 | NumberFieldWidth | NumberGrouped, "1,234"},  // a narrow field does not cut
      {255, NumberHex | NumberPlus | NumberGrouped, "FF"},    // sign and grouping are decimal only
      {5, NumberPrefix, "5"},
      {4294967295u, NumberGrouped, "4,294,967,295"},
      {uint64_t{1} << 32, 0, "4294967296"},
      {UINT64_MAX, NumberGrouped, "18,446,744,073,709,551,615"},
      {UINT64_MAX, NumberHex, "FFFFFFFFFFFFFFFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(Number64(c.value, c.flags), c.expected) << c.value << " " << c.flags;
}

TEST(FormatNumber, WidestFieldFits) {
  const std::string grouped = Number64(7, 127 | NumberGrouped);
  // 127 digits take a comma after every third one from the right, 126 / 3 = 42 of them, so 169
  // characters are produced.
  EXPECT_EQ(grouped.size(), 127u + 126u / 3u);
  EXPECT_EQ(grouped.substr(grouped.size() - 5), "0,007");
  EXPECT_EQ(Number64(7, 127 | NumberFieldWidth | NumberHex | NumberPrefix).size(), 127u);
}

TEST(FormatNumber, SmallCapacityKeepsTheLeftmostPart) {
  EXPECT_EQ(Number64(1234567, NumberGrouped, 4), "1,23");
  // The cut is made on the finished field "    42", so three characters of room hold only fill.
  EXPECT_EQ(Number64(42, 6 | NumberFieldWidth, 3), "   ");
  EXPECT_EQ(Number64(42, 0, 0), "");
}

TEST(FormatNumber, ThirtyTwoBitVariantMatches) {
  char a[64];
  char b[64];
  for (uint32_t value : {0u, 9u, 65535u, 4294967295u}) {
    // The sets cover grouping with a least digit count, a prefix and a padded field, so the two
    // variants are compared on more than plain digits.
    for (uint32_t flags : {0u, NumberGrouped | 9u, NumberHex | NumberPrefix, NumberBinary | NumberFieldWidth | 40u}) {
      const size_t countA = FormatNumber(value, a, sizeof a, flags);
      const size_t countB = FormatNumber64(value, b, sizeof b, flags);
      EXPECT_EQ(std::string(a, countA), std::string(b, countB));
    }
  }
}

uint32_t Parse(const std::string& text, uint32_t flags = 0) { return ParseNumber(text.data(), text.size(), flags); }

TEST(ParseNumber, Table) {
  struct Case {
    const char* text;
    uint32_t flags;
    uint32_t expected;
  };
  // Parsing skips leading white space, takes a sign, then an optional base prefix, and stops at
  // the first character that does not fit: "1012" in base 2 reads 101 and gives 5. With no digits
  // the result is 0. Values out of range stick at the limit: 0xFFFFFFFF unsigned, or 2147483647
  // and 0x80000000 when signed.
  const Case cases[] = {
      {"  1,000", 0, 1000},
      {"0x1F", 0, 31},
      {"0X1f", 0, 31},
      {"0b101", 0, 5},
      {"-5", NumberSigned, static_cast<uint32_t>(-5)},
      {"-5", 0, 0},
      {"+5", 0, 5},
      {"99999999999", 0, 0xFFFFFFFF},
      {"4294967295", 0, 0xFFFFFFFF},
      {"4294967296", 0, 0xFFFFFFFF},
      {"2147483647", NumberSigned, 2147483647},
      {"2147483648", NumberSigned, 2147483647},
      {"-2147483648", NumberSigned, 0x80000000},
      {"-99999999999", NumberSigned, 0x80000000},
      {"", 0, 0},
      {"   ", 0, 0},
      {"\r\t 12", 0, 12},
      {"\n12", 0, 0},      // a line feed is not white space
      {"12ab", 0, 12},
      {"1,2,3", 0, 123},
      {",5", 0, 0},
      {"- 5", NumberSigned, 0},
      {"1F", NumberHex, 31},
      {"0x1F", NumberHex, 31},
      {"ff", NumberHex, 255},
      {"FFFFFFFFF", NumberHex, 0xFFFFFFFF},
      {"0b11", NumberBinary, 3},
      {"1012", NumberBinary, 5},
      {"0x1F", NumberDecimalOnly, 0},
      {"12,000", NumberDecimalOnly, 12000},
      {"1,F", NumberHex, 1},  // grouping is decimal only
      {"-0x10", NumberSigned, static_cast<uint32_t>(-16)},
      {"00012", 0, 12},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text, c.flags), c.expected) << '"' << c.text << '"';
}

TEST(ParseNumber, ReadsFormattedNumbersBack) {
  char buffer[64];
  // Flags of 0 are enough to read all three forms, since commas are skipped in decimal and the 0x
  // or 0b prefix selects the base. The longest text, 32 binary digits with the prefix, is 34
  // characters and fits the buffer.
  for (uint32_t value : {0u, 1u, 999u, 1000u, 65536u, 123456789u, 4294967295u}) {
    size_t count = FormatNumber(value, buffer, sizeof buffer, NumberGrouped);
    EXPECT_EQ(ParseNumber(buffer, count, 0), value);
    count = FormatNumber(value, buffer, sizeof buffer, NumberHex | NumberPrefix);
    EXPECT_EQ(ParseNumber(buffer, count, 0), value);
    count = FormatNumber(value, buffer, sizeof buffer, NumberBinary | NumberPrefix);
    EXPECT_EQ(ParseNumber(buffer, count, 0), value);
  }
}

TEST(ParseNumber, StopsAtTheGivenLength) {
  // The digits go on after the third one, so 123 shows that the length ends the number and not the
  // text.
  EXPECT_EQ(ParseNumber("12345", 3, 0), 123u);
  EXPECT_EQ(ParseNumber(nullptr, 3, 0), 0u);
}

std::string ByteSize(uint64_t value, size_t capacity = 16) {
  char buffer[16];
  return std::string(buffer, FormatByteSize(value, buffer, capacity));
}

TEST(FormatByteSize, Table) {
  struct Case {
    uint64_t value;
    const char* expected;
  };
  // Each unit is 1024 times the one before, and the single decimal is cut, not rounded: 5000 /
  // 1024 is 4.88 and gives "4.8K". For this reason 1048575 stays "1023.9K" instead of turning into
  // "1024.0K".
  const Case cases[] = {
      {0, "0"},
      {1, "1"},
      {1023, "1023"},
      {1024, "1.0K"},
      {1536, "1.5K"},
      {5000, "4.8K"},
      {1048575, "1023.9K"},
      {1048576, "1.0M"},
      {uint64_t{3} << 30, "3.0G"},
      {(uint64_t{1} << 40) + (uint64_t{1} << 39), "1.5T"},
      {uint64_t{1} << 50, "1.0P"},
      {uint64_t{1} << 60, "1.0E"},
      {UINT64_MAX, "15.9E"},
  };
  for (const Case& c : cases) EXPECT_EQ(ByteSize(c.value), c.expected) << c.value;
}

TEST(FormatByteSize, SmallCapacityKeepsTheLeftmostPart) {
  // The full text is "1.5K"; the cut may fall inside the number and leave a bare point.
  EXPECT_EQ(ByteSize(1536, 2), "1.");
  EXPECT_EQ(ByteSize(1536, 0), "");
}

}  // namespace
}  // namespace tandrel
