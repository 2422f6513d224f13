// The pop-up button "BPMN": shows the selected item of its menu and opens the menu
// over itself when pressed. Choosing another item selects it and reports kind 1 with
// the item's command (or the button's), the index and the item's value.
#pragma once

#include <cstdint>

#include "base/pstring.h"
#include "ui/controls/control_menu.h"
#include "ui/view/view.h"

namespace tandrel {

class PopupButton : public View {
 public:
  PopupButton();
  static const ViewClass& Class();
  // Template data: reserved (4), menu style (4), reserved (4); shorter data leaves
  // style 0, which is taken as a selection menu.
  void Init(const uint8_t* data, size_t length) override;
  void Destroy() override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void MouseDown(const MouseEvent& event) override;
  void StateChanged(uint16_t oldFlags, uint16_t newFlags) override;

  ControlMenu& Menu() { return *menu; }
  // Replaces the menu with an empty one of that style (0 means selection menu).
  void MakeMenu(uint32_t style);
  // The text shown when no item is selected.
  PString title;
  uint32_t fontId = 0;
  ControlMenuOwner menu;

 private:
  void MenuChoice(const ViewNotice& notice);
  int32_t selectedAtOpen_ = -1;
};

PopupButton* CreatePopupButton(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t command,
                               uint32_t menuStyle);

}  // namespace tandrel
