// Arbitrary bytes as an appearance file: validation must never read outside them,
// and a file it accepts must install and have every part and icon sampled safely.
// The first byte chooses how the rest is used: as a whole file, or as the parts or
// the icon section behind a well-formed header, so that the image checks are reached
// without the fuzzer first having to find a header.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/byte_order.h"
#include "base/error.h"
#include "base/memory.h"
#include "ui/look/appearance.h"
#include "ui/look/appearance_file.h"

namespace {

volatile uint32_t sink;

void Touch(const tandrel::PartImage& image) {
  if (!image) return;
  // The corners and the centre: every row and column offset of the image is in bounds.
  uint32_t xs[] = {0, image.width / 2, image.width - 1};
  uint32_t ys[] = {0, image.height / 2, image.height - 1};
  for (uint32_t y : ys)
    for (uint32_t x : xs) sink = image.ColourAt(x, y) ^ image.AlphaAt(x, y);
}

std::vector<uint8_t> Wrapped(const uint8_t* data, size_t size, size_t sectionAt) {
  using namespace tandrel;
  std::vector<uint8_t> file(AppearanceHeaderSize, 0);
  WriteU32BE(file.data(), AppearanceMagic);
  WriteU16BE(file.data() + AppearanceVersionAt, AppearanceVersion);
  WriteU32BE(file.data() + sectionAt, AppearanceHeaderSize);
  WriteU32BE(file.data() + sectionAt + 4, static_cast<uint32_t>(size));
  file.insert(file.end(), data, data + size);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tandrel;
  if (size < 2) return 0;
  std::vector<uint8_t> file;
  switch (data[0] % 3) {
    case 0: file.assign(data + 1, data + size); break;
    case 1: file = Wrapped(data + 1, size - 1, AppearancePartsAt); break;
    default: file = Wrapped(data + 1, size - 1, AppearanceIconsAt); break;
  }
  if (file.empty()) return 0;
  try {
    SetAppearance(MemBlockDuplicate(file.data(), file.size()), file.size());
  } catch (const SError&) {
    return 0;
  }
  for (uint32_t slot = 0; slot < AppearancePartSlots; ++slot) Touch(AppearancePart(slot));
  for (uint32_t icon = 0; icon < AppearanceIconCount; ++icon) {
    Touch(AppearanceIcon(icon, false));
    Touch(AppearanceIcon(icon, true));
  }
  for (uint32_t entry = 0; entry < 210; ++entry) sink = ColourOf(entry);
  AppearanceUnusable(file.data(), file.size(), false);
  SetAppearance(MemBlock(), 0);
  return 0;
}
