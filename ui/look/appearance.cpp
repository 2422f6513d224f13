/*
 * Holds the appearance in use and answers colour, part and icon lookups from its bytes, decoding
 * big-endian values on each call. SetAppearance prepares a complete new Appearance, puts it in
 * place in one step and then calls the handler. A separate built-in Appearance stays available for
 * colours a file lacks and for the Builtin lookups.
 */
#include "ui/look/appearance.h"

#include <utility>

#include "base/byte_order.h"
#include "base/error.h"
#include "ui/draw/canvas.h"
#include "ui/look/builtin_appearance_data.h"

namespace tandrel {

namespace {

AppearanceChangedHandler changedHandler = nullptr;

// Canvases resolve colour-table numbers (CanvasSetColourIndex) through the current table.
Colour CanvasEntryColour(uint32_t entry) { return ColourOf(entry) & 0xFFFFFF; }
// Exists for its initialiser, which hands the canvas code its colour callback during static
// initialisation; the comma expression only supplies a value.
[[maybe_unused]] const bool colourSourceInstalled = (CanvasSetColourSource(CanvasEntryColour), true);

Appearance MakeBuiltin() {
  Appearance appearance;
  appearance.bytes = BuiltinAppearanceFile;
  appearance.length = BuiltinAppearanceFileSize;
  appearance.sections = LocateAppearance(appearance.bytes, appearance.length);
  appearance.colours = appearance.sections.colours.bytes;
  return appearance;
}

const Appearance& Builtin() {
  static const Appearance builtin = MakeBuiltin();
  return builtin;
}

// Starts as the built-in appearance, so lookups work before the first SetAppearance. It is a
// second object, so replacing it leaves Builtin() intact.
Appearance& Current() {
  static Appearance current = MakeBuiltin();
  return current;
}

PartImage IconIn(AppearanceSection icons, uint32_t number, bool large) {
  if (!icons.bytes || number >= AppearanceIconCount) return {};
  // Each icon entry holds two offsets from the section's start, the small image's first and the
  // large one's 4 bytes later; 0 means no image.
  uint32_t offset = ReadU32BE(icons.bytes + AppearanceIconEntrySize * number + (large ? 4 : 0));
  if (offset == 0) return {};
  return ReadPartImage(icons.bytes, icons.size, offset);
}

}  // namespace

void SetAppearanceChangedHandler(AppearanceChangedHandler handler) { changedHandler = handler; }

void SetAppearance(MemBlock bytes, size_t length) {
  Appearance next = MakeBuiltin();
  if (bytes) {
    // Raises before Current() is touched, and must come before LocateAppearance, which does not
    // check offsets.
    ValidateAppearance(bytes.get(), length);
    next.sections = LocateAppearance(bytes.get(), length);
    next.colours = next.sections.colours.bytes ? next.sections.colours.bytes : Builtin().colours;
    // These pointers are taken before the move below, while bytes still holds the block.
    next.bytes = bytes.get();
    next.length = length;
    next.owned = std::move(bytes);
    next.builtin = false;
  }
  Current() = std::move(next);
  // Called last, so the handler already sees the new colours and parts.
  if (changedHandler) changedHandler();
}

const Appearance& CurrentAppearance() { return Current(); }

uint32_t ColourOf(uint32_t entry) {
  if (entry >= AppearanceColourCount) return 0;
  return ReadU32BE(Current().colours + 4 * entry);
}

uint32_t BuiltinColourOf(uint32_t entry) {
  if (entry >= AppearanceColourCount) return 0;
  return ReadU32BE(Builtin().colours + 4 * entry);
}

PartImage AppearancePart(uint32_t slot) {
  AppearanceSection parts = Current().sections.parts;
  if (!parts.bytes || slot >= AppearancePartSlots) return {};
  uint32_t offset = ReadU32BE(parts.bytes + AppearancePartsHeaderSize + 4 * slot);
  if (offset == 0) return {};
  return ReadPartImage(parts.bytes, parts.size, offset);
}

PartImage AppearanceIcon(uint32_t number, bool large) {
  // None even though the built-in data has icons; those come from BuiltinIcon.
  if (Current().builtin) return {};
  return IconIn(Current().sections.icons, number, large);
}

PartImage BuiltinIcon(uint32_t number, bool large) { return IconIn(Builtin().sections.icons, number, large); }

}  // namespace tandrel
