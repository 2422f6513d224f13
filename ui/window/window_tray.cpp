#include "ui/window/window_tray.h"

#include <vector>

#include "base/main_loop.h"
#include "base/main_thread_calls.h"
#include "ui/platform/tray.h"
#include "ui/platform/tray_loop.h"
#include "ui/window/layer_state.h"

namespace tandrel {

namespace {

struct TrayState {
  TrayMaker maker = nullptr;
  void (*quit)() = nullptr;
  std::unique_ptr<TrayIcon> icon;
  std::vector<PlatformWindow*> hidden;  // shown when the program went to the tray, bottom first
};

TrayState& State() {
  static TrayState state;
  return state;
}

void DropIcon() {
  TrayState& s = State();
  if (!s.icon) return;
  TrayLoopAttach(nullptr);
  s.icon.reset();
}

// The icon's callbacks run inside its own Dispatch, which must not see the icon go:
// both are posted to run after it.
void ComeBackPosted(uint32_t, uint32_t, uint32_t, uint32_t) { PlatformMinimiseToTray(false); }
void QuitPosted(uint32_t, uint32_t, uint32_t, uint32_t) {
  if (State().quit)
    State().quit();
  else
    SetLoopQuitFlag();
}
void GoToTrayPosted(uint32_t, uint32_t, uint32_t, uint32_t) { PlatformMinimiseToTray(true); }

}  // namespace

void SetTrayMaker(TrayMaker maker) { State().maker = maker; }
void SetTrayQuitHandler(void (*quit)()) { State().quit = quit; }

bool PlatformInTray() { return State().icon != nullptr; }

bool PlatformMinimiseToTray(bool on) {
  TrayState& s = State();
  LayerState& layer = WindowLayer();
  if (on) {
    if (s.icon) return true;
    TrayCallbacks callbacks;
    callbacks.activate = [](void*) { PostMainThreadCall(ComeBackPosted, 0, 0, 0, 0); };
    callbacks.exit = [](void*) { PostMainThreadCall(QuitPosted, 0, 0, 0, 0); };
    const std::string tooltip = layer.programName.empty() ? std::string("Tandrel") : layer.programName;
    TrayMaker maker = s.maker ? s.maker : TrayIconCreate;
    s.icon = maker(tooltip, TrayDefaultImage(22), callbacks);
    if (!s.icon) return false;
    TrayLoopAttach(s.icon.get());
    s.hidden.clear();
    const std::vector<PlatformWindow*> windows = layer.windows;
    for (PlatformWindow* w : windows)
      if (LivePlatformWindows().Contains(w) && w->visible) s.hidden.push_back(w);
    for (PlatformWindow* w : s.hidden)
      if (LivePlatformWindows().Contains(w)) PlatformHide(w);
    return true;
  }
  if (!s.icon) return false;
  // Out of the tray before anything is shown, so showing does not come back here.
  DropIcon();
  const std::vector<PlatformWindow*> hidden = std::move(s.hidden);
  s.hidden.clear();
  for (PlatformWindow* w : hidden)
    if (LivePlatformWindows().Contains(w)) PlatformShow(w, 0x10);
  return false;
}

void PlatformRequestTray(bool on) {
  if (on)
    PostMainThreadCall(GoToTrayPosted, 0, 0, 0, 0);
  else
    PlatformMinimiseToTray(false);
}

void ForgetTray() {
  DropIcon();
  State().hidden.clear();
}

}  // namespace tandrel
