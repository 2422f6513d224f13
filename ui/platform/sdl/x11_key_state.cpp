// The key state from the X server: the key map (XQueryKeymap) for the key, the
// pointer's modifier state for the modifiers, both on SDL's display.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "ui/platform/key_state.h"
#include "ui/platform/sdl/sdl_display.h"

namespace tandrel {

namespace {

// A physical key of a key code: its Linux input code (X key codes on evdev servers
// are that plus 8) and its keysym on a US layout for other servers.
struct PhysicalKey {
  // Not unique in the table: 0x1F stands on two rows and 0x92 on two, so a lookup has to try each
  // matching row.
  uint16_t keyCode;
  // Used when EvdevNumbering holds: Escape is 1 here and 1 + 8 = 9 on the server.
  uint16_t linuxCode;
  // NoSymbol marks a key without a keysym to look up, as for 0x94; on a server with other
  // numbering that key reads as up.
  KeySym usKeysym;
};

// Two rows may also share an input code: 0x15 and 0x1A both carry 76, so with evdev numbering that
// one physical key reports both codes as held.
constexpr PhysicalKey PhysicalKeys[] = {
    {0x41, 30, XK_a},  {0x42, 48, XK_b},  {0x43, 46, XK_c},  {0x44, 32, XK_d},  {0x45, 18, XK_e},
    {0x46, 33, XK_f},  {0x47, 34, XK_g},  {0x48, 35, XK_h},  {0x49, 23, XK_i},  {0x4A, 36, XK_j},
    {0x4B, 37, XK_k},  {0x4C, 38, XK_l},  {0x4D, 50, XK_m},  {0x4E, 49, XK_n},  {0x4F, 24, XK_o},
    {0x50, 25, XK_p},  {0x51, 16, XK_q},  {0x52, 19, XK_r},  {0x53, 31, XK_s},  {0x54, 20, XK_t},
    {0x55, 22, XK_u},  {0x56, 47, XK_v},  {0x57, 17, XK_w},  {0x58, 45, XK_x},  {0x59, 21, XK_y},
    {0x5A, 44, XK_z},  {0x30, 11, XK_0},  {0x31, 2, XK_1},   {0x32, 3, XK_2},   {0x33, 4, XK_3},
    {0x34, 5, XK_4},   {0x35, 6, XK_5},   {0x36, 7, XK_6},   {0x37, 8, XK_7},   {0x38, 9, XK_8},
    {0x39, 10, XK_9},  {0x10, 82, XK_KP_0}, {0x11, 79, XK_KP_1}, {0x12, 80, XK_KP_2}, {0x13, 81, XK_KP_3},
    {0x14, 75, XK_KP_4}, {0x15, 76, XK_KP_5}, {0x16, 77, XK_KP_6}, {0x17, 71, XK_KP_7}, {0x18, 72, XK_KP_8},
    {0x19, 73, XK_KP_9}, {0x1A, 76, XK_KP_Begin}, {0x1B, 117, XK_KP_Equal}, {0x1C, 98, XK_KP_Divide},
    {0x1D, 55, XK_KP_Multiply}, {0x1E, 74, XK_KP_Subtract}, {0x1F, 78, XK_KP_Add}, {0x1F, 13, XK_equal},
    {0x20, 96, XK_KP_Enter}, {0x21, 83, XK_KP_Decimal}, {0x60, 12, XK_minus}, {0x62, 26, XK_bracketleft},
    {0x63, 27, XK_bracketright}, {0x64, 43, XK_backslash}, {0x65, 39, XK_semicolon}, {0x66, 40, XK_apostrophe},
    {0x67, 51, XK_comma}, {0x68, 52, XK_period}, {0x69, 53, XK_slash}, {0x6A, 41, XK_grave},
    {0x70, 15, XK_Tab}, {0x71, 28, XK_Return}, {0x72, 57, XK_space}, {0x80, 102, XK_Home}, {0x81, 107, XK_End},
    {0x82, 104, XK_Prior}, {0x83, 109, XK_Next}, {0x84, 103, XK_Up}, {0x85, 108, XK_Down}, {0x86, 105, XK_Left},
    {0x87, 106, XK_Right}, {0x90, 1, XK_Escape}, {0x91, 14, XK_BackSpace}, {0x92, 110, XK_Insert},
    {0x92, 138, XK_Help}, {0x93, 111, XK_Delete}, {0x94, 116, NoSymbol}, {0xA0, 58, XK_Caps_Lock},
    {0xA1, 42, XK_Shift_L}, {0xA2, 54, XK_Shift_R}, {0xA3, 29, XK_Control_L}, {0xA4, 97, XK_Control_R},
    {0xA5, 56, XK_Alt_L}, {0xA6, 100, XK_Alt_R}, {0xA7, 125, XK_Super_L}, {0xA8, 126, XK_Super_R},
    {0xB0, 59, XK_F1},  {0xB1, 60, XK_F2},  {0xB2, 61, XK_F3},  {0xB3, 62, XK_F4},  {0xB4, 63, XK_F5},
    {0xB5, 64, XK_F6},  {0xB6, 65, XK_F7},  {0xB7, 66, XK_F8},  {0xB8, 67, XK_F9},  {0xB9, 68, XK_F10},
    {0xBA, 87, XK_F11}, {0xBB, 88, XK_F12}, {0xBC, 183, XK_F13}, {0xBD, 184, XK_F14}, {0xBE, 185, XK_F15},
    {0xBF, 186, XK_F16}, {0xC0, 187, XK_F17}, {0xC1, 188, XK_F18}, {0xC2, 189, XK_F19}, {0xC3, 190, XK_F20},
    {0xC4, 191, XK_F21}, {0xC5, 192, XK_F22}, {0xC6, 193, XK_F23}, {0xC7, 194, XK_F24},
};

// Whether the server numbers its keys as evdev does, the way SDL reads scancodes from
// them; otherwise keys are found by their US keysyms.
bool EvdevNumbering(Display* display) {
  // The answer is kept for one display and worked out again when a different display pointer comes
  // in, so the keysym lookups don't run on each key query.
  static Display* checked = nullptr;
  static bool evdev = false;
  if (checked != display) {
    checked = display;
    // The three probes follow from the table plus 8: Escape 1 + 8 = 9, Up 103 + 8 = 111, a 30 + 8
    // = 38. All three must match.
    evdev = XKeysymToKeycode(display, XK_Escape) == 9 && XKeysymToKeycode(display, XK_Up) == 111 &&
            XKeysymToKeycode(display, XK_a) == 38;
  }
  return evdev;
}

// The map has one bit per key code, lowest bit first: code 38 is byte 4, bit 6. Code 0 is what
// XKeysymToKeycode gives for a keysym on no key, and a code of 256 or more would read past the 32
// bytes, so both count as not held.
bool Held(const char keys[32], unsigned code) { return code > 0 && code < 256 && (keys[code / 8] >> (code % 8)) & 1; }

}  // namespace

// Asks the server for the present state instead of following events, so the answer does not depend
// on what is still queued. The modifiers pointer may be null, which also skips the pointer query.
bool PlatformKeyIsDown(uint16_t keyCode, uint32_t* modifiers) {
  // Cleared before the display check, so the caller reads zero and not leftover bits when there is
  // no X display.
  if (modifiers) *modifiers = 0;
  Display* display = SdlX11Display();
  if (!display) return false;
  if (modifiers) {
    Window root, child;
    int rootX, rootY, x, y;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    uint32_t held = 0;
    // Control and Mod4 both set HeldControlOrCommand, so that bit alone does not tell which of the
    // two is down.
    if (mask & ControlMask) held |= HeldControl | HeldControlOrCommand;
    if (mask & Mod1Mask) held |= HeldAlt;
    if (mask & LockMask) held |= HeldCapsLock;
    if (mask & ShiftMask) held |= HeldShift;
    if (mask & Mod4Mask) held |= HeldWindows | HeldControlOrCommand;
    *modifiers = held;
  }
  char keys[32] = {};
  // Fetched once before the loop, so every row is tested against the same moment.
  XQueryKeymap(display, keys);
  const bool evdev = EvdevNumbering(display);
  for (const PhysicalKey& key : PhysicalKeys) {
    if (key.keyCode != keyCode) continue;
    // For 0x41 this is 30 + 8 = 38 with evdev numbering, otherwise whichever key carries XK_a.
    // Code 0 for NoSymbol is turned down by Held.
    unsigned code = evdev ? key.linuxCode + 8u
                          : key.usKeysym == NoSymbol ? 0u : XKeysymToKeycode(display, key.usKeysym);
    // A miss goes on to the next row instead of returning, because a second physical key may stand
    // for the same code.
    if (Held(keys, code)) return true;
  }
  return false;
}

}  // namespace tandrel
