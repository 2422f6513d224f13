// The window layer on an in-memory screen for a test of the application's windows:
// the windows' notices reach the application's command handler, as in the program.
// Declare it before the Application, so the application's windows go first.
#pragma once

#include <string>
#include <string_view>

#include "app/app_core.h"
#include "app/application.h"
#include "ui/alert/alert.h"
#include "ui/look/appearance_look.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/text/password_field.h"
#include "ui/view/window.h"
#include "ui/window/platform_window.h"

namespace tandrel::testing {

class AppScreen {
 public:
  AppScreen() {
    StartWindowLayer(screen);
    InstallAppearanceLook();
    SetAlertBeep([] {});
  }
  ~AppScreen() {
    CloseAllAlerts();
    SetAppCommandHandler(nullptr);
    SetAlertBeep(nullptr);
    StopWindowLayer();
  }
  AppScreen(const AppScreen&) = delete;
  AppScreen& operator=(const AppScreen&) = delete;

  // The application that hears the windows' commands.
  void Serve(Application& app) {
    SetAppCommandHandler([&app](const ViewNotice& notice) { HandleCommand(app, notice); });
  }

  // A screen point at content coordinates of a window.
  Point At(const Window* w, int32_t x, int32_t y) const {
    Rect content = PlatformGetFrame(w->platform);
    return {content.left + x, content.top + y};
  }
  // Clicks the middle of a view of the window.
  void ClickView(const Window* w, const View* view) {
    screen.Click(At(w, (view->frame.left + view->frame.right) / 2, (view->frame.top + view->frame.bottom) / 2));
  }
  // Gives the window the keyboard focus as a click on its title bar does.
  void Focus(const Window* w) {
    const Rect& whole = w->platform->windowRect;
    screen.Click({(whole.left + whole.right) / 2, whole.top + w->platform->borders.top / 2});
    screen.Settle();
  }
  void Type(std::string_view text) {
    for (char c : text) screen.KeyDown(0, static_cast<uint8_t>(c));
    screen.Settle();
  }
  static bool Shown(const Window* w) {
    return w && w->platform && PlatformStatus(w->platform) != PlatformStatusHidden;
  }

  MemoryScreen screen;
};

// Types into a password field as the keyboard does.
inline void TypePassword(PasswordField* field, std::string_view text) {
  for (char c : text) {
    KeyEvent key;
    key.character = static_cast<uint8_t>(c);
    field->KeyDown(key);
  }
}

}  // namespace tandrel::testing
