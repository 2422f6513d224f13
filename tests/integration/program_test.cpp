// Runs the real program and ends it the way a terminal or a service manager would.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/integration/peer_process.h"

namespace tandrel::integration {
namespace {

// Starts the program with its home in a fresh folder, sends the signal once it runs,
// and waits for it to end (at most 10 s); its exit status, -1 when it did not exit by
// itself. *saved tells whether it left its settings file behind.
int RunAndSignal(int signalNumber, bool* saved) {
  TempFolder home;
  std::unique_ptr<ChildProcess> program = StartProgram(home, {});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  program->Signal(signalNumber);
  int status = program->Wait();
  *saved = std::filesystem::exists(home.PathOf(StoredSettingsName));
  return status;
}

// A closed terminal or the end of the desktop session (SIGHUP) is a quit like the others.
TEST(Program, InterruptTerminateAndHangUpEndItInOrderAndSave) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    bool saved = false;
    int status = RunAndSignal(signalNumber, &saved);
    EXPECT_NE(status, -1) << "signal " << signalNumber << ": the program did not exit by itself";
    EXPECT_EQ(status, 0) << "signal " << signalNumber;
    EXPECT_TRUE(saved) << "signal " << signalNumber << ": no settings file";
  }
}

}  // namespace
}  // namespace tandrel::integration
