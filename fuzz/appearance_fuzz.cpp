// Arbitrary bytes as an appearance file: validation must never read outside them,
// and a file it accepts must install and have every part and icon sampled safely.
#include <cstddef>
#include <cstdint>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tandrel;
  if (size == 0) return 0;
  tandrel::MemBlock bytes = MemBlockDuplicate(data, size);
  try {
    SetAppearance(std::move(bytes), size);
  } catch (const SError&) {
    return 0;
  }
  for (uint32_t slot = 0; slot < AppearancePartSlots; ++slot) Touch(AppearancePart(slot));
  for (uint32_t icon = 0; icon < AppearanceIconCount; ++icon) {
    Touch(AppearanceIcon(icon, false));
    Touch(AppearanceIcon(icon, true));
  }
  for (uint32_t entry = 0; entry < 210; ++entry) sink = ColourOf(entry);
  AppearanceUnusable(data, size, false);
  SetAppearance(MemBlock(), 0);
  return 0;
}
