// The sound devices as the program names them: device identifiers, the device
// lists that fill the settings window's menus, and the events a channel reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/memory.h"

namespace tandrel {

// A device identifier tells its kind in the high half and the device number in the
// low half; 0 is the system's default device of either kind.
constexpr uint32_t SoundDefaultDevice = 0;
constexpr uint32_t SoundOutputDeviceKind = 0x53510000;
constexpr uint32_t SoundInputDeviceKind = 0x53490000;
constexpr uint32_t SoundDeviceKindMask = 0xffff0000;
constexpr uint32_t SoundDeviceNumberMask = 0x0000ffff;

// Events passed to a channel's callback.
constexpr uint32_t EventSoundBlockDone = 35;    // an output block has played and was freed
constexpr uint32_t EventSoundBlockFilled = 36;  // a captured block waits in the ready queue

// Names in the lists are PStrings of at most this many characters.
constexpr size_t SoundDeviceNameMax = 63;

struct SoundDeviceEntry {
  uint32_t identifier = 0;
  uint8_t name[SoundDeviceNameMax + 1] = {};  // PString, Windows-1252
};

// One block from the framework allocator: the count, then that many entries.
struct SoundDeviceList {
  uint32_t count = 0;

  SoundDeviceEntry* Entries() { return reinterpret_cast<SoundDeviceEntry*>(this + 1); }
  const SoundDeviceEntry* Entries() const { return reinterpret_cast<const SoundDeviceEntry*>(this + 1); }
};

struct SoundDeviceListDeleter {
  void operator()(SoundDeviceList* list) const { MemFree(list); }
};
using SoundDeviceListPtr = std::unique_ptr<SoundDeviceList, SoundDeviceListDeleter>;

// The devices in the system's order, or none when there are none (and then a size of
// 0). size, when given, receives the block's size in bytes.
SoundDeviceListPtr SoundListOutputs(size_t* size = nullptr);
SoundDeviceListPtr SoundListInputs(size_t* size = nullptr);

// A device name from the system (UTF-8) as a list name: Windows-1252, characters it
// lacks as "?", cut to 63 characters; "unknown" when there is no name.
void SoundDeviceName(const char* utf8, uint8_t* name);

}  // namespace tandrel
