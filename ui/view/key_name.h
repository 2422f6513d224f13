// The names of keys as the interface shows them ("Shift-F5", "Ctl-Keypad 7"): the
// modifier prefixes in a fixed order, then the key's own name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

enum : uint32_t {
  KeyNameShort = 0x1,       // "Cmd-", "Ctl-", "Shft-", "Caps-"
  KeyNameNothingElse = 0x2, // a key without a name writes nothing, not "Unknown"
};

// The key's own name, or null when it has none.
const char* KeyCodeName(uint16_t keyCode);

// Writes the prefixes and the name into buffer (cut at capacity, no terminator);
// returns the length written.
size_t KeyName(uint16_t keyCode, uint32_t modifiers, char* buffer, size_t capacity, uint32_t options);

}  // namespace tandrel
