// The fixture of the screen tests: a private X server (xvfb_server.h), DISPLAY
// pointing at it while the test runs, and the screen opened through the SDL layer. A
// test whose tools are missing skips.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/piped_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/ui/platform/xvfb_server.h"
#include "ui/platform/sdl/sdl_display.h"

namespace tandrel::testing {

// The fixture: a fresh server and the SDL screen on it.
class XvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.Problem().empty()) GTEST_SKIP() << server.Problem();
    display.emplace("DISPLAY", server.Display().c_str());
    ASSERT_TRUE(SdlDisplayOpen()) << "cannot open " << server.Display();
  }
  void TearDown() override { SdlDisplayClose(); }

  // Runs a tool against the server and waits for it; its exit status.
  int RunTool(const std::string& tool, const std::vector<std::string>& arguments, int timeoutMs = 10000) {
    PipedProcess process(tool, arguments, {"DISPLAY=" + server.Display()});
    if (!process.Started()) return -1;
    return process.Wait(timeoutMs);
  }

  XvfbServer server;
  std::optional<ScopedEnvironment> display;
};

}  // namespace tandrel::testing
