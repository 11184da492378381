// The reachability check over route-table fixtures, and the test override.
#include <gtest/gtest.h>

#include "net/Reachability.h"

namespace {
using Status = Reachability::NetworkStatus;

// The column header every IPv4 fixture starts with. v4() puts it in front of the rows given to it.
const char* kHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
std::string v4(const std::string& rows) { return kHeader + rows; }
// An IPv6 row with an all-zero destination and prefix length 00. The interface name is left off so
// each case can append its own.
const std::string kV6Default = std::string(32, '0') + " 00 " + std::string(32, '0') + " 00 fd000000000000000000000000000001 00000400 00000002 00000000 00000003     ";
// An all-zero-destination row on lo. The case using it, "loopback reject route", expects
// NotReachable even though eth0 is up.
const std::string kV6LoReject = std::string(32, '0') + " 00 " + std::string(32, '0') + " 00 " + std::string(32, '0') + " ffffffff 00000001 00000000 00200200       lo\n";

TEST(ReachabilityTest, ADefaultRouteThroughAnInterfaceThatIsUpIsNeeded) {
  struct Case {
    const char* name;
    std::string v4, v6;
    std::set<std::string> up;
    Status expected;
  };
  // eth0 maps to WiFi and wwan0 to WWAN. A usable route also needs its interface listed in `up`;
  // "route flagged down" differs from the first case only in flags 0002 instead of 0003. Empty and
  // malformed tables give NotReachable rather than failing.
  const Case cases[] = {
      {"ipv4 default via eth0", v4("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"), "", {"eth0"},
       Status::ReachableViaWiFi},
      {"ipv4 default via modem", v4("wwan0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"), "", {"wwan0"},
       Status::ReachableViaWWAN},
      {"interface down", v4("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"), "", {}, Status::NotReachable},
      {"route flagged down", v4("eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"), "", {"eth0"},
       Status::NotReachable},
      {"local subnet only", v4("eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"), "", {"eth0"},
       Status::NotReachable},
      {"ipv6 default", v4(""), kV6Default + "eth0\n", {"eth0"}, Status::ReachableViaWiFi},
      {"loopback reject route", v4(""), kV6LoReject, {"eth0"}, Status::NotReachable},
      {"nothing at all", "", "", {}, Status::NotReachable},
      {"garbage", "x\ny z\n", "q\n", {"eth0"}, Status::NotReachable},
  };
  for (const auto& c : cases) {
    // Tags any failing expectation with the case's name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Reachability::statusFromRoutes(c.v4, c.v6, c.up), c.expected);
  }
}

// The object is shared for the whole process, so the real status is read before any override is
// set. Clearing the override with nullopt must give that same status back.
TEST(ReachabilityTest, TheOverrideWinsUntilCleared) {
  auto& r = Reachability::reachabilityForInternetConnection();
  auto real = r.currentReachabilityStatus();
  r.setStatusOverride(Status::NotReachable);
  EXPECT_FALSE(r.isReachable());
  r.setStatusOverride(Status::ReachableViaWWAN);
  EXPECT_EQ(r.currentReachabilityStatus(), Status::ReachableViaWWAN);
  r.setStatusOverride(std::nullopt);
  EXPECT_EQ(r.currentReachabilityStatus(), real);
}
}  // namespace
