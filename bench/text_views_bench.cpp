// Text fields and lists at their largest: a keystroke in a 10 000-line text field
// until the field is repainted on the screen, and scrolling a 100 000-row list by one
// row with its repaint. Both must stay far below one frame (16 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "ui/draw/font_registry.h"
#include "ui/draw/text_drawing.h"
#include "ui/look/appearance.h"
#include "ui/look/control_look.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/text/list_view.h"
#include "ui/text/text_field.h"
#include "ui/view/container_view.h"
#include "ui/view/key_codes.h"
#include "ui/window/window_life.h"

namespace tandrel {
namespace {

struct Scene {
  Scene() {
    StartWindowLayer(screen);
    window = CreateWindow<>({40, 40, 840, 640}, WindowCloseBox | 0x10, "Bench");
    root = CreateView<ContainerView>(window.get(), {0, 0, 800, 600}, OptionVisible);
  }
  ~Scene() {
    window.reset();
    StopWindowLayer();
  }
  Point ScreenPoint(int32_t x, int32_t y) {
    Rect content = PlatformGetFrame(window->platform);
    return {content.left + x, content.top + y};
  }
  MemoryScreen screen;
  WindowOwner<> window;
  ContainerView* root = nullptr;
};

void BM_KeystrokeInTenThousandLineField(benchmark::State& state) {
  Scene scene;
  TextField* field = CreateTextField(scene.root, {10, 10, 790, 590}, OptionVisible, 1, ScrollerVerticalBar, 0);
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "Line " + std::to_string(i) + " of a long chat history that wraps now and then\r";
  field->SetText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  scene.root->SetFocusChild(field);
  field->SetSelection(static_cast<int64_t>(text.size() / 2), static_cast<int64_t>(text.size() / 2));
  scene.screen.Settle();
  bool type = true;
  for (auto _ : state) {
    // Typing and deleting in turn keeps the text the same size.
    if (type) scene.screen.KeyDown(KeyA, 'a');
    else scene.screen.KeyDown(KeyBackspace, 8);
    type = !type;
  }
  state.counters["lines"] = static_cast<double>(field->Editor().LineCount());
}
BENCHMARK(BM_KeystrokeInTenThousandLineField)->Unit(benchmark::kMicrosecond);

void BM_ScrollHundredThousandRowList(benchmark::State& state) {
  Scene scene;
  ListView* list = CreateListView(scene.root, {10, 10, 790, 590}, OptionVisible, 1, ScrollerVerticalBar, 16,
                                  RowSingleSelection);
  list->onDrawRow = [](Canvas& canvas, const Rect& face, int32_t row, uint32_t rowState) {
    std::string label = "Row " + std::to_string(row);
    CanvasSetColour(&canvas, ListRowTextColour(rowState));
    DrawTextTruncated(&canvas, 0u, {face.left + 4, face.top, face.right, face.bottom},
                      reinterpret_cast<const uint8_t*>(label.data()), label.size(), TextAlignMiddle);
  };
  list->SetRowCount(100000);
  list->SelectRow(5);
  scene.root->SetFocusChild(list);
  scene.screen.Settle();
  Point inside = scene.ScreenPoint(300, 300);
  for (auto _ : state) {
    if (list->GetScroller().IsScrolledToBottom()) list->GetScroller().ScrollToTop();
    scene.screen.Wheel(inside, -120);  // one row down, then the repaint
  }
}
BENCHMARK(BM_ScrollHundredThousandRowList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tandrel
