// The hot-key field "HTKY": shows a key with its modifiers ("Shift-F5") in a text
// field frame and records the next key typed while it has the focus (a modifier
// alone is not a key). A context menu lists every named key and the modifiers.
// It sends no notices: the program reads keyCode and modifiers.
#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/control_menu.h"
#include "ui/view/view.h"

namespace tandrel {

// The modifier bits a hot key keeps.
constexpr uint32_t HotKeyModifierMask = 0x1F;

class HotKeyField : public View {
 public:
  HotKeyField();
  static const ViewClass& Class();
  void Destroy() override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void MouseDown(const MouseEvent& event) override;
  void KeyDown(const KeyEvent& event) override;
  void StateChanged(uint16_t oldFlags, uint16_t newFlags) override;

  // The name as drawn: long prefixes, or the short ones when the long text is wider
  // than the field less 8 pixels.
  std::string ShownName() const;
  // Builds and opens the key menu at a screen point; for the context click.
  void OpenKeyMenu(const MouseEvent& screenEvent);

  uint32_t modifiers = 0;
  uint16_t keyCode = 0;
  ControlMenuOwner keyMenu;  // while it is open

 private:
  void MenuChoice(const ViewNotice& notice);
};

// The key menu's commands.
constexpr uint32_t HotKeyMenuKey = 1;
constexpr uint32_t HotKeyMenuModifier = 2;

}  // namespace tandrel
