// Renders alerts on the in-memory screen to PNG files, frame included, to look at
// the alert box as users see it: render-alerts <folder>.

#include <cstdio>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/error_report.h"
#include "ui/alert/alert.h"
#include "ui/alert/alert_windows.h"
#include "ui/look/appearance_look.h"
#include "tools/support/window_png.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/view/window.h"
#include "ui/window/platform_window.h"

using namespace tandrel;

namespace {

PString P(const char* text) { return PString::From(text); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render-alerts <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  MemoryScreen screen;
  StartWindowLayer(screen);
  InstallAppearanceLook();
  InstallAlertWindows();
  SetAlertBeep([] {});
  int failures = 0;

  SError error{ErrNetRefused, nullptr, 0, 0, 111};
  ShowError(&error);
  screen.Settle();
  // The error alert is the only window, and a shown window takes the focus.
  BackendWindowId errorId = screen.Focused();
  failures += !SaveScreenWindowPng(screen, errorId, folder + "/error-alert.png");

  const PString labels[] = {P("Keep"), P("Cancel"), P("Discard"), P("Help")};
  const std::string text =
      "Do you want to keep the changes you made to the address book?\rYour changes will be lost if you "
      "don't keep them.";
  AlertSpec spec;
  spec.icon = 3;
  spec.flags = AlertLeftButtons;
  PString title = P("Unsaved Changes");
  spec.title = title.Ref();
  spec.text = text.data();
  spec.textLength = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) {
    spec.labels[i] = labels[i].Ref();
    spec.commands[i] = 500 + i;
  }
  Alert* four = ShowAlert(nullptr, nullptr, &spec);
  screen.Settle();
  failures += !SaveScreenWindowPng(screen, AlertWindow(four)->platform->backendId, folder + "/four-button-alert.png");

  CloseAllAlerts();
  StopWindowLayer();
  return failures ? 1 : 0;
}
