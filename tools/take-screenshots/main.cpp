// take-screenshots: starts the real program on a private X server, places it in a
// call with a tandrel-peer, and writes PNG pictures of its main window, the call
// window, the chat window and the settings window, frames included, as a user
// sees them. Run from the source folder: take-screenshots [FOLDER] (docs/screenshots).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/settings_file.h"
#include "tests/support/temp_folder.h"
// Xlib's macros last.
#include "tests/e2e/desktop_session.h"

namespace tandrel {
namespace {

using testing::DesktopSession;
using testing::PipedProcess;
using testing::ShownWindow;

std::string BuildFolder() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return self.parent_path().parent_path().string();
}

// Pictures the window as the user has it in front: once it shows it has the keyboard
// and its last paint is on the screen.
bool Save(testing::XDesktop& x, const ShownWindow& window, const std::string& path) {
  x.WaitUntilFocused(window, 2000);
  x.Settle(100);
  const bool saved = SavePng(x.GrabWindow(window), path);
  std::printf("%s %s\n", saved ? "wrote" : "could not write", path.c_str());
  return saved;
}

int Run(const std::string& folder) {
  const std::string build = BuildFolder();
  DesktopSession session(build + "/tandrel");
  if (!session.Problem().empty()) {
    std::fprintf(stderr, "take-screenshots: %s\n", session.Problem().c_str());
    return 2;
  }
  testing::XDesktop& x = session.Desktop();
  testing::TempFolder home;
  std::error_code error;
  std::filesystem::create_directories(home.PathOf("config/tandrel"), error);
  std::filesystem::create_directories(folder, error);

  const uint16_t port = testing::FreePort();
  Application stored;
  stored.settings.name = PString::From("Ann");
  stored.settings.port = port;
  stored.settings.upnpOfferAnswered = true;
  std::vector<uint8_t> bytes = BuildSettingsFile(stored, {});
  home.WriteFile("config/tandrel/Tandrel.stg", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

  std::unique_ptr<PipedProcess> program = session.StartProgram(home.Path());
  std::optional<ShownWindow> main = session.WaitFor(testing::MainWindowKind);
  if (!main || !testing::WaitUntilListening(program->Pid(), port)) {
    std::fprintf(stderr, "take-screenshots: the main window did not come up\n%s", program->ErrorText().c_str());
    return 1;
  }
  PipedProcess peer(build + "/tools/tandrel-peer",
                    {"call", "127.0.0.1:" + std::to_string(port), "--name", "Bob", "--chat",
                     "Hi Ann, can you hear me?", "--duration", "60"});
  if (!peer.WaitForLine("ready")) {
    std::fprintf(stderr, "take-screenshots: the peer's call did not get through\n");
    return 1;
  }
  int failures = 0;
  // The main window with the call listed.
  const testing::ScreenImage empty = x.GrabContent(*main, 13, 218, 362, 312);
  testing::PollUntil([&] { return testing::DifferingPixels(x.GrabContent(*main, 13, 218, 362, 312), empty) > 0; }, 5000);
  failures += !Save(x, *main, folder + "/main-window.png");

  x.ClickContent(*main, 60, 223, 1, 2);
  if (std::optional<ShownWindow> call = session.WaitFor(testing::CallWindowKind("Bob"))) {
    failures += !Save(x, *call, folder + "/call-window.png");
    x.Press(XK_Escape);
    x.WaitUntilGone(testing::CallWindowKind("Bob").title);
  } else {
    std::fprintf(stderr, "take-screenshots: no call window\n");
    ++failures;
  }

  x.Press(XK_h, testing::HoldControl);
  if (std::optional<ShownWindow> chat = session.WaitFor(testing::ChatWindowKind)) {
    const testing::ScreenImage before = x.GrabContent(*chat, 4, 4, 340, 208);
    x.Type("Loud and clear, Bob. Shall we go through the plan?");
    x.Press(XK_Return);
    x.WaitForChange(*chat, 4, 4, 340, 208, before);
    failures += !Save(x, *chat, folder + "/chat-window.png");
    x.Press(XK_Escape);
  } else {
    std::fprintf(stderr, "take-screenshots: no chat window\n");
    ++failures;
  }

  // The settings from the main menu, its third item.
  x.ChooseFromMainMenu(*main, 2);
  if (std::optional<ShownWindow> settings = session.WaitFor(testing::SettingsWindowKind)) {
    failures += !Save(x, *settings, folder + "/settings-window.png");
    x.Press(XK_Escape);
  } else {
    std::fprintf(stderr, "take-screenshots: no settings window\n");
    ++failures;
  }

  program->Signal(SIGTERM);
  program->Wait(5000);
  return failures ? 1 : 0;
}

}  // namespace
}  // namespace tandrel

int main(int argc, char** argv) { return tandrel::Run(argc > 1 ? argv[1] : "docs/screenshots"); }
