// The C library's arc4random: drawn from the system's generator, so a forked process does not
// repeat its parent's numbers, and uniform over any bound.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <map>

#include "foundation/Random.h"

namespace {

using Draws = std::array<std::uint32_t, 4>;

Draws draw() {
  Draws d{};
  for (auto& v : d) v = arc4random();
  return d;
}

// A generator whose state lives in the process hands a child the parent's next numbers.
TEST(Random, AForkedChildDoesNotRepeatItsParent) {
  (void)draw();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const Draws d = draw();
    const bool whole = write(fds[1], d.data(), sizeof d) == static_cast<ssize_t>(sizeof d);
    _exit(whole ? 0 : 1);
  }
  close(fds[1]);
  const Draws mine = draw();
  Draws theirs{};
  const ssize_t got = read(fds[0], theirs.data(), sizeof theirs);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof theirs));
  EXPECT_NE(mine, theirs);
}

TEST(Random, UniformStaysInItsBoundAndReachesEveryValue) {
  EXPECT_EQ(arc4random_uniform(0), 0u);
  EXPECT_EQ(arc4random_uniform(1), 0u);
  for (std::uint32_t bound : {2u, 3u, 7u, 10u}) {
    std::map<std::uint32_t, int> seen;
    for (int i = 0; i < 2000; ++i) {
      const std::uint32_t v = arc4random_uniform(bound);
      ASSERT_LT(v, bound);
      ++seen[v];
    }
    // 2000 draws over at most 10 values: each is met well over 100 times unless the draw is skewed.
    EXPECT_EQ(seen.size(), bound);
    for (const auto& [value, count] : seen) EXPECT_GT(count, 2000 / static_cast<int>(bound) / 3) << value;
  }
  // A bound of two thirds of the range: a plain modulo would put two draws of three below half
  // the bound, where an even draw puts one of two.
  const std::uint32_t big = 0xAAAAAAABu;
  int low = 0;
  for (int i = 0; i < 4000; ++i) low += arc4random_uniform(big) < big / 2 ? 1 : 0;
  EXPECT_GT(low, 1800);
  EXPECT_LT(low, 2200);
}

}  // namespace
