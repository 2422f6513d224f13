/*
 * Wraps Nettle's Twofish and SHA-1 and adds wiping and comparison helpers. A TwofishKey needs
 * TwofishSetKey before use and an explicit TwofishWipe after it, while Sha1 wipes itself on
 * destruction.
 */
#include "net/txp_cipher.h"

#include <nettle/memops.h>

#include <cstring>

namespace tandrel {

void TwofishSetKey(TwofishKey* key, const uint8_t* keyBytes) {
  twofish256_set_key(&key->tables, keyBytes);
}

// Nettle takes a byte length, hence the multiplication; blocks are encrypted independently,
// without chaining.
void TwofishEncrypt(const TwofishKey& key, uint8_t* dst, const uint8_t* src, size_t blocks) {
  if (blocks > 0) twofish_encrypt(&key.tables, blocks * TwofishBlockSize, dst, src);
}

void TwofishDecrypt(const TwofishKey& key, uint8_t* dst, const uint8_t* src, size_t blocks) {
  if (blocks > 0) twofish_decrypt(&key.tables, blocks * TwofishBlockSize, dst, src);
}

void TwofishWipe(TwofishKey* key) { SecureWipe(&key->tables, sizeof key->tables); }

Sha1::Sha1() { sha1_init(&context_); }

Sha1::~Sha1() { SecureWipe(&context_, sizeof context_); }

void Sha1::Update(const void* bytes, size_t count) {
  if (count > 0) sha1_update(&context_, count, static_cast<const uint8_t*>(bytes));
}

// Nettle resets the context here, so the object can start a new hash.
void Sha1::Final(uint8_t (&digest)[Sha1DigestSize]) { sha1_digest(&context_, Sha1DigestSize, digest); }

void Sha1Digest(const void* bytes, size_t count, uint8_t (&digest)[Sha1DigestSize]) {
  Sha1 sha;
  sha.Update(bytes, count);
  sha.Final(digest);
}

// Unlike a plain memset, explicit_bzero is not optimized away when the memory is never read again.
void SecureWipe(void* bytes, size_t count) {
  if (count > 0) explicit_bzero(bytes, count);
}

bool ConstantTimeEqual(const void* a, const void* b, size_t count) {
  return count == 0 || memeql_sec(a, b, count) != 0;
}

}  // namespace tandrel
