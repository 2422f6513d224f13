/*
 * Fills the 32 bytes of a key from a SHA-1 digest and an FNV-1 hash, or copies in a fixed key when
 * the password is empty. The same hash folds the words of the random pool.
 */
#include "net/login_key.h"

#include <cstring>

#include "base/error.h"
#include "base/byte_order.h"
#include "net/txp_cipher.h"

namespace tandrel {

const LoginKey GuestKey = {
    0x00, 0x5a, 0x41, 0xca, 0x7d, 0x49, 0xf4, 0x06, 0xc9, 0xd0, 0xd4, 0xd4, 0x51, 0xee, 0xaa, 0xa5,
    0x15, 0x99, 0x87, 0x2c, 0xf0, 0xf0, 0xe3, 0x3d, 0x4b, 0x53, 0xcb, 0xa6, 0x05, 0x20, 0x33, 0x33,
};

uint32_t Fnv1Hash(uint32_t start, const void* bytes, size_t count) {
  auto* p = static_cast<const uint8_t*>(bytes);
  uint32_t hash = start;
  for (size_t i = 0; i < count; ++i) {
    hash *= 16777619u;
    hash ^= p[i];
  }
  return hash;
}

void DeriveLoginKey(const void* password, size_t length, LoginKey* key) {
  if (!key || (!password && length > 0)) RaiseError(ErrInvalidValue);
  if (length == 0) {
    *key = GuestKey;
    return;
  }
  uint8_t digest[Sha1DigestSize];
  Sha1Digest(password, length, digest);
  std::memcpy(key->data(), digest, Sha1DigestSize);
  std::memcpy(key->data() + Sha1DigestSize, digest, 8);
  // The 20 digest bytes, 8 repeated ones and 4 of hash make 32, so no old byte of the key remains.
  WriteU32BE(key->data() + 28, Fnv1Hash(1, password, length));
  // The digest makes up 28 of the key's bytes, so its stack copy is cleared.
  SecureWipe(digest, sizeof digest);
}

bool IsGuestKey(const LoginKey& key) { return key == GuestKey; }

}  // namespace tandrel
