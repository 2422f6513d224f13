// The framework's record of one window: its callbacks, its root view, its platform
// window, its shortcuts and close command. The application derives its own window
// records from it. The window is its root view's owner, and sends every notice that
// reaches it to its command handler or to the application's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/live_set.h"
#include "ui/view/view.h"
#include "ui/view/view_notice.h"
#include "ui/view/view_owner.h"

namespace tandrel {

class PlatformWindow;

struct Shortcut {
  uint32_t command = 0;
  uint16_t key = 0;        // a character, or with ShortcutKeyCode a KeyCode
  uint16_t modifiers = 0;  // every bit required, except ShortcutKeyCode
};
constexpr uint16_t ShortcutKeyCode = 0x4000;
constexpr size_t MaxShortcuts = 255;

// The items the window-menu callback adds to the window menu.
struct WindowMenuItem {
  std::string text;  // Windows-1252
  uint32_t command = 0;
  bool enabled = true;
  bool separator = false;  // a dividing line: no text, never chosen
};
struct WindowMenuItems {
  std::vector<WindowMenuItem> items;
  void Add(std::string text, uint32_t command, bool enabled = true) {
    items.push_back({std::move(text), command, enabled});
  }
  void AddSeparator() { items.push_back({std::string(), 0, false, true}); }
};

// A window menu while it is open; destroying it closes it.
class OpenWindowMenu {
 public:
  virtual ~OpenWindowMenu() = default;
};

using NoticeHandler = std::function<void(Window& window, const ViewNotice& notice)>;

struct Window : ViewOwner {
  Window();
  ~Window() override;

  std::function<void(Window&)> onDispose;
  std::function<void(Window&, WindowMenuItems& menu, uint32_t modifiers)> onWindowMenu;
  // which: 1 the minimise box, 0 the zoom box.
  std::function<void(Window&, uint32_t modifiers, int which)> onBox;
  NoticeHandler commandHandler;  // null: the application's handler gets the notices

  std::unique_ptr<View> root;
  PlatformWindow* platform = nullptr;  // owned: destroyed with the window
  std::unique_ptr<OpenWindowMenu> openMenu;
  std::vector<Shortcut> shortcuts;     // at most MaxShortcuts
  uint32_t closeCommand = 0;
  uint32_t templateValue = 0;

  // ViewOwner, for the root view.
  View* AddChild(std::unique_ptr<View> view) override;
  std::unique_ptr<View> RemoveChild(View* view) override;
  void ChildFrameChanged(View* child, const Rect& oldFrame, const Rect& newFrame) override;
  void InvalidateRect(const Rect& rect) override;
  void SendNotice(const ViewNotice& notice) override;
  Point GetScreenOrigin() override;
  bool SetFocusChild(View* child) override;
  View* FindById(uint32_t id) override;
};

LiveSet<Window>& LiveWindows();

// The handler of every notice whose window has none, and of the application-wide
// shortcuts (those notices carry no window). Null clears it.
void SetAppCommandHandler(std::function<void(const ViewNotice&)> handler);
// The application-wide shortcut table, consulted before any window sees a key.
void SetAppShortcuts(std::vector<Shortcut> shortcuts);
const std::vector<Shortcut>& AppShortcuts();

// Gives a notice that belongs to no window to the application's handler.
void DeliverAppNotice(const ViewNotice& notice);
// Gives the notice to the window's command handler, or the application's.
void DeliverNotice(Window& window, const ViewNotice& notice);
// Sends a window-level command (words 0 and 1 the window, 2 and 3 the command).
// A null window or command 0 sends nothing.
void SendWindowCommand(Window* window, uint32_t command, uint32_t modifiers);
void SetShortcuts(Window* window, std::vector<Shortcut> shortcuts);
// The command of the first entry matching the key event, or 0.
uint32_t MatchShortcut(const std::vector<Shortcut>& table, const KeyEvent& event);

// Maps a platform status (1 hidden, 3 shown, 4 focused) to a view state.
uint16_t ViewStateForStatus(uint32_t status);

}  // namespace tandrel
