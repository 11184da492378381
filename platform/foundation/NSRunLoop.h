#pragma once
// The main run loop: a FIFO main queue that any thread may post to, and one-shot timers on the
// loop's clock. All app logic runs inside it on the main thread.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <deque>
#include <utility>

#include "Clock.h"

class NSRunLoop {
 public:
  using Block = std::function<void()>;
  using TimerId = std::uint64_t;

  // The main loop; the thread that first asks for it is the main thread.
  static NSRunLoop& main();

  // Installs a clock (tests install a VirtualClock). Returns the previous one.
  std::shared_ptr<Clock> setClock(std::shared_ptr<Clock> clock);
  std::shared_ptr<Clock> clock() const;
  double now() const;
  // The virtual clock, or null when the real one runs.
  std::shared_ptr<VirtualClock> virtualClock() const;

  // Main queue: thread-safe, runs blocks in the order they were posted.
  void post(Block block);

  // One-shot timer on the main thread, `delay` seconds from now on the loop's clock.
  TimerId addTimer(double delay, Block block);
  TimerId addTimerAt(double fireTime, Block block);
  void cancelTimer(TimerId id);
  bool hasTimer(TimerId id) const;
  // Fire time of the earliest timer, or a negative number when there is none.
  double nextTimerFireTime() const;
  // Whether posted blocks wait to run.
  bool hasPostedWork() const;
  // Called on the thread that posts a block or adds a timer, when that is not the main thread:
  // a host that sleeps outside the loop (waiting for window events) wakes on it. Null removes
  // it; once set(nullptr) returns, no call of the old one is still running.
  void setWakeUp(std::function<void()> wake);

  // Runs what is ready (the blocks posted before the turn began, due timers); waits up to
  // `maxWait` real seconds for work when nothing is ready. Returns whether anything ran.
  bool runOnce(double maxWait = 0);
  // Pumps the loop until `predicate` holds (not at all when it holds already) or `timeout` real
  // seconds have passed.
  bool runUntil(const std::function<bool()>& predicate, double timeout);
  // Runs posted blocks and due timers until none is left.
  void runUntilIdle();
  // Moves the clock forward by `seconds`, firing every timer that falls due in order, with the
  // main queue drained between them. With the real clock it pumps the loop for that long.
  void advance(double seconds);
  // Runs until stop().
  void run();
  void stop();

  // Work done a step at a time while the main thread would otherwise wait for something to do
  // (nothing posted, no timer due): `step` does one small piece (a few milliseconds at most) and
  // returns whether more is left. Replaces earlier idle work; null drops it. Main thread only.
  void setIdleWork(std::function<bool()> step);
  // Runs one step of the idle work, for a host that waits outside the loop; false when there is
  // none left.
  bool runIdleStep();

  bool isMainThread() const;
  // Makes the calling thread the main thread (a test fixture or the app's main()).
  void adoptCurrentThread();
  // Drops every posted block and timer (between tests).
  void reset();

 private:
  NSRunLoop();
  bool drainPosted();
  bool fireDueTimers();
  void wait(double maxWait);
  // Calls the wake-up when work came from another thread.
  void wakeFromOtherThread();

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Block> posted_;
  std::map<std::pair<double, TimerId>, Block> timers_;
  std::map<TimerId, double> timerTimes_;
  TimerId nextTimerId_ = 1;
  std::shared_ptr<Clock> clock_;
  std::thread::id mainThread_;
  bool stopped_ = false;
  std::mutex wakeMutex_;
  std::function<void()> wake_;
  // Touched on the main thread only.
  std::function<bool()> idle_;
};

// The main queue and delays on it, in the phone platform's words.
void dispatch_async_main(NSRunLoop::Block block);
NSRunLoop::TimerId dispatch_after(double seconds, NSRunLoop::Block block);
