// The Connect dialog "Tandrel Connect": an address, a login and a password to call
// with. Filled in from an address book item it may stand for the item's stored
// password, which it holds as the item's key and never shows.
#pragma once

#include <string_view>

#include "app/dialog_window.h"
#include "app/stored_password.h"
#include "net/login_key.h"

namespace tandrel {

struct Application;
class PasswordField;
class TextField;

struct ConnectDialog : DialogWindow {
  TextField* address = nullptr;
  TextField* login = nullptr;
  PasswordField* password = nullptr;
  StoredPassword stored;
};

// Command 2: replaces any open Connect dialog by an empty one, the address focused.
// Nothing without a screen.
ConnectDialog* OpenConnectDialog(Application& app);
// The dialog filled in from an item: the address and login, and with key the stored
// password (the field marked, the key kept). Replaces any open one.
ConnectDialog* OpenFilledConnectDialog(Application& app, std::string_view address, std::string_view login,
                                       const LoginKey* key);

// Command 25: an empty address beeps and keeps the dialog; otherwise the dialog
// closes and the call is placed with the stored key, or the typed password's.
void ConnectFromDialog(Application& app);
// Command 26 (Cancel, Escape, the close box).
void CloseConnectDialog(Application& app);

// The open dialog, or null.
ConnectDialog* OpenConnectDialogOf(Application& app);

}  // namespace tandrel
