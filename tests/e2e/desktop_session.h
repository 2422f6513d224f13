// A desktop of its own for one run: a private X server (xvfb_server.h) with a light
// window manager, a user at it (x_desktop.h), and the real program started on it
// with a home folder of its own. Shared by the end-to-end tests and the screen
// tools, so no test framework here.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/piped_process.h"
#include "tests/ui/platform/xvfb_server.h"
// Xlib's macros last: they would rename names of the headers above.
#include "tests/e2e/x_desktop.h"

namespace tandrel::testing {

// The window titles and content sizes the program shows.
struct WindowKind {
  std::string title;
  int width;
  int height;
};
inline const WindowKind MainWindowKind{"Tandrel", 390, 326};
inline const WindowKind NameDialogKind{"Tandrel", 270, 116};
inline const WindowKind ConnectDialogKind{"Tandrel Connect", 390, 136};
inline const WindowKind ChatWindowKind{"Tandrel Chat", 344, 268};
inline const WindowKind SettingsWindowKind{"Tandrel Settings", 470, 346};
inline const WindowKind AddressBookKind{"Tandrel Address Book", 290, 200};
inline const WindowKind NewItemEditorKind{"New Address Book Item", 400, 266};
inline const WindowKind JournalWindowKind{"Tandrel UPnP Journal", 416, 280};
inline const WindowKind FileChooserKind{"Choose File", 370, 380};
inline WindowKind CallWindowKind(const std::string& callName) { return {"Info: " + callName, 340, 280}; }

// What is missing for a desktop run, or "".
inline std::string MissingDesktopTool() {
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xclip", "dbus-daemon"})
    if (!ToolOnPath(tool)) return std::string(tool) + " is not installed (tools/bootstrap.sh installs it)";
  return "";
}

// A session bus of the desktop's own, as a user's session has one: without it
// libdbus, which SDL's video uses, tries to start one itself for the X display.
class SessionBus {
 public:
  SessionBus() : daemon_("dbus-daemon", {"--session", "--nofork", "--print-address=1"}) {
    PollUntil([&] { return !daemon_.Lines().empty() || !daemon_.ReadFor(50); }, 10000);
    if (!daemon_.Lines().empty()) address_ = daemon_.Lines().front();
  }
  ~SessionBus() {
    daemon_.Signal(SIGTERM);
    daemon_.Wait(5000);
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  const std::string& Address() const { return address_; }

 private:
  PipedProcess daemon_;
  std::string address_;
};

class DesktopSession {
 public:
  explicit DesktopSession(const std::string& programPath) : programPath_(programPath) {
    problem_ = MissingDesktopTool();
    if (!problem_.empty()) return;
    server_ = std::make_unique<XvfbServer>();
    problem_ = server_->Problem();
    if (!problem_.empty()) return;
    desktop_ = std::make_unique<XDesktop>(server_->Display());
    problem_ = desktop_->Problem();
    if (!problem_.empty()) return;
    // A window manager gives the keyboard back to a window of the program when the
    // focused one closes, as on a user's desktop.
    windowManager_ = std::make_unique<PipedProcess>("openbox", std::vector<std::string>{"--sm-disable"},
                                                    std::vector<std::string>{"DISPLAY=" + Display()});
    if (!PollUntil([&] { return desktop_->HasWindowManager(); }, 10000)) problem_ = "openbox did not start";
    bus_ = std::make_unique<SessionBus>();
    if (problem_.empty() && bus_->Address().empty()) problem_ = "the session bus did not start";
  }
  ~DesktopSession() {
    if (windowManager_) {
      windowManager_->Signal(SIGTERM);
      windowManager_->Wait(5000);
    }
  }
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  const std::string& Problem() const { return problem_; }
  XDesktop& Desktop() { return *desktop_; }
  const std::string& Display() const { return server_->Display(); }

  // The program with its home and configuration folder in home, on this server and
  // the session's bus, with the changes to the environment on top ("NAME=value", or
  // "NAME" to remove one). Sound goes to SDL's dummy driver unless the changes choose
  // another. A launcher (a command that ends by executing its last argument, as `ip
  // netns exec NAME` does) runs the program in a place of its own; the process is
  // then the program.
  std::unique_ptr<PipedProcess> StartProgram(const std::string& home, const std::vector<std::string>& environment = {},
                                             const std::vector<std::string>& launcher = {}) {
    std::error_code ignored;
    std::filesystem::create_directories(home + "/config", ignored);
    std::vector<std::string> all = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config", "DISPLAY=" + Display(),
                                    "WAYLAND_DISPLAY", "SDL_AUDIODRIVER=dummy",
                                    "DBUS_SESSION_BUS_ADDRESS=" + (bus_ ? bus_->Address() : std::string())};
    all.insert(all.end(), environment.begin(), environment.end());
    if (launcher.empty()) return std::make_unique<PipedProcess>(programPath_, std::vector<std::string>{}, all);
    std::vector<std::string> arguments(launcher.begin() + 1, launcher.end());
    arguments.push_back(programPath_);
    return std::make_unique<PipedProcess>(launcher.front(), arguments, all);
  }

  std::optional<ShownWindow> WaitFor(const WindowKind& kind, int timeoutMs = 10000) {
    return desktop_->WaitForWindow(kind.title, kind.width, kind.height, timeoutMs);
  }

 private:
  std::string programPath_;
  std::string problem_;
  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XDesktop> desktop_;
  std::unique_ptr<PipedProcess> windowManager_;
  std::unique_ptr<SessionBus> bus_;
};

}  // namespace tandrel::testing
