/*
 * Turns a key code into the character it types without modifiers, or into a readable name. The
 * characters come from a 256-entry table built at compile time. KeyName puts modifier prefixes
 * before the result of BareKeyName, which computes digit, letter, keypad digit and function key
 * names from the code and searches NamedKeys for the rest. Both paths rely on the runs of codes in
 * KeyCode staying contiguous.
 */
#include "ui/view/key_codes.h"

#include "ui/view/view_events.h"

#include <array>
#include <string>

namespace tandrel {

namespace {

// Slots not assigned here stay 0, the answer for a key that types nothing.
constexpr std::array<uint8_t, 256> MakeUnshiftedTable() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 10; ++i) {
    table[KeyPad0 + i] = static_cast<uint8_t>('0' + i);
    table[Key0 + i] = static_cast<uint8_t>('0' + i);
  }
  for (int i = 0; i < 26; ++i) table[KeyA + i] = static_cast<uint8_t>('a' + i);
  table[KeyPadEquals] = '=';
  table[KeyPadSlash] = '/';
  table[KeyPadAsterisk] = '*';
  table[KeyPadDash] = '-';
  table[KeyPadPlus] = '=';  // also the main equals-plus key, which types '=' unshifted
  table[KeyPadEnter] = 13;
  table[KeyPadPoint] = '.';
  table[KeyHyphen] = '-';
  table[KeyEquals] = '=';
  // In the order of the codes from KeyLeftBracket to KeySlash: index 4, the apostrophe, lands on
  // 0x62 + 4 = 0x66, KeyQuote.
  const char punctuation[] = "[]\\;',./";
  for (int i = 0; i < 8; ++i) table[KeyLeftBracket + i] = static_cast<uint8_t>(punctuation[i]);
  table[KeyGrave] = '`';
  table[KeyTab] = 9;
  table[KeyReturn] = 13;
  table[KeySpace] = ' ';
  table[KeyEscape] = 27;
  table[KeyBackspace] = 8;
  return table;
}

constexpr std::array<uint8_t, 256> UnshiftedTable = MakeUnshiftedTable();

}  // namespace

uint8_t KeyUnshiftedChar(uint16_t keyCode) { return keyCode < 256 ? UnshiftedTable[keyCode] : 0; }

namespace {

// Names of the keys that are not digits, letters, keypad digits or function keys.
struct NamedKey {
  uint16_t code;
  const char* name;
};
// A key code outside the computed ranges needs an entry here, or KeyName treats it as unknown.
constexpr NamedKey NamedKeys[] = {
    {KeyPadClear, "nkpClear"},   {KeyPadEquals, "nkpEquals"}, {KeyPadSlash, "nkpSlash"},
    {KeyPadAsterisk, "nkpAsterisk"}, {KeyPadDash, "nkpDash"}, {KeyPadPlus, "nkpPlus"},
    {KeyPadEnter, "nkpEnter"},   {KeyPadPoint, "nkpPoint"},   {KeyHyphen, "Hyphen"},
    {KeyEquals, "Equals"},       {KeyLeftBracket, "["},       {KeyRightBracket, "]"},
    {KeyBackslash, "\\"},        {KeySemicolon, ";"},         {KeyQuote, "\""},
    {KeyComma, ","},             {KeyPeriod, "."},            {KeySlash, "/"},
    {KeyGrave, "~"},             {KeyTab, "Tab"},             {KeyReturn, "Return"},
    {KeySpace, "Space"},         {KeyHome, "Home"},           {KeyEnd, "End"},
    {KeyPageUp, "PageUp"},       {KeyPageDown, "PageDown"},   {KeyUp, "Up"},
    {KeyDown, "Down"},           {KeyLeft, "Left"},           {KeyRight, "Right"},
    {KeyEscape, "Escape"},       {KeyBackspace, "Backspace"}, {KeyInsert, "Insert"},
    {KeyFwdDelete, "FwdDelete"}, {KeyPower, "Power"},         {KeyCapsLock, "CapsLock"},
    {KeyLeftShift, "LeftShift"}, {KeyRightShift, "RightShift"}, {KeyLeftControl, "LeftControl"},
    {KeyRightControl, "RightControl"}, {KeyLeftAlt, "LeftAlt"}, {KeyRightAlt, "RightAlt"},
    {KeyLeftCommand, "LeftCommand"}, {KeyRightCommand, "RightCommand"},
};

// Digit and letter codes equal their ASCII characters, so 0x41 is "A" as it stands. Function keys
// count from KeyF1: 0xBB gives 0xBB - 0xB0 + 1 = 12, "F12". An empty result tells KeyName there is
// no name.
std::string BareKeyName(uint16_t code) {
  if ((code >= Key0 && code <= Key0 + 9) || (code >= KeyA && code <= KeyA + 25))
    return std::string(1, static_cast<char>(code));
  if (code >= KeyPad0 && code <= KeyPad0 + 9) return "nkp" + std::string(1, static_cast<char>('0' + code - KeyPad0));
  if (code >= KeyF1 && code <= KeyF1 + 23) return "F" + std::to_string(code - KeyF1 + 1);
  for (const NamedKey& key : NamedKeys)
    if (key.code == code) return key.name;
  return {};
}

}  // namespace

std::string KeyName(uint16_t keyCode, uint32_t modifiers, uint32_t options) {
  std::string bare = BareKeyName(keyCode);
  if (bare.empty()) {
    // Leaves before the prefixes are added, so held modifiers are dropped too. Without this
    // option, Shift with an unnamed key gives "Shift-Unknown".
    if (options & KeyNameOmitUnknown) return {};
    bare = "Unknown";
  }
  bool brief = options & KeyNameShort;
  std::string name;
  // The order is fixed by these tests: with KeyNameShort, code 0xB4 with Shift and Command gives
  // "Cmd-Shft-F5".
  if (modifiers & ModCommand) name += brief ? "Cmd-" : "Command-";
  if (modifiers & ModControl) name += brief ? "Ctl-" : "Control-";
  if (modifiers & ModAlt) name += "Alt-";
  if (modifiers & ModShift) name += brief ? "Shft-" : "Shift-";
  if (modifiers & ModCapsLock) name += brief ? "Caps-" : "CapsLock-";
  return name + bare;
}

}  // namespace tandrel
