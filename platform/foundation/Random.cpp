#include "Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <system_error>

Random& Random::shared() {
  static auto* r = new Random();
  return *r;
}

std::uint32_t Random::next() {
  std::uint32_t value = 0;
  auto* at = reinterpret_cast<unsigned char*>(&value);
  std::size_t got = 0;
  // getrandom gives up to 256 bytes whole once the pool is ready; it is cut short only by a signal.
  while (got < sizeof value) {
    const ssize_t n = getrandom(at + got, sizeof value - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    got += static_cast<std::size_t>(n);
  }
  return value;
}

std::uint32_t Random::uniform(std::uint32_t upperBound) {
  if (upperBound < 2) return 0;
  // Dropping the lowest 2^32 mod upperBound draws leaves a whole multiple of upperBound values, so
  // every result is equally likely.
  const std::uint32_t rejectBelow = static_cast<std::uint32_t>(-upperBound) % upperBound;
  for (;;) {
    const std::uint32_t r = next();
    if (r >= rejectBelow) return r % upperBound;
  }
}
