// Window templates over hostile bytes: the reader and the whole builder, with every
// class code a template may name registered as a probe that reads its class data.
// After each input nothing it built may be left.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/error.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/view/container_view.h"
#include "ui/view/template_builder.h"
#include "ui/view/view_class.h"
#include "ui/window/platform_window.h"

namespace tandrel {
namespace {

class Probe : public View {
 public:
  void Init(const uint8_t* data, size_t length) override {
    for (size_t i = 0; i < length; ++i) sum += data[i];
  }
  uint32_t sum = 0;
};

const ViewClass ProbeClasses[] = {
    {FourCC("BUTN"), "probe", &MakeViewOf<Probe>}, {FourCC("KLBL"), "probe", &MakeViewOf<Probe>},
    {FourCC("LABL"), "probe", &MakeViewOf<Probe>}, {FourCC("TXTS"), "probe", &MakeViewOf<Probe>},
    {FourCC("SIKN"), "probe", &MakeViewOf<Probe>}, {FourCC("HOLD"), "probe", &MakeViewOf<Probe>},
    {FourCC("BOX!"), "probe", &MakeViewOf<Probe>}, {FourCC("BPMN"), "probe", &MakeViewOf<Probe>},
    {FourCC("TIKB"), "probe", &MakeViewOf<Probe>}, {FourCC("HTKY"), "probe", &MakeViewOf<Probe>},
};

struct FuzzWindow : Window {
  View* first = nullptr;
  View* second = nullptr;
};

struct Setup {
  Setup() {
    StartWindowLayer(screen);
    for (const ViewClass& probe : ProbeClasses) RegisterViewClass(&probe);
  }
  MemoryScreen screen;
};

}  // namespace
}  // namespace tandrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tandrel;
  static Setup setup;
  // An exact copy, so that a read past the end is caught. The window's content size
  // is made small: what a huge window costs is the screen's, not the builder's.
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= 20) {
    const uint8_t small[8] = {0, 0, 0, 0, 0, 64, 0, 64};
    std::copy(small, small + 8, bytes.begin() + 12);
  }
  const uint8_t* start = bytes.empty() ? data : bytes.data();
  const size_t views = LiveViews().Size();
  const size_t windows = LiveWindows().Size();
  const std::array<ViewBinding<FuzzWindow>, 3> bindings{{
      {FourCC("name"), &FuzzWindow::first},
      {FourCC("port"), &FuzzWindow::second},
      {0, &FuzzWindow::first},
  }};
  try {
    WindowOwner<FuzzWindow> window = BuildWindow<FuzzWindow>(start, size, size % 2, std::span(bindings));
    // A bound view is one of the window's own.
    for (View* bound : {window->first, window->second})
      if (bound && FindViewById(window.get(), bound->id) == nullptr) std::abort();
  } catch (const SError&) {
  }
  // The same bytes as a bare view record inside a window that exists already.
  try {
    WindowOwner<> window = CreateWindow<>({0, 0, 100, 100}, 0, "fuzz");
    ContainerView* root = CreateView<ContainerView>(window.get(), {0, 0, 100, 100}, OptionVisible);
    BuiltView built = BuildView(root, start, size, BuildKeepLabelText);
    if (built.consumed > size) std::abort();
  } catch (const SError&) {
  }
  if (LiveViews().Size() != views || LiveWindows().Size() != windows) std::abort();
  return 0;
}
