// Any bytes as a sound source: the readers must raise only their own errors, read
// nothing outside the bytes given, and produce images that agree with their headers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/error.h"
#include "sound/byte_order.h"
#include "sound/sound_file.h"

namespace {

using namespace tandrel;

bool IsReaderError(ErrorCode code) {
  return code == ErrDataCorrupt || code == ErrDataFormat || code == ErrDataVersion || code == ErrMemFull;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xffffffff) return 0;
  uint32_t length = static_cast<uint32_t>(size);

  // As a file: only the first bytes at hand, the rest of the file declared beyond
  // them (the first input byte picks how much); the data range must stay in the file.
  uint32_t total = length + (size ? data[0] : 0) * 4099u;
  uint32_t available = length;
  uint8_t header[SoundHeaderCapacityMin];
  uint32_t offset = 0, dataLength = 0;
  SoundEncoding encoding = 0;
  try {
    uint32_t headerLength =
        SoundParseHeader(data, available, total, header, sizeof header, &offset, &dataLength, &encoding);
    Check(headerLength >= SoundHeaderFixedLength && headerLength <= sizeof header && headerLength % 8 == 0);
    Check(dataLength > 0 && uint64_t{offset} + dataLength <= total);
    Check(ReadU16BE(header + SoundHeaderLengthAt) == headerLength);
  } catch (const SError& error) {
    Check(IsReaderError(error.code));
  }

  // As a pasted sound: the whole of it, loaded into an image.
  try {
    size_t imageLength = 0;
    SoundImage image = SoundLoadImage(data, length, &imageLength);
    Check(image.length == imageLength);
    uint32_t headerLength = ReadU16BE(image.data.get() + SoundHeaderLengthAt);
    Check(imageLength == size_t{headerLength} + ReadU32BE(image.data.get() + SoundHeaderDataLengthAt));
  } catch (const SError& error) {
    Check(IsReaderError(error.code));
  }
  return 0;
}
