/*
 * Counts failed log-ins in two maps, one per device key and one per account key, guarded by one
 * mutex. check and checkAccount read a block through waitOf, failed and accountFailed raise a
 * count through countFailure with their own Policy, and succeeded drops a device's count. Once the
 * two maps together hold more than 10000 entries, each new failure first prunes stale ones.
 */
#include "LoginThrottle.h"

#include <algorithm>
#include <iterator>

std::string LoginThrottle::key(const std::string& kind, const std::string& account, const std::string& device) {
  // Lengths keep "a|b" + "c" apart from "a" + "b|c".
  return kind + ":" + std::to_string(account.size()) + ":" + account + "@" + device;
}

std::optional<std::string> LoginThrottle::waitOf(const std::map<std::string, Entry>& entries, const std::string& key,
                                                  long long now) {
  auto it = entries.find(key);
  // A block ends at blockedUntil itself. With blockedUntil 130 and now 100, the message names 30
  // seconds.
  if (it == entries.end() || it->second.blockedUntil <= now) return std::nullopt;
  return "登录失败次数过多，请" + std::to_string(it->second.blockedUntil - now) + "秒后再试";
}

void LoginThrottle::countFailure(std::map<std::string, Entry>& entries, const std::string& key, long long now,
                                 const Policy& policy) {
  Entry& e = entries[key];
  // A failure more than kForgetAfter after the last one starts the count again from 1.
  if (e.lastFailure < now - kForgetAfter) e.failures = 0;
  e.failures = std::min(e.failures + 1, 1000);
  e.lastFailure = now;
  // With the device policy, the 5th failure blocks for 30 s, the 6th for 60 s and the 10th for 900
  // s, since 30 << 5 = 960 is capped. The cap of 20 doublings keeps the shift from overflowing.
  if (e.failures >= policy.freeFailures) {
    const int doublings = std::min(e.failures - policy.freeFailures, 20);
    e.blockedUntil = now + std::min(policy.firstDelay << doublings, policy.maxDelay);
  }
}

std::optional<std::string> LoginThrottle::check(const std::string& deviceKey, long long now) {
  std::lock_guard<std::mutex> hold(lock_);
  return waitOf(devices_, deviceKey, now);
}

void LoginThrottle::failed(const std::string& deviceKey, long long now) {
  std::lock_guard<std::mutex> hold(lock_);
  // Pruning runs only past 10000 entries in total. Entries still blocked or recently failed
  // survive it, so the maps can stay above that size.
  if (devices_.size() + accounts_.size() > 10000) pruneLocked(now);
  countFailure(devices_, deviceKey, now, {kFreeFailures, kFirstDelay, kMaxDelay});
}

void LoginThrottle::succeeded(const std::string& deviceKey) {
  std::lock_guard<std::mutex> hold(lock_);
  devices_.erase(deviceKey);
}

std::optional<std::string> LoginThrottle::checkAccount(const std::string& accountKey, long long now) {
  std::lock_guard<std::mutex> hold(lock_);
  return waitOf(accounts_, accountKey, now);
}

void LoginThrottle::accountFailed(const std::string& accountKey, long long now) {
  std::lock_guard<std::mutex> hold(lock_);
  if (devices_.size() + accounts_.size() > 10000) pruneLocked(now);
  countFailure(accounts_, accountKey, now, {kAccountFreeFailures, kAccountFirstDelay, kAccountMaxDelay});
}

void LoginThrottle::reset() {
  std::lock_guard<std::mutex> hold(lock_);
  devices_.clear();
  accounts_.clear();
}

void LoginThrottle::pruneLocked(long long now) {
  // A count whose last failure is an hour old and whose delay is over is forgotten (as it would
  // be at its next failure).
  for (auto* entries : {&devices_, &accounts_}) {
    for (auto it = entries->begin(); it != entries->end();) {
      // An entry is dropped only when its delay is over and its last failure is older than
      // kForgetAfter.
      const bool stale = it->second.blockedUntil <= now && it->second.lastFailure < now - kForgetAfter;
      it = stale ? entries->erase(it) : std::next(it);
    }
  }
}
