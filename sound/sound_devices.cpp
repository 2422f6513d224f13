#include "sound/sound_devices.h"

#include <new>
#include <string>

#include "base/pstring.h"
#include "sound/sdl_audio_backend.h"
#include "sound/sound_startup.h"

namespace tandrel {

namespace {

// Windows-1252 0x80..0x9f; 0 where the code page has no character.
constexpr uint16_t HighCodes[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};

uint8_t CodePointTo1252(uint32_t code) {
  if (code >= 0x20 && code < 0x7f) return static_cast<uint8_t>(code);
  if (code >= 0xa0 && code <= 0xff) return static_cast<uint8_t>(code);
  for (uint32_t i = 0; i < 32; ++i) {
    if (HighCodes[i] != 0 && HighCodes[i] == code) return static_cast<uint8_t>(0x80 + i);
  }
  return '?';
}

// Decodes one UTF-8 sequence at text[*at]; a malformed one counts as a single byte
// that has no character.
uint32_t NextCodePoint(const uint8_t* text, size_t length, size_t* at) {
  uint8_t lead = text[*at];
  *at += 1;
  if (lead < 0x80) return lead;
  size_t extra;
  uint32_t code;
  uint32_t lowest;
  if ((lead & 0xe0) == 0xc0) {
    extra = 1, code = lead & 0x1f, lowest = 0x80;
  } else if ((lead & 0xf0) == 0xe0) {
    extra = 2, code = lead & 0x0f, lowest = 0x800;
  } else if ((lead & 0xf8) == 0xf0) {
    extra = 3, code = lead & 0x07, lowest = 0x10000;
  } else {
    return 0xfffd;
  }
  if (length - *at < extra) return 0xfffd;
  for (size_t i = 0; i < extra; ++i) {
    uint8_t next = text[*at + i];
    if ((next & 0xc0) != 0x80) return 0xfffd;
    code = (code << 6) | (next & 0x3f);
  }
  *at += extra;
  if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0xfffd;
  return code;
}

SoundDeviceListPtr ListDevices(bool capture, uint32_t kind, size_t* size) {
  if (size) *size = 0;
  SoundStartup();
  uint32_t count = AudioBackendCount(capture);
  if (count == 0) return nullptr;
  // Identifiers have room for 65536 device numbers.
  if (count > SoundDeviceNumberMask + 1) count = SoundDeviceNumberMask + 1;
  size_t bytes = sizeof(SoundDeviceList) + count * sizeof(SoundDeviceEntry);
  SoundDeviceListPtr list(new (MemAllocateZero(bytes)) SoundDeviceList);
  list->count = count;
  SoundDeviceEntry* entries = list->Entries();
  std::string name;
  for (uint32_t k = 0; k < count; ++k) {
    new (&entries[k]) SoundDeviceEntry;
    entries[k].identifier = kind | k;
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
  const uint8_t* text = reinterpret_cast<const uint8_t*>(utf8);
  size_t length = std::char_traits<char>::length(utf8);
  size_t at = 0;
  size_t count = 0;
  while (at < length && count < SoundDeviceNameMax) {
    name[1 + count] = CodePointTo1252(NextCodePoint(text, length, &at));
    ++count;
  }
  name[0] = static_cast<uint8_t>(count);
}

SoundDeviceListPtr SoundListOutputs(size_t* size) { return ListDevices(false, SoundOutputDeviceKind, size); }

SoundDeviceListPtr SoundListInputs(size_t* size) { return ListDevices(true, SoundInputDeviceKind, size); }

}  // namespace tandrel
