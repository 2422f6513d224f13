// A full repaint of each of the application's windows on the in-memory screen, frame
// included: the whole window marked as needing paint, then painted by the window
// layer and handed to the screen, as after an appearance change or an expose.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/address_book_window.h"
#include "app/application.h"
#include "app/call.h"
#include "app/call_window.h"
#include "app/chat.h"
#include "app/chat_window.h"
#include "app/connect_window.h"
#include "app/main_window.h"
#include "app/settings_window.h"
#include "sound/sound_startup.h"
#include "ui/chooser/file_chooser.h"
#include "ui/look/appearance_look.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/services/interface_services.h"
#include "ui/window/platform_window.h"

namespace tandrel {
namespace {

// Every window made once, filled as in use, for all the benchmarks of this program.
struct Windows {
  Windows() {
    // The variable is set before SoundStartup so that SDL, which reads it when it picks an audio
    // driver, takes its dummy driver and the run needs no sound device. The final 1 replaces a
    // value already in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundStartup();
    StartWindowLayer(screen);
    InstallAppearanceLook();
    InstallInterfaceServices();
    CreateMainWindow(app);
    SelectMainWindowSettings(app);
    for (const char* name : {"Ada at the harbour office", "Bob", "Connecting to 198.51.100.23:10200"}) {
      auto call = std::make_unique<Call>(app);
      call->name = PString::From(name);
      call->outgoing = true;
      // Four address bytes come first and the port sits in the last two, high byte first: 0x27D8
      // is 39 * 256 + 216 = 10200.
      const uint8_t address[10] = {192, 0, 2, 7, 0, 0, 0, 0, 0x27, 0xD8};
      std::copy(std::begin(address), std::end(address), call->peerAddress);
      call->peerRate = 11025;
      call->peerLatency = 500;
      // The list takes ownership here. Its first element must stay in place, since both the call
      // window opened below and BM_RepaintCallWindow reach it as calls[0].
      app.engine.calls.push_back(std::move(call));
    }
    CallsListChanged(app);
    ShowMainWindow(app);
    OpenCallWindow(app, *app.engine.calls[0]);
    CreateChatWindow(app);
    for (int i = 0; i < 40; ++i) ShowChatLine(app, "Lena", "A line of chat, long enough to wrap once in the window.", 0);
    ShowChatWindow(app);
    CreateAddressBookWindow(app);
    ShowAddressBookWindow(app);
    OpenConnectDialog(app);
    OpenSettingsWindow(app);
    const uint8_t prompt[] = "\x2a" "Choose a sound, uncompressed WAV or AIFF:";
    chooser.reset(ChooseFile(nullptr, nullptr, 29, 0x09, prompt, 0));
    screen.Settle();
  }
  // Members are built in this order before the constructor body runs, so StartWindowLayer already
  // has a complete screen to work with.
  MemoryScreen screen;
  Application app;
  FileChooserOwner chooser;
};

// The first call builds all the windows. Each benchmark makes that call while working out the
// arguments for RepaintRounds, so the building falls outside the timed loop.
Windows& TheWindows() {
  // Lives until the process ends: the benchmarks share it.
  static Windows& windows = *new Windows;
  return windows;
}

// A window that is null or has no platform part ends the benchmark with an error instead of being
// dereferenced. Otherwise each round marks the whole window and lets Settle do the painting;
// ClearCopies runs inside the timed loop too, so its cost is part of the figure.
void RepaintRounds(benchmark::State& state, Window* window) {
  Windows& windows = TheWindows();
  if (!window || !window->platform) {
    state.SkipWithError("window not made");
    return;
  }
  for (auto _ : state) {
    PlatformInvalidateAll(window->platform);
    windows.screen.Settle();
    windows.screen.ClearCopies();
  }
}

void BM_RepaintMainWindow(benchmark::State& state) { RepaintRounds(state, TheWindows().app.windows.main.get()); }
BENCHMARK(BM_RepaintMainWindow);

void BM_RepaintCallWindow(benchmark::State& state) {
  // Only the first of the three calls had its window opened by the Windows constructor.
  RepaintRounds(state, TheWindows().app.engine.calls[0]->callWindow.get());
}
BENCHMARK(BM_RepaintCallWindow);

void BM_RepaintChatWindow(benchmark::State& state) { RepaintRounds(state, TheWindows().app.windows.chat.get()); }
BENCHMARK(BM_RepaintChatWindow);

void BM_RepaintAddressBookWindow(benchmark::State& state) {
  RepaintRounds(state, TheWindows().app.windows.addressBook.get());
}
BENCHMARK(BM_RepaintAddressBookWindow);

void BM_RepaintConnectDialog(benchmark::State& state) {
  RepaintRounds(state, TheWindows().app.windows.connectDialog.get());
}
BENCHMARK(BM_RepaintConnectDialog);

void BM_RepaintSettingsWindow(benchmark::State& state) {
  RepaintRounds(state, TheWindows().app.windows.settings.get());
}
BENCHMARK(BM_RepaintSettingsWindow);

void BM_RepaintFileChooser(benchmark::State& state) {
  // The chooser is held beside the application rather than in app.windows, so its window is asked
  // for through the chooser itself.
  RepaintRounds(state, FileChooserWindow(TheWindows().chooser.get()));
}
BENCHMARK(BM_RepaintFileChooser);

}  // namespace
}  // namespace tandrel
