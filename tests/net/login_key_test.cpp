/*
 * Checks how a password becomes the 32-byte login key, and that having no password gives one fixed
 * guest key instead. The expected keys are written out as hex text, so a changed derivation shows
 * even when it still agrees with itself.
 */
#include "net/login_key.h"

#include <gtest/gtest.h>
#include <nettle/sha2.h>

#include "base/error.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::HexText;
using testing::RaisedCode;

TEST(LoginKey, DerivedFromDigestRepeatAndHash) {
  struct Case {
    const char* password;
    const char* key;
  };
  // A key is the 20-byte SHA-1 digest, its first 8 bytes again, then a 4-byte hash with the high
  // byte first: 20 + 8 + 4 = 32.
  const Case cases[] = {
      // One FNV-1 round from 1 leaves 16777619 ^ 'a' = 0x010001f2.
      {"a", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8" "86f7e437faa5a7fc" "010001f2"},
      {"password", "5bc321d213e91c51bdc9f308e3206873acf1293f" "5b3fba03de200213" "6d651796"},
  };
  for (const Case& c : cases) {
    LoginKey key;
    DeriveLoginKey(c.password, std::char_traits<char>::length(c.password), &key);
    EXPECT_EQ(HexText(key.data(), key.size()), c.key) << c.password;
    EXPECT_FALSE(IsGuestKey(key));
  }
}

TEST(LoginKey, EmptyPasswordGivesTheGuestKey) {
  LoginKey key{};
  DeriveLoginKey(nullptr, 0, &key);
  EXPECT_TRUE(IsGuestKey(key));
  EXPECT_EQ(key, GuestKey);
  // One flipped bit in the last byte must be noticed, so a comparison that stops short of the end
  // fails here.
  key[31] ^= 1;
  EXPECT_FALSE(IsGuestKey(key));
}

TEST(LoginKey, GuestKeyIsTheDigestOfItsName) {
  sha256_ctx sha;
  sha256_init(&sha);
  sha256_update(&sha, 17, reinterpret_cast<const uint8_t*>("Tandrel guest key"));
  uint8_t digest[32];
  sha256_digest(&sha, sizeof digest, digest);
  EXPECT_EQ(HexText(GuestKey.data(), GuestKey.size()), HexText(digest, sizeof digest));
  EXPECT_EQ(HexText(GuestKey.data(), GuestKey.size()),
            "005a41ca7d49f406c9d0d4d451eeaaa51599872cf0f0e33d4b53cba605203333");
}

TEST(LoginKey, MissingArgumentsRaise) {
  LoginKey key;
  // A null password with a length of 3 is refused, while a null one of length 0 gives the guest
  // key.
  EXPECT_EQ(RaisedCode([&] { DeriveLoginKey(nullptr, 3, &key); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { DeriveLoginKey("x", 1, nullptr); }), ErrInvalidValue);
}

}  // namespace
}  // namespace tandrel
