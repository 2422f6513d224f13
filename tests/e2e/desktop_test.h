// The fixture of the end-to-end tests: a desktop of its own (desktop_session.h), a
// home folder for the program, and the program started there, named and listening
// on a free port, or fresh with no settings at all. A test whose tools are missing
// skips and says which.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/settings_file.h"
#include "tests/integration/peer_process.h"
// Xlib's macros last.
#include "tests/e2e/desktop_session.h"

namespace tandrel::testing {

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = MissingDesktopTool();
    if (!missing.empty()) GTEST_SKIP() << missing;
    session = std::make_unique<DesktopSession>(integration::ProgramPath);
    ASSERT_EQ(session->Problem(), "");
  }

  // A failed test leaves what the screen showed in e2e-failures/ of the build folder.
  void TearDown() override {
    if (HasFailure()) SaveScreen("");
  }
  void SaveScreen(const std::string& moment) {
    if (!session || !session->Problem().empty()) return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string folder = std::string(TANDREL_BINARY_DIR) + "/e2e-failures";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string path = folder + "/" + test->test_suite_name() + "." + test->name() + moment + ".png";
    if (SavePng(X().Grab(0, 0, 1280, 800), path)) std::cerr << "the screen" << moment << ": " << path << "\n";
  }

  XDesktop& X() { return session->Desktop(); }

  // The program on its stored settings: the name, a free port it listens on, the
  // UPnP offer answered, no ring (a ring would share the disk driver's one output
  // file with the call), and whatever configure adds.
  std::unique_ptr<PipedProcess> StartNamed(const std::function<void(Application&)>& configure = {},
                                           const std::vector<std::string>& environment = {}) {
    std::string last;
    for (int attempt = 0; attempt < 4; ++attempt) {
      port = FreePort();
      Application stored;
      stored.settings.name = PString::From(OwnName);
      stored.settings.port = port;
      stored.settings.upnpOfferAnswered = true;
      stored.settings.ring = 0;
      if (configure) configure(stored);
      port = static_cast<uint16_t>(stored.settings.port);
      EXPECT_TRUE(integration::WriteStoredSettings(home, stored));
      std::unique_ptr<PipedProcess> program = session->StartProgram(home.Path(), environment, launcher);
      if (WaitUntilListening(program->Pid(), port)) return program;
      // A parallel test may have taken the port first: another one.
      last = program->ErrorText();
    }
    ADD_FAILURE() << "the program did not listen:\n" << last;
    return nullptr;
  }

  // The program with no settings file, as at its first start. A first start listens
  // on the one default port, which tests running beside this one would share: where
  // the system lets it, the program gets a network of its own (only loopback).
  // sharedNetwork keeps it on the machine's network (a test that holds the port).
  std::unique_ptr<PipedProcess> StartFresh(const std::vector<std::string>& environment = {},
                                           bool sharedNetwork = false) {
    static const bool ownNetwork = std::system("unshare --net --map-root-user true >/dev/null 2>&1") == 0;
    std::vector<std::string> privateNetwork;
    if (ownNetwork && !sharedNetwork) privateNetwork = {"unshare", "--net", "--map-root-user", "sh", "-c", "ip link set lo up 2>/dev/null; exec \"$0\""};
    return session->StartProgram(home.Path(), environment, privateNetwork);
  }
  // The same program again on what it left behind.
  std::unique_ptr<PipedProcess> Restart(const std::vector<std::string>& environment = {}) {
    return session->StartProgram(home.Path(), environment);
  }

  std::optional<ShownWindow> WaitFor(const WindowKind& kind, int timeoutMs = 10000) {
    return session->WaitFor(kind, timeoutMs);
  }

  // What the program left in its settings file, read as it reads it.
  std::unique_ptr<Application> StoredSettings() {
    auto stored = std::make_unique<Application>();
    std::string bytes = home.ReadFile(integration::StoredSettingsName);
    std::vector<uint8_t> appearance;
    EXPECT_TRUE(ApplySettingsFile(*stored, std::vector<uint8_t>(bytes.begin(), bytes.end()), &appearance))
        << "no settings file";
    return stored;
  }

  // Ends the program as its Exit command does: Control+Q at once, to whichever of
  // its windows has the keyboard (also one that has just taken it from a window
  // that closed); its exit status. A program that stays is pictured.
  int QuitWithControlQ(PipedProcess& program) {
    X().Press(XK_q, HoldControl);
    if (!PollUntil([&] { return HasEnded(program.Pid()); }, 10000)) SaveScreen("-not-quitting");
    return program.Wait(1000);
  }

  // Whether the process has ended (a zombie waiting for its parent counts).
  static bool HasEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z';
  }

  static constexpr const char* OwnName = "Ann";
  // What the program is started through, if anything (see DesktopSession::StartProgram).
  std::vector<std::string> launcher;
  std::unique_ptr<DesktopSession> session;
  TempFolder home;
  uint16_t port = 0;
};

}  // namespace tandrel::testing
