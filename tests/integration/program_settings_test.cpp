// The real program with a settings file: it listens where the file says, and leaves a
// private, readable file behind when it is ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/application.h"
#include "app/settings_file.h"
#include "tests/integration/peer_process.h"

namespace tandrel::integration {
namespace {

class ProgramSettingsTest : public ::testing::Test {
 protected:
  std::string SettingsPath() const { return home.PathOf(StoredSettingsName); }

  // Ends the program as a service manager would; its exit status, -1 when it did not
  // exit by itself in time. What it wrote to standard error goes into the test's output.
  int Terminate() {
    program->Signal(SIGTERM);
    int code = program->Wait();
    if (code != 0) ADD_FAILURE() << "standard error:\n" << program->ErrorText();
    return code;
  }

  TempFolder home;
  std::unique_ptr<ChildProcess> program;
};

TEST_F(ProgramSettingsTest, ListensOnTheStoredPortAndKeepsTheFileAtQuit) {
  uint16_t port = FreePort();
  Application stored;
  stored.settings.port = port;
  stored.settings.name = PString::From("Iris");
  stored.settings.upnpOfferAnswered = true;
  ASSERT_TRUE(WriteStoredSettings(home, stored));

  program = StartProgram(home, {"SDL_AUDIODRIVER=dummy"});
  EXPECT_TRUE(WaitUntilListening(program->Pid(), port)) << "nothing listens on the stored port " << port;
  EXPECT_EQ(Terminate(), 0);

  struct stat info {};
  ASSERT_EQ(stat(SettingsPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  Application loaded;
  ASSERT_TRUE(ApplySettingsFile(loaded, AsBytes(home.ReadFile(StoredSettingsName)), nullptr));
  EXPECT_EQ(loaded.settings.port, port);
  EXPECT_EQ(loaded.settings.name.View(), "Iris");
  EXPECT_TRUE(loaded.settings.upnpOfferAnswered);
  // The offer was answered before: it is not shown again.
  std::string written = program->ErrorText();
  EXPECT_EQ(written.find("Configure UPnP Router?"), std::string::npos) << written;
}

TEST_F(ProgramSettingsTest, FirstQuitWritesAPrivateFileOfDefaults) {
  ASSERT_FALSE(std::filesystem::exists(home.PathOf("config")));
  program = StartProgram(home, {"SDL_AUDIODRIVER=dummy"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Terminate(), 0);
  struct stat info {};
  ASSERT_EQ(stat(SettingsPath().c_str(), &info), 0) << "no settings file after quitting";
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  Application loaded;
  loaded.settings.name = PString::From("changed");
  ASSERT_TRUE(ApplySettingsFile(loaded, AsBytes(home.ReadFile(StoredSettingsName)), nullptr));
  EXPECT_EQ(loaded.settings.name.View(), "unnamed");
  EXPECT_EQ(loaded.settings.port, 10200u);
}

}  // namespace
}  // namespace tandrel::integration
