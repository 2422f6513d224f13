// Any bytes as a sound source: the readers must raise only their own errors, read
// nothing outside the bytes given, and produce images that agree with their headers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/byte_order.h"
#include "base/error.h"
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

// The first input byte chooses a container head to put in front of the rest (so that
// short runs reach the chunk walks at once) and how far the file reaches past the
// bytes at hand. The source is copied into a block of its exact size, so the
// sanitizer sees any read past it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 0x10000) return 0;
  uint8_t control = data[0];
  const uint8_t* rest = data + 1;
  size_t restSize = size - 1;
  const char* head = (control & 3) == 1 ? "RIFFWAVE" : (control & 3) == 2 ? "FORMAIFF" : nullptr;
  size_t length = restSize + (head && restSize >= 4 ? 8 : 0);
  std::unique_ptr<uint8_t[]> source = std::make_unique<uint8_t[]>(length);
  if (head && restSize >= 4) {
    std::memcpy(source.get(), head, 4);
    std::memcpy(source.get() + 4, rest, 4);  // the container size
    std::memcpy(source.get() + 8, head + 4, 4);
    std::memcpy(source.get() + 12, rest + 4, restSize - 4);
  } else {
    std::memcpy(source.get(), rest, restSize);
  }

  // As a file: the bytes at hand are the first of a longer file; the data range
  // must stay within the file and the header must be well formed.
  uint32_t available = static_cast<uint32_t>(length);
  uint32_t total = available + (control >> 2) * 4099u;
  uint8_t header[SoundHeaderCapacityMin];
  uint32_t offset = 0, dataLength = 0;
  SoundEncoding encoding = 0;
  try {
    uint32_t headerLength =
        SoundParseHeader(source.get(), available, total, header, sizeof header, &offset, &dataLength, &encoding);
    Check(headerLength >= SoundHeaderFixedLength && headerLength <= sizeof header && headerLength % 8 == 0);
    Check(dataLength > 0 && uint64_t{offset} + dataLength <= total);
    Check(ReadU16BE(header + SoundHeaderLengthAt) == headerLength);
  } catch (const SError& error) {
    Check(IsReaderError(error.code));
  }

  // As a pasted sound: the whole of it, loaded into an image.
  try {
    size_t imageLength = 0;
    SoundImage image = SoundLoadImage(source.get(), available, &imageLength);
    Check(image.length == imageLength);
    uint32_t headerLength = ReadU16BE(image.data.get() + SoundHeaderLengthAt);
    Check(imageLength == size_t{headerLength} + ReadU32BE(image.data.get() + SoundHeaderDataLengthAt));
  } catch (const SError& error) {
    Check(IsReaderError(error.code));
  }
  return 0;
}
