// Speed of the drawing surface and the text: a full fill and copies of a 1280x800
// canvas (the size of the whole screen, so every window's repaint costs less), glyphs
// drawn per second in each built-in font, and a whole window's repaint: background,
// fifty lines of text and the copy into a window buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/draw/canvas.h"
#include "ui/draw/font_registry.h"
#include "ui/draw/text_drawing.h"

namespace tandrel {
namespace {

constexpr int32_t ScreenWidth = 1280, ScreenHeight = 800;

const std::string& SampleLine() {
  // Built once, on the first call, so the string's construction stays out of the timed loops; it
  // is plain ASCII, 66 bytes for 66 characters.
  static const std::string line = "Call with 192.168.0.12:10200 - latency 120 ms, volume 100 %, guest";
  return line;
}

void FillWholeCanvas(benchmark::State& state) {
  OwnedCanvas canvas = CanvasCreate(ScreenWidth, ScreenHeight);
  CanvasSetColour(canvas.get(), 0x333333);
  for (auto _ : state) {
    CanvasFillRect(canvas.get(), {0, 0, ScreenWidth, ScreenHeight});
    // Makes the compiler treat memory as read and changed here, so the fill's writes cannot be
    // dropped as unused.
    benchmark::ClobberMemory();
  }
  // Items are pixels, 1280 x 800 = 1,024,000 for each iteration; iterations() comes first, so the
  // whole product is computed in 64 bits.
  state.SetItemsProcessed(state.iterations() * ScreenWidth * ScreenHeight);
}
BENCHMARK(FillWholeCanvas)->Unit(benchmark::kMicrosecond);

void CopyWholeCanvas(benchmark::State& state) {
  OwnedCanvas source = CanvasCreate(ScreenWidth, ScreenHeight);
  OwnedCanvas target = CanvasCreate(ScreenWidth, ScreenHeight);
  for (auto _ : state) {
    CanvasCopy(source.get(), {0, 0, ScreenWidth, ScreenHeight}, target.get(), {0, 0});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * ScreenWidth * ScreenHeight);
}
BENCHMARK(CopyWholeCanvas)->Unit(benchmark::kMicrosecond);

void CopyWholeCanvasToBuffer(benchmark::State& state) {
  OwnedCanvas source = CanvasCreate(ScreenWidth, ScreenHeight);
  // A window surface's rows are padded, as SDL's may be.
  size_t pitch = (ScreenWidth + 16) * 4;
  // pitch is in bytes, (1280 + 16) x 4 = 5184, so a row takes 1296 elements and the buffer holds
  // 1296 x 800, padding included.
  std::vector<uint32_t> buffer(pitch / 4 * ScreenHeight);
  for (auto _ : state) {
    CanvasCopyToBuffer(source.get(), {0, 0, ScreenWidth, ScreenHeight}, buffer.data(), ScreenWidth, ScreenHeight,
                       pitch, {0, 0});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * ScreenWidth * ScreenHeight);
}
BENCHMARK(CopyWholeCanvasToBuffer)->Unit(benchmark::kMicrosecond);

void DrawGlyphs(benchmark::State& state) {
  // The argument of this run, one of the font ids registered below.
  uint32_t fontId = uint32_t(state.range(0));
  OwnedCanvas canvas = CanvasCreate(ScreenWidth, 40);
  CanvasSetColour(canvas.get(), 0xE8E8E8);
  const std::string& line = SampleLine();
  for (auto _ : state) {
    DrawText(canvas.get(), fontId, {4, 4, ScreenWidth, 40}, reinterpret_cast<const uint8_t*>(line.data()),
             line.size(), 0);
    benchmark::ClobberMemory();
  }
  // Bytes stand for glyphs, which holds because the sample line has one byte per character.
  state.SetItemsProcessed(state.iterations() * int64_t(line.size()));
  state.SetLabel("items = glyphs");
}
BENCHMARK(DrawGlyphs)->Arg(FontIdRegular)->Arg(FontIdSecond)->Arg(FontIdFixedLarge)->Arg(FontIdFixedSmall)
    ->Arg(FontIdSmallFixed);

void RepaintWholeWindow(benchmark::State& state) {
  OwnedCanvas canvas = CanvasCreate(ScreenWidth, ScreenHeight);
  // Rows without padding, 5120 bytes each, unlike those in CopyWholeCanvasToBuffer.
  size_t pitch = ScreenWidth * 4;
  std::vector<uint32_t> window(ScreenWidth * ScreenHeight);
  const std::string& line = SampleLine();
  for (auto _ : state) {
    // The colour is canvas state that the text step below changes, so it is set again on each
    // pass; otherwise the second pass would fill the background with 0xE8E8E8.
    CanvasSetColour(canvas.get(), 0x333333);
    CanvasFillRect(canvas.get(), {0, 0, ScreenWidth, ScreenHeight});
    CanvasSetColour(canvas.get(), 0xE8E8E8);
    for (int32_t row = 0; row < 50; ++row) {
      // Lines are 16 pixels apart: row 49 runs from 784 to 800, so the fifty rows end exactly at
      // the canvas's bottom edge.
      int32_t top = row * 16;
      DrawText(canvas.get(), FontIdRegular, {4, top, ScreenWidth, top + 16},
               reinterpret_cast<const uint8_t*>(line.data()), line.size(), 0);
    }
    CanvasCopyToBuffer(canvas.get(), {0, 0, ScreenWidth, ScreenHeight}, window.data(), ScreenWidth, ScreenHeight,
                       pitch, {0, 0});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(RepaintWholeWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tandrel
