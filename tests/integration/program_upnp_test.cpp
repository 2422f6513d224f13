// The real program, started with UPnP switched on in its settings file on a LAN
// behind a real gateway, maps its listening port there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/application.h"
#include "app/settings_file.h"
#include "tests/support/upnp_gateway.h"

namespace tandrel {
namespace {

const std::string ProgramPath = std::string(TANDREL_BINARY_DIR) + "/tandrel";

TEST(ProgramUpnp, StartUpMapsTheStoredPortOnTheGateway) {
  std::string why = testing::UpnpTestGateway::Unavailable();
  if (!why.empty()) GTEST_SKIP() << "No real UPnP gateway here: " << why;
  testing::UpnpTestGateway gateway;
  ASSERT_TRUE(gateway.Start()) << gateway.Problem();

  char pattern[] = "/tmp/tandrel-upnp-home-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string home = pattern;
  std::filesystem::create_directories(home + "/tandrel");
  Application stored;
  stored.upnp = true;
  stored.port = 10345;
  stored.name = PString::From("Gate");
  std::vector<uint8_t> bytes = BuildSettingsFile(stored, {});
  std::ofstream(home + "/tandrel/Tandrel.stg", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  pid_t child = fork();
  if (child == 0) {
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    int errors = open((home + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errors, 2);
    execlp("ip", "ip", "netns", "exec", gateway.Lan().c_str(), ProgramPath.c_str(), nullptr);
    _exit(127);
  }
  std::string mappings;
  bool mapped = false;
  for (int i = 0; i < 50 && !mapped; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    mappings = gateway.ListMappings();
    mapped = mappings.find("TCP 10345->10.77.0.2:10345") != std::string::npos;
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  std::ifstream errors(home + "/stderr");
  std::string written((std::istreambuf_iterator<char>(errors)), {});
  std::filesystem::remove_all(home);

  EXPECT_TRUE(mapped) << "mappings:\n" << mappings << "\nprogram:\n" << written;
  EXPECT_NE(mappings.find("'Tandrel'"), std::string::npos) << mappings;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << written;
}

}  // namespace
}  // namespace tandrel
