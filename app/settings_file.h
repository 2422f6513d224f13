// The settings file "Tandrel.stg": a header, the settings section, the address book
// records and the appearance bytes, all big-endian, scrambled as a whole. Built and
// read here in memory; written and read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/memory.h"

namespace tandrel {

struct Application;

// The constants of the scrambling generator of this format.
constexpr uint32_t SettingsScrambleSeed = 0x54414E44;
constexpr uint32_t SettingsScrambleMultiplier = 1664525;
constexpr uint32_t SettingsScrambleAddend = 1013904223;

constexpr size_t SettingsHeaderSize = 0x58;
constexpr size_t SettingsSectionSize = 0x8C;
constexpr size_t SettingsAddressBookOffset = SettingsHeaderSize + SettingsSectionSize;
constexpr size_t SettingsRecordFixedSize = 0x48;
constexpr size_t SettingsReadLimit = 1048576;

// The same operation scrambles and unscrambles: each whole 4-byte group is XORed with
// the generator's state; the last 1 to 3 bytes stay as they are.
void ScrambleSettings(uint8_t* bytes, size_t length);

// The file's bytes, scrambled, for the application's settings, address book and
// window frames. Raises ErrDataCorrupt if the records do not add up.
std::vector<uint8_t> BuildSettingsFile(const Application& app, const std::vector<uint8_t>& appearance);

// Takes from the (scrambled) bytes whatever they hold that is usable: the settings
// when their section is whole, the address book records up to the first one cut
// short, the appearance bytes. Changes nothing for a short or foreign file. Returns
// whether the header was recognised.
bool ApplySettingsFile(Application& app, std::vector<uint8_t> bytes, std::vector<uint8_t>* appearance);

}  // namespace tandrel
