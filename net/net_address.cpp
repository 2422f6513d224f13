/*
 * Carries addresses between text, the 10-byte form and the system's IPv4 structure.
 * ReadAddressText first offers its text to ParseNetAddress and takes a refusal to mean a host
 * name, so what the parser accepts decides which texts are read as names. The functions share no
 * state, and those that return a count report a bad argument or text as 0 rather than raising an
 * error.
 */
#include "net/net_address.h"

#include <algorithm>
#include <cstring>

#include "base/char_class.h"
#include "base/format_number.h"

namespace tandrel {

namespace {

constexpr size_t AddressTextLimit = 255;

bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

size_t SkipWhiteSpace(const char* text, size_t length, size_t position) {
  while (position < length && IsWhiteSpace(static_cast<uint8_t>(text[position]))) ++position;
  return position;
}

}  // namespace

size_t ParseNetAddress(const char* text, size_t length, uint8_t* address) {
  if (!address || (!text && length > 0)) return 0;
  uint8_t bytes[NetAddressSize] = {};
  size_t position = SkipWhiteSpace(text, length, 0);
  size_t count = 0;
  uint32_t number = 0;
  while (position < length && text[position] != ':') {
    uint8_t ch = static_cast<uint8_t>(text[position]);
    if (IsDigit(ch)) {
      number = number * 10 + (ch - '0');
    } else if (ch == '.') {
      // Only the low 8 bits are kept, so 300 becomes 44. Numbers past the eighth are counted but
      // dropped, which keeps them out of the port bytes.
      if (count < 8) bytes[count] = static_cast<uint8_t>(number);
      ++count;
      number = 0;
    } else {
      return 0;
    }
    ++position;
  }
  // The last number has no dot after it to store it. An empty text, or one that begins with ":",
  // also comes here with 0 and so parses as 0.0.0.0.
  if (count < 8) bytes[count] = static_cast<uint8_t>(number);
  if (position < length) {  // at the ":"
    uint32_t port = 0;
    // Reading stops at the first character that is not a digit and ignores the rest: "80x" gives
    // port 80.
    for (++position; position < length && IsDigit(static_cast<uint8_t>(text[position])); ++position) {
      port = port * 10 + (text[position] - '0');
    }
    SetNetAddressPort(bytes, static_cast<uint16_t>(port));  // its low 16 bits
  }
  std::memcpy(address, bytes, NetAddressSize);
  return NetAddressSize;
}

size_t FormatNetAddress(const uint8_t* address, size_t length, char* text, size_t capacity) {
  if (!address || !text) return 0;
  // Eight bytes of three digits with seven dots take 31 characters and ":65535" takes 6 more, so
  // at most 37 of the 64 are used.
  char buffer[64];
  size_t used = 0;
  size_t shown = std::min<size_t>(length, 8);
  while (shown > 4 && address[shown - 1] == 0) --shown;
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) buffer[used++] = '.';
    used += FormatNumber(address[i], buffer + used, sizeof buffer - used, 0);
  }
  if (length >= NetAddressSize) {
    buffer[used++] = ':';
    used += FormatNumber(NetAddressPort(address), buffer + used, sizeof buffer - used, 0);
  }
  size_t written = std::min(used, capacity);
  std::memcpy(text, buffer, written);
  return written;
}

AddressText ReadAddressText(const char* text, size_t length) {
  AddressText result;
  length = std::min(length, AddressTextLimit);
  if (ParseNetAddress(text, length, result.address.bytes) == NetAddressSize) {
    result.numeric = true;
    uint8_t* bytes = result.address.bytes;
    // An empty text, or ":5000" alone, therefore means this machine, with the port kept.
    if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0) {
      bytes[0] = 127;
      bytes[3] = 1;
    }
    return result;
  }
  result.address = NetAddress{};
  size_t position = SkipWhiteSpace(text, length, 0);
  char word[HostNameCapacity];
  size_t wordLength = 0;
  while (position < length && wordLength < HostNameCapacity) {
    uint8_t ch = static_cast<uint8_t>(text[position++]);
    if (IsWhiteSpace(ch)) break;
    word[wordLength++] = CharClass(ch) == CharControl ? 'x' : static_cast<char>(ch);
  }
  size_t nameLength = wordLength;
  const char* colon = nullptr;
  // Searched from the end, so "a:b:80" gives the name "a:b" and port 80.
  for (size_t i = wordLength; i > 0; --i) {
    if (word[i - 1] == ':') {
      colon = word + i - 1;
      nameLength = i - 1;
      break;
    }
  }
  if (colon) {
    size_t portLength = wordLength - nameLength - 1;
    result.port = static_cast<uint16_t>(ParseNumber(colon + 1, portLength, NumberDecimalOnly));
  }
  std::memcpy(result.hostName, word, nameLength);
  // A word of 255 characters without a colon puts this at index 255, the last of the 256.
  result.hostName[nameLength] = '\0';
  result.hostNameLength = nameLength;
  return result;
}

NetAddress NetAddressFromSockaddr(const sockaddr_in& address) {
  NetAddress result;
  // Bytes 4 to 7 stay zero, which lets FormatNetAddress show just four numbers.
  std::memcpy(result.bytes, &address.sin_addr.s_addr, 4);
  std::memcpy(result.bytes + 8, &address.sin_port, 2);  // both already in network order
  return result;
}

sockaddr_in SockaddrFromNetAddress(const uint8_t* address) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  std::memcpy(&result.sin_addr.s_addr, address, 4);
  std::memcpy(&result.sin_port, address + 8, 2);
  return result;
}

size_t CopyNetAddress(const NetAddress& address, uint8_t* out, size_t capacity) {
  if (!out) return 0;
  size_t count = std::min(capacity, NetAddressSize);
  std::memcpy(out, address.bytes, count);
  return count;
}

}  // namespace tandrel
