#include "ui/view/window.h"

#include "base/error.h"
#include "ui/view/key_codes.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

struct AppWide {
  std::function<void(const ViewNotice&)> handler;
  std::vector<Shortcut> shortcuts;
};

AppWide& App() {
  static AppWide app;
  return app;
}

}  // namespace

LiveSet<Window>& LiveWindows() {
  // Never destroyed (see LiveSet).
  static LiveSet<Window>& windows = *new LiveSet<Window>;
  return windows;
}

Window::Window() { LiveWindows().Insert(this); }
// The views go first, while the platform window and the entry in the live set still exist. The
// root is moved out beforehand, so a RemoveChild for it during Destroy finds nothing to hand back
// and it is freed once.
Window::~Window() {
  // A record freed without DestroyWindow still lets its views release what they own.
  if (std::unique_ptr<View> last = std::move(root)) last->Destroy();
  // Nor may its platform window outlive it, pointing back at it.
  if (platform) PlatformDestroyWindow(platform);
  LiveWindows().Erase(this);
}

uint16_t ViewStateForStatus(uint32_t status) {
  switch (status) {
    case PlatformStatusFocused: return ViewStateFocused;
    case PlatformStatusShown: return ViewStateLive;
    default: return ViewStateDormant;
  }
}

View* Window::AddChild(std::unique_ptr<View> view) {
  if (!view) RaiseError(ErrInvalidValue);
  // The window already owns this view: the second unique_ptr must let go, or both would delete it.
  if (view.get() == root.get()) return view.release();
  View* raw = view.get();
  SetState(raw, StateMask, platform ? ViewStateForStatus(PlatformStatus(platform)) : ViewStateDormant);
  // The new root is in place before the old one is destroyed, so a RemoveChild from the old view
  // no longer matches and cannot empty the slot.
  std::unique_ptr<View> previous = std::move(root);
  root = std::move(view);
  if (previous) {
    previous->Destroy();
    previous.reset();
  }
  if (platform) PlatformInvalidateAll(platform);
  return raw;
}

std::unique_ptr<View> Window::RemoveChild(View* view) {
  if (root.get() != view) return nullptr;
  return std::move(root);
}

void Window::ChildFrameChanged(View*, const Rect&, const Rect&) {
  // The root always covers the whole content area; the resize that changed it
  // repaints the window already.
}

void Window::InvalidateRect(const Rect& rect) {
  if (platform) PlatformInvalidate(platform, rect);
}

void Window::SendNotice(const ViewNotice& notice) {
  ViewNotice copy = notice;
  copy.window = this;
  DeliverNotice(*this, copy);
}

Point Window::GetScreenOrigin() {
  if (!platform) return {};
  Rect content = PlatformGetFrame(platform);
  return {content.left, content.top};
}

// Stores nothing: it just confirms that the child is the root.
bool Window::SetFocusChild(View* child) { return child && child == root.get(); }

View* Window::FindById(uint32_t id) {
  if (!root) return nullptr;
  if (root->id == id) return root.get();
  if (ViewOwner* nested = root->AsOwner()) return nested->FindById(id);
  return nullptr;
}

void SetAppCommandHandler(std::function<void(const ViewNotice&)> handler) { App().handler = std::move(handler); }

void SetAppShortcuts(std::vector<Shortcut> shortcuts) {
  // Tested before the move, so a table that is too long leaves the old one in force.
  if (shortcuts.size() > MaxShortcuts) RaiseError(ErrLimitExceeded);
  App().shortcuts = std::move(shortcuts);
}

const std::vector<Shortcut>& AppShortcuts() { return App().shortcuts; }

void DeliverAppNotice(const ViewNotice& notice) {
  if (App().handler) App().handler(notice);
}

// One handler at most gets the notice; with neither set it is dropped.
void DeliverNotice(Window& window, const ViewNotice& notice) {
  if (window.commandHandler) {
    window.commandHandler(window, notice);
  } else if (App().handler) {
    App().handler(notice);
  }
}

void SendWindowCommand(Window* window, uint32_t command, uint32_t modifiers) {
  if (!window || command == 0) return;
  Window& w = LiveWindows().Checked(window);
  ViewNotice notice;
  notice.window = &w;
  // The sender here is the window, not a View, so a handler must not cast this pointer to View.
  // The kind stays 0.
  notice.view = &w;
  notice.senderId = command;
  notice.command = command;
  notice.modifiers = modifiers;
  DeliverNotice(w, notice);
}

void SetShortcuts(Window* window, std::vector<Shortcut> shortcuts) {
  Window& w = LiveWindows().Checked(window);
  if (shortcuts.size() > MaxShortcuts) RaiseError(ErrLimitExceeded);
  w.shortcuts = std::move(shortcuts);
}

// The first match wins and extra modifiers in the event are ignored, so an entry requiring fewer
// modifiers hides a later one for the same key that requires more.
uint32_t MatchShortcut(const std::vector<Shortcut>& table, const KeyEvent& event) {
  uint16_t character = KeyUnshiftedChar(event.keyCode);
  for (const Shortcut& entry : table) {
    bool byCode = entry.modifiers & ShortcutKeyCode;
    uint16_t required = entry.modifiers & ~ShortcutKeyCode;
    // The test for 0 keeps an entry whose key is 0 from matching every key that yields no
    // character.
    bool keyMatches = byCode ? entry.key == event.keyCode : (character != 0 && entry.key == character);
    if (keyMatches && (event.modifiers & required) == required) return entry.command;
  }
  return 0;
}

}  // namespace tandrel
