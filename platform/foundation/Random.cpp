#include "Random.h"

Random& Random::shared() {
  static auto* r = new Random();
  return *r;
}

Random::Random() : engine_(std::random_device{}()) {}

std::uint32_t Random::next() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::uint32_t>(engine_() >> 32);
}

std::uint32_t Random::uniform(std::uint32_t upperBound) {
  if (upperBound == 0) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  return std::uniform_int_distribution<std::uint32_t>(0, upperBound - 1)(engine_);
}

void Random::seed(std::uint64_t s) {
  std::lock_guard<std::mutex> lock(mutex_);
  engine_.seed(s);
}
