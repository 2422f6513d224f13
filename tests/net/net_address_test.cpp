/*
 * Checks the conversions between address text and a 10-byte binary address, which holds eight
 * address bytes and then the port with its high byte first. Parsing and formatting are tested
 * apart from each other, each against a table of cases. The last tests cover the reader that sits
 * above them: it tells numeric text from a host name, gives the name and port separately, and
 * looks at a limited number of characters.
 */
#include "net/net_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandrel {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int value : values) bytes.push_back(static_cast<uint8_t>(value));
  return bytes;
}

TEST(NetAddress, ParseTable) {
  struct Case {
    std::string text;
    size_t result;
    std::vector<uint8_t> bytes;
  };
  // The port 10200 is 0x27D8, hence the last two bytes 0x27, 0xD8. Numbers keep their low byte
  // (300 - 256 = 44), a ninth number is dropped, and the port ends at its first non-digit. Blanks
  // are skipped in front but refused after the address.
  const Case cases[] = {
      {"192.168.0.5:10200", 10, Bytes({192, 168, 0, 5, 0, 0, 0, 0, 0x27, 0xD8})},
      {" \r10.0.0.1", 10, Bytes({10, 0, 0, 1, 0, 0, 0, 0, 0, 0})},
      {"   ", 10, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"", 10, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"300.1.2.3:80", 10, Bytes({44, 1, 2, 3, 0, 0, 0, 0, 0, 80})},  // no range check
      {"1.2.3.4.5.6.7.8.9:1", 10, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 0, 1})},
      {"1.2.3.4:80abc", 10, Bytes({1, 2, 3, 4, 0, 0, 0, 0, 0, 80})},
      {"1.2.3.4:", 10, Bytes({1, 2, 3, 4, 0, 0, 0, 0, 0, 0})},
      {"example:80", 0, {}},
      {"10.0.0.1 ", 0, {}},
      {"1.2.3.4x:80", 0, {}},
  };
  for (const Case& item : cases) {
    uint8_t address[10];
    // The filler makes a write visible: a refused text must leave the first byte at 0xEE.
    std::fill(std::begin(address), std::end(address), 0xEE);
    EXPECT_EQ(ParseNetAddress(item.text.data(), item.text.size(), address), item.result) << item.text;
    if (item.result == 10) {
      EXPECT_EQ(std::vector<uint8_t>(address, address + 10), item.bytes) << item.text;
    } else {
      EXPECT_EQ(address[0], 0xEE) << "nothing is written for " << item.text;
    }
  }
}

TEST(NetAddress, FormatTable) {
  struct Case {
    std::vector<uint8_t> bytes;
    size_t length;
    size_t capacity;
    std::string text;
  };
  const std::vector<uint8_t> sample = Bytes({192, 168, 0, 5, 0, 0, 0, 0, 0x27, 0xD8});
  // The length says how many bytes to format, and only the cases with all 10 show a port. Zeros
  // after the fourth number are left off at the end but kept in the middle, as in 1.2.3.4.5.0.7. A
  // capacity of 8 cuts the text after exactly 8 characters, with no room taken for a terminator.
  const Case cases[] = {
      {sample, 10, 64, "192.168.0.5:10200"},
      {sample, 4, 64, "192.168.0.5"},
      {sample, 8, 64, "192.168.0.5"},
      {sample, 10, 8, "192.168."},
      {Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 10, 64, "0.0.0.0:0"},
      {Bytes({1, 2, 3, 4, 5, 0, 7, 0, 0, 1}), 10, 64, "1.2.3.4.5.0.7:1"},
      {Bytes({1, 2, 0, 0}), 2, 64, "1.2"},
  };
  for (const Case& item : cases) {
    char text[64];
    size_t length = FormatNetAddress(item.bytes.data(), item.length, text, item.capacity);
    EXPECT_EQ(std::string(text, length), item.text);
  }
}

TEST(NetAddress, AddressTextNumericOrHostName) {
  struct Case {
    std::string text;
    bool numeric;
    std::string address;  // formatted, when numeric
    std::string host;     // when not numeric
    uint16_t port;
  };
  const Case cases[] = {
      {"0.0.0.0:10200", true, "127.0.0.1:10200", "", 0},
      {"  10.0.0.1:5", true, "10.0.0.1:5", "", 0},
      {"   ", true, "127.0.0.1:0", "", 0},
      {"example:80", false, "", "example", 80},
      {"example", false, "", "example", 0},
      {"  \rhost.name:1,024 and more", false, "", "host.name", 1024},
      {"a:b:70000", false, "", "a:b", 70000 & 0xFFFF},
      {std::string("bad\x01name:1"), false, "", "badxname", 1},
      {"name:", false, "", "name", 0},
  };
  for (const Case& item : cases) {
    AddressText parsed = ReadAddressText(item.text.data(), item.text.size());
    EXPECT_EQ(parsed.numeric, item.numeric) << item.text;
    if (item.numeric) {
      char text[64];
      EXPECT_EQ(std::string(text, FormatNetAddress(parsed.address.bytes, 10, text, sizeof text)), item.address);
    } else {
      EXPECT_EQ(std::string(parsed.hostName, parsed.hostNameLength), item.host) << item.text;
      EXPECT_EQ(parsed.port, item.port) << item.text;
    }
  }
}

TEST(NetAddress, OnlyTheFirst255CharactersCount) {
  std::string longName(300, 'h');
  AddressText parsed = ReadAddressText(longName.data(), longName.size());
  EXPECT_FALSE(parsed.numeric);
  EXPECT_EQ(parsed.hostNameLength, 255u);
  // A port beyond the 255th character is not seen.
  std::string withPort = std::string(254, 'h') + ":80";
  // The 254 letters and the colon fill the 255 characters, so the digits are cut off and the port
  // is 0.
  parsed = ReadAddressText(withPort.data(), withPort.size());
  EXPECT_EQ(std::string(parsed.hostName, parsed.hostNameLength), std::string(254, 'h'));
  EXPECT_EQ(parsed.port, 0);
}

}  // namespace
}  // namespace tandrel
