// The clipboard's sound read through X11 with INCR from another program (xclip), on
// a private Xvfb: what "Send Clipboard" waits for before the sound starts.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

#include "tests/support/piped_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/platform/xvfb_server.h"
#include "ui/platform/clipboard.h"
#include "ui/platform/sdl/sdl_display.h"

#include <X11/Xlib.h>

using namespace tandrel;

static void BM_ClipboardSoundRead(benchmark::State& state) {
  testing::XvfbServer server;
  if (!server.Problem().empty() || !testing::ToolOnPath("xclip")) {
    state.SkipWithError("needs Xvfb and xclip");
    return;
  }
  // Set before SdlDisplayOpen, so that the screen opened is the private server's; declared after
  // server, so it is destroyed first.
  testing::ScopedEnvironment display("DISPLAY", server.Display().c_str());
  if (!SdlDisplayOpen()) {
    state.SkipWithError("cannot open the screen");
    return;
  }
  testing::TempFolder folder;
  std::string wav(static_cast<size_t>(state.range(0)), 'x');
  // Overwrites the first four bytes and keeps the length; the rest stays filler.
  wav.replace(0, 4, "RIFF");
  folder.WriteFile("clip.wav", wav);
  {
    // The inner block ends the offer's life before SdlDisplayClose runs.
    testing::PipedProcess offer("xclip", {"-selection", "clipboard", "-t", "audio/x-wav", "-quiet", "-i",
                                          folder.PathOf("clip.wav")},
                                {"DISPLAY=" + server.Display()});
    Display* x = SdlX11Display();
    const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
    // xclip takes the selection some time after it starts, so up to 500 checks 10 ms apart, about
    // 5 seconds, wait for an owner; without them the first read could find no sound.
    for (int i = 0; i < 500 && XGetSelectionOwner(x, clipboard) == None; ++i) SDL_Delay(10);
    for (auto _ : state) {
      std::optional<std::string> bytes = ClipboardGetSoundBytes();
      if (!bytes || bytes->size() != wav.size()) state.SkipWithError("the sound did not arrive whole");
      benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
  }
  SdlDisplayClose();
}
// Sounds of 1 MiB and 20 MiB, five reads each.
BENCHMARK(BM_ClipboardSoundRead)->Arg(1 << 20)->Arg(20 << 20)->Unit(benchmark::kMillisecond)->Iterations(5);
