/*
 * Keeps a token bucket per address that refills evenly up to perHour over an hour, all under one
 * mutex, and prunes full buckets at most once a minute.
 */
#include "AddressRate.h"

#include <algorithm>

double AddressRate::refilled(const Bucket& b, long long now) const {
  const double perSecond = static_cast<double>(perHour_) / 3600.0;
  // With perHour 3600, a bucket with 0.5 left at 100 has 5.5 at 105; a clock that goes back
  // refills nothing.
  return std::min(static_cast<double>(perHour_), b.left + static_cast<double>(std::max(0LL, now - b.at)) * perSecond);
}

bool AddressRate::take(const std::string& address, long long now) {
  if (perHour_ <= 0) return true;
  std::lock_guard<std::mutex> hold(lock_);
  if (now - lastPrune_ >= 60) {
    lastPrune_ = now;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      it = refilled(it->second, now) >= static_cast<double>(perHour_) ? buckets_.erase(it) : std::next(it);
    }
  }
  auto [it, added] = buckets_.try_emplace(address, Bucket{static_cast<double>(perHour_), now});
  Bucket& b = it->second;
  b.left = refilled(b, now);
  b.at = now;
  if (b.left < 1.0) return false;
  b.left -= 1.0;
  return true;
}
