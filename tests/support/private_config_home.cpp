// Every test program runs with a configuration folder of its own, so that no test
// reads or writes the settings of the user who runs the tests, and, unless a test
// chooses one, with SDL's dummy sound driver, so that no test reaches the user's
// sound server, and with no display, so that no test puts windows on the user's
// screen (the screen tests start an X server of their own).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class PrivateConfigHome : public ::testing::Environment {
 public:
  void SetUp() override {
    char folder[] = "/tmp/tandrel-test-config-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    path = folder;
    setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }

 private:
  std::string path;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PrivateConfigHome);

}  // namespace
