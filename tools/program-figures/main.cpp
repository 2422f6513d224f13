// program-figures: figures of the real program on a private X server, measured from
// outside as a user's desktop sees it: start-up to the main window mapped, idle CPU
// and wake-ups with windows open, a key press (XTest) to changed pixels in the chat
// input, and memory with ten tandrel-peer calls. It prints figures as Markdown; it
// asserts none.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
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
using testing::NowMs;
using testing::PipedProcess;
using testing::ShownWindow;

std::string BuildFolder() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path().string();
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

// User and system time of the process in clock ticks, from /proc/<pid>/stat.
long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// A "Name: value" line of a status file, as a number; -1 when missing.
long StatusValue(const std::string& path, const std::string& name) {
  std::ifstream status(path);
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
  return -1;
}

// Voluntary context switches of the main thread and of all threads.
void Switches(pid_t pid, long* mainThread, long* all) {
  const std::string base = "/proc/" + std::to_string(pid);
  *mainThread = StatusValue(base + "/task/" + std::to_string(pid) + "/status", "voluntary_ctxt_switches");
  *all = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(base + "/task", error))
    *all += std::max(0L, StatusValue(task.path().string() + "/status", "voluntary_ctxt_switches"));
}

struct Home {
  testing::TempFolder folder;
  uint16_t port = 0;

  Home() {
    std::error_code error;
    std::filesystem::create_directories(folder.PathOf("config/tandrel"), error);
    port = testing::FreePort();
    Application stored;
    stored.settings.name = PString::From("Ann");
    stored.settings.port = port;
    stored.settings.upnpOfferAnswered = true;
    stored.settings.ring = 0;
    std::vector<uint8_t> bytes = BuildSettingsFile(stored, {});
    folder.WriteFile("config/tandrel/Tandrel.stg",
                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
};

int Run() {
  const std::string build = BuildFolder();
  const std::string peerPath = build + "/tools/tandrel-peer";
  DesktopSession session(build + "/tandrel");
  if (!session.Problem().empty()) {
    std::fprintf(stderr, "program-figures: %s\n", session.Problem().c_str());
    return 2;
  }
  testing::XDesktop& x = session.Desktop();
  std::printf("| figure | value |\n|---|---|\n");

  // Start-up: from the start of the process to its main window mapped, five starts.
  {
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
      Home home;
      const uint64_t start = NowMs();
      std::unique_ptr<PipedProcess> program = session.StartProgram(home.folder.Path());
      std::optional<ShownWindow> main = x.WaitForWindow("Tandrel", 390, 326, 10000);
      if (main) ms.push_back(static_cast<double>(NowMs() - start));
      program->Signal(SIGTERM);
      program->Wait(5000);
      x.WaitUntilGone("Tandrel", 5000);
    }
    std::printf("| start-up to the main window mapped (median of %zu, polled every 20 ms) | %.0f ms |\n", ms.size(),
                Percentile(ms, 0.5));
  }

  Home home;
  std::unique_ptr<PipedProcess> program = session.StartProgram(home.folder.Path());
  std::optional<ShownWindow> main = x.WaitForWindow("Tandrel", 390, 326, 10000);
  if (!main || !testing::WaitUntilListening(program->Pid(), home.port)) {
    std::fprintf(stderr, "program-figures: the program did not come up\n");
    return 1;
  }
  const pid_t pid = program->Pid();
  std::printf("| memory with the main window up, no call: VmRSS / VmHWM | %ld / %ld KiB |\n",
              StatusValue("/proc/" + std::to_string(pid) + "/status", "VmRSS"),
              StatusValue("/proc/" + std::to_string(pid) + "/status", "VmHWM"));

  // Idle with the main, address book and chat windows open.
  x.Press(XK_b, testing::HoldControl);
  session.WaitFor(testing::AddressBookKind);
  x.Press(XK_h, testing::HoldControl);
  std::optional<ShownWindow> chat = session.WaitFor(testing::ChatWindowKind);
  if (!chat) {
    std::fprintf(stderr, "program-figures: no chat window\n");
    return 1;
  }
  x.Settle(500);
  {
    const long hz = sysconf(_SC_CLK_TCK);
    long mainBefore, allBefore, mainAfter, allAfter;
    const long ticksBefore = CpuTicks(pid);
    Switches(pid, &mainBefore, &allBefore);
    const uint64_t start = NowMs();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double seconds = static_cast<double>(NowMs() - start) / 1000.0;
    const long ticksAfter = CpuTicks(pid);
    Switches(pid, &mainAfter, &allAfter);
    std::printf("| idle over %.0f s, three windows open: CPU | %.2f %% |\n", seconds,
                100.0 * static_cast<double>(ticksAfter - ticksBefore) / static_cast<double>(hz) / seconds);
    std::printf("| idle: voluntary context switches, main thread / all threads | %.1f / %.1f per s |\n",
                static_cast<double>(mainAfter - mainBefore) / seconds, static_cast<double>(allAfter - allBefore) / seconds);
  }

  // A key press in the chat input to its pixels on the server: 'x' and Backspace
  // in turn, so every press changes what the input shows.
  {
    x.ClickContent(*chat, 170, 240);
    x.Settle(200);
    std::vector<double> ms;
    int lost = 0;
    for (int i = 0; i < 100; ++i) {
      const testing::ScreenImage before = x.GrabContent(*chat, 4, 214, 340, 264);
      const auto start = std::chrono::steady_clock::now();
      x.Press(i % 2 ? XK_BackSpace : XK_x);
      const bool changed = testing::PollUntil(
          [&] { return testing::DifferingPixels(x.GrabContent(*chat, 4, 214, 340, 264), before) > 0; }, 2000, 0);
      if (!changed) {
        ++lost;
        continue;
      }
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      // The caret's blinking must not count as the next press's change.
      x.Settle(20);
    }
    std::printf("| key press (XTest) to changed pixels in the chat input, %zu presses (%d lost): median / 99th "
                "percentile | %.2f / %.2f ms |\n",
                ms.size(), lost, Percentile(ms, 0.5), Percentile(ms, 0.99));
  }

  // Memory with ten calls from tandrel-peer.
  {
    PipedProcess peers(peerPath, {"call", "127.0.0.1:" + std::to_string(home.port), "--name", "Bob", "--calls", "10",
                                  "--duration", "30"});
    const bool ready = peers.WaitForCount("ready", 10, 20000);
    x.Settle(2000);
    std::printf("| memory with ten tandrel-peer calls%s: VmRSS / VmHWM | %ld / %ld KiB |\n",
                ready ? "" : " (not all ready)", StatusValue("/proc/" + std::to_string(pid) + "/status", "VmRSS"),
                StatusValue("/proc/" + std::to_string(pid) + "/status", "VmHWM"));
    peers.Signal(SIGTERM);
    peers.Wait(10000);
  }

  program->Signal(SIGTERM);
  program->Wait(5000);
  return 0;
}

}  // namespace
}  // namespace tandrel

int main() { return tandrel::Run(); }
