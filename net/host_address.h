// The host's own IPv4 address, for an unbound or listening socket's local address:
// the address of the interface that holds the default route, else of the first
// non-loopback interface that is up, else loopback. The host name is not asked,
// since the hosts file usually maps it to a loopback address that no peer can use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tandrel {

struct HostInterface {
  std::string name;
  uint32_t address = 0;  // IPv4, network order
  bool up = false;
  bool loopback = false;
};

// The interface of the default route with the lowest metric in the text of
// /proc/net/route, or "" when there is none.
std::string DefaultRouteInterface(const std::string& routeTable);

// The rule above over a list of interfaces in the system's order; 127.0.0.1 (network
// order) when nothing else exists.
uint32_t ChooseHostAddress(const std::vector<HostInterface>& interfaces, const std::string& defaultRoute);

// The rule applied to this machine now (getifaddrs and /proc/net/route).
uint32_t HostOwnAddress();

}  // namespace tandrel
