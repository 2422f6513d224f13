// The window layer started on an in-memory screen for one test, with a notice
// recorder standing in for the application's command handler.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "ui/platform/memory/memory_screen.h"
#include "ui/view/container_view.h"
#include "ui/view/window.h"
#include "ui/window/frame_look.h"
#include "ui/window/window_life.h"

namespace tandrel::testing {

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    StartWindowLayer(screen);
    SetAppCommandHandler([this](const ViewNotice& n) { appNotices.push_back(n); });
  }
  ~ScreenTest() override {
    windows.clear();
    SetAppCommandHandler(nullptr);
    SetAppShortcuts({});
    StopWindowLayer();
  }

  // A shown window whose notices are recorded, with a visible root container.
  Window* MakeWindow(const Rect& content, uint32_t style = WindowCloseBox | WindowZoomBox | 0x10,
                     const std::string& title = "Test") {
    windows.push_back(CreateWindow<>(content, style, title));
    Window* w = windows.back().get();
    w->commandHandler = [this](Window&, const ViewNotice& n) { notices.push_back(n); };
    Rect frame = PlatformGetFrame(w->platform);
    CreateView<ContainerView>(w, {0, 0, RectWidth(frame), RectHeight(frame)}, OptionVisible);
    screen.Settle();
    return w;
  }
  ContainerView& Root(Window* w) { return static_cast<ContainerView&>(*w->root); }
  BackendWindowId Id(Window* w) { return w->platform->backendId; }
  // A screen point at content coordinates of a window.
  Point At(Window* w, int32_t x, int32_t y) {
    Rect content = PlatformGetFrame(w->platform);
    return {content.left + x, content.top + y};
  }
  // A screen point at whole-window coordinates.
  Point AtFrame(Window* w, int32_t x, int32_t y) {
    return {w->platform->windowRect.left + x, w->platform->windowRect.top + y};
  }

  MemoryScreen screen;
  std::vector<WindowOwner<>> windows;
  std::vector<ViewNotice> notices;
  std::vector<ViewNotice> appNotices;
};

}  // namespace tandrel::testing
