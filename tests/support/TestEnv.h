#pragma once
// A clean app environment per test: its own data folder, fresh user defaults, a virtual clock,
// an empty main queue and notification centre, a cleared log.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Clock.h"

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A step every KpTest runs at its start, after the environment above is fresh: a fixture of a
// platform library registers one as a static object, and the test programs that link that
// library get it (tests/CMakeLists.txt), so that every test of theirs starts alike.
class KpTestSetUpStep {
 public:
  explicit KpTestSetUpStep(void (*step)());
};

class KpTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Moves virtual time forward, firing timers in order.
  void advance(double seconds);
  // Pumps the main loop (real time) until `pred` holds; fails the test after `timeout` seconds.
  bool runUntil(const std::function<bool()>& pred, double timeout = 10);

  std::unique_ptr<TempDir> dataDir;
  std::shared_ptr<VirtualClock> clock;
};
