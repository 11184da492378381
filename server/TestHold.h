#pragma once
// A point inside a handler where a test (and only a server started with --test-hooks, whose
// "/Test/..." paths arm and release it) can hold one request, to act while that request is
// known to be there: armed, the next request to reach the point waits until it is released, or
// 30 seconds at most, so a test that fails part-way never leaves a worker held for good.
#include <condition_variable>
#include <mutex>

class TestHold {
 public:
  void arm();
  void release();
  // Whether a request waits at the point now.
  bool holding();
  // Where the request waits; returns at once unless armed.
  void pauseHere();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool holding_ = false;
  bool released_ = false;
};
