// The voice tandrel-peer sends: a sound file converted for the call as the program
// converts a sent sound (16-bit mono at the call's rate), cut into blocks of the
// size the program's capture uses for that rate and latency, each block measured
// against the silence threshold and coded on its own, once, before any call starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tandrel {

class PeerVoice {
 public:
  // Reads and prepares the file; raises the file's or the format's error.
  PeerVoice(const std::string& path, uint32_t rate, uint32_t latency, uint32_t silence);

  // Blocks in the file, the last one filled up with silence; each lasts latency ms.
  size_t BlockCount() const { return packets_.size(); }
  // The coded packet of a block; an empty packet for a block below the threshold,
  // which is not sent.
  const std::vector<uint8_t>& Packet(size_t block) const { return packets_[block]; }

 private:
  std::vector<std::vector<uint8_t>> packets_;
};

}  // namespace tandrel
