// A real UPnP Internet gateway for tests, in network namespaces of the test's own:
// a LAN side (10.77.0.2/24, default route via the gateway), the gateway (10.77.0.1 on
// the LAN, 10.78.0.1 outside) running miniupnpd with its own nftables table, and an
// outside namespace (10.78.0.2) with a small STUN responder, without which miniupnpd
// sees a private external address and refuses to forward. No interface is in the
// machine's own namespace, so nothing the tests send leaves these namespaces.
// Needs root, ip, nft, miniupnpd and upnpc.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace tandrel::testing {

// Runs the calling thread in a network namespace until the scope ends. Sockets made
// meanwhile stay in that namespace.
class NetworkNamespaceScope {
 public:
  explicit NetworkNamespaceScope(const std::string& name) {
    home_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    int target = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    entered_ = home_ >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
    if (target >= 0) close(target);
  }
  ~NetworkNamespaceScope() {
    if (entered_) setns(home_, CLONE_NEWNET);
    if (home_ >= 0) close(home_);
  }
  NetworkNamespaceScope(const NetworkNamespaceScope&) = delete;
  NetworkNamespaceScope& operator=(const NetworkNamespaceScope&) = delete;
  bool Entered() const { return entered_; }

 private:
  int home_ = -1;
  bool entered_ = false;
};

class UpnpTestGateway {
 public:
  static constexpr const char* LanAddress = "10.77.0.2";
  static constexpr const char* RouterHost = "10.77.0.1:5000";

  // Why the gateway cannot be made here, or "" when it can.
  static std::string Unavailable() {
    if (geteuid() != 0) return "needs root to make network namespaces";
    for (const char* tool : {"ip", "nft", "miniupnpd", "upnpc"}) {
      std::string check = std::string("command -v ") + tool + " >/dev/null 2>&1 || test -x /usr/sbin/" + tool;
      if (std::system(check.c_str()) != 0)
        return std::string("needs ") + tool + " (install iproute2, nftables, miniupnpd, miniupnpc)";
    }
    return "";
  }

  UpnpTestGateway() {
    static std::atomic<int> count{0};
    std::string stem = "tdl" + std::to_string(getpid()) + "x" + std::to_string(count++);
    lan_ = stem + "l";
    gateway_ = stem + "g";
    outside_ = stem + "w";
  }
  ~UpnpTestGateway() { Stop(); }
  UpnpTestGateway(const UpnpTestGateway&) = delete;
  UpnpTestGateway& operator=(const UpnpTestGateway&) = delete;

  const std::string& Lan() const { return lan_; }
  const std::string& Problem() const { return problem_; }

  // Builds the namespaces and starts the daemon; false with Problem() set when
  // anything fails. The daemon's log is kept for Problem().
  bool Start() {
    if (folder_.Path().empty()) return Fail("no temporary folder");
    RemoveStaleNamespaces();
    const std::string& l = lan_;
    const std::string& g = gateway_;
    const std::string& w = outside_;
    const std::string steps[] = {
        "ip netns add " + l, "ip netns add " + g, "ip netns add " + w,
        "ip -n " + l + " link set lo up", "ip -n " + g + " link set lo up", "ip -n " + w + " link set lo up",
        // The veth pairs are made inside the namespaces: nothing appears in the machine's own.
        "ip -n " + l + " link add lan0 type veth peer name gwlan0 netns " + g,
        "ip -n " + g + " link add gwwan0 type veth peer name wan0 netns " + w,
        "ip -n " + l + " addr add 10.77.0.2/24 dev lan0", "ip -n " + l + " link set lan0 up",
        "ip -n " + l + " route add default via 10.77.0.1",
        "ip -n " + g + " addr add 10.77.0.1/24 dev gwlan0", "ip -n " + g + " link set gwlan0 up",
        "ip -n " + g + " addr add 10.78.0.1/24 dev gwwan0", "ip -n " + g + " link set gwwan0 up",
        "ip -n " + w + " addr add 10.78.0.2/24 dev wan0", "ip -n " + w + " link set wan0 up",
        "ip netns exec " + g + " sysctl -q -w net.ipv4.ip_forward=1",
    };
    made_ = true;
    for (const std::string& step : steps) {
      if (!Run(step)) return Fail("failed: " + step);
    }
    if (!folder_.WriteFile("filter.nft", FilterTable) ||
        !Run("ip netns exec " + g + " nft -f " + folder_.PathOf("filter.nft")))
      return Fail("could not load the gateway's nftables table");
    if (!folder_.WriteFile("miniupnpd.conf", DaemonConfig)) return Fail("could not write the daemon's config");
    if (!StartStun()) return Fail("could not start the STUN responder");
    if (!StartDaemon()) return false;
    return true;
  }

