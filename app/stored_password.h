// A password field that may stand for a stored password: the dialog keeps the item's
// key and the field only shows that one is stored, so the password itself is never
// in the field, on the screen or anywhere else in the clear. Typing in the field
// replaces it; the kept key is wiped then, when it is taken, and when this goes.
#pragma once

#include "net/login_key.h"

namespace tandrel {

class PasswordField;

class StoredPassword {
 public:
  StoredPassword() = default;
  ~StoredPassword();
  StoredPassword(const StoredPassword&) = delete;
  StoredPassword& operator=(const StoredPassword&) = delete;

  // The field this stands behind (borrowed; it must live as long as this).
  void Attach(PasswordField* field);
  // Keeps the key as the stored password and marks the field.
  void KeepKey(const LoginKey& key);
  // The field still shows the stored password.
  bool Marked() const;
  // The key the field stands for: the kept key while marked (which is then wiped and
  // the mark dropped), else the key of the typed text (the GuestKey for none).
  LoginKey TakeKey();

 private:
  void Wipe();

  PasswordField* field_ = nullptr;
  LoginKey kept_{};
  bool holding_ = false;
};

}  // namespace tandrel
