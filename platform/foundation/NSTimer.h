#pragma once
// Run-loop timer. The run loop keeps a scheduled timer alive until it is invalidated (a
// one-shot timer invalidates itself after firing); the block should hold its target weakly.
#include <functional>
#include <memory>

#include "NSRunLoop.h"

class NSTimer : public std::enable_shared_from_this<NSTimer> {
 public:
  using Block = std::function<void(NSTimer&)>;

  static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, bool repeats, Block block);
  // Made but not scheduled; addToRunLoop() schedules it.
  static std::shared_ptr<NSTimer> timerWithTimeInterval(double interval, bool repeats, Block block);
  ~NSTimer();

  void addToRunLoop();
  void fire();
  void invalidate();
  bool isValid() const { return valid_; }
  double timeInterval() const { return interval_; }
  bool repeats() const { return repeats_; }
  // Absolute fire time on the run loop's clock; setting it to distantFuture() pauses the timer.
  double fireDate() const { return fireDate_; }
  void setFireDate(double date);
  static double distantFuture() { return 6.4e10; }

 private:
  NSTimer(double interval, bool repeats, Block block);
  void schedule();

  double interval_;
  bool repeats_;
  Block block_;
  bool valid_ = true;
  bool scheduled_ = false;
  double fireDate_ = 0;
  NSRunLoop::TimerId timerId_ = 0;
  std::shared_ptr<NSTimer> selfRetain_;
};
