// Renders the main window and a call window (both volume ranges) on the in-memory
// screen to PNG files, frames included, to judge them by eye:
//   render-main-window <folder> [SCHEME_NUMBER]
// The sound devices are those of SDL's disk driver, so the popups hold real names.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/call.h"
#include "app/call_window.h"
#include "app/main_window.h"
#include "app/status_light.h"
#include "base/memory.h"
#include "ui/look/appearance_look.h"
#include "tools/support/scheme_argument.h"
#include "tools/support/window_png.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/window/platform_window.h"
#include "sound/sound_startup.h"

using namespace tandrel;

namespace {

// A call as the list and the call window show it, without a connection behind it.
Call& AddCall(Application& app, const char* name, uint8_t lastAddressByte) {
  auto call = std::make_unique<Call>(app);
  call->name = PString::From(name);
  call->outgoing = true;
  const uint8_t address[10] = {192, 0, 2, lastAddressByte, 0, 0, 0, 0, 0x27, 0xD8};
  std::copy(std::begin(address), std::end(address), call->peerAddress);
  call->peerRate = 11025;
  call->peerLatency = 500;
  call->sent = 48213;
  call->received = 1234567;
  app.engine.calls.push_back(std::move(call));
  CallsListChanged(app);
  return *app.engine.calls.back();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: render-main-window <folder> [SCHEME_NUMBER]\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (argc == 3 && !UseSchemeArgument("render-main-window", argv[2])) return 2;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  SoundStartup();
  MemoryScreen screen;
  StartWindowLayer(screen);
  InstallAppearanceLook();
  int failures = 0;
  {
    static Application& app = *new Application;
    CreateMainWindow(app);
    SelectMainWindowSettings(app);
    FillConnectPopup(app, ConnectMenuLines(app.addressBook));
    Call& first = AddCall(app, "Ada at the harbour office", 7);
    AddCall(app, "Connecting to 198.51.100.23:10200", 23);
    ShowRecordingButtons(app, true);
    SetStatusLight(app, 4);
    ShowMainWindow(app);
    TheMainWindow(app)->calls->SelectRow(0);
    screen.Settle();
    failures += !SaveScreenWindowPng(screen, app.windows.main->platform->backendId, folder + "/main-window.png");

    OpenCallWindow(app, first);
    screen.Settle();
    failures += !SaveScreenWindowPng(screen, first.callWindow->platform->backendId, folder + "/call-window.png");
    CloseCallWindow(first);
    app.settings.vovr = true;
    OpenCallWindow(app, first);
    screen.Settle();
    failures += !SaveScreenWindowPng(screen, first.callWindow->platform->backendId, folder + "/call-window-overdrive.png");
    for (const std::unique_ptr<Call>& call : app.engine.calls) call->callWindow.reset();
    app.windows.main.reset();
  }
  StopWindowLayer();
  return failures ? 1 : 0;
}
