/*
 * Builds a repeating timer out of one-shot run-loop timers. resume() schedules the first firing
 * start_ seconds ahead. Each firing schedules the next one interval_ after its own planned time,
 * then runs the handler, either inline or through queue_. suspend() and cancel() drop the pending
 * run-loop timer, and cancel also drops the handler and blocks any later resume.
 */
#include "DispatchSourceTimer.h"

DispatchSourceTimer::~DispatchSourceTimer() {
  if (timerId_) NSRunLoop::main().cancelTimer(timerId_);
}

void DispatchSourceTimer::setTimer(double start, double interval) {
  start_ = start < 0 ? 0 : start;
  // A zero or negative interval becomes one millisecond, so a firing can never reschedule itself
  // at the same instant.
  interval_ = interval <= 0 ? 0.001 : interval;
  if (running_) scheduleAt(NSRunLoop::main().now() + start_);
}

void DispatchSourceTimer::setEventHandler(std::function<void()> handler) {
  handler_ = std::make_shared<std::function<void()>>(std::move(handler));
}

void DispatchSourceTimer::resume() {
  if (cancelled_ || running_) return;
  running_ = true;
  scheduleAt(NSRunLoop::main().now() + start_);
}

void DispatchSourceTimer::suspend() {
  running_ = false;
  if (timerId_) NSRunLoop::main().cancelTimer(timerId_);
  timerId_ = 0;
}

void DispatchSourceTimer::cancel() {
  suspend();
  cancelled_ = true;
  handler_.reset();
}

void DispatchSourceTimer::scheduleAt(double time) {
  auto& loop = NSRunLoop::main();
  if (timerId_) loop.cancelTimer(timerId_);
  std::weak_ptr<DispatchSourceTimer> weak = weak_from_this();
  // The callback holds only a weak pointer, so a pending timer never keeps the source alive. Each
  // next time steps from the planned time rather than from when the callback ran: with start 2 and
  // interval 5, a resume at 10 fires at 12, 17 and 22.
  timerId_ = loop.addTimerAt(time, [weak, time] {
    auto self = weak.lock();
    if (!self || !self->running_) return;
    self->timerId_ = 0;
    // The handler is copied before rescheduling, so a cancel() inside the handler cannot destroy
    // the function while it is running.
    auto handler = self->handler_;
    self->scheduleAt(time + self->interval_);
    if (!handler || !*handler) return;
    if (self->queue_) self->queue_->async([handler] { (*handler)(); });
    else (*handler)();
  });
}
