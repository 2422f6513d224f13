#include "app/stored_password.h"

#include <string.h>

#include "ui/text/password_field.h"

namespace tandrel {

StoredPassword::~StoredPassword() { Wipe(); }

void StoredPassword::Wipe() {
  explicit_bzero(kept_.data(), kept_.size());
  holding_ = false;
}

void StoredPassword::Attach(PasswordField* field) {
  field_ = field;
  // Typing drops the field's mark: the kept key has nothing more to stand for.
  field_->onChange = [this](PasswordField& changed) {
    if (!changed.ShowsStored()) Wipe();
  };
}

void StoredPassword::KeepKey(const LoginKey& key) {
  kept_ = key;
  holding_ = true;
  if (field_) field_->SetStored(true);
}

bool StoredPassword::Marked() const { return holding_ && field_ && field_->ShowsStored(); }

LoginKey StoredPassword::TakeKey() {
  LoginKey key{};
  if (Marked()) {
    key = kept_;
    Wipe();
    field_->SetStored(false);
    return key;
  }
  std::string_view typed = field_ ? field_->Password() : std::string_view();
  DeriveLoginKey(typed.data(), typed.size(), &key);
  return key;
}

}  // namespace tandrel
