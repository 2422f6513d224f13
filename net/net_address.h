// Network addresses as the program passes them around: the 10-byte NetAddress (8
// address bytes, an IPv4 address in the first 4, then a big-endian port), its text
// form "a.b.c.d:port", and the reading of an address text that may name a host.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

#include "base/byte_order.h"

namespace tandrel {

constexpr size_t NetAddressSize = 10;
constexpr size_t HostNameCapacity = 255;

struct NetAddress {
  uint8_t bytes[NetAddressSize] = {};
};

// The port of a 10-byte NetAddress, in host order.
inline uint16_t NetAddressPort(const uint8_t* address) { return ReadU16BE(address + 8); }
inline void SetNetAddressPort(uint8_t* address, uint16_t port) { WriteU16BE(address + 8, port); }

// Reads "a.b.c.d:port" after leading blanks and line breaks. Each dotted number is
// kept as one byte (no range check), at most 8 of them. Writes all 10 bytes and
// returns 10, or returns 0 (writing nothing) when a character other than a digit or
// "." comes before the ":" or the end.
size_t ParseNetAddress(const char* text, size_t length, uint8_t* address);

// The first min(length, 8) bytes in decimal joined by "." (zero bytes at the end
// beyond the fourth are dropped), then ":port" when length is at least 10. Cut to
// capacity; returns the count written, no terminator.
size_t FormatNetAddress(const uint8_t* address, size_t length, char* text, size_t capacity);

// What an address text given to connect or send-to means: a numeric address, or a
// host name to look up with a port.
struct AddressText {
  bool numeric = false;
  NetAddress address;                  // when numeric; 0.0.0.0 already made 127.0.0.1
  char hostName[HostNameCapacity + 1] = {};  // when not numeric; terminated
  size_t hostNameLength = 0;
  uint16_t port = 0;                   // when not numeric (host order)
};

// Only the first 255 characters count. A text that is not numeric names a host: its
// first word, unprintable characters made "x", split at the last ":" into the name
// and a decimal port (its low 16 bits; no ":" means port 0).
AddressText ReadAddressText(const char* text, size_t length);

// Conversions between the NetAddress form and the system's IPv4 address.
NetAddress NetAddressFromSockaddr(const sockaddr_in& address);
sockaddr_in SockaddrFromNetAddress(const uint8_t* address);
// Copies at most capacity (and at most 10) bytes; returns the count copied.
size_t CopyNetAddress(const NetAddress& address, uint8_t* out, size_t capacity);

}  // namespace tandrel
