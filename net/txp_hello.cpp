/*
 * Builds the hello an end sends, checks the one it receives, and computes the proof that answers
 * the challenge. A received hello is checked in two parts: the fixed header first, which yields
 * the offsets and total length, then the banner at the offset found. The proof covers the
 * challenge in its wire byte order, so both ends hash the same 12 bytes.
 */
#include "net/txp_hello.h"

#include <cstring>

#include "base/byte_order.h"

namespace tandrel {

const char TxpBanner[TxpBannerSize + 1] = "Tandrel: peer-to-peer voice calls over the TXP transport, version 1";
static_assert(sizeof "Tandrel: peer-to-peer voice calls over the TXP transport, version 1" == TxpBannerSize + 1);

namespace {

constexpr uint8_t FramingVersion = 1;
constexpr uint8_t HelloVersion = 1;

// Own version 1 against a received 2 gives ErrNetPeerTooNew; own 3 against 2 gives
// ErrNetPeerTooOld.
ErrorCode VersionError(uint8_t received, uint8_t own) {
  if (received == own) return 0;
  return received > own ? ErrNetPeerTooNew : ErrNetPeerTooOld;
}

}  // namespace

MemBlock BuildTxpHello(uint32_t protocolId, uint8_t protocolVersion, const uint8_t* namePString,
                       const uint32_t (&challenge)[3], size_t* size) {
  size_t nameLength = namePString ? namePString[0] : 0;
  if (nameLength > TxpNameMax) nameLength = TxpNameMax;
  size_t total = TxpHelloHeaderSize + TxpBannerSize + nameLength;
  // The zeroed block supplies the fields not written below: the reserved bytes 12 to 15 and an
  // extension length of 0 at 16.
  MemBlock hello = MemBlockAllocateZero(total);
  uint8_t* p = hello.get();
  WriteU32BE(p, TxpMagic);
  WriteU32BE(p + 4, protocolId);
  p[8] = FramingVersion;
  p[9] = protocolVersion;
  p[10] = HelloVersion;
  p[11] = static_cast<uint8_t>(nameLength);
  WriteU16BE(p + 18, TxpBannerSize);
  for (int i = 0; i < 3; ++i) WriteU32BE(p + TxpChallengeOffset + 4 * i, challenge[i]);
  std::memcpy(p + TxpHelloHeaderSize, TxpBanner, TxpBannerSize);
  // Byte 0 of a PString is its length, so the text starts at byte 1.
  if (nameLength > 0) std::memcpy(p + TxpHelloHeaderSize + TxpBannerSize, namePString + 1, nameLength);
  *size = total;
  return hello;
}

ErrorCode CheckTxpHelloHeader(const uint8_t (&header)[TxpHelloHeaderSize], uint32_t protocolId,
                              uint8_t protocolVersion, TxpHelloLayout* layout) {
  if (ReadU32BE(header) != TxpMagic || ReadU32BE(header + 4) != protocolId) return ErrNetUnknownProtocol;
  if (ErrorCode error = VersionError(header[8], FramingVersion)) return error;
  if (ErrorCode error = VersionError(header[9], protocolVersion)) return error;
  if (ErrorCode error = VersionError(header[10], HelloVersion)) return error;
  if (ReadU16BE(header + 18) != TxpBannerSize) return ErrNetBadData;
  TxpHelloLayout found;
  found.extensionLength = ReadU16BE(header + 16);
  found.nameLength = header[11];
  // At most 32 + 65535 + 67 + 255, so the sum cannot wrap. The 2048 limit leaves 1949 bytes for
  // extension and name together.
  found.totalLength = TxpHelloHeaderSize + found.extensionLength + TxpBannerSize + found.nameLength;
  if (found.totalLength > TxpHelloMaxSize) return ErrNetLimitExceeded;
  *layout = found;
  return 0;
}

bool TxpBannerMatches(const uint8_t* banner) { return std::memcmp(banner, TxpBanner, TxpBannerSize) == 0; }

void ComputeTxpProof(const LoginKey& key, const uint8_t (&challenge)[TxpChallengeSize],
                     uint8_t (&proof)[TxpProofSize]) {
  Sha1 sha;
  // Key first, then challenge: both ends must feed them in this order to get the same digest.
  sha.Update(key.data(), key.size());
  sha.Update(challenge, sizeof challenge);
  sha.Final(proof);
}

void TxpChallengeBytes(const uint32_t (&words)[3], uint8_t (&bytes)[TxpChallengeSize]) {
  // Must match the byte order BuildTxpHello uses for the challenge, or the listener would expect a
  // different proof from the one the caller computes.
  for (int i = 0; i < 3; ++i) WriteU32BE(bytes + 4 * i, words[i]);
}

}  // namespace tandrel
