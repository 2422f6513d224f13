// The real program short of descriptors: started with 64, it gets 100 idle
// connections. It must not spin on the listener nor raise an alert per readiness,
// and it takes connections again once descriptors are free.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/peer_process.h"

namespace tandrel::integration {
namespace {

constexpr const char* PrlimitPath = "/usr/bin/prlimit";

// User and system seconds the process has used so far.
double CpuSecondsOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stoull(field);
    if (index == 15) {
      system = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int ConnectTo(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

size_t CountLines(const std::string& text, const std::string& part) {
  size_t count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) count += line.find(part) != std::string::npos;
  return count;
}

TEST(ProgramDescriptors, OutOfDescriptorsTheListenerPausesReportsOnceAndResumes) {
  if (access(PrlimitPath, X_OK) != 0) GTEST_SKIP() << "no prlimit";
  TempFolder home;
  uint16_t port = 0;
  std::unique_ptr<ChildProcess> program;
  for (int attempt = 0; attempt < 5 && !program; ++attempt) {
    port = FreePort();
    Application stored;
    stored.settings.port = port;
    stored.settings.upnpOfferAnswered = true;
    ASSERT_TRUE(WriteStoredSettings(home, stored));
    // The hard limit too: the program raises its soft limit to the hard one.
    program = std::make_unique<ChildProcess>(
        PrlimitPath, std::vector<std::string>{"--nofile=64:64", "--", ProgramPath},
        std::vector<std::string>{"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.PathOf("config")});
    if (!WaitUntilListening(program->Pid(), port)) {
      program->Signal(SIGTERM);
      program->Wait();
      program.reset();
    }
  }
  ASSERT_TRUE(program) << "the program did not listen";

  std::vector<int> clients;
  for (int i = 0; i < 100; ++i) {
    int fd = ConnectTo(port);
    if (fd >= 0) clients.push_back(fd);
  }
  EXPECT_EQ(clients.size(), 100u);
  double before = CpuSecondsOf(program->Pid());
  std::this_thread::sleep_for(std::chrono::seconds(3));
  double used = CpuSecondsOf(program->Pid()) - before;
  program->ReadFor(0);
  std::string errors = program->ErrorText();
  size_t alerts = CountLines(errors, "Limit cannot be exceeded");
  std::printf("64 descriptors, 100 idle connections: %.2f cpu-s in 3 s, %zu alerts\n", used, alerts);
  // A spinning listener burns the whole 3 s; a paused one next to nothing.
  EXPECT_LT(used, 1.0);
  EXPECT_EQ(alerts, 1u) << errors;

  for (int fd : clients) close(fd);
  // A connection made now is taken once the pause is over: the program reads the
  // bogus hello and hangs up. In the backlog it would stay silent.
  int fresh = ConnectTo(port);
  ASSERT_GE(fresh, 0);
  const char bogus[64] = "not a hello at all, just bytes to be refused";
  ASSERT_EQ(send(fresh, bogus, sizeof bogus, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof bogus));
  pollfd wait{fresh, POLLIN, 0};
  bool answered = poll(&wait, 1, 30000) == 1;
  EXPECT_TRUE(answered) << "the program did not accept again";
  close(fresh);
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(), 0);
  EXPECT_EQ(CountLines(program->ErrorText(), "Limit cannot be exceeded"), 1u) << program->ErrorText();
}

}  // namespace
}  // namespace tandrel::integration
