// The password field "PASW": up to 64 typed bytes shown as dots, or 100 dots for a
// stored password that is not shown. The bytes are wiped when cleared or destroyed.
// It sends no notices; its change callback runs on every change.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/view/view.h"

namespace tandrel {

constexpr size_t PasswordMax = 64;
constexpr size_t PasswordStoredDots = 100;

class PasswordField : public View {
 public:
  PasswordField();
  static const ViewClass& Class();
  void Destroy() override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void KeyDown(const KeyEvent& event) override;
  void StateChanged(uint16_t oldFlags, uint16_t newFlags) override;

  // The dots drawn: one per byte (or 100 for a stored password), as many as fit.
  size_t DotsShown() const;
  void Clear();

  uint8_t bytes[PasswordMax] = {};
  size_t count = 0;
  bool stored = false;
  uint32_t options = 0;
  std::function<void(PasswordField&)> changed;  // repaints unless replaced
  void Changed();
};

PasswordField* CreatePasswordField(ViewOwner* owner, const Rect& frame, uint32_t options);
// None or length 0 clears; at most 64 bytes are kept. A null field raises ErrInvalidValue.
void SetPasswordText(PasswordField* field, const uint8_t* bytes, size_t length);
// The typed bytes and their count (0 while a stored password is shown).
const uint8_t* GetPasswordText(PasswordField* field, size_t* count);
void SetPasswordStored(PasswordField* field);
bool IsPasswordStored(PasswordField* field);

}  // namespace tandrel
