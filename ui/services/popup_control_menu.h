// The controls' menu interface served by the real pop-up menu: the pop-up button's
// choices, the label's copy menu and the hot-key field's key menu open as transient
// menu windows, chosen by click or by press-drag-release.
#pragma once

#include "ui/controls/control_menu.h"
#include "ui/menu/popup_menu.h"

namespace tandrel {

class PopupControlMenu final : public ControlMenu {
 public:
  PopupControlMenu(ChoiceHandler handler, uint32_t style);
  void AddItem(const ControlMenuItem& item) override;
  void AddSeparator() override;
  void RemoveAllItems() override;
  size_t ItemCount() const override;
  const ControlMenuItem& Item(size_t index) const override;
  int32_t SelectedItem() const override;
  bool SelectItem(int32_t index) override;
  void Open(const MouseEvent& event, const Rect* anchor) override;
  void Close() override;
  bool IsOpen() const override;

  PopupMenu* Menu() const { return menu_.get(); }

 private:
  ChoiceHandler handler_;
  MenuOwner menu_;
  // The items as the controls read them; check marks follow the menu's own.
  mutable std::vector<ControlMenuItem> items_;
};

// For SetControlMenuMaker.
ControlMenuOwner MakePopupControlMenu(ControlMenu::ChoiceHandler handler, uint32_t style);

}  // namespace tandrel
