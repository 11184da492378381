#pragma once
// The app's random numbers, drawn from the system's generator (getrandom): unpredictable, so they
// serve for nonces and boundaries as well as for shuffles.
#include <cstdint>

class Random {
 public:
  static Random& shared();
  std::uint32_t next();                // like arc4random()
  std::uint32_t uniform(std::uint32_t upperBound);  // like arc4random_uniform(): [0, upperBound)

 private:
  Random() = default;
};

inline std::uint32_t arc4random() { return Random::shared().next(); }
inline std::uint32_t arc4random_uniform(std::uint32_t n) { return Random::shared().uniform(n); }
