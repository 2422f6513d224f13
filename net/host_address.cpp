/*
 * Works out the machine's own IPv4 address from the interface list and the kernel's route table.
 * HostOwnAddress reads both afresh on each call, so a change of network shows in the next one. The
 * functions that decide use nothing but their arguments, so they can be run on made-up tables and
 * lists.
 */
#include "net/host_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>
#include <sstream>

#include "base/whole_file.h"

namespace tandrel {

namespace {

constexpr unsigned RouteUp = 0x0001;  // RTF_UP

std::vector<HostInterface> ListInterfaces() {
  std::vector<HostInterface> list;
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return list;
  for (ifaddrs* entry = all; entry; entry = entry->ifa_next) {
    // An interface may have no address at all, and one with several IPv4 addresses gives an item
    // for each.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    HostInterface item;
    item.name = entry->ifa_name ? entry->ifa_name : "";
    item.address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
    item.up = (entry->ifa_flags & IFF_UP) != 0;
    item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    list.push_back(std::move(item));
  }
  freeifaddrs(all);
  return list;
}

}  // namespace

std::string DefaultRouteInterface(const std::string& routeTable) {
  std::istringstream lines(routeTable);
  std::string line;
  std::getline(lines, line);  // the column titles
  std::string best;
  unsigned long bestMetric = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refCount, use, metric, mask;
    if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) continue;
    // The table writes addresses in hexadecimal; a default route matches every destination, so
    // both its destination and its mask are zero.
    if (std::strtoul(destination.c_str(), nullptr, 16) != 0 || std::strtoul(mask.c_str(), nullptr, 16) != 0) continue;
    if ((std::strtoul(flags.c_str(), nullptr, 16) & RouteUp) == 0) continue;
    unsigned long metricValue = std::strtoul(metric.c_str(), nullptr, 10);
    // Metrics 600 and then 100 pick the second line; on equal metrics the earlier line stays.
    if (best.empty() || metricValue < bestMetric) {
      best = name;
      bestMetric = metricValue;
    }
  }
  return best;
}

uint32_t ChooseHostAddress(const std::vector<HostInterface>& interfaces, const std::string& defaultRoute) {
  if (!defaultRoute.empty()) {
    for (const HostInterface& item : interfaces) {
      // A default-route interface that is down or has no address falls through to the search
      // below.
      if (item.name == defaultRoute && item.up && item.address != 0) return item.address;
    }
  }
  for (const HostInterface& item : interfaces) {
    if (item.up && !item.loopback && item.address != 0) return item.address;
  }
  return htonl(INADDR_LOOPBACK);
}

uint32_t HostOwnAddress() {
  std::string routes;
  ReadWholeFile("/proc/net/route", routes);  // none readable: no default route
  return ChooseHostAddress(ListInterfaces(), DefaultRouteInterface(routes));
}

}  // namespace tandrel
