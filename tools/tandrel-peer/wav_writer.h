// Writes received voice to a WAV file: 16-bit mono PCM, little-endian, at one rate.
// The header is written first and its sizes are filled in by Finish, so a file cut
// short by a crash still holds the samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tandrel {

class WavWriter {
 public:
  // Creates or empties the file. Raises the system's error when it cannot.
  WavWriter(const std::string& path, uint32_t rate);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // The rate written in the header; only before the first samples.
  void SetRate(uint32_t rate);

  // Appends 16-bit big-endian samples (the program's own order); an odd last byte
  // is dropped. Samples beyond what a WAV file can hold (4 GiB) are dropped.
  void AppendBigEndian(const uint8_t* samples, size_t bytes);

  // Writes the final sizes and closes the file; raises on a failed write.
  void Finish();

 private:
  void WriteAt(uint64_t offset, const void* bytes, size_t count);

  int fd_ = -1;
  uint32_t rate_;
  uint64_t dataBytes_ = 0;
};

}  // namespace tandrel
