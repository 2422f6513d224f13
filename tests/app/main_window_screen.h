// The application's screen for one test with the application's main window made on
// it, so that what the window shows can be read. Declared after the Application.
#pragma once

#include <memory>

#include "app/application.h"
#include "app/call.h"
#include "app/main_window.h"
#include "app/status_light.h"
#include "tests/app/app_screen.h"

namespace tandrel::testing {

class MainWindowScreen : public AppScreen {
 public:
  explicit MainWindowScreen(Application& app) : app_(app) { CreateMainWindow(app); }
  ~MainWindowScreen() {
    for (const std::unique_ptr<Call>& call : app_.engine.calls) call->callWindow.reset();
    app_.windows.main.reset();
    SetAppShortcuts({});
  }

  MainWindow& Main() { return *TheMainWindow(app_); }

 private:
  Application& app_;
};

inline uint8_t LightOf(const Application& app) { return TheMainWindow(app)->light->State(); }

}  // namespace tandrel::testing
