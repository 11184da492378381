#pragma once
// Whether an internet connection is reachable: an interface other than loopback is up and the
// routing table has a default route through it (IPv4 or IPv6). Tests can set the answer.
#include <optional>
#include <set>
#include <string>

class Reachability {
 public:
  enum class NetworkStatus { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

  static Reachability& reachabilityForInternetConnection();

  NetworkStatus currentReachabilityStatus() const;
  bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }

  // A fixed answer for tests; nullopt goes back to the real check.
  void setStatusOverride(std::optional<NetworkStatus> status);

  // The check itself, over the texts of /proc/net/route and /proc/net/ipv6_route and the names of
  // the interfaces that are up and running (loopback excluded by the caller or here).
  static NetworkStatus statusFromRoutes(const std::string& ipv4Routes, const std::string& ipv6Routes,
                                        const std::set<std::string>& upInterfaces);
  // Human-readable form for the log ("NotReachable", ...).
  static const char* describe(NetworkStatus status);

 private:
  Reachability() = default;
  std::optional<NetworkStatus> override_;
};
