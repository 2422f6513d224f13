/*
 * Checks how the machine's own address is picked: route table text gives the name of the default
 * route's interface, and that name then steers the choice among a list of interfaces. Both steps
 * take their whole input as arguments, so the machine that runs the tests does not matter. An
 * empty name stands for no default route.
 */
#include "net/host_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/net/socket_fixture.h"

namespace tandrel {
namespace {

using testing::Ip;

constexpr char RouteTitles[] = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(HostAddress, DefaultRouteInterfaceFromTheRouteTable) {
  struct Case {
    std::string rows;
    std::string expected;
  };
  // Flags are hexadecimal bits: 0003 is up (1) plus gateway (2), so 0002 is a route that is not
  // up. The default route has destination 00000000.
  const Case cases[] = {
      {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
       "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
       "eth0"},
      // The lowest metric wins.
      {"wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
       "eth1\t00000000\t0101000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
       "eth1"},
      // Not up, or not the default route.
      {"eth0\t00000000\t0102A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
       "eth0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
       ""},
      {"", ""},
  };
  for (const Case& item : cases) EXPECT_EQ(DefaultRouteInterface(RouteTitles + item.rows), item.expected);
}

TEST(HostAddress, ChoosesDefaultRouteThenFirstUpThenLoopback) {
  const std::vector<HostInterface> interfaces = {
      {"lo", Ip("127.0.0.1"), true, true},
      {"eth0", Ip("192.168.1.20"), false, false},
      {"eth1", Ip("10.1.2.3"), true, false},
      {"wlan0", Ip("172.16.5.5"), true, false},
  };
  EXPECT_EQ(ChooseHostAddress(interfaces, "wlan0"), Ip("172.16.5.5"));
  EXPECT_EQ(ChooseHostAddress(interfaces, ""), Ip("10.1.2.3"));
  // The default route's interface being down falls back to the first one up.
  EXPECT_EQ(ChooseHostAddress(interfaces, "eth0"), Ip("10.1.2.3"));
  // Only loopback and an interface that is down are left, so loopback is chosen.
  EXPECT_EQ(ChooseHostAddress({interfaces[0], interfaces[1]}, ""), Ip("127.0.0.1"));
  EXPECT_EQ(ChooseHostAddress({}, ""), Ip("127.0.0.1"));
}

}  // namespace
}  // namespace tandrel
