#pragma once
// A dispatch timer source: fires on the run loop's clock and runs its handler on a target queue
// (the main queue when none is given). Kept alive by its owner; cancel() stops it for good.
#include <functional>
#include <memory>

#include "DispatchQueue.h"
#include "ObjectClass.h"
#include "NSRunLoop.h"

class DispatchSourceTimer : public std::enable_shared_from_this<DispatchSourceTimer> {
 public:
  OBJECT_CLASS(DispatchSourceTimer)
  explicit DispatchSourceTimer(std::shared_ptr<DispatchQueue> queue) : queue_(std::move(queue)) {}
  ~DispatchSourceTimer();

  // First firing `start` seconds after resume(), then every `interval` seconds.
  void setTimer(double start, double interval);
  void setEventHandler(std::function<void()> handler);
  void resume();
  void suspend();
  void cancel();
  bool isCancelled() const { return cancelled_; }

 private:
  void scheduleAt(double time);

  std::shared_ptr<DispatchQueue> queue_;
  std::shared_ptr<std::function<void()>> handler_;
  double start_ = 0;
  double interval_ = 1;
  bool running_ = false;
  bool cancelled_ = false;
  NSRunLoop::TimerId timerId_ = 0;
};
