// The window layer on an in-memory screen for one test, with the application's main
// window made on it, so that what the window shows can be read.
#pragma once

#include <memory>

#include "app/application.h"
#include "app/call.h"
#include "app/main_window.h"
#include "app/status_light.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/view/window.h"
#include "ui/window/platform_window.h"

namespace tandrel::testing {

class MainWindowScreen {
 public:
  explicit MainWindowScreen(Application& app) : app_(app) {
    StartWindowLayer(screen);
    CreateMainWindow(app);
  }
  ~MainWindowScreen() {
    for (const std::unique_ptr<Call>& call : app_.engine.calls) call->callWindow.reset();
    app_.windows.main.reset();
    SetAppCommandHandler(nullptr);
    SetAppShortcuts({});
    StopWindowLayer();
  }
  MainWindowScreen(const MainWindowScreen&) = delete;
  MainWindowScreen& operator=(const MainWindowScreen&) = delete;

  MainWindow& Main() { return *TheMainWindow(app_); }
  // A screen point at content coordinates of a window.
  Point At(Window* window, int32_t x, int32_t y) {
    Rect content = PlatformGetFrame(window->platform);
    return {content.left + x, content.top + y};
  }

  MemoryScreen screen;

 private:
  Application& app_;
};

inline uint8_t LightOf(const Application& app) { return TheMainWindow(app)->light->State(); }

}  // namespace tandrel::testing
