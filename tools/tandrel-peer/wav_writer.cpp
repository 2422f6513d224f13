/*
 * Stores big-endian 16-bit samples as a little-endian mono WAV file. The constructor writes a
 * header that announces no data, AppendBigEndian places samples behind it, and Finish rewrites the
 * header with the real size. Writes go to explicit offsets, so rewriting the header does not
 * disturb where samples go.
 */
#include "tools/tandrel-peer/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/byte_order.h"
#include "base/error.h"

namespace tandrel {

namespace {

constexpr size_t HeaderSize = 44;
// Leaves room for the header, so the RIFF size still fits in 32 bits.
constexpr uint64_t DataBytesMax = UINT32_MAX - HeaderSize;

void Fill(uint8_t* header, uint32_t rate, uint32_t dataBytes) {
  auto tag = [&](size_t at, const char* text) {
    for (size_t i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(text[i]);
  };
  tag(0, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 22050 data bytes give 22086.
  WriteU32LE(header + 4, static_cast<uint32_t>(HeaderSize - 8 + dataBytes));
  tag(8, "WAVE");
  tag(12, "fmt ");
  WriteU32LE(header + 16, 16);
  WriteU16LE(header + 20, 1);  // PCM
  WriteU16LE(header + 22, 1);  // mono
  WriteU32LE(header + 24, rate);
  WriteU32LE(header + 28, rate * 2);
  WriteU16LE(header + 32, 2);
  WriteU16LE(header + 34, 16);
  tag(36, "data");
  WriteU32LE(header + 40, dataBytes);
}

}  // namespace

WavWriter::WavWriter(const std::string& path, uint32_t rate) : rate_(rate) {
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) RaiseLastOsError();
  uint8_t header[HeaderSize];
  Fill(header, rate_, 0);
  try {
    WriteAt(0, header, sizeof header);
  } catch (...) {
    // The destructor does not run when a constructor throws.
    close(fd_);
    throw;
  }
}

WavWriter::~WavWriter() {
  if (fd_ >= 0) close(fd_);
}

void WavWriter::SetRate(uint32_t rate) {
  if (dataBytes_ > 0 || rate == rate_) return;
  rate_ = rate;
  uint8_t header[HeaderSize];
  Fill(header, rate_, 0);
  WriteAt(0, header, sizeof header);
}

void WavWriter::AppendBigEndian(const uint8_t* samples, size_t bytes) {
  bytes &= ~size_t{1};
  if (bytes > DataBytesMax - dataBytes_) bytes = static_cast<size_t>(DataBytesMax - dataBytes_);
  if (bytes == 0) return;
  std::vector<uint8_t> little(bytes);
  for (size_t i = 0; i < bytes; i += 2) {
    little[i] = samples[i + 1];
    little[i + 1] = samples[i];
  }
  WriteAt(HeaderSize + dataBytes_, little.data(), little.size());
  // Advances only after the whole write succeeded; a failed append is not counted and the next one
  // overwrites it.
  dataBytes_ += bytes;
}

void WavWriter::Finish() {
  if (fd_ < 0) return;
  uint8_t header[HeaderSize];
  Fill(header, rate_, static_cast<uint32_t>(dataBytes_));
  WriteAt(0, header, sizeof header);  // on failure the destructor closes the file
  int fd = fd_;
  // Cleared before close, so the destructor cannot close the same descriptor again if this raises.
  fd_ = -1;
  if (close(fd) != 0) RaiseLastOsError();
}

void WavWriter::WriteAt(uint64_t offset, const void* bytes, size_t count) {
  const auto* at = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    ssize_t written = pwrite(fd_, at, count, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      RaiseLastOsError();
    }
    // A short write continues from where it stopped.
    at += written;
    offset += static_cast<uint64_t>(written);
    count -= static_cast<size_t>(written);
  }
}

}  // namespace tandrel
