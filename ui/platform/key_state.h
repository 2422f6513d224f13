// The asynchronous key state: whether a key is held right now, whichever window has
// the keyboard focus, and which modifiers are held. Push-to-talk samples it.
//
// It is read from the X server's key map on the screen's connection. Without a
// screen no key is down and no modifier held: push-to-talk then lets nothing
// through, as when the key is simply not pressed.
#pragma once

#include <cstdint>

namespace tandrel {

// The held modifiers, in the bits key events carry.
constexpr uint32_t HeldControl = 0x1;
constexpr uint32_t HeldAlt = 0x2;
constexpr uint32_t HeldCapsLock = 0x4;
constexpr uint32_t HeldShift = 0x8;
constexpr uint32_t HeldWindows = 0x10;
// Set whenever Control or a Windows key is held.
constexpr uint32_t HeldControlOrCommand = 0x20;

// Whether the key is down now; modifiers, when given, receives the held modifier
// bits (0x20 included when Control or a Windows key is held).
bool PlatformKeyIsDown(uint16_t keyCode, uint32_t* modifiers = nullptr);

}  // namespace tandrel
