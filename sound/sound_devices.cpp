/*
 * Builds the lists of output and input devices in one allocation each, and turns system device
 * names into list names. ListDevices starts the sound system, asks the backend for the count, then
 * fills one entry per device.
 */
#include "sound/sound_devices.h"

#include <new>
#include <string>

#include "base/pstring.h"
#include "base/text_encoding.h"
#include "sound/sdl_audio_backend.h"
#include "sound/sound_startup.h"

namespace tandrel {

namespace {

SoundDeviceListPtr ListDevices(bool capture, uint32_t kind, size_t* size) {
  // Set first, so the return without devices leaves a size of 0.
  if (size) *size = 0;
  SoundStartup();
  uint32_t count = AudioBackendCount(capture);
  if (count == 0) return nullptr;
  // Identifiers have room for 65536 device numbers.
  if (count > SoundDeviceNumberMask + 1) count = SoundDeviceNumberMask + 1;
  // Three devices take 4 + 3 x 68 = 208 bytes.
  size_t bytes = sizeof(SoundDeviceList) + count * sizeof(SoundDeviceEntry);
  SoundDeviceListPtr list(new (MemAllocateZero(bytes)) SoundDeviceList);
  list->count = count;
  SoundDeviceEntry* entries = list->Entries();
  std::string name;
  for (uint32_t k = 0; k < count; ++k) {
    new (&entries[k]) SoundDeviceEntry;
    // The kind's low half is zero, so output device 2 becomes 0x53510002.
    entries[k].identifier = kind | k;
    // A device without a name keeps its entry, so positions still match the backend's indexes.
    bool named = AudioBackendName(capture, k, name);
    SoundDeviceName(named ? name.c_str() : nullptr, entries[k].name);
  }
  if (size) *size = bytes;
  return list;
}

}  // namespace

void SoundDeviceName(const char* utf8, uint8_t* name) {
  static constexpr char Unknown[] = "unknown";
  if (!utf8 || !*utf8) {
    PStringSetChars(name, Unknown, sizeof Unknown - 1);
    return;
  }
  std::string text = Win1252FromUtf8Lossy(utf8, '?');
  // Cutting after the conversion, at one byte per character, cannot split a UTF-8 sequence.
  if (text.size() > SoundDeviceNameMax) text.resize(SoundDeviceNameMax);
  for (char& ch : text) {
    // A menu item cannot show a control character.
    uint32_t codePoint = CodePointFrom1252(static_cast<uint8_t>(ch));
    // Judged by code point: byte 0x80 is the euro sign, U+20AC, and stays.
    if (codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0)) ch = '?';
  }
  PStringSetChars(name, text.data(), text.size());
}

SoundDeviceListPtr SoundListOutputs(size_t* size) { return ListDevices(false, SoundOutputDeviceKind, size); }

SoundDeviceListPtr SoundListInputs(size_t* size) { return ListDevices(true, SoundInputDeviceKind, size); }

}  // namespace tandrel
