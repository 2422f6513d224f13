// The program-wide current appearance: the installed file's bytes (owned, or the
// built-in data), its colour table, parts section and icon section. Everything the
// framework draws asks here for its colours and part images.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/memory.h"
#include "ui/look/appearance_file.h"
#include "ui/look/part_image.h"

namespace tandrel {

struct Appearance {
  MemBlock owned;                  // the installed file's bytes, none for the built-in one
  const uint8_t* bytes = nullptr;  // owned.get(), or the built-in data
  size_t length = 0;
  const uint8_t* colours = nullptr;  // 816 bytes: the file's table, else the built-in one
  AppearanceSections sections;     // parts and icons of the file, if present
  bool builtin = true;
};

// Called after every installation, so that the window layer can recompute its
// borders and repaint; set once by the window layer.
using AppearanceChangedHandler = void (*)();
void SetAppearanceChangedHandler(AppearanceChangedHandler handler);

// Installs an appearance file (after ValidateAppearance), or the built-in appearance
// when bytes is empty. A file that is refused is freed and its error raised; the
// appearance in use stays.
void SetAppearance(MemBlock bytes, size_t length);

const Appearance& CurrentAppearance();

// The current table's entry, or 0 for entries above 203.
uint32_t ColourOf(uint32_t entry);
// ColourOf as a canvas colour: the pad byte cleared.
inline uint32_t LookColour(uint32_t entry) { return ColourOf(entry) & 0xFFFFFF; }
// The colour of the built-in table, whatever is installed.
uint32_t BuiltinColourOf(uint32_t entry);

// The image in a slot of the current parts section, or none.
PartImage AppearancePart(uint32_t slot);

// The small or large image of an icon in the current appearance's icon section, or
// none; use DrawIcon to fall back to the built-in set.
PartImage AppearanceIcon(uint32_t number, bool large);
// The same in the built-in icon set.
PartImage BuiltinIcon(uint32_t number, bool large);

}  // namespace tandrel
