// Painting and routing through the window layer on the in-memory screen: a large
// window holding a grid of views, repainted whole, in a small rectangle, and in
// its title bar alone; and pointer moves routed across the grid.
#include <benchmark/benchmark.h>

#include "ui/draw/canvas.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/view/container_view.h"
#include "ui/window/window_life.h"

namespace tandrel {
namespace {

class Tile : public View {
 public:
  static const ViewClass& Class() {
    static const ViewClass viewClass{FourCC("BTIL"), "Tile", &MakeViewOf<Tile>};
    return viewClass;
  }
  void Draw(Canvas& canvas, const Rect&, uint32_t) override {
    CanvasSetColour(&canvas, 0x00406080);
    CanvasFillRect(&canvas, frame);
  }
};

struct Scene {
  Scene() {
    StartWindowLayer(screen);
    window = CreateWindow<>({40, 40, 1240, 760}, WindowCloseBox | 0x10, "Bench");
    ContainerView* root = CreateView<ContainerView>(window.get(), {0, 0, 1200, 720}, OptionVisible);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x)
        CreateView<Tile>(root, {x * 60 + 2, y * 60 + 2, x * 60 + 58, y * 60 + 58}, OptionVisible);
    screen.Settle();
  }
  ~Scene() {
    window.reset();
    StopWindowLayer();
  }
  MemoryScreen screen;
  WindowOwner<> window;
};

// Each round marks part of the window as needing paint, then lets the layer paint it.
template <class Invalidate>
void PaintRounds(benchmark::State& state, Invalidate invalidate) {
  Scene scene;
  for (auto _ : state) {
    invalidate(scene.window->platform);
    scene.screen.Settle();
    scene.screen.ClearCopies();
  }
}

void BM_PaintWholeContent(benchmark::State& state) {
  PaintRounds(state, [](auto* platform) { PlatformInvalidateAll(platform); });
}
BENCHMARK(BM_PaintWholeContent);

void BM_PaintSmallRect(benchmark::State& state) {
  PaintRounds(state, [](auto* platform) { PlatformInvalidate(platform, {300, 200, 364, 232}); });
}
BENCHMARK(BM_PaintSmallRect);

void BM_PaintTitleBar(benchmark::State& state) {
  PaintRounds(state, [](auto* platform) { PlatformInvalidateFrame(platform, {0, 0, 1212, 22}); });
}
BENCHMARK(BM_PaintTitleBar);

void BM_RoutePointerMoves(benchmark::State& state) {
  Scene scene;
  int32_t x = 0;
  for (auto _ : state) {
    scene.screen.MoveTo({50 + x, 100});
    x = (x + 7) % 1180;
  }
}
BENCHMARK(BM_RoutePointerMoves);

}  // namespace
}  // namespace tandrel
