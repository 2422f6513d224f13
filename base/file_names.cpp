/*
 * Checks names character by character against the program's rules, without touching the disk.
 */
#include "base/file_names.h"

#include <cstring>

#include "base/char_class.h"

namespace tandrel {

bool IsRefusedNameChar(char ch) {
  return ch == 0 || ch == '\n' || ch == '\r' || std::strchr("\"*/:<>?\\|", ch) != nullptr;
}

bool IsValidName(const char* name, size_t length) {
  if (!name || length == 0) return false;
  // The cut comes before the ending is checked, so in a name of 300 characters the 255th counts as
  // the last one.
  if (length > FileNameMax) length = FileNameMax;
  if (name[0] == '.') return false;
  const char last = name[length - 1];
  if (last == '.' || last == ' ') return false;
  for (size_t i = 0; i < length; ++i) {
    if (IsRefusedNameChar(name[i])) return false;
  }
  return true;
}

bool IsAliasName(const char* name, size_t length) {
  // The length check keeps tail inside the name; ".lnk" alone already counts.
  if (!name || length < 4) return false;
  const char* tail = name + length - 4;
  return tail[0] == '.' && ToLowerChar(static_cast<uint8_t>(tail[1])) == 'l' &&
         ToLowerChar(static_cast<uint8_t>(tail[2])) == 'n' && ToLowerChar(static_cast<uint8_t>(tail[3])) == 'k';
}

}  // namespace tandrel
