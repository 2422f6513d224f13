// The pop-up menu as the controls see it: a list of items that opens over a screen
// rectangle and reports a choice or a dismissal to a choice handler as a notice.
// The controls (pop-up button, the label's copy menu, the hot-key menu) hold one
// through this interface; the window layer's pop-up menu plugs in with
// SetControlMenuMaker, and until it does a menu that only keeps its items and its
// open state stands in (ListedMenu), which tests drive with Choose and Dismiss.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/draw/geometry.h"
#include "ui/view/view_events.h"
#include "ui/view/view_notice.h"

namespace tandrel {

// Item flags.
enum : uint32_t {
  MenuItemSeparator = 0x10000,
  MenuItemChecked = 0x20000,
  MenuItemDisabled = 0x40000,
};
// Menu styles.
enum : uint32_t {
  MenuStyleSelection = 0x2,  // choosing an item selects it
  MenuStyleCheck = 0x4,      // choosing an item toggles its check mark
};

struct ControlMenuItem {
  uint32_t command = 0;
  uint32_t value = 0;
  uint32_t flags = 0;
  uint16_t textStyle = 0;
  std::string text;  // at most 255 bytes
};

class ControlMenu {
 public:
  // Word 1 is the menu, word 3 the item's command, word 4 kind 1 (or 10 for a
  // dismissal, with word 5 -1), word 5 the index, word 6 the modifiers, word 7 the value.
  using ChoiceHandler = std::function<void(const ViewNotice&)>;

  virtual ~ControlMenu() = default;
  virtual void AddItem(const ControlMenuItem& item) = 0;
  virtual void AddSeparator() = 0;
  virtual void RemoveAllItems() = 0;
  virtual size_t ItemCount() const = 0;
  virtual const ControlMenuItem& Item(size_t index) const = 0;
  // The selected item or -1; an index beyond the items clears the selection.
  virtual int32_t SelectedItem() const = 0;
  virtual bool SelectItem(int32_t index) = 0;
  // Opens below the anchor (screen coordinates), or at the event's point without one.
  virtual void Open(const MouseEvent& event, const Rect* anchor) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

using ControlMenuOwner = std::unique_ptr<ControlMenu>;
using ControlMenuMaker = ControlMenuOwner (*)(ControlMenu::ChoiceHandler handler, uint32_t style);

// Null restores the stand-in.
void SetControlMenuMaker(ControlMenuMaker maker);
ControlMenuOwner MakeControlMenu(ControlMenu::ChoiceHandler handler, uint32_t style);

// The stand-in: keeps items, selection and open state; Choose and Dismiss do what a
// click on a row or beside the menu does in the real one.
class ListedMenu : public ControlMenu {
 public:
  ListedMenu(ChoiceHandler handler, uint32_t style) : handler_(std::move(handler)), style_(style) {}
  void AddItem(const ControlMenuItem& item) override;
  void AddSeparator() override;
  void RemoveAllItems() override;
  size_t ItemCount() const override { return items_.size(); }
  const ControlMenuItem& Item(size_t index) const override { return items_.at(index); }
  int32_t SelectedItem() const override { return selected_; }
  bool SelectItem(int32_t index) override;
  void Open(const MouseEvent& event, const Rect* anchor) override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }

  // An enabled item: selected (selection menu) or toggled (check menu), then reported.
  // Returns false for a disabled item, a separator or an index beyond the items.
  bool Choose(size_t index, uint32_t modifiers = 0);
  void Dismiss();
  const Rect& OpenedAt() const { return anchor_; }

 private:
  ChoiceHandler handler_;
  uint32_t style_;
  std::vector<ControlMenuItem> items_;
  int32_t selected_ = -1;
  bool open_ = false;
  Rect anchor_;
};

}  // namespace tandrel
