/*
 * A one-shot pause: arm lets the next pauseHere caller wait, under lock_, until release or 30
 * seconds pass; holding reports whether a caller waits now.
 */
#include "TestHold.h"

#include <chrono>

void TestHold::arm() {
  std::lock_guard<std::mutex> hold(lock_);
  armed_ = true;
  released_ = false;
}

void TestHold::release() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    armed_ = false;
    released_ = true;
  }
  changed_.notify_all();
}

bool TestHold::holding() {
  std::lock_guard<std::mutex> hold(lock_);
  return holding_;
}

void TestHold::pauseHere() {
  std::unique_lock<std::mutex> hold(lock_);
  if (!armed_) return;
  armed_ = false;
  holding_ = true;
  changed_.wait_for(hold, std::chrono::seconds(30), [this] { return released_; });
  holding_ = false;
}
