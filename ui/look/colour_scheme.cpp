/*
 * Turns a built-in scheme's compact data into a complete appearance file in memory.
 * BuildSchemeAppearance gets the data from SchemeData, writes a header that names only a colour
 * section, and lets DecodeColourScheme expand the table behind it.
 */
#include "ui/look/colour_scheme.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/error.h"
#include "ui/look/appearance_file.h"
#include "ui/look/builtin_appearance_data.h"

namespace tandrel {

namespace {

constexpr std::string_view MenuTexts[SchemeCount] = {
    "Alternate Romp",
    "Amber CRT",
    "Blue Jeans",
    "Blue Tram Caf\xE9",
    "Bubblegum Crisis",
    "Chocolate Raspberry",
    "Mach Lavender",
    "Oxygen",
    "Sunset Chiaroscuro",
    "Techno Electric",
    "The Dream Scheme (Green)",
    "The Dream Scheme (Purple)",
    "Tropical Water",
    "Turquoise Hilites",
};

}  // namespace

std::string_view SchemeMenuText(uint32_t number) {
  if (number < 1 || number > SchemeCount) return {};
  return MenuTexts[number - 1];
}

std::span<const uint8_t> SchemeData(uint32_t number) {
  if (number < 1 || number > BuiltinSchemeCount) return {};
  // Scheme n ends where the next offset begins, so the table needs one entry more than there are
  // schemes.
  uint32_t begin = BuiltinSchemeOffsets[number - 1];
  return {BuiltinSchemeData + begin, BuiltinSchemeOffsets[number] - begin};
}

void DecodeColourScheme(std::span<const uint8_t> compact, uint8_t* table) {
  if (compact.size() < 2) RaiseError(ErrDataCorrupt);
  size_t count = compact[0];
  // With 10 distinct colours the data must be 2 + 30 + 204 = 236 bytes.
  if (compact[1] != AppearanceColourCount || compact.size() != 2 + 3 * count + AppearanceColourCount)
    RaiseError(ErrDataCorrupt);
  const uint8_t* triples = compact.data() + 2;
  const uint8_t* indexes = triples + 3 * count;
  for (size_t entry = 0; entry < AppearanceColourCount; ++entry) {
    size_t index = indexes[entry];
    // Raised midway, this leaves the earlier entries already written to the table.
    if (index >= count) RaiseError(ErrDataCorrupt);
    table[4 * entry] = 0;
    std::memcpy(table + 4 * entry + 1, triples + 3 * index, 3);
  }
}

MemBlock BuildSchemeAppearance(uint32_t number, size_t* length) {
  std::span<const uint8_t> compact = SchemeData(number);
  if (compact.empty()) RaiseError(ErrNoSuchItem);
  size_t size = AppearanceHeaderSize + AppearanceColourSectionSize;
  // The zeroed header leaves the parts and icon sections at offset and size 0, and the platform at
  // AppearancePlatformAny.
  MemBlock file = MemBlockAllocateZero(size);
  WriteU32BE(file.get(), AppearanceMagic);
  WriteU16BE(file.get() + AppearanceVersionAt, AppearanceVersion);
  WriteU32BE(file.get() + AppearanceColoursAt, AppearanceHeaderSize);
  WriteU32BE(file.get() + AppearanceColoursAt + 4, AppearanceColourSectionSize);
  DecodeColourScheme(compact, file.get() + AppearanceHeaderSize);
  *length = size;
  return file;
}

}  // namespace tandrel
