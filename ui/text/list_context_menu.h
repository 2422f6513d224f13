// The context menu a list opens on a Control-click or right-button press: the owner
// fills it, and the pop-up menu layer shows it through the opener installed here.
// Without an opener the menu is simply destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/draw/geometry.h"

namespace tandrel {

struct ContextMenuItem {
  std::string text;  // Windows-1252
  uint32_t command = 0;
  bool enabled = true;
  bool separator = false;  // a rule between groups of items; never chosen
};

class ContextMenu {
 public:
  void Add(std::string text, uint32_t command, bool enabled = true) {
    items.push_back({std::move(text), command, enabled, false});
  }
  void AddSeparator() { items.push_back({std::string(), 0, false, true}); }
  std::vector<ContextMenuItem> items;
};

// Shows the menu at the screen point and later calls done once, with the chosen
// item's index or -1 when the menu was dismissed. The menu is the opener's until then.
using ContextMenuDone = std::function<void(int32_t item)>;
using ContextMenuOpener = std::function<void(std::unique_ptr<ContextMenu> menu, Point screen, ContextMenuDone done)>;
void SetContextMenuOpener(ContextMenuOpener opener);
const ContextMenuOpener& CurrentContextMenuOpener();

}  // namespace tandrel
