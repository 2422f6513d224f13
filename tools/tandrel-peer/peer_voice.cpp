#include "tools/tandrel-peer/peer_voice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/byte_order.h"
#include "base/error.h"
#include "base/memory.h"
#include "sound/adpcm.h"
#include "sound/adpcm_packet.h"
#include "sound/sound_convert.h"
#include "sound/sound_file.h"

namespace tandrel {

namespace {

struct FileBytes {
  MemBlock data;
  uint32_t length = 0;
};

FileBytes ReadWholeFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseLastOsError();
  FileBytes file;
  try {
    struct stat info {};
    if (fstat(fd, &info) != 0) RaiseLastOsError();
    if (!S_ISREG(info.st_mode)) RaiseError(ErrFsNotFile);
    if (info.st_size <= 0) RaiseError(ErrDataFormat);
    if (static_cast<uint64_t>(info.st_size) > UINT32_MAX) RaiseError(ErrLimitExceeded);
    file.length = static_cast<uint32_t>(info.st_size);
    file.data = MemBlockAllocate(file.length);
    uint32_t done = 0;
    while (done < file.length) {
      ssize_t got = read(fd, file.data.get() + done, file.length - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) RaiseLastOsError();
      if (got == 0) RaiseError(ErrFsUnexpectedEnd);
      done += static_cast<uint32_t>(got);
    }
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
  return file;
}

}  // namespace

uint32_t CaptureBlockBytes(uint32_t rate, uint32_t latency) {
  uint32_t block = (rate * 2 * latency) / 1000;
  return (block + 31) & ~uint32_t{31};
}

PeerVoice::PeerVoice(const std::string& path, uint32_t rate, uint32_t latency, uint32_t silence) {
  FileBytes file = ReadWholeFile(path);
  size_t imageLength = 0;
  SoundImage image = SoundLoadImage(file.data.get(), file.length, &imageLength);
  file.data.reset();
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

  const size_t block = CaptureBlockBytes(rate, latency);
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
