// Runs the real program and ends it the way a terminal or a service manager would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

const std::string ProgramPath = std::string(TANDREL_BINARY_DIR) + "/tandrel";

struct Ended {
  bool exited;
  int status;
};

// Starts the program with HOME in a fresh folder, sends the signal once it runs, and
// waits for it to end (at most 10 s).
Ended RunAndSignal(int signalNumber) {
  char home[] = "/tmp/tandrel-home-XXXXXX";
  EXPECT_NE(mkdtemp(home), nullptr);
  pid_t child = fork();
  if (child == 0) {
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execl(ProgramPath.c_str(), "tandrel", nullptr);
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(child, signalNumber);
  int status = 0;
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) {
      std::string command = std::string("rm -rf ") + home;
      EXPECT_EQ(system(command.c_str()), 0);
      return {WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return {false, -1};
}

TEST(Program, InterruptAndTerminateEndItInOrder) {
  for (int signalNumber : {SIGINT, SIGTERM}) {
    Ended ended = RunAndSignal(signalNumber);
    EXPECT_TRUE(ended.exited) << "signal " << signalNumber;
    EXPECT_EQ(ended.status, 0) << "signal " << signalNumber;
  }
}

}  // namespace
