#include "tools/tandrel-peer/peer_voice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/sound_sending.h"
#include "app/voice_path.h"
#include "base/byte_order.h"
#include "base/error.h"
#include "base/file_item.h"
#include "base/memory.h"
#include "sound/adpcm.h"
#include "sound/adpcm_packet.h"
#include "sound/sound_convert.h"
#include "sound/sound_file.h"

namespace tandrel {

namespace {

// The file as the shell names it, relative to the working folder and through links,
// which the file layer's native paths are not.
std::string FullPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) RaiseLastOsError();
  std::string full = resolved;
  std::free(resolved);
  return full;
}

}  // namespace

PeerVoice::PeerVoice(const std::string& path, uint32_t rate, uint32_t latency, uint32_t silence) {
  OwnedFile file(FileOpenNativePath(FullPath(path), FileFlagRead, nullptr, nullptr));
  uint64_t size = FileSize(file.get(), 0);
  if (size == 0) RaiseError(ErrDataFormat);
  if (size > UINT32_MAX) RaiseError(ErrLimitExceeded);
  size_t length = static_cast<size_t>(size);
  MemBlock bytes = FileRead(file.get(), 0, &length, 0);
  if (length != size) RaiseError(ErrFsUnexpectedEnd);
  file.reset();
  size_t imageLength = 0;
  SoundImage image = SoundLoadImage(bytes.get(), static_cast<uint32_t>(length), &imageLength);
  bytes.reset();
  const uint8_t* header = image.data.get();
  uint32_t channels = header[SoundHeaderChannelsAt];
  uint32_t bits = header[SoundHeaderBitsAt];
  uint32_t fileRate = ReadU32BE(header + SoundHeaderRateAt);
  size_t headerLength = std::min<size_t>(ReadU16BE(header + SoundHeaderLengthAt), imageLength);
  size_t sampleBytes = imageLength - headerLength;
  if (sampleBytes == 0) return;

  // Sound already in the call's format comes back as the image's own bytes, so the
  // image stays until every block is coded.
  SoundConverted converted =
      SoundConvertForCall(header + headerLength, sampleBytes, channels, fileRate, bits, rate);

  const size_t block = CaptureLayoutFor(rate, latency, false).blockBytes;
  std::vector<uint8_t> pcm(block);
  for (size_t at = 0; at < converted.length; at += block) {
    size_t piece = std::min(block, converted.length - at);
    std::memcpy(pcm.data(), converted.data + at, piece);
    std::fill(pcm.begin() + static_cast<ptrdiff_t>(piece), pcm.end(), 0);
    std::vector<uint8_t> packet;
    // The test is "below": a block exactly at the threshold is sent.
    if (SoundLevel(pcm.data(), pcm.size()) >= silence) {
      packet.resize(AdpcmEncodedSize(block / 2));
      packet.resize(AdpcmEncodePacket(pcm.data(), pcm.size(), packet.data(), packet.size()));
    }
    packets_.push_back(std::move(packet));
  }
}

}  // namespace tandrel
