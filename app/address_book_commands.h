// What the address book's commands do: calling an item from the Connect popup, the
// item editor (new, edit, save, delete, cancel), deleting from the list, the Connect
// dialog filled in from an item, and the Connect popup's lines. The editor and the
// Connect dialog are kept as records of their fields' contents; their windows show
// and edit those records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/pstring.h"
#include "net/login_key.h"
#include "ui/window/window_life.h"

namespace tandrel {

struct Application;
struct ViewNotice;

// A password field that may hold the stored password instead of typed text: marked,
// it shows nothing and stands for the kept key until the user types in it. Both the
// typed text and the kept key are wiped when the field goes.
struct PasswordFieldState {
  PasswordFieldState() = default;
  ~PasswordFieldState();
  PasswordFieldState(const PasswordFieldState&) = delete;
  PasswordFieldState& operator=(const PasswordFieldState&) = delete;

  // Holds the key as the stored password (marked).
  void KeepKey(const LoginKey& key);
  // The user typed: the text replaces whatever was there, the mark and the kept key go.
  void Type(std::string_view text);
  bool Marked() const { return marked_; }
  const std::string& Typed() const { return typed_; }

  // The key the field stands for: the kept key while marked (which is then wiped),
  // else the key derived from the typed text (the GuestKey for none).
  LoginKey TakeKey();

 private:
  void Wipe();

  std::string typed_;
  LoginKey kept_{};
  bool marked_ = false;
};

// An open item editor: its fields' texts, the identifier of the item it edits (0 for
// a new one) and its password field.
struct ItemEditor {
  WindowOwner<> window;  // the editor's window, once windows are made for it
  PString title;
  std::string name;
  std::string address;
  std::string outgoingLogin;
  std::string incomingLogin;
  std::string comments;
  PasswordFieldState password;
  uint32_t identifier = 0;
};

// The open Connect dialog's fields.
struct ConnectDialogFields {
  std::string address;
  std::string login;
  PasswordFieldState password;
};

// Command 3: calls the item at that position at once, or opens the Connect dialog
// filled from it when it has no address. Nothing for a position without an item.
void CallAddressBookEntry(Application& app, size_t position);

// Command 19: a new, empty editor titled "New Address Book Item".
ItemEditor& OpenNewItemEditor(Application& app);
// Command 20: an editor of the item at the row, titled "Edit: " and its name, its
// password field marked unless the item's key is the GuestKey. Null (and nothing
// opened) for a row without an item.
ItemEditor* OpenItemEditor(Application& app, size_t row);

// Command 21: replaces any open Connect dialog by one filled from the item at the
// row; an item with an outgoing login lends it its key as the stored password.
void OpenConnectDialogForItem(Application& app, size_t row);

// Command 22: removes the item at the row (no confirmation; the file is not written)
// and rebuilds the Connect popup.
void DeleteItemAt(Application& app, size_t row);

// Command 23. An empty name beeps and a taken incoming login shows "Duplicate Login":
// both leave the editor open and return false. Otherwise the item is stored under the
// editor's identifier (or a new one), the editor closes, the Connect popup is rebuilt
// and the settings are saved; returns true.
bool SaveItemEditor(Application& app, ItemEditor& editor);
// Command 24: closes the editor and deletes the item it edits, if it has one.
void DeleteEditedItem(Application& app, ItemEditor& editor);
// Command 41: closes the editor without saving.
void CloseItemEditor(Application& app, ItemEditor& editor);

// The editor a command of the editor window came from: the one whose window is the
// notice's window, or, for editors without a window, the one the notice's view names.
ItemEditor* FindItemEditor(Application& app, const ViewNotice& notice);

// Refills the main window's Connect popup from the address book.
void RebuildConnectMenu(Application& app);

}  // namespace tandrel
