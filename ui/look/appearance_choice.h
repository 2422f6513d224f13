// The user's choice of appearance: the built-in one, a colour scheme or a file of the
// "Appearances" folder. It fills the settings window's "Appearance:" menu, installs
// what is chosen, and is stored in the settings file as a 116-byte record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/pstring.h"

namespace tandrel {

constexpr size_t AppearanceChoiceSize = 116;
constexpr uint32_t AppearanceChoiceTag = 0xB71A0002;

struct AppearanceChoice {
  uint8_t scheme = 0;  // 1 to 14, 0 for a file or the built-in appearance
  uint16_t textStyle = 0;
  PString name;  // the scheme's menu text or the file's name; empty for the built-in one
};

// The program's choice, as installed.
AppearanceChoice& ProgramAppearanceChoice();

// The record of a choice: tag, scheme number, text style and name (at most 95
// characters).
std::vector<uint8_t> SaveAppearanceChoice(const AppearanceChoice& choice);
std::vector<uint8_t> SaveAppearanceChoice();

// Restores the stored choice at start-up: a record under 116 bytes or with another tag
// is ignored. A scheme number is rebuilt and installed; scheme 0 with a name loads
// that file of the "Appearances" folder. Any error (a bad name among them) is shown in
// the load-error alert and leaves the built-in appearance and an empty choice.
void LoadAppearanceChoice(const uint8_t* bytes, size_t length);

struct AppearanceMenuItem {
  PString text;
  bool isFile = false;
  bool separator = false;
};

struct AppearanceMenu {
  std::vector<AppearanceMenuItem> items;
  size_t selected = 0;
};

// With an "Appearances" folder: the built-in name, a separator and the folder's files;
// otherwise the built-in name and the 14 schemes. The item whose text is the choice's
// name is selected, else the first.
AppearanceMenu FillAppearanceMenu(const AppearanceChoice& choice);

// Installs the menu's item and records it in the choice: item 0 the built-in
// appearance (name cleared); a scheme item its scheme; a file item that file, unless
// it is made for another system (then the message is shown and nothing changes).
// Raises the errors of reading and validating; the appearance in use then stays.
void ChooseAppearance(AppearanceChoice& choice, const AppearanceMenu& menu, size_t item);

// Installs "pink" without recording it: the choice becomes the built-in appearance,
// so the next start uses that.
void ChoosePinkScheme(AppearanceChoice& choice);

}  // namespace tandrel
