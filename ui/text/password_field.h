// The password field "PASW": a hidden text of up to 64 bytes, drawn as one dot per
// byte and never handed out except through Password(). Nothing can be copied or cut
// from it; Control-V pastes over it. A field can show that a password is stored
// (100 dots) without holding it; typing replaces it. It sends no notices: each
// change calls the change callback.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "ui/view/view.h"

namespace tandrel {

class ViewOwner;

constexpr size_t PasswordFieldLimit = 64;
constexpr uint32_t PasswordDotEntry = 11;

class PasswordField : public View {
 public:
  PasswordField();
  ~PasswordField() override;
  static const ViewClass& Class();

  // The bytes typed; empty while only a stored password is shown.
  std::string_view Password() const { return {reinterpret_cast<const char*>(bytes_.data()), count_}; }
  size_t Length() const { return count_; }
  bool ShowsStored() const { return stored_; }
  // Shows (or stops showing) that a password is stored; clears what was typed.
  void SetStored(bool on);
  void Clear();

  std::function<void(PasswordField&)> onChange;  // after every change

  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void KeyDown(const KeyEvent& event) override;
  void KeyRepeat(const KeyEvent& event) override;
  void StateChanged(uint16_t oldFlags, uint16_t newFlags) override;
  void Destroy() override;

 private:
  void Changed();
  void Wipe();
  void Append(const uint8_t* bytes, size_t length);

  std::array<uint8_t, PasswordFieldLimit> bytes_{};
  size_t count_ = 0;
  bool stored_ = false;
};

PasswordField* CreatePasswordField(ViewOwner* owner, const Rect& frame, uint32_t options);

}  // namespace tandrel
