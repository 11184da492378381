#pragma once
// A rate per client address: each address may make `perHour` requests of one kind in an hour, all
// at once or spread out (a bucket of `perHour` that refills evenly over the hour). A school behind
// one address shares its bucket. Addresses whose bucket is full again are forgotten, so the table
// stays as small as the addresses of the last hour.
#include <map>
#include <mutex>
#include <string>

class AddressRate {
 public:
  // `perHour` 0 or less: no limit.
  explicit AddressRate(long long perHour) : perHour_(perHour) {}

  // Takes one request of the address at `now` (seconds); false, taking nothing, when the
  // address has used up its rate.
  bool take(const std::string& address, long long now);

 private:
  struct Bucket {
    double left = 0;
    long long at = 0;
  };
  double refilled(const Bucket& b, long long now) const;

  const long long perHour_;
  std::mutex lock_;
  std::map<std::string, Bucket> buckets_;
  long long lastPrune_ = 0;
};
