#pragma once
// The app's random numbers: seedable so that tests can repeat a run.
#include <cstdint>
#include <mutex>
#include <random>

class Random {
 public:
  static Random& shared();
  std::uint32_t next();                // like arc4random()
  std::uint32_t uniform(std::uint32_t upperBound);  // like arc4random_uniform(): [0, upperBound)
  void seed(std::uint64_t seed);

 private:
  Random();
  std::mutex mutex_;
  std::mt19937_64 engine_;
};

inline std::uint32_t arc4random() { return Random::shared().next(); }
inline std::uint32_t arc4random_uniform(std::uint32_t n) { return Random::shared().uniform(n); }
