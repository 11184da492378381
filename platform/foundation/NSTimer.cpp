/*
 * Turns a run-loop callback into a timer object. The factories set the first fire date.
 * addToRunLoop() makes the timer hold itself through selfRetain_ and has schedule() register it
 * with NSRunLoop::main(). Each firing runs the block and, for a repeating timer, registers the
 * next date. The run-loop callback holds the timer only weakly; invalidate() drops the
 * self-reference.
 */
#include "NSTimer.h"

NSTimer::NSTimer(double interval, bool repeats, Block block)
    : interval_(interval < 0.0001 ? 0.0001 : interval), repeats_(repeats), block_(std::move(block)) {}

NSTimer::~NSTimer() {
  if (timerId_) NSRunLoop::main().cancelTimer(timerId_);
}

std::shared_ptr<NSTimer> NSTimer::timerWithTimeInterval(double interval, bool repeats, Block block) {
  auto t = std::shared_ptr<NSTimer>(new NSTimer(interval, repeats, std::move(block)));
  t->fireDate_ = NSRunLoop::main().now() + t->interval_;
  return t;
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, bool repeats, Block block) {
  auto t = timerWithTimeInterval(interval, repeats, std::move(block));
  t->addToRunLoop();
  return t;
}

void NSTimer::addToRunLoop() {
  if (!valid_ || scheduled_) return;
  scheduled_ = true;
  selfRetain_ = shared_from_this();
  schedule();
}

void NSTimer::schedule() {
  auto& loop = NSRunLoop::main();
  if (timerId_) loop.cancelTimer(timerId_);
  timerId_ = 0;
  if (!valid_ || !scheduled_ || fireDate_ >= distantFuture()) return;
  std::weak_ptr<NSTimer> weak = weak_from_this();
  timerId_ = loop.addTimerAt(fireDate_, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->timerId_ = 0;
    self->fire();
    if (self->valid_ && self->repeats_) {
      double now = NSRunLoop::main().now();
      // A repeating timer keeps its cadence and skips the firings it missed.
      double next = self->fireDate_ + self->interval_;
      // Example: interval 1, fireDate 10, callback run at 12.5: next 11 is already past, so next
      // becomes 13.5.
      if (next <= now) next = now + self->interval_;
      // The block may have paused the timer with setFireDate(distantFuture()); then it is not
      // rescheduled.
      if (self->fireDate_ < distantFuture()) {
        self->fireDate_ = next;
        self->schedule();
      }
    }
  });
}

void NSTimer::fire() {
  if (!valid_) return;
  auto keep = shared_from_this();
  // A copy runs: the block may invalidate its timer, which lets go of block_ (and its captures).
  if (auto block = block_) block(*this);
  if (!repeats_) invalidate();
}

void NSTimer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  if (timerId_) NSRunLoop::main().cancelTimer(timerId_);
  timerId_ = 0;
  block_ = nullptr;
  // Moved into a local, so a last reference is released only as the function returns, after every
  // member has been reset.
  auto keep = std::move(selfRetain_);
}

void NSTimer::setFireDate(double date) {
  fireDate_ = date;
  schedule();
}
