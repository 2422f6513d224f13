// LoginKey: the 32 bytes both ends of a call derive from its password. The caller
// proves it holds the key without sending it, and the key then encrypts the call.
// Calls without a password use the GuestKey, which every copy of the program shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tandrel {

constexpr size_t LoginKeySize = 32;
using LoginKey = std::array<uint8_t, LoginKeySize>;

// The SHA-256 digest of the 17 bytes "Tandrel guest key". It is public by design:
// every copy needs it to admit and to place guest calls.
extern const LoginKey GuestKey;

// An empty password gives the GuestKey. Otherwise bytes 0 to 19 are the SHA-1 digest
// of the password's bytes, 20 to 27 repeat digest bytes 0 to 7, and 28 to 31 hold,
// big-endian, the FNV-1 hash of the password started from 1. Raises ErrInvalidValue
// for no key, or for no password with a non-zero length.
void DeriveLoginKey(const void* password, size_t length, LoginKey* key);

// Compares all 32 bytes with the GuestKey.
bool IsGuestKey(const LoginKey& key);

// FNV-1 (multiply by 16777619, then exclusive-or the byte) from a given start value.
uint32_t Fnv1Hash(uint32_t start, const void* bytes, size_t count);

}  // namespace tandrel
