// Socket behaviour that needs a network of its own: failed host-name lookups, a
// network with no route, and the host's own address. The outer test makes a network
// namespace holding only loopback (so no lookup or packet can leave the machine)
// and runs the inner tests there, in a fresh run of this program; the inner tests
// exist only in that run.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/async_socket.h"
#include "net/host_address.h"
#include "tests/net/socket_fixture.h"
#include "tests/support/raised_code.h"

extern char** environ;

namespace tandrel {
namespace {

// Passed to the inner run, where it makes insideRegistered add the inner tests; an ordinary run
// neither lists nor runs them.
constexpr char InsideVariable[] = "TANDREL_INSIDE_NET_NAMESPACE";
// Exit code that the outer test turns into a skip; 78, 79 and a failed inner test's code make it
// fail.
constexpr int UnshareRefused = 77;

using testing::Ip;
using testing::PumpUntil;
using testing::RaisedCode;
using testing::RecordEvent;
using testing::SocketOwner;
using testing::SocketPtr;

// Before exec only system calls run here: the parent has threads.
bool BringLoopbackUp() {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::memcpy(request.ifr_name, "lo", 3);
  // The flags are read first, so that setting IFF_UP keeps the others; a failed read also stops
  // the write below.
  bool done = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  done = done && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  close(fd);
  return done;
}

TEST(SocketNamespace, LookupsRoutesAndOwnAddressInAnEmptyNetwork) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to make a network namespace: failed lookups, unreachable networks and the "
                    "host's own address were not tested";
  }
  // All strings and pointer arrays are built before fork: in the child of a threaded process an
  // allocation could wait forever on a lock another thread held.
  std::vector<std::string> environment;
  for (char** item = environ; *item; ++item) environment.emplace_back(*item);
  environment.push_back(std::string(InsideVariable) + "=1");
  // Taken after environment has stopped growing, since growth would move the strings these
  // pointers refer to.
  std::vector<char*> envp;
  for (std::string& item : environment) envp.push_back(item.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=SocketInsideNamespace.*";
  char program[] = "/proc/self/exe";
  char* argv[] = {program, filter.data(), nullptr};

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Done in the child, so the parent's network stays as it is.
    if (unshare(CLONE_NEWNET) != 0) _exit(UnshareRefused);
    if (!BringLoopbackUp()) _exit(78);
    execve(program, argv, envp.data());
    // Reached when execve fails; _exit skips the exit handlers and buffers copied from the parent.
    _exit(79);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the inner run died";
  if (WEXITSTATUS(status) == UnshareRefused) GTEST_SKIP() << "unshare(CLONE_NEWNET) was refused";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "an inner test failed (its output is above)";
}

std::string ReadFile(const char* path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs `ip` with the arguments; false when it is missing or fails.
bool RunIp(std::vector<std::string> arguments) {
  // posix_spawnp searches PATH for the tool, but argv[0] has to be supplied by hand. The arguments
  // come by value so that their text is writable and lives until the child is reaped.
  arguments.insert(arguments.begin(), "ip");
  std::vector<char*> argv;
  for (std::string& item : arguments) argv.push_back(item.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, "ip", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void FailedLookupClosesWithInvalidAddress() {
  // Without a route no query for the name server can leave the namespace.
  ASSERT_EQ(DefaultRouteInterface(ReadFile("/proc/net/route")), "");
  SocketLayerInit();
  SocketOwner owner;
  SocketPtr client(SocketCreate(RecordEvent, &owner, SocketTcp));
  const std::string text = "no-such-host.invalid:80";
  SocketConnect(client.get(), text.data(), text.size(), true);
  // The lookup's result comes through the loop, which has not run yet, so the state is still
  // connecting.
  EXPECT_EQ(SocketState(client.get()), SocketConnecting);
  ASSERT_TRUE(PumpUntil([&] { return !owner.events.empty(); }, 30000));
  EXPECT_EQ(owner.events, std::vector<SocketEvent>{EventConnectFailed});
  EXPECT_EQ(SocketState(client.get()), SocketClosed);
  EXPECT_EQ(SocketCloseReason(client.get()), ErrNetInvalidAddress);

  // A datagram for a name that is not found is dropped without an event.
  SocketOwner udpOwner;
  SocketPtr udp(SocketCreate(RecordEvent, &udpOwner, SocketUdp));
  SocketSendToCopy(udp.get(), text.data(), text.size(), "lost", 4, true);
  // An event that must not come can only be waited for, so the loop runs for 300 ms.
  uint64_t end = MonotonicMillis() + 300;
  PumpUntil([&] { return MonotonicMillis() >= end; });
  EXPECT_TRUE(udpOwner.events.empty());
}

void UnreachableNetworkIsNoRoute() {
  SocketLayerInit();
  SocketOwner owner;
  SocketPtr client(SocketCreate(RecordEvent, &owner, SocketTcp));
  // A numeric address needs no lookup, so the missing route shows inside SocketConnect itself and
  // is raised instead of reported as an event.
  const std::string text = "192.0.2.1:80";
  EXPECT_EQ(RaisedCode([&] { SocketConnect(client.get(), text.data(), text.size(), true); }), ErrNetNoRoute);
}

void OwnAddressIsLoopbackWhenNothingElseExists() {
  SocketLayerInit();
  EXPECT_EQ(HostOwnAddress(), Ip("127.0.0.1"));
  SocketOwner owner;
  SocketPtr listening(SocketCreate(RecordEvent, &owner, SocketTcp));
  SocketListen(listening.get(), 0);
  uint8_t address[10];
  SocketLocalAddress(listening.get(), address, sizeof address);
  EXPECT_EQ(address[0], 127);
  EXPECT_EQ(address[3], 1);
}

void OwnAddressFollowsTheDefaultRoute() {
  // Two interfaces of a pair that stays inside the namespace.
  if (!RunIp({"link", "add", "tnv0", "type", "veth", "peer", "name", "tnv1"})) {
    GTEST_SKIP() << "no `ip` tool or no veth pairs: the interface choice was not tried";
  }
  ASSERT_TRUE(RunIp({"addr", "add", "198.51.100.7/24", "dev", "tnv0"}));
  ASSERT_TRUE(RunIp({"addr", "add", "192.0.2.10/24", "dev", "tnv1"}));
  ASSERT_TRUE(RunIp({"link", "set", "tnv0", "up"}));
  ASSERT_TRUE(RunIp({"link", "set", "tnv1", "up"}));
  uint32_t firstUp = HostOwnAddress();
  EXPECT_TRUE(firstUp == Ip("198.51.100.7") || firstUp == Ip("192.0.2.10"));
  for (const char* device : {"tnv0", "tnv1"}) {
    std::string address = std::strcmp(device, "tnv0") == 0 ? "198.51.100.1" : "192.0.2.1";
    ASSERT_TRUE(RunIp({"route", "add", "default", "via", address, "dev", device}));
    EXPECT_EQ(HostOwnAddress(), Ip(std::strcmp(device, "tnv0") == 0 ? "198.51.100.7" : "192.0.2.10")) << device;
    // Removed before the next round, so that one default route exists at a time and the next add
    // is not refused.
    ASSERT_TRUE(RunIp({"route", "del", "default"}));
  }
  // Deleting one end of a veth pair removes the other too.
  RunIp({"link", "del", "tnv0"});
}

class InsideTest : public ::testing::Test {
 public:
  // The bodies are plain void functions because the ASSERT macros and GTEST_SKIP return from the
  // function they stand in.
  explicit InsideTest(void (*body)()) : body_(body) {}
  void TestBody() override { body_(); }

 private:
  void (*body_)();
};

void RegisterInside(const char* name, void (*body)()) {
  ::testing::RegisterTest("SocketInsideNamespace", name, nullptr, nullptr, __FILE__, __LINE__,
                          [body]() -> ::testing::Test* { return new InsideTest(body); });
}

// Runs during static initialization, before main can reach RUN_ALL_TESTS, by which time the tests
// must be registered. The test that adds interfaces goes last, behind those that need an empty
// network.
const bool insideRegistered = [] {
  if (!std::getenv(InsideVariable)) return false;
  RegisterInside("FailedLookupClosesWithInvalidAddress", FailedLookupClosesWithInvalidAddress);
  RegisterInside("UnreachableNetworkIsNoRoute", UnreachableNetworkIsNoRoute);
  RegisterInside("OwnAddressIsLoopbackWhenNothingElseExists", OwnAddressIsLoopbackWhenNothingElseExists);
  RegisterInside("OwnAddressFollowsTheDefaultRoute", OwnAddressFollowsTheDefaultRoute);
  return true;
}();

}  // namespace
}  // namespace tandrel
