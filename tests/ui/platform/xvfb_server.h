// A private X server for a test or a benchmark: Xvfb on a display number it picks
// itself (-displayfd), 1280x800 at 24 bits, stopped when the object goes. No test
// framework here, so benchmarks share it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/clock.h"

extern char** environ;

namespace tandrel::testing {

// Whether a program is found on PATH.
inline bool ToolOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

class XvfbServer {
 public:
  XvfbServer() {
    if (!ToolOnPath("Xvfb")) {
      problem_ = "Xvfb is not installed";
      return;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      problem_ = "pipe failed";
      return;
    }
    // The write end must survive the exec under a number Xvfb is told.
    const int childFd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], childFd);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = {"Xvfb", "-displayfd", std::to_string(childFd), "-screen", "0",
                                      "1280x800x24", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string number;
    const uint64_t deadline = MonotonicMillis() + 15000;
    while (pid_ > 0 && MonotonicMillis() < deadline) {
      pollfd entry{ends[0], POLLIN, 0};
      if (poll(&entry, 1, 200) <= 0) continue;
      char c;
      if (read(ends[0], &c, 1) != 1) break;
      if (c == '\n') break;
      number += c;
    }
    close(ends[0]);
    if (number.empty()) {
      problem_ = "Xvfb did not start";
      return;
    }
    display_ = ":" + number;
  }
  ~XvfbServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& Problem() const { return problem_; }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string problem_;
};

}  // namespace tandrel::testing
