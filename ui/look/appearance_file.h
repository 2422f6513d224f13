// The appearance file ("%LOK", extension ".lok"): a 136-byte header whose table
// locates the information, parts, colour, icon and reserved sections. Every number is
// big-endian. ValidateAppearance checks every bound before anything is read, so that
// a file it accepts can be used without further checks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

constexpr size_t AppearanceHeaderSize = 136;
constexpr uint32_t AppearanceMagic = 0x254C4F4B;  // "%LOK"
constexpr uint16_t AppearanceVersion = 1;
constexpr size_t AppearanceVersionAt = 4;
constexpr size_t AppearancePlatformAt = 8;
constexpr uint32_t AppearancePlatformAny = 0;
constexpr uint32_t AppearancePlatformWindows = 0x4D534654;  // "MSFT"
constexpr uint32_t AppearancePlatformMac = 0x4D414358;      // "MACX"

// Where each section's offset and size stand in the header.
constexpr size_t AppearanceInfoAt = 44;
constexpr size_t AppearancePartsAt = 52;
constexpr size_t AppearanceColoursAt = 60;
constexpr size_t AppearanceIconsAt = 68;
constexpr size_t AppearanceReservedAt = 76;

constexpr size_t AppearanceColourCount = 204;
constexpr size_t AppearanceColourSectionSize = 4 * AppearanceColourCount;  // 816
constexpr size_t AppearancePartsHeaderSize = 64;
constexpr size_t AppearancePartSlots = 512;
constexpr size_t AppearancePartsSectionMin = AppearancePartsHeaderSize + 4 * AppearancePartSlots;  // 2112
constexpr size_t AppearanceIconCount = 192;
constexpr size_t AppearanceIconEntrySize = 16;
constexpr size_t AppearanceIconSectionMin = AppearanceIconCount * AppearanceIconEntrySize;  // 3072

// The largest appearance file the program reads.
constexpr size_t AppearanceFileMax = 32u << 20;

struct AppearanceSection {
  const uint8_t* bytes = nullptr;  // null when the section is absent
  size_t size = 0;
};

// The sections of a file that ValidateAppearance accepted. The colour section is
// absent unless it holds the whole table; the icon section is absent unless it holds
// every entry.
struct AppearanceSections {
  AppearanceSection colours;
  AppearanceSection parts;
  AppearanceSection icons;
};

// Raises ErrDataCorrupt for a file under 136 bytes, a section outside the file or not
// at a multiple of 4, a colour section of 1 to 815 bytes, a parts section under 2112
// bytes, or a part or icon image that ReadPartImage refuses; ErrDataFormat for
// another magic; ErrDataVersion for another version.
void ValidateAppearance(const uint8_t* bytes, size_t length);

// The sections of a validated file.
AppearanceSections LocateAppearance(const uint8_t* bytes, size_t length);

// True only for a file of at least 136 bytes with the right magic and the platform
// tag "MACX". When showMessage is set, an unusable file is announced in an alert.
bool AppearanceUnusable(const uint8_t* bytes, size_t length, bool showMessage);

}  // namespace tandrel
