// The "%TXP" hello that each end of a transport connection sends once: magic,
// protocol id and versions, the listener's challenge, the identification banner and
// the sender's name; and the login proof the caller answers the challenge with.
//
//   0 magic "%TXP" | 4 protocol id | 8 framing version 1 | 9 protocol version
//   10 hello version 1 | 11 name length n | 12 reserved 0 | 16 extension length X
//   18 banner length 67 | 20 three challenge words | 32 extension (X bytes)
//   32+X banner | 99+X name
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error.h"
#include "base/memory.h"
#include "net/login_key.h"
#include "net/txp_cipher.h"

namespace tandrel {

constexpr uint32_t TxpMagic = 0x25545850;  // "%TXP"
constexpr size_t TxpHelloHeaderSize = 32;
constexpr size_t TxpHelloMaxSize = 2048;
constexpr size_t TxpBannerSize = 67;
constexpr size_t TxpNameMax = 31;
constexpr size_t TxpChallengeOffset = 20;
constexpr size_t TxpChallengeSize = 12;
constexpr size_t TxpProofSize = Sha1DigestSize;

// Marks the peer as the same kind of program; compared byte for byte.
extern const char TxpBanner[TxpBannerSize + 1];

// The hello with the name cut to 31 characters; writes its size (99 + n).
MemBlock BuildTxpHello(uint32_t protocolId, uint8_t protocolVersion, const uint8_t* namePString,
                       const uint32_t (&challenge)[3], size_t* size);

struct TxpHelloLayout {
  size_t extensionLength = 0;
  size_t nameLength = 0;
  size_t totalLength = 0;
  size_t BannerOffset() const { return TxpHelloHeaderSize + extensionLength; }
  size_t NameOffset() const { return BannerOffset() + TxpBannerSize; }
};

// Checks the first 32 bytes of a received hello against the own protocol id and
// version, in this order: magic and protocol id (ErrNetUnknownProtocol), framing
// version, protocol version, hello version (ErrNetPeerTooOld / ErrNetPeerTooNew),
// banner length (ErrNetBadData), total length over 2048 (ErrNetLimitExceeded).
// Returns 0 and fills the layout, or the error.
ErrorCode CheckTxpHelloHeader(const uint8_t (&header)[TxpHelloHeaderSize], uint32_t protocolId,
                              uint8_t protocolVersion, TxpHelloLayout* layout);

bool TxpBannerMatches(const uint8_t* banner);

// SHA-1 over the key followed by the 12 challenge bytes as they stand in the
// listener's hello.
void ComputeTxpProof(const LoginKey& key, const uint8_t (&challenge)[TxpChallengeSize],
                     uint8_t (&proof)[TxpProofSize]);

// The challenge words as the listener's hello carries them (big-endian).
void TxpChallengeBytes(const uint32_t (&words)[3], uint8_t (&bytes)[TxpChallengeSize]);

}  // namespace tandrel
