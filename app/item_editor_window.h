// The item editor: a window that edits one address book item (or a new one), with
// its name, address, logins, password and comments. Any number may be open. An item
// with a password lends the editor its key: the password field then only shows that
// a password is stored, and saving without typing keeps the key.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/dialog_window.h"
#include "app/stored_password.h"

namespace tandrel {

class PasswordField;
class TextField;

struct ItemEditor : DialogWindow {
  TextField* name = nullptr;
  TextField* address = nullptr;
  TextField* outgoingLogin = nullptr;
  TextField* incomingLogin = nullptr;
  TextField* comments = nullptr;
  PasswordField* password = nullptr;
  StoredPassword stored;
  uint32_t identifier = 0;  // of the item edited; 0 for a new one
};

// A hidden editor with the title, its fields empty and the name focused: close 41,
// Return 23, Escape 41.
WindowOwner<ItemEditor> CreateItemEditorWindow(std::string_view title);

}  // namespace tandrel
