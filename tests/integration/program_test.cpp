// Runs the real program and ends it the way a terminal or a service manager would.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/integration/peer_process.h"

namespace tandrel::integration {
namespace {

// Starts the program with its home in a fresh folder, sends the signal once it runs,
// and waits for it to end (at most 10 s); its exit status, -1 when it did not exit by
// itself.
int RunAndSignal(int signalNumber) {
  TempFolder home;
  std::unique_ptr<ChildProcess> program = StartProgram(home, {});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  program->Signal(signalNumber);
  return program->Wait();
}

TEST(Program, InterruptAndTerminateEndItInOrder) {
  for (int signalNumber : {SIGINT, SIGTERM}) {
    int status = RunAndSignal(signalNumber);
    EXPECT_NE(status, -1) << "signal " << signalNumber << ": the program did not exit by itself";
    EXPECT_EQ(status, 0) << "signal " << signalNumber;
  }
}

}  // namespace
}  // namespace tandrel::integration
