// The two published primitives of the secure transport, through Nettle: Twofish with
// a 256-bit key on 16-byte blocks (each block on its own), and SHA-1. Also the two
// helpers secrets need: a wipe the compiler keeps, and a comparison whose time does
// not depend on where the bytes differ.
#pragma once

#include <nettle/sha1.h>
#include <nettle/twofish.h>

#include <cstddef>
#include <cstdint>

namespace tandrel {

constexpr size_t TwofishBlockSize = 16;
constexpr size_t TwofishKeySize = 32;
constexpr size_t Sha1DigestSize = 20;

// The key-dependent tables of one key: the four S-box tables and the 40 subkeys.
struct TwofishKey {
  twofish_ctx tables;
};

// keyBytes: TwofishKeySize bytes.
void TwofishSetKey(TwofishKey* key, const uint8_t* keyBytes);
// blocks whole 16-byte blocks from src to dst; dst may equal src (in place), the two
// must not overlap otherwise.
void TwofishEncrypt(const TwofishKey& key, uint8_t* dst, const uint8_t* src, size_t blocks);
void TwofishDecrypt(const TwofishKey& key, uint8_t* dst, const uint8_t* src, size_t blocks);
void TwofishWipe(TwofishKey* key);

// A digest over pieces given one after the other.
class Sha1 {
 public:
  Sha1();
  ~Sha1();
  Sha1(const Sha1&) = delete;
  Sha1& operator=(const Sha1&) = delete;

  void Update(const void* bytes, size_t count);
  // Writes the 20-byte digest; the object starts over afterwards.
  void Final(uint8_t (&digest)[Sha1DigestSize]);

 private:
  sha1_ctx context_;
};

void Sha1Digest(const void* bytes, size_t count, uint8_t (&digest)[Sha1DigestSize]);

void SecureWipe(void* bytes, size_t count);
bool ConstantTimeEqual(const void* a, const void* b, size_t count);

}  // namespace tandrel
