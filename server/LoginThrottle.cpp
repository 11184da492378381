#include "LoginThrottle.h"

#include <algorithm>

std::string LoginThrottle::key(const std::string& kind, const std::string& account,
                               const std::string& clientAddress) {
  // Lengths keep "a|b" + "c" apart from "a" + "b|c".
  return kind + ":" + std::to_string(account.size()) + ":" + account + "@" + clientAddress;
}

std::optional<std::string> LoginThrottle::check(const std::string& key, long long now) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.blockedUntil <= now) return std::nullopt;
  return "登录失败次数过多，请" + std::to_string(it->second.blockedUntil - now) + "秒后再试";
}

void LoginThrottle::failed(const std::string& key, long long now) {
  std::lock_guard<std::mutex> hold(lock_);
  if (entries_.size() > 10000) pruneLocked(now);
  Entry& e = entries_[key];
  e.failures = std::min(e.failures + 1, 1000);
  e.lastFailure = now;
  if (e.failures >= kFreeFailures) {
    const int doublings = std::min(e.failures - kFreeFailures, 20);
    e.blockedUntil = now + std::min(kFirstDelay << doublings, kMaxDelay);
  }
}

void LoginThrottle::succeeded(const std::string& key) {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.erase(key);
}

void LoginThrottle::reset() {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.clear();
}

void LoginThrottle::pruneLocked(long long now) {
  // A count whose last failure is an hour old and whose delay is over is forgotten.
  for (auto it = entries_.begin(); it != entries_.end();) {
    const bool stale = it->second.blockedUntil <= now && it->second.lastFailure < now - 3600;
    it = stale ? entries_.erase(it) : std::next(it);
  }
}
