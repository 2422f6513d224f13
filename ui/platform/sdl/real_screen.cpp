#include "ui/platform/sdl/real_screen.h"

#include <memory>

#include "base/exit_routine.h"
#include "ui/platform/sdl/screen_loop.h"
#include "ui/platform/sdl/sdl_display.h"
#include "ui/platform/sdl/sdl_screen.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

std::unique_ptr<SdlScreen>& Screen() {
  static std::unique_ptr<SdlScreen> screen;
  return screen;
}

}  // namespace

bool RealScreenStart() {
  std::unique_ptr<SdlScreen>& screen = Screen();
  if (screen) return true;
  screen = SdlScreen::Open();
  if (!screen) return false;
  StartWindowLayer(*screen);
  ScreenLoopAttach(screen.get());
  // The windows, the tray icon's bus connection and the paint scratch go with the
  // screen when the program ends, before the layers it was started on.
  AddExitHook(RealScreenStop);
  return true;
}

void RealScreenStop() {
  std::unique_ptr<SdlScreen>& screen = Screen();
  if (!screen) return;
  // The loop borrows the pointer and must not pump a screen that is being torn down.
  ScreenLoopAttach(nullptr);
  StopWindowLayer();
  screen.reset();
  SdlDisplayClose();
}

}  // namespace tandrel
