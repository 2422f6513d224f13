/*
 * Checks the bytes of an appearance file and finds its sections. ValidateAppearance works from the
 * outside in: header, section ranges, then the images inside the sections, raising at the first
 * fault. LocateAppearance raises nothing and takes the offsets as they are, so bytes from a file
 * must pass ValidateAppearance first. AppearanceUnusable is a separate question about the
 * platform, asked before installation.
 */
#include "ui/look/appearance_file.h"

#include "base/alert_presenter.h"
#include "base/byte_order.h"
#include "base/error.h"
#include "base/pstring.h"
#include "ui/look/part_image.h"

namespace tandrel {

namespace {

// A header entry is a big-endian offset followed by a size. A size of 0 leaves bytes null, which
// is how the rest of the code recognises an absent section.
AppearanceSection SectionAt(const uint8_t* bytes, size_t at) {
  AppearanceSection section;
  section.size = ReadU32BE(bytes + at + 4);
  if (section.size != 0) section.bytes = bytes + ReadU32BE(bytes + at);
  return section;
}

// The sum is made in 64 bits because in 32 bits 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass. In
// a file of 1000 bytes, offset 900 with size 200 gives 1100 and is refused.
void CheckSection(const uint8_t* bytes, size_t length, size_t at) {
  uint64_t offset = ReadU32BE(bytes + at);
  uint64_t size = ReadU32BE(bytes + at + 4);
  if (offset > length || size > length || offset + size > length || offset % 4 != 0) RaiseError(ErrDataCorrupt);
}

void CheckParts(AppearanceSection parts) {
  if (!parts.bytes) return;
  if (parts.size < AppearancePartsSectionMin) RaiseError(ErrDataCorrupt);
  for (size_t slot = 0; slot < AppearancePartSlots; ++slot) {
    uint32_t offset = ReadU32BE(parts.bytes + AppearancePartsHeaderSize + 4 * slot);
    // Read only for the checks ReadPartImage makes; the image is dropped. Offsets count from the
    // section's start, and 0 marks an empty slot.
    if (offset != 0) ReadPartImage(parts.bytes, parts.size, offset);
  }
}

// Icon images are read through the same checks as part images: a bad one would
// otherwise be sampled outside the file when it is drawn.
void CheckIcons(AppearanceSection icons) {
  // A short icon section is no error, unlike a short parts section: LocateAppearance treats it as
  // absent.
  if (!icons.bytes || icons.size < AppearanceIconSectionMin) return;
  for (size_t icon = 0; icon < AppearanceIconCount; ++icon) {
    const uint8_t* entry = icons.bytes + AppearanceIconEntrySize * icon;
    for (size_t which = 0; which < 2; ++which) {
      uint32_t offset = ReadU32BE(entry + 4 * which);
      if (offset != 0) ReadPartImage(icons.bytes, icons.size, offset);
    }
  }
}

}  // namespace

void ValidateAppearance(const uint8_t* bytes, size_t length) {
  // The length comes first because the reads below need a whole header.
  if (!bytes || length < AppearanceHeaderSize) RaiseError(ErrDataCorrupt);
  if (ReadU32BE(bytes) != AppearanceMagic) RaiseError(ErrDataFormat);
  if (ReadU16BE(bytes + AppearanceVersionAt) != AppearanceVersion) RaiseError(ErrDataVersion);
  // The ranges must hold before SectionAt makes pointers from them. The info and reserved sections
  // get no further check.
  for (size_t at : {AppearanceInfoAt, AppearancePartsAt, AppearanceColoursAt, AppearanceIconsAt, AppearanceReservedAt})
    CheckSection(bytes, length, at);
  AppearanceSection colours = SectionAt(bytes, AppearanceColoursAt);
  // A file may leave out its colours, and SetAppearance then uses the built-in table, but a table
  // that is present must be complete.
  if (colours.bytes && colours.size < AppearanceColourSectionSize) RaiseError(ErrDataCorrupt);
  CheckParts(SectionAt(bytes, AppearancePartsAt));
  CheckIcons(SectionAt(bytes, AppearanceIconsAt));
}

AppearanceSections LocateAppearance(const uint8_t* bytes, size_t length) {
  AppearanceSections sections;
  if (!bytes || length < AppearanceHeaderSize) return sections;
  sections.colours = SectionAt(bytes, AppearanceColoursAt);
  sections.parts = SectionAt(bytes, AppearancePartsAt);
  sections.icons = SectionAt(bytes, AppearanceIconsAt);
  // Sections below their minimum become absent, so lookups need only test for null and check the
  // entry number before reading a table.
  if (sections.colours.size < AppearanceColourSectionSize) sections.colours = {};
  if (sections.parts.size < AppearancePartsSectionMin) sections.parts = {};
  if (sections.icons.size < AppearanceIconSectionMin) sections.icons = {};
  return sections;
}

bool AppearanceUnusable(const uint8_t* bytes, size_t length, bool showMessage) {
  // Damaged or foreign bytes give false, not an error: the caller goes on to SetAppearance, where
  // ValidateAppearance raises the fitting one.
  if (!bytes || length < AppearanceHeaderSize || ReadU32BE(bytes) != AppearanceMagic) return false;
  if (ReadU32BE(bytes + AppearancePlatformAt) != AppearancePlatformMac) return false;
  if (showMessage) {
    static constexpr char Text[] = "This appearance file cannot be used on your current operating system.";
    AlertRequest request;
    request.text = Text;
    request.icon = 1;
    request.beep = true;
    PresentAlert(request);
  }
  return true;
}

}  // namespace tandrel
