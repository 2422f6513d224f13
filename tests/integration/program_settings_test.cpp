// The real program with a settings file: it listens where the file says, and leaves a
// private, readable file behind when it is ended.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/application.h"
#include "app/settings_file.h"

namespace tandrel {
namespace {

const std::string ProgramPath = std::string(TANDREL_BINARY_DIR) + "/tandrel";

uint16_t FreePort() {
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

bool Accepts(uint16_t port) {
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return connected;
}

class ProgramSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tandrel-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
    std::filesystem::create_directories(home + "/config/tandrel");
  }
  void TearDown() override {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    std::filesystem::remove_all(home);
  }

  std::string SettingsPath() const { return home + "/config/tandrel/Tandrel.stg"; }

  void Start() {
    child = fork();
    if (child == 0) {
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      int errors = open((home + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(errors, 2);
      execl(ProgramPath.c_str(), "tandrel", nullptr);
      _exit(127);
    }
  }

  // Ends the program as a service manager would; its exit status, -1 when it did not
  // exit by itself. What it wrote to standard error goes into the test's output.
  int Terminate() {
    kill(child, SIGTERM);
    int status = 0;
    for (int i = 0; i < 1000 && waitpid(child, &status, WNOHANG) != child; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    child = -1;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0) ADD_FAILURE() << "standard error:\n" << Errors();
    return code;
  }

  std::string Errors() const {
    std::ifstream errors(home + "/stderr");
    return std::string((std::istreambuf_iterator<char>(errors)), {});
  }

  std::string home;
  pid_t child = -1;
};

TEST_F(ProgramSettingsTest, ListensOnTheStoredPortAndKeepsTheFileAtQuit) {
  uint16_t port = FreePort();
  Application stored;
  stored.port = port;
  stored.name = PString::From("Iris");
  stored.upnpOfferAnswered = true;
  std::vector<uint8_t> bytes = BuildSettingsFile(stored, {});
  std::ofstream(SettingsPath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  Start();
  bool listening = false;
  for (int i = 0; i < 500 && !(listening = Accepts(port)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(listening) << "nothing listens on the stored port " << port;
  EXPECT_EQ(Terminate(), 0);

  struct stat info {};
  ASSERT_EQ(stat(SettingsPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::ifstream file(SettingsPath(), std::ios::binary);
  std::vector<uint8_t> saved((std::istreambuf_iterator<char>(file)), {});
  Application loaded;
  ASSERT_TRUE(ApplySettingsFile(loaded, saved, nullptr));
  EXPECT_EQ(loaded.port, port);
  EXPECT_EQ(loaded.name.View(), "Iris");
  EXPECT_TRUE(loaded.upnpOfferAnswered);
  // The offer was answered before: it is not shown again.
  std::string written = Errors();
  EXPECT_EQ(written.find("Configure UPnP Router?"), std::string::npos) << written;
}

TEST_F(ProgramSettingsTest, FirstQuitWritesAPrivateFileOfDefaults) {
  std::filesystem::remove_all(home + "/config");
  Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Terminate(), 0);
  struct stat info {};
  ASSERT_EQ(stat(SettingsPath().c_str(), &info), 0) << "no settings file after quitting";
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::ifstream file(SettingsPath(), std::ios::binary);
  std::vector<uint8_t> saved((std::istreambuf_iterator<char>(file)), {});
  Application loaded;
  loaded.name = PString::From("changed");
  ASSERT_TRUE(ApplySettingsFile(loaded, saved, nullptr));
  EXPECT_EQ(loaded.name.View(), "unnamed");
  EXPECT_EQ(loaded.port, 10200u);
}

}  // namespace
}  // namespace tandrel
