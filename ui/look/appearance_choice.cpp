/*
 * Turns a menu item or a stored record into an installed appearance and keeps the matching
 * AppearanceChoice. Schemes and files both become a block of appearance file bytes that goes to
 * SetAppearance, which raises if it refuses them. The choice is updated only after that call
 * succeeds, so it does not name something that failed to install. Errors during the restore end in
 * an alert, while those from a menu choice go to the caller.
 */
#include "ui/look/appearance_choice.h"

#include <cstring>
#include <string>

#include "base/alert_presenter.h"
#include "base/byte_order.h"
#include "base/error.h"
#include "ui/look/appearance.h"
#include "ui/look/appearance_folder.h"
#include "ui/look/colour_scheme.h"

namespace tandrel {

namespace {

// Places in the record: the tag is at 0, the name's length byte at 20 and its characters from 21,
// which leaves 116 - 21 = 95 for them.
constexpr size_t SchemeAt = 16;
constexpr size_t TextStyleAt = 18;
constexpr size_t NameAt = 20;

void InstallScheme(uint32_t number) {
  size_t length = 0;
  MemBlock file = BuildSchemeAppearance(number, &length);
  SetAppearance(std::move(file), length);
}

// False when the file is made for another system (the message is then shown).
bool InstallFile(const uint8_t* name, bool checkPlatform) {
  size_t length = 0;
  MemBlock file = ReadAppearanceFile(name, &length);
  // Tested before SetAppearance, so a file for another system changes nothing.
  if (checkPlatform && AppearanceUnusable(file.get(), length, true)) return false;
  SetAppearance(std::move(file), length);
  return true;
}

void ShowLoadError(const SError& error) {
  std::string text = "An error occurred while loading the Appearance file:\r\r";
  text += PStringView(ErrorMessage(error.code));
  PString title = PString::From("Error");
  AlertRequest request;
  request.title = title;
  request.text = text;
  request.icon = 1;
  PresentAlert(request);
}

}  // namespace

AppearanceChoice& ProgramAppearanceChoice() {
  static AppearanceChoice choice;
  return choice;
}

std::vector<uint8_t> SaveAppearanceChoice(const AppearanceChoice& choice) {
  // Filled with zeros first, so the bytes between the fields and after a short name are 0.
  std::vector<uint8_t> record(AppearanceChoiceSize, 0);
  WriteU32BE(record.data(), AppearanceChoiceTag);
  record[SchemeAt] = choice.scheme;
  WriteU16BE(record.data() + TextStyleAt, choice.textStyle);
  // A longer name is cut here, which keeps the copy inside the record.
  size_t length = std::min(choice.name.Length(), AppearanceNameMax);
  record[NameAt] = static_cast<uint8_t>(length);
  std::memcpy(record.data() + NameAt + 1, choice.name.Chars(), length);
  return record;
}

std::vector<uint8_t> SaveAppearanceChoice() { return SaveAppearanceChoice(ProgramAppearanceChoice()); }

void LoadAppearanceChoice(const uint8_t* bytes, size_t length) {
  if (!bytes || length < AppearanceChoiceSize || ReadU32BE(bytes) != AppearanceChoiceTag) return;
  // Read into a local first: the program's choice is replaced only once the installation has
  // succeeded.
  AppearanceChoice stored;
  stored.scheme = bytes[SchemeAt];
  stored.textStyle = ReadU16BE(bytes + TextStyleAt);
  // A longer length byte would reach past the record: such a name is refused below.
  PStringSetChars(stored.name.Ref(), reinterpret_cast<const char*>(bytes + NameAt + 1),
                  std::min<size_t>(bytes[NameAt], AppearanceChoiceSize - NameAt - 1));
  AppearanceChoice& choice = ProgramAppearanceChoice();
  try {
    // A scheme number goes before a name, since a scheme's record carries its menu text as the
    // name too.
    if (stored.scheme != 0) {
      // Raised inside the try, so an unknown number ends in the same alert as a file that cannot
      // be read.
      if (stored.scheme > SchemeCount) RaiseError(ErrNoSuchItem);
      InstallScheme(stored.scheme);
    } else if (stored.name.Length() != 0 || bytes[NameAt] != 0) {
      if (bytes[NameAt] > AppearanceNameMax) RaiseError(ErrFsBadName);
      // The platform was checked when the file was chosen.
      InstallFile(stored.name.Ref(), false);
    } else {
      // Neither a scheme nor a name: the appearance in use and the program's choice stay as they
      // are.
      return;
    }
    choice = stored;
  } catch (const SError& error) {
    // SetAppearance raises before it replaces anything, so the earlier appearance is still in use;
    // the empty choice drops the record that failed.
    choice = AppearanceChoice();
    ShowLoadError(error);
  }
}

AppearanceMenu FillAppearanceMenu(const AppearanceChoice& choice) {
  AppearanceMenu menu;
  menu.items.push_back({PString::From(StandardAppearanceName), false, false});
  if (AppearanceFolderExists()) {
    menu.items.push_back({PString(), false, true});
    for (const PString& name : ListAppearanceFiles()) menu.items.push_back({name, true, false});
  } else {
    // Scheme n must be item n, directly after the built-in name and with no separator, because
    // ChooseAppearance uses the item's index as the scheme number.
    for (uint32_t number = 1; number <= SchemeCount; ++number)
      menu.items.push_back({PString::From(SchemeMenuText(number)), false, false});
  }
  // An empty name, or one that is no longer in the menu, leaves item 0 selected.
  if (choice.name.Length() != 0) {
    for (size_t i = 0; i < menu.items.size(); ++i) {
      if (!menu.items[i].separator && menu.items[i].text.View() == choice.name.View()) {
        menu.selected = i;
        break;
      }
    }
  }
  return menu;
}

void ChooseAppearance(AppearanceChoice& choice, const AppearanceMenu& menu, size_t item) {
  if (item >= menu.items.size() || menu.items[item].separator) return;
  const AppearanceMenuItem& chosen = menu.items[item];
  if (item == 0) {
    SetAppearance(MemBlock(), 0);
    // Clears the text style as well; the other two branches keep it.
    choice = AppearanceChoice();
  } else if (!chosen.isFile) {
    if (item > SchemeCount) RaiseError(ErrNoSuchItem);
    // Item 3 installs scheme 3. If this raises, the lines that record the choice are not reached.
    InstallScheme(static_cast<uint32_t>(item));
    choice.scheme = static_cast<uint8_t>(item);
    choice.name = chosen.text;
  } else {
    if (!InstallFile(chosen.text.Ref(), true)) return;
    choice.scheme = 0;
    choice.name = chosen.text;
  }
}

void ChoosePinkScheme(AppearanceChoice& choice) {
  InstallScheme(SchemePinkNumber);
  choice = AppearanceChoice();
}

}  // namespace tandrel
