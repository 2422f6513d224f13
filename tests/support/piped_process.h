// A child process started without a shell whose standard output is read line by line
// through a pipe, and the free ports and listening checks that go with running peers.
// Shared by the integration tests and the load tool, so no test framework here: a
// failed start shows in Started() and Problem().
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tandrel::testing {

inline uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A running child: arguments as a vector (no shell; a path without a slash is looked
// up in PATH), changes to the environment ("NAME=value" sets, a bare "NAME" removes),
// standard output on a pipe read line by line, standard error in a file of its own
// or shared with this process. A child still running when the object goes is killed.
class PipedProcess {
 public:
  enum class ErrorOutput { File, Inherited };

  PipedProcess(const std::string& path, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}, ErrorOutput errors = ErrorOutput::File) {
    if (errors == ErrorOutput::File)
      errorPath_ = (std::filesystem::temp_directory_path() /
                    ("tandrel-child-" + std::to_string(getpid()) + "-" + std::to_string(NextNumber()) + ".err"))
                       .string();
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
      problem_ = "pipe failed";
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
    if (!errorPath_.empty())
      posix_spawn_file_actions_addopen(&actions, 2, errorPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
    if (failed != 0)
      problem_ = "cannot start " + path;
    else
      pid_ = pid;
  }

  ~PipedProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (output_ >= 0) close(output_);
    if (!errorPath_.empty()) {
      std::error_code ignored;
      std::filesystem::remove(errorPath_, ignored);
    }
  }
  PipedProcess(const PipedProcess&) = delete;
  PipedProcess& operator=(const PipedProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // Why the process did not start, or "".
  const std::string& Problem() const { return problem_; }

  // Reads until a line equal to the text has arrived (counting lines already read),
  // the output ends, or the time is up.
  bool WaitForLine(const std::string& text, int timeoutMs = 10000) { return WaitForCount(text, 1, timeoutMs); }

  // The same for count copies of the line.
  bool WaitForCount(const std::string& text, size_t count, int timeoutMs = 10000) {
    uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
    while (Count(text) < count) {
      if (!ReadUntil(deadline)) return false;
    }
    return true;
  }

  // Reads what arrives within the time; false once the output has ended.
  bool ReadFor(int timeoutMs) { return ReadAvailable(timeoutMs) >= 0; }

  // Waits for the end of the process, reading all of its output; the exit status,
  // or -1 when it was killed by a signal, did not end in time (it is then killed) or
  // never started.
  int Wait(int timeoutMs = 10000) {
    if (pid_ <= 0) return -1;
    uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
    while (ReadUntil(deadline)) {
    }
    while (!exited_) {
      int status = 0;
      pid_t done = wait4(pid_, &status, WNOHANG, &use_);
      if (done == pid_) {
        exited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      if (NowMs() >= deadline) {
        kill(pid_, SIGKILL);
        wait4(pid_, &status, 0, &use_);
        exited_ = true;
        status_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // What was still in the pipe when it ended.
    while (ReadAvailable(0) > 0) {
    }
    return status_;
  }

  void Signal(int number) {
    if (pid_ > 0 && !exited_) kill(pid_, number);
  }

  pid_t Pid() const { return pid_; }
  const std::vector<std::string>& Lines() const { return lines_; }

  // User and system time the process used; known once Wait has seen it end.
  double CpuSeconds() const {
    return static_cast<double>(use_.ru_utime.tv_sec + use_.ru_stime.tv_sec) +
           static_cast<double>(use_.ru_utime.tv_usec + use_.ru_stime.tv_usec) / 1e6;
  }

  // Voluntary and involuntary context switches of all its threads; known with CpuSeconds.
  uint64_t ContextSwitches() const {
    return static_cast<uint64_t>(use_.ru_nvcsw) + static_cast<uint64_t>(use_.ru_nivcsw);
  }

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

  // What the process wrote to standard error, when that went to a file of its own.
  std::string ErrorText() const {
    if (errorPath_.empty()) return "";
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

  // One read of what arrives within the time: the count of bytes, 0 when nothing
  // came, -1 once the output has ended.
  int ReadAvailable(int timeoutMs) {
    if (output_ < 0) return -1;
    pollfd entry{output_, POLLIN, 0};
    int ready = poll(&entry, 1, timeoutMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return 0;
    char buffer[65536];
    ssize_t got = ready < 0 ? -1 : read(output_, buffer, sizeof buffer);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) return 0;
      close(output_);
      output_ = -1;
      if (!partial_.empty()) lines_.push_back(partial_);
      partial_.clear();
      return -1;
    }
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        lines_.push_back(partial_);
        partial_.clear();
      } else {
        partial_ += buffer[i];
      }
    }
    return static_cast<int>(got);
  }

  // Reads, waiting at most until the deadline; false once the output has ended or
  // the time is up.
  bool ReadUntil(uint64_t deadline) {
    uint64_t now = NowMs();
    if (output_ < 0 || now >= deadline) return false;
    return ReadAvailable(static_cast<int>(deadline - now)) >= 0;
  }

  pid_t pid_ = -1;
  int output_ = -1;
  bool exited_ = false;
  int status_ = -1;
  rusage use_{};
  std::string partial_;
  std::vector<std::string> lines_;
  std::string errorPath_;
  std::string problem_;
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
  if (pid <= 0) return false;
  uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
  while (NowMs() < deadline) {
    if (unsigned long inode = ListeningInode(port)) return ProcessHoldsSocket(pid, inode);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace tandrel::testing
