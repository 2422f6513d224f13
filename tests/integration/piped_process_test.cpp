// The child process helper itself: a program that cannot be started leaves nothing to
// wait for or to signal, and a running one is read, ended and reaped.
#include "tests/support/piped_process.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace tandrel::testing {
namespace {

TEST(PipedProcess, AProgramThatCannotStartIsNeitherWaitedForNorSignalled) {
  PipedProcess missing("/nonexistent/tandrel-no-such-program", {});
  EXPECT_FALSE(missing.Started());
  EXPECT_NE(missing.Problem().find("/nonexistent/tandrel-no-such-program"), std::string::npos);
  missing.Signal(SIGKILL);
  uint64_t start = NowMs();
  EXPECT_EQ(missing.Wait(2000), -1);
  EXPECT_LT(NowMs() - start, 1000u) << "waited for a process that never ran";
  EXPECT_FALSE(WaitUntilListening(missing.Pid(), FreePort(), 100));
}

TEST(PipedProcess, ReadsLinesAndTheExitStatusAndKillsWhatOutlivesItsTime) {
  PipedProcess echo("sh", {"-c", "echo one; printf 'two\\nthree'; echo oops >&2; exit 3"});
  EXPECT_EQ(echo.Wait(), 3);
  EXPECT_EQ(echo.Lines(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(echo.ErrorText(), "oops\n");

  PipedProcess sleeper("sleep", {"30"});
  uint64_t start = NowMs();
  EXPECT_EQ(sleeper.Wait(200), -1);
  EXPECT_LT(NowMs() - start, 5000u);
}

}  // namespace
}  // namespace tandrel::testing