  // What `upnpc -l` (with -i: the gateway's external address is private) prints in
  // the LAN namespace.
  std::string ListMappings() const {
    std::string output;
    std::string command = "ip netns exec " + lan_ + " upnpc -i -l 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char chunk[4096];
      size_t count;
      while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, count);
      pclose(pipe);
    }
    return output;
  }

  // What miniupnpd has logged so far, "" before it started.
  std::string DaemonLog() const {
    return std::filesystem::exists(folder_.PathOf(DaemonLogName)) ? folder_.ReadFile(DaemonLogName) : "";
  }

  void Stop() {
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 200 && waitpid(daemon_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (waitpid(daemon_, &status, WNOHANG) == 0) {
        kill(daemon_, SIGKILL);
        waitpid(daemon_, &status, 0);
      }
      daemon_ = 0;
    }
    if (stun_.joinable()) {
      stunStop_ = true;
      stun_.join();
    }
    if (made_) {
      for (const std::string& name : {lan_, gateway_, outside_}) Run("ip netns del " + name + " 2>/dev/null");
      made_ = false;
    }
  }

 private:
  static constexpr const char* DaemonLogName = "miniupnpd.log";

  static constexpr const char* FilterTable =
      "table inet filter {\n"
      "  chain forward {\n"
      "    type filter hook forward priority 0; policy drop;\n"
      "    ct state established,related accept\n"
      "    iifname \"gwlan0\" oifname \"gwwan0\" accept\n"
      "    jump miniupnpd\n"
      "  }\n"
      "  chain miniupnpd { }\n"
      "  chain prerouting_miniupnpd { }\n"
      "  chain postrouting_miniupnpd { }\n"
      "  chain prerouting {\n"
      "    type nat hook prerouting priority -100; policy accept;\n"
      "    jump prerouting_miniupnpd\n"
      "  }\n"
      "  chain postrouting {\n"
      "    type nat hook postrouting priority 100; policy accept;\n"
      "    jump postrouting_miniupnpd\n"
      "    oifname \"gwwan0\" masquerade\n"
      "  }\n"
      "}\n";

  static constexpr const char* DaemonConfig =
      "ext_ifname=gwwan0\n"
      "listening_ip=gwlan0\n"
      "http_port=5000\n"
      "enable_upnp=yes\n"
      "enable_natpmp=no\n"
      "ipv6_disable=yes\n"
      "secure_mode=yes\n"
      "force_igd_desc_v1=yes\n"
      "uuid=7a3c51d2-6b1e-4f0a-9c2d-74616e64726c\n"
      "ext_perform_stun=yes\n"
      "ext_stun_host=10.78.0.2\n"
      "ext_stun_port=3478\n"
      "allow 1024-65535 10.77.0.0/24 1024-65535\n"
      "deny 0-65535 0.0.0.0/0 0-65535\n";

  bool Fail(const std::string& why) {
    problem_ = why;
    std::string log = DaemonLog();
    if (!log.empty()) problem_ += "\n--- miniupnpd ---\n" + log;
    return false;
  }

  static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

  // Namespaces left by a test run that was killed: their processes are ended and the
  // namespaces deleted. Names carry the process id of the run that made them.
  static void RemoveStaleNamespaces() {
    std::string names;
    if (FILE* pipe = popen("ls /run/netns 2>/dev/null", "r")) {
      char chunk[4096];
      size_t count;
      while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) names.append(chunk, count);
      pclose(pipe);
    }
    std::istringstream list(names);
    std::string name;
    while (list >> name) {
      bool ours = name.rfind("tdl", 0) == 0;
      for (char ch : name) ours = ours && std::isalnum(static_cast<unsigned char>(ch));
      if (!ours) continue;
      long owner = std::strtol(name.c_str() + 3, nullptr, 10);
      if (owner <= 0 || owner == getpid() || kill(static_cast<pid_t>(owner), 0) == 0) continue;
      Run("ip netns pids " + name + " | xargs -r kill -9 2>/dev/null; ip netns del " + name + " 2>/dev/null");
    }
  }

  // Answers every STUN Binding Request with the address it came from, as
  // XOR-MAPPED-ADDRESS. Runs on a thread that lives in the outside namespace.
  bool StartStun() {
    std::atomic<int> ready{0};
    stun_ = std::thread([this, &ready] {
      NetworkNamespaceScope inside(outside_);
      int fd = inside.Entered() ? socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0) : -1;
      sockaddr_in local{};
      local.sin_family = AF_INET;
      local.sin_port = htons(3478);
      if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        if (fd >= 0) close(fd);
        ready = -1;
        return;
      }
      ready = 1;
      while (!stunStop_) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0) continue;
        uint8_t message[1024];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        ssize_t size = recvfrom(fd, message, sizeof message, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (size < 20 || message[0] != 0x00 || message[1] != 0x01) continue;
        uint8_t answer[32] = {0x01, 0x01, 0x00, 0x0C};
        std::memcpy(answer + 4, message + 4, 16);  // magic cookie and transaction id
        uint8_t* attribute = answer + 20;
        attribute[1] = 0x20;  // XOR-MAPPED-ADDRESS
        attribute[3] = 8;
        attribute[5] = 0x01;  // IPv4
        uint16_t port = ntohs(from.sin_port) ^ 0x2112;
        attribute[6] = static_cast<uint8_t>(port >> 8);
        attribute[7] = static_cast<uint8_t>(port);
        uint32_t address = ntohl(from.sin_addr.s_addr) ^ 0x2112A442u;
        for (int i = 0; i < 4; ++i) attribute[8 + i] = static_cast<uint8_t>(address >> (24 - 8 * i));
        sendto(fd, answer, sizeof answer, 0, reinterpret_cast<const sockaddr*>(&from), fromLength);
      }
      close(fd);
    });
    while (ready == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ready == 1;
  }

  bool StartDaemon() {
    std::string log = folder_.PathOf(DaemonLogName);
    std::string config = folder_.PathOf("miniupnpd.conf");
    std::string pidFile = folder_.PathOf("miniupnpd.pid");
    const char* arguments[] = {"ip",     "netns",        "exec", gateway_.c_str(), "miniupnpd", "-f",
                               config.c_str(), "-d", "-P",     pidFile.c_str(),  nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int failed = posix_spawnp(&daemon_, "ip", &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
      daemon_ = 0;
      return Fail("could not start miniupnpd");
    }
    // Ready once it serves HTTP; it first asks the STUN responder (well under 1 s).
    for (int i = 0; i < 1000; ++i) {
      if (DaemonLog().find("HTTP listening on port 5000") != std::string::npos) return true;
      int status = 0;
      if (waitpid(daemon_, &status, WNOHANG) == daemon_) {
        daemon_ = 0;
        return Fail("miniupnpd ended at start");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Fail("miniupnpd did not start serving within 10 s");
  }

  std::string lan_, gateway_, outside_;
  TempFolder folder_;  // the daemon's files, removed with the gateway
  std::string problem_;
  bool made_ = false;
  pid_t daemon_ = 0;
  std::thread stun_;
  std::atomic<bool> stunStop_{false};
};

}  // namespace tandrel::testing
