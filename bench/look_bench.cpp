// What the appearance costs: checking a file before it is installed, and drawing a
// window's frame and a stretched part image as the window layer paints them.
#include <benchmark/benchmark.h>

#include "ui/draw/canvas.h"
#include "ui/look/appearance.h"
#include "ui/look/builtin_appearance_data.h"
#include "ui/look/colour_scheme.h"
#include "ui/look/control_look.h"
#include "ui/look/frame_drawing.h"
#include "ui/look/part_drawing.h"

namespace tandrel {
namespace {

void BM_ValidateBuiltinAppearance(benchmark::State& state) {
  for (auto _ : state) ValidateAppearance(BuiltinAppearanceFile, BuiltinAppearanceFileSize);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BuiltinAppearanceFileSize));
}
BENCHMARK(BM_ValidateBuiltinAppearance);

void BM_InstallScheme(benchmark::State& state) {
  for (auto _ : state) {
    size_t length = 0;
    MemBlock file = BuildSchemeAppearance(9, &length);
    SetAppearance(std::move(file), length);
  }
  SetAppearance(MemBlock(), 0);
}
BENCHMARK(BM_InstallScheme);

// A whole 640 x 480 window frame, plain look, title and boxes.
void BM_DrawPlainFrame(benchmark::State& state) {
  OwnedCanvas canvas = CanvasCreate(640, 480);
  static const uint8_t title[] = "Tandrel";
  FrameDrawing frame{Rect{0, 0, 640, 480}, FrameHasClose | FrameHasZoom | FrameResizable, true, FramePartNone, title, 7};
  for (auto _ : state) DrawWindowFrame(*canvas, frame);
}
BENCHMARK(BM_DrawPlainFrame);

// The built-in icon 1 (32 x 32, 256 colours and alpha) and a button: the alert's pieces.
void BM_DrawIconAndButton(benchmark::State& state) {
  OwnedCanvas canvas = CanvasCreate(200, 60);
  for (auto _ : state) {
    DrawIcon(1, *canvas, Rect{10, 10, 42, 42});
    DrawButton(*canvas, Rect{60, 20, 160, 46}, LookDefault);
  }
}
BENCHMARK(BM_DrawIconAndButton);

// A 64 x 64 part image stretched over 640 x 480 by the nine-slice rule.
void BM_DrawPartNineSlice(benchmark::State& state) {
  std::vector<uint8_t> bytes(20 + 4 * 256 + 64 * 64, 0);
  bytes[1] = 64;
  bytes[3] = 64;
  bytes[5] = 8;
  bytes[6] = 255;
  for (int i = 12; i < 16; ++i) bytes[i] = 16;
  for (size_t i = 20 + 1024; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  PartImage image = ReadPartImage(bytes.data(), bytes.size(), 0);
  OwnedCanvas canvas = CanvasCreate(640, 480);
  for (auto _ : state) DrawPart(*canvas, Rect{0, 0, 640, 480}, image);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 640 * 480));
}
BENCHMARK(BM_DrawPartNineSlice);

}  // namespace
}  // namespace tandrel
