// Renders the file chooser and its information window on the in-memory screen to
// PNG files, frame included, to look at them as users see them:
//   render-chooser <folder> [SCHEME_NUMBER]
// The chooser shows a small folder made for the picture under the system's
// temporary folder, removed afterwards.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/pstring.h"
#include "ui/chooser/chooser_list.h"
#include "ui/chooser/file_chooser.h"
#include "ui/look/appearance_look.h"
#include "tools/support/scheme_argument.h"
#include "tools/support/window_png.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/text/list_view.h"
#include "ui/view/container_view.h"
#include "ui/view/view_notice.h"
#include "ui/window/drag_data.h"
#include "ui/window/platform_window.h"
#include "ui/window/window_life.h"

using namespace tandrel;

namespace {

void Write(const std::string& path, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::string bytes(size, 'x');
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// A folder of sounds and a few other things, as a user's might look.
std::string MakeSample() {
  char pattern[] = "/tmp/render-chooser-XXXXXX";
  if (!mkdtemp(pattern)) return {};
  std::string root = std::string(pattern) + "/Sounds";
  mkdir(root.c_str(), 0755);
  mkdir((root + "/Recordings").c_str(), 0755);
  mkdir((root + "/Effects").c_str(), 0755);
  Write(root + "/Doorbell.wav", 88244);
  Write(root + "/Greeting for the answering machine, the long version.aif", 1523400);
  Write(root + "/laugh.wav", 40960);
  Write(root + "/\xC3\x89t\xC3\xA9 au lac.wav", 3210000);
  Write(root + "/Notes.txt", 812);
  Write(root + "/Ring.aiff", 20480);
  Write(root + "/Cover.png", 51234);
  return root;
}

void RemoveSample(const std::string& root) {
  if (root.empty()) return;
  std::error_code failed;
  std::filesystem::remove_all(root.substr(0, root.rfind('/')), failed);
  if (failed) std::fprintf(stderr, "render-chooser: could not remove %s\n", root.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: render-chooser <folder> [SCHEME_NUMBER]\n");
    return 2;
  }
  const std::string out = argv[1];
  if (argc == 3 && !UseSchemeArgument("render-chooser", argv[2])) return 2;
  const std::string sample = MakeSample();
  MemoryScreen screen;
  StartWindowLayer(screen);
  InstallAppearanceLook();
  SetChooserBeep([] {});
  int failures = 0;
  {
    const PString prompt = PString::From("Choose a sound, uncompressed WAV or AIFF:");
    FileChooser* chooser = ChooseFile([](Window*, const ViewNotice&) {}, nullptr, 29, 0x09, prompt.Ref(), 0);
    Window* window = FileChooserWindow(chooser);
    screen.Settle();
    failures += !SaveScreenWindowPng(screen, window->platform->backendId, out + "/chooser-volumes.png");

    // The sample folder, with one sound selected as a drop leaves it.
    DragData data(std::nullopt, {sample + "/laugh.wav"});
    Rect content = PlatformGetFrame(window->platform);
    Point middle{content.left + 185, content.top + 200};
    screen.DragTo(middle, &data);
    screen.DropAt(middle, &data);
    screen.Settle();
    failures += !SaveScreenWindowPng(screen, window->platform->backendId, out + "/chooser-folder.png");

    // Information about the selected sound.
    auto& root = static_cast<ContainerView&>(*window->root);
    auto* list = static_cast<ChooserList*>(root.Child(2));
    NotifyOwner(list, ChooserCmdGetInfo, NoticeContextChoice, list->SelectedRow(), 0);
    screen.Settle();
    BackendWindowId info = screen.Focused();
    failures += !SaveScreenWindowPng(screen, info, out + "/chooser-info.png");
    // The chooser in the background: the selection is only framed.
    failures += !SaveScreenWindowPng(screen, window->platform->backendId, out + "/chooser-unfocused.png");
    DestroyFileChooser(chooser);
  }
  StopWindowLayer();
  RemoveSample(sample);
  return failures ? 1 : 0;
}
