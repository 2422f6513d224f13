// Helpers of the end-to-end call tests: a child process whose standard output is read
// line by line (tandrel-peer, the program, sox), free loopback ports, the wait for a
// port to be listened on, and a private temporary folder.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace tandrel::integration {

using tandrel::testing::TempFolder;

inline const std::string PeerPath = std::string(TANDREL_BINARY_DIR) + "/tools/tandrel-peer";
inline const std::string ProgramPath = std::string(TANDREL_BINARY_DIR) + "/tandrel";

inline uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A running child: arguments as a vector (no shell), changes to the environment
// ("NAME=value" sets, a bare "NAME" removes), standard output on a pipe read line by line, standard error in
// a file. A child still running when the object goes is killed.
class ChildProcess {
 public:
  ChildProcess(const std::string& path, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}) {
    std::filesystem::path errorFile =
        std::filesystem::temp_directory_path() / ("tandrel-child-" + std::to_string(getpid()) + "-" +
                                                  std::to_string(NextNumber()) + ".err");
    errorPath_ = errorFile.string();
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    std::vector<std::string> argvText = {path};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argvText) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environmentText;
    for (char** entry = environ; *entry; ++entry) environmentText.emplace_back(*entry);
    for (const std::string& entry : environment) {
      size_t equals = entry.find('=');
      std::string name = entry.substr(0, equals) + "=";
      std::erase_if(environmentText, [&](const std::string& have) { return have.starts_with(name); });
      if (equals != std::string::npos) environmentText.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& text : environmentText) envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int failed = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
    if (failed != 0) {
      ADD_FAILURE() << "cannot start " << path;
      pid_ = -1;
    }
  }

  ~ChildProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (output_ >= 0) close(output_);
    std::error_code ignored;
    std::filesystem::remove(errorPath_, ignored);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads until a line equal to the text has arrived (counting lines already read),
  // the output ends, or the time is up.
  bool WaitForLine(const std::string& text, int timeoutMs = 10000) { return WaitForCount(text, 1, timeoutMs); }

  // The same for count copies of the line.
  bool WaitForCount(const std::string& text, size_t count, int timeoutMs = 10000) {
    uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
    while (Count(text) < count) {
      if (!ReadSome(deadline)) return false;
    }
    return true;
  }

  // Waits for the end of the process, reading all of its output; the exit status,
  // or -1 when it was killed by a signal or did not end in time (it is then killed).
  int Wait(int timeoutMs = 10000) {
    uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
    while (ReadSome(deadline)) {
    }
    while (!exited_) {
      int status = 0;
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        exited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      if (NowMs() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        exited_ = true;
        status_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
  }

  void Signal(int number) {
    if (pid_ > 0 && !exited_) kill(pid_, number);
  }

  pid_t Pid() const { return pid_; }
  const std::vector<std::string>& Lines() const { return lines_; }

  size_t Count(const std::string& text) const {
    size_t count = 0;
    for (const std::string& line : lines_) count += line == text;
    return count;
  }
  size_t CountPrefix(const std::string& prefix) const {
    size_t count = 0;
    for (const std::string& line : lines_) count += line.starts_with(prefix);
    return count;
  }

  // Everything read so far, one line per line, for failure messages.
  std::string Transcript() const {
    std::string text;
    for (const std::string& line : lines_) text += "  | " + line + "\n";
    return text + "  stderr: " + ErrorText();
  }

  std::string ErrorText() const {
    std::ifstream file(errorPath_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  static int NextNumber() {
    static int number = 0;
    return ++number;
  }

  // Reads what has arrived, waiting until the deadline; false once the output has
  // ended or the time is up.
  bool ReadSome(uint64_t deadline) {
    if (output_ < 0) return false;
    uint64_t now = NowMs();
    if (now >= deadline) return false;
    pollfd entry{output_, POLLIN, 0};
    int ready = poll(&entry, 1, static_cast<int>(deadline - now));
    if (ready <= 0) return ready < 0 && errno == EINTR;
    char buffer[4096];
    ssize_t got = read(output_, buffer, sizeof buffer);
    if (got <= 0) {
      close(output_);
      output_ = -1;
      if (!partial_.empty()) lines_.push_back(partial_);
      partial_.clear();
      return false;
    }
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        lines_.push_back(partial_);
        partial_.clear();
      } else {
        partial_ += buffer[i];
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  int output_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  std::string errorPath_;
};

// A TCP port that nothing listens on now: the system's choice for port 0.
inline uint16_t FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t length = sizeof address;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

// The inode of the listening TCP socket on the port, from /proc/net/tcp; 0 for none.
inline unsigned long ListeningInode(uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
    unsigned long inode = 0;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (state != "0A") continue;
    size_t colon = local.find(':');
    if (colon == std::string::npos) continue;
    if (std::stoul(local.substr(colon + 1), nullptr, 16) == port) return inode;
  }
  return 0;
}

// Whether the process holds the socket with that inode.
inline bool ProcessHoldsSocket(pid_t pid, unsigned long inode) {
  std::error_code error;
  std::string wanted = "socket:[" + std::to_string(inode) + "]";
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path(), ignored).string() == wanted) return true;
  }
  return false;
}

// Waits until the process listens on the port; false when the time is up or the
// port is held by somebody else.
inline bool WaitUntilListening(pid_t pid, uint16_t port, int timeoutMs = 5000) {
  uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
  while (NowMs() < deadline) {
    if (unsigned long inode = ListeningInode(port)) return ProcessHoldsSocket(pid, inode);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace tandrel::integration
