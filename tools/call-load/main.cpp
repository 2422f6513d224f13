// call-load [--peer PATH] [--seconds S] [--calls N[,N...]]
//
// Load benchmark of calls between real processes: one `tandrel-peer listen` and one
// `tandrel-peer call --calls N`, both streaming live voice (11025 Hz, 80 ms blocks)
// to every call, each call up for S seconds (20). For each N (10, 100, 500) it prints
// the CPU time of each process per call-minute and the sound packets that did not
// arrive, in each direction. Each side streams a voice file half a second shorter
// than the call, so every block is due while both ends are up: "due" is one packet
// per block and call, "sent" what the sender handed to the transport (a block skips
// a call whose send queue is full), "received" what the other side counted. Run it
// on a release build: the sanitizers would dominate the figures.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr uint32_t Rate = 11025;
constexpr uint32_t LatencyMs = 80;

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A peer process whose output is read line by line; its CPU time comes from wait4.
class Peer {
 public:
  explicit Peer(const std::vector<std::string>& arguments) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) std::exit(3);
    std::vector<std::string> text = arguments;
    std::vector<char*> argv;
    for (std::string& argument : text) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      std::fprintf(stderr, "call-load: cannot start %s\n", argv[0]);
      std::exit(3);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    output_ = ends[0];
  }
  ~Peer() {
    if (!ended_) {
      kill(pid_, SIGKILL);
      End(1000);
    }
    if (output_ >= 0) close(output_);
  }

  pid_t Pid() const { return pid_; }

  // Reads for at most the given time; false once the output has ended.
  bool Read(int timeoutMs) {
    if (output_ < 0) return false;
    pollfd entry{output_, POLLIN, 0};
    if (poll(&entry, 1, timeoutMs) <= 0) return true;
    char buffer[65536];
    ssize_t got = read(output_, buffer, sizeof buffer);
    if (got <= 0) {
      close(output_);
      output_ = -1;
      return false;
    }
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] != '\n') {
        partial_ += buffer[i];
        continue;
      }
      Take(partial_);
      partial_.clear();
    }
    return true;
  }

  // Reads until the process has ended (killing it after the time) and takes its
  // resource use.
  void End(int timeoutMs) {
    uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
    while (!ended_) {
      Read(10);
      int status = 0;
      rusage use{};
      if (wait4(pid_, &status, WNOHANG, &use) == pid_) {
        ended_ = true;
        cpuSeconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                     static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      } else if (NowMs() > deadline) {
        kill(pid_, SIGKILL);
      }
    }
    while (Read(0)) {
    }
  }

  size_t ready = 0;
  size_t closed = 0;
  size_t errors = 0;
  uint64_t sentPackets = 0;
  uint64_t receivedPackets = 0;
  double cpuSeconds = 0;
  int exitStatus = -1;
  std::vector<std::string> errorLines;

 private:
  void Take(const std::string& line) {
    if (line == "ready") ++ready;
    if (line.starts_with("closed ")) ++closed;
    if (line.starts_with("error ")) {
      ++errors;
      if (errorLines.size() < 5) errorLines.push_back(line);
    }
    unsigned long long sp = 0, sb = 0, rp = 0, rb = 0;
    if (std::sscanf(line.c_str(), "stats sent=%llu/%llu received=%llu/%llu", &sp, &sb, &rp, &rb) == 4) {
      sentPackets = sp;
      receivedPackets = rp;
    }
  }

  pid_t pid_ = -1;
  int output_ = -1;
  bool ended_ = false;
  std::string partial_;
};

uint16_t FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  socklen_t length = sizeof address;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

bool Listening(uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    size_t colon = local.find(':');
    if (state == "0A" && colon != std::string::npos && std::stoul(local.substr(colon + 1), nullptr, 16) == port)
      return true;
  }
  return false;
}

