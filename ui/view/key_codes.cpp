#include "ui/view/key_codes.h"

#include <array>

namespace tandrel {

namespace {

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

}  // namespace tandrel
