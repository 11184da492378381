/*
 * Decides whether the internet is reachable by reading the kernel's IPv4 and IPv6 routing tables
 * and the names of interfaces that are up, running and not loopback, and looking for a default
 * route through one of them. A test override, guarded by a mutex, answers before any of that is
 * read. The interface of the first usable default route names the kind of link: a cellular name
 * prefix gives WWAN, and any other interface gives WiFi.
 */
#include "Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {
// Guards only override_; the /proc reads and the interface scan run outside it.
std::mutex reachabilityMutex;

// A missing or unreadable file gives "", which parses as no routes and so as NotReachable.
std::string readFile(const char* path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// getifaddrs lists an interface once per address, so the set keeps each name once. A failing call
// gives an empty set, and then every route fails the up check.
std::set<std::string> interfacesUp() {
  std::set<std::string> names;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return names;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    if (!it->ifa_name) continue;
    unsigned flags = it->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) names.insert(it->ifa_name);
  }
  freeifaddrs(list);
  return names;
}

// Cellular interfaces by their usual Linux names.
bool isCellular(const std::string& name) {
  // Matches on name prefixes: "wwan0" and "rmnet_data0" count as cellular, while "wlan0" and
  // "eth0" do not.
  for (const char* prefix : {"wwan", "rmnet", "ppp", "ccmni"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}
}  // namespace

Reachability& Reachability::reachabilityForInternetConnection() {
  // Allocated on the first call and never deleted.
  static auto* shared = new Reachability();
  return *shared;
}

void Reachability::setStatusOverride(std::optional<NetworkStatus> status) {
  std::lock_guard<std::mutex> lock(reachabilityMutex);
  override_ = status;
}

Reachability::NetworkStatus Reachability::currentReachabilityStatus() const {
  {
    std::lock_guard<std::mutex> lock(reachabilityMutex);
    if (override_) return *override_;
  }
  return statusFromRoutes(readFile("/proc/net/route"), readFile("/proc/net/ipv6_route"), interfacesUp());
}

Reachability::NetworkStatus Reachability::statusFromRoutes(const std::string& ipv4Routes,
                                                           const std::string& ipv6Routes,
                                                           const std::set<std::string>& upInterfaces) {
  std::string via;
  // IPv4: "Iface Destination Gateway Flags ..." in hex; the default route has destination 0 and
  // mask 0, flag RTF_UP (1).
  {
    std::istringstream lines(ipv4Routes);
    std::string line;
    std::getline(lines, line);  // header
    // Stops at the first usable default route, so an IPv4 route wins and the IPv6 table is read
    // only when none was found. For example, "eth0 00000000 0102A8C0 0003 0 0 100 00000000" has
    // flags 3, whose bit 1 is set, so via becomes eth0.
    while (via.empty() && std::getline(lines, line)) {
      std::istringstream f(line);
      std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
      if (!(f >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
      unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
      if (dest == "00000000" && mask == "00000000" && (flagBits & 1) && iface != "lo" && upInterfaces.count(iface))
        via = iface;
    }
  }
  // IPv6: "dest plen src splen nexthop metric refcnt use flags iface"; default is ::/0.
  {
    std::istringstream lines(ipv6Routes);
    std::string line;
    while (via.empty() && std::getline(lines, line)) {
      std::istringstream f(line);
      std::string dest, plen, src, splen, nexthop, metric, refcnt, use, flags, iface;
      if (!(f >> dest >> plen >> src >> splen >> nexthop >> metric >> refcnt >> use >> flags >> iface)) continue;
      unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
      // The IPv6 file has no header line, and its prefix length is hex, so ::/0 reads as 32 zeros
      // with length "00".
      bool isDefault = dest == std::string(32, '0') && plen == "00";
      // RTF_UP (1) and not RTF_REJECT (0x200, the unreachable routes the kernel keeps on "lo").
      if (isDefault && (flagBits & 1) && !(flagBits & 0x200) && iface != "lo" && upInterfaces.count(iface))
        via = iface;
    }
  }
  if (via.empty()) return NetworkStatus::NotReachable;
  return isCellular(via) ? NetworkStatus::ReachableViaWWAN : NetworkStatus::ReachableViaWiFi;
}

const char* Reachability::describe(NetworkStatus status) {
  switch (status) {
    case NetworkStatus::NotReachable: return "NotReachable";
    case NetworkStatus::ReachableViaWiFi: return "ReachableViaWiFi";
    case NetworkStatus::ReachableViaWWAN: return "ReachableViaWWAN";
  }
  return "NotReachable";
}
