// The controls' template class data: each class that templates create reads the
// bytes in its Init and is then drawn, so a hostile record can neither read past its
// data nor leave a control that fails to draw.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <algorithm>

#include "ui/controls/control_classes.h"
#include "ui/draw/canvas.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/view/container_view.h"
#include "ui/view/view_class.h"
#include "ui/window/platform_window.h"
#include "ui/window/window_life.h"

namespace {

using namespace tandrel;

struct Setup {
  Setup() {
    StartWindowLayer(screen);
    RegisterControlClasses();
    window = CreateWindow<>({0, 0, 200, 100}, 0x10, "Fuzz");
    CreateView<ContainerView>(window.get(), {0, 0, 200, 100}, OptionVisible);
    canvas = CanvasCreate(200, 100);
  }
  MemoryScreen screen;
  WindowOwner<> window;
  OwnedCanvas canvas;
};

constexpr uint32_t Codes[] = {FourCC("BUTN"), FourCC("KLBL"), FourCC("LABL"), FourCC("SIKN"),
                              FourCC("HOLD"), FourCC("BOX!"), FourCC("BPMN"), FourCC("TIKB"),
                              FourCC("HTKY")};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < 1) return 0;
  auto& root = static_cast<ContainerView&>(*setup.window->root);
  uint32_t code = Codes[data[0] % (sizeof Codes / sizeof Codes[0])];
  // The class data is copied so that its end is the end of an allocation the
  // sanitizer watches; a label made from it is destroyed before the copy.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size - 1 ? size - 1 : 1]);
  std::copy(data + 1, data + size, copy.get());
  View* view = CreateViewByCode(&root, {5, 5, 195, 95}, OptionVisible, code);
  view->Init(copy.get(), size - 1);
  view->Draw(*setup.canvas, {0, 0, 200, 100}, 0);
  DestroyView(view);
  return 0;
}
