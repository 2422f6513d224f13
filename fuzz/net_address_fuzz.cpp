// Address texts on arbitrary bytes: parsing never reads or writes outside its
// buffers, a numeric address formatted again parses back to the same bytes, and a
// host name is one terminated word of printable characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/char_class.h"
#include "net/net_address.h"

using namespace tandrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);

  uint8_t address[NetAddressSize];
  size_t parsed = ParseNetAddress(text, size, address);
  if (parsed != 0 && parsed != NetAddressSize) std::abort();
  if (parsed == NetAddressSize) {
    char formatted[64];
    size_t length = FormatNetAddress(address, NetAddressSize, formatted, sizeof formatted);
    uint8_t again[NetAddressSize];
    if (ParseNetAddress(formatted, length, again) != NetAddressSize) std::abort();
    if (std::memcmp(address, again, NetAddressSize) != 0) std::abort();
  }

  AddressText reading = ReadAddressText(text, size);
  if (!reading.numeric) {
    if (reading.hostNameLength > HostNameCapacity) std::abort();
    if (reading.hostName[reading.hostNameLength] != '\0') std::abort();
    for (size_t i = 0; i < reading.hostNameLength; ++i) {
      uint8_t ch = static_cast<uint8_t>(reading.hostName[i]);
      if (IsWhiteSpace(ch) || CharClass(ch) == CharControl) std::abort();
    }
  }
  return 0;
}