// Speech-like test voice: a wandering tone with a syllable rhythm, loud enough for
// any silence threshold, 16-bit mono at the call rate. Returns the count of blocks
// the peer cuts it into.
uint32_t WriteVoice(const std::string& path, double seconds) {
  auto count = static_cast<uint32_t>(seconds * Rate);
  std::vector<uint8_t> bytes(44 + size_t{count} * 2);
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  auto put16 = [&](size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  std::memcpy(bytes.data(), "RIFF", 4);
  put32(4, static_cast<uint32_t>(bytes.size() - 8));
  std::memcpy(bytes.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 1);
  put32(24, Rate);
  put32(28, Rate * 2);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(bytes.data() + 36, "data", 4);
  put32(40, count * 2);
  double phase = 0;
  for (uint32_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / Rate;
    double pitch = 180 + 60 * std::sin(2 * M_PI * 0.7 * t);
    phase += 2 * M_PI * pitch / Rate;
    double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 4 * t);
    double sample = envelope * (0.6 * std::sin(phase) + 0.25 * std::sin(3 * phase) + 0.1 * std::sin(5 * phase));
    put16(44 + size_t{i} * 2, static_cast<uint16_t>(static_cast<int16_t>(sample * 12000)));
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  // The capture block: (rate x 2 x latency) / 1000 rounded up to 32 bytes.
  uint32_t blockBytes = ((Rate * 2 * LatencyMs) / 1000 + 31) & ~uint32_t{31};
  return (count * 2 + blockBytes - 1) / blockBytes;
}

void RunOne(const std::string& peer, const std::string& voice, uint32_t blocks, uint32_t calls, double seconds) {
  uint16_t port = FreePort();
  std::string rate = std::to_string(Rate), latency = std::to_string(LatencyMs);
  // The listener's own limit lies beyond the call: the caller hangs up.
  char listenerDuration[32];
  std::snprintf(listenerDuration, sizeof listenerDuration, "%.3f", seconds + 60);
  Peer listener({peer, "listen", "--port", std::to_string(port), "--send-wav", voice, "--rate", rate, "--latency",
                 latency, "--duration", listenerDuration});
  for (uint64_t until = NowMs() + 5000; !Listening(port) && NowMs() < until;) listener.Read(5);
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.3f", seconds);
  Peer caller({peer, "call", "127.0.0.1:" + std::to_string(port), "--calls", std::to_string(calls), "--send-wav",
               voice, "--rate", rate, "--latency", latency, "--duration", duration});
  // Both outputs are read while the calls run, so that neither process blocks on its pipe.
  uint64_t until = NowMs() + static_cast<uint64_t>(seconds * 1000) + 30000;
  while (NowMs() < until) {
    bool callerRunning = caller.Read(5);
    listener.Read(0);
    if (!callerRunning) break;
  }
  caller.End(5000);
  for (uint64_t wait = NowMs() + 5000; listener.closed < calls && NowMs() < wait;) listener.Read(10);
  kill(listener.Pid(), SIGTERM);
  listener.End(10000);

  uint64_t due = uint64_t{blocks} * calls;
  double callMinutes = calls * seconds / 60.0;
  std::printf("%5u calls  ready %u/%u  listener %.3f cpu-s/call-min  caller %.3f cpu-s/call-min\n", calls,
              static_cast<unsigned>(listener.ready), static_cast<unsigned>(caller.ready),
              listener.cpuSeconds / callMinutes, caller.cpuSeconds / callMinutes);
  auto direction = [&](const char* name, const Peer& from, const Peer& to) {
    long long skipped = static_cast<long long>(due) - static_cast<long long>(from.sentPackets);
    long long lost = static_cast<long long>(from.sentPackets) - static_cast<long long>(to.receivedPackets);
    std::printf("       %-18s due %8llu  sent %8llu  received %8llu  not sent %6lld  lost in transit %6lld\n", name,
                static_cast<unsigned long long>(due), static_cast<unsigned long long>(from.sentPackets),
                static_cast<unsigned long long>(to.receivedPackets), skipped, lost);
  };
  direction("caller->listener", caller, listener);
  direction("listener->caller", listener, caller);
  for (const Peer* side : {&listener, &caller}) {
    if (side->errors == 0 && side->exitStatus == 0) continue;
    std::printf("       %s: exit %d, %u error lines\n", side == &listener ? "listener" : "caller", side->exitStatus,
                static_cast<unsigned>(side->errors));
    for (const std::string& line : side->errorLines) std::printf("         %s\n", line.c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string peer = (std::filesystem::canonical("/proc/self/exe").parent_path() / "tandrel-peer").string();
  double seconds = 20;
  std::vector<uint32_t> counts = {10, 100, 500};
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "usage: call-load [--peer PATH] [--seconds S] [--calls N[,N...]]\n");
      return 2;
    }
    std::string value = argv[++i];
    if (option == "--peer") {
      peer = value;
    } else if (option == "--seconds") {
      seconds = std::atof(value.c_str());
    } else if (option == "--calls") {
      counts.clear();
      std::stringstream list(value);
      for (std::string item; std::getline(list, item, ',');) counts.push_back(static_cast<uint32_t>(std::stoul(item)));
    } else {
      std::fprintf(stderr, "usage: call-load [--peer PATH] [--seconds S] [--calls N[,N...]]\n");
      return 2;
    }
  }
  if (seconds <= 0 || counts.empty()) return 2;

  std::string folder = (std::filesystem::temp_directory_path() / ("call-load-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(folder);
  std::string voice = folder + "/voice.wav";
  // Ends half a second before the calls do, so that nothing is still on its way.
  uint32_t blocks = WriteVoice(voice, seconds > 1 ? seconds - 0.5 : seconds / 2);
  std::printf("live voice %u Hz, %u ms blocks, both directions, calls of %.1f s, %u packets per call and direction\n",
              Rate, LatencyMs, seconds, blocks);
  for (uint32_t calls : counts) RunOne(peer, voice, blocks, calls, seconds);
  std::filesystem::remove_all(folder);
  return 0;
}
