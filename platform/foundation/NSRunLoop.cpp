/*
 * One process-wide loop. A mutex guards the posted queue, the timers and the clock, and a
 * condition variable wakes a waiting runOnce when work arrives, stop() is called or the clock
 * changes. Each turn runs the blocks posted before it began, then the due timers, draining posted
 * blocks after each timer. Only when nothing ran does the turn wait, or run an idle step instead,
 * and then try once more. Tests install a virtual clock and move it with advance().
 */
#include "NSRunLoop.h"

#include <chrono>
#include <vector>

NSRunLoop& NSRunLoop::main() {
  static NSRunLoop* loop = new NSRunLoop();
  return *loop;
}

// The thread that constructs the loop becomes the main thread; main() builds it on first use.
NSRunLoop::NSRunLoop() : clock_(std::make_shared<RealClock>()), mainThread_(std::this_thread::get_id()) {}

std::shared_ptr<Clock> NSRunLoop::setClock(std::shared_ptr<Clock> clock) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto old = clock_;
  // Null restores a real clock. Waiters are woken so that a pending wait recomputes its limit
  // against the new clock.
  clock_ = clock ? std::move(clock) : std::make_shared<RealClock>();
  cv_.notify_all();
  return old;
}

std::shared_ptr<Clock> NSRunLoop::clock() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clock_;
}

double NSRunLoop::now() const { return clock()->now(); }

std::shared_ptr<VirtualClock> NSRunLoop::virtualClock() const {
  return std::dynamic_pointer_cast<VirtualClock>(clock());
}

void NSRunLoop::post(Block block) {
  if (!block) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(block));
  }
  cv_.notify_all();
  wakeFromOtherThread();
}

NSRunLoop::TimerId NSRunLoop::addTimer(double delay, Block block) {
  if (delay < 0) delay = 0;
  return addTimerAt(now() + delay, std::move(block));
}

NSRunLoop::TimerId NSRunLoop::addTimerAt(double fireTime, Block block) {
  TimerId id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextTimerId_++;
    // Keying timers by (fire time, id) makes timers due at the same time fire in the order they
    // were added. timerTimes_ maps an id back to its key for cancelTimer.
    timers_.emplace(std::make_pair(fireTime, id), std::move(block));
    timerTimes_[id] = fireTime;
  }
  cv_.notify_all();
  wakeFromOtherThread();
  return id;
}

bool NSRunLoop::hasPostedWork() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !posted_.empty();
}

void NSRunLoop::setWakeUp(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(wakeMutex_);
  wake_ = std::move(wake);
}

void NSRunLoop::wakeFromOtherThread() {
  if (isMainThread()) return;
  std::lock_guard<std::mutex> lock(wakeMutex_);
  if (wake_) wake_();
}

void NSRunLoop::cancelTimer(TimerId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = timerTimes_.find(id);
  if (it == timerTimes_.end()) return;
  timers_.erase(std::make_pair(it->second, id));
  timerTimes_.erase(it);
}

bool NSRunLoop::hasTimer(TimerId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timerTimes_.count(id) != 0;
}

double NSRunLoop::nextTimerFireTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (timers_.empty()) return -1;
  return timers_.begin()->first.first;
}

bool NSRunLoop::drainPosted() {
  // The blocks posted before this turn: what they post in turn (a reply's screen asking its
  // next step, a reply that arrives meanwhile) runs in the next turn, after the window has drawn.
  std::size_t due = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The count is fixed up front, so a block that posts another block cannot keep this turn
    // running forever.
    due = posted_.size();
  }
  bool ran = false;
  for (; due > 0; --due) {
    Block block;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (posted_.empty()) break;
      block = std::move(posted_.front());
      posted_.pop_front();
    }
    block();
    ran = true;
  }
  return ran;
}

bool NSRunLoop::fireDueTimers() {
  bool ran = false;
  for (;;) {
    Block block;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (timers_.empty()) break;
      auto it = timers_.begin();
      // A timer is due once the clock reaches its time: a timer set for 5.0 fires when now() reads
      // 5.0.
      if (it->first.first > clock_->now()) break;
      block = std::move(it->second);
      // The entry is removed before its block runs, so inside the block hasTimer reports false and
      // cancelTimer on the block's own id does nothing.
      timerTimes_.erase(it->first.second);
      timers_.erase(it);
    }
    block();
    ran = true;
    // Blocks posted by a timer run before the next timer fires.
    drainPosted();
  }
  return ran;
}

void NSRunLoop::setIdleWork(std::function<bool()> step) { idle_ = std::move(step); }

bool NSRunLoop::runIdleStep() {
  if (!idle_) return false;
  // Idle work that reports nothing left is dropped. The return value true means a step ran.
  if (!idle_()) idle_ = nullptr;
  return true;
}

void NSRunLoop::wait(double maxWait) {
  if (maxWait <= 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  // The check happens under the same lock that post and stop take, and wait_for releases it
  // atomically, so a notify cannot slip in between the check and the wait.
  if (!posted_.empty() || stopped_) return;
  if (idle_ && isMainThread()) {
    // A step instead of the wait: the caller looks for work again right after it.
    lock.unlock();
    runIdleStep();
    return;
  }
  double limit = maxWait;
  // A virtual clock moves only through advance, so the wait is bounded by maxWait alone. With the
  // real clock, the wait also ends at the next timer's time.
  if (!timers_.empty() && !clock_->isVirtual()) {
    double untilTimer = timers_.begin()->first.first - clock_->now();
    if (untilTimer < limit) limit = untilTimer;
  }
  // An overdue timer makes the limit zero or less, and the caller then fires it without waiting.
  if (limit <= 0) return;
  cv_.wait_for(lock, std::chrono::duration<double>(limit));
}

bool NSRunLoop::runOnce(double maxWait) {
  bool ran = drainPosted();
  ran = fireDueTimers() || ran;
  if (!ran) {
    wait(maxWait);
    ran = drainPosted();
    ran = fireDueTimers() || ran;
  }
  return ran;
}

bool NSRunLoop::runUntil(const std::function<bool()>& predicate, double timeout) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  if (predicate()) return true;
  for (;;) {
    runOnce(0);
    if (predicate()) return true;
    auto left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    // Waits in slices of at most 0.05 s so the predicate is checked often; with 0.02 s left, the
    // loop waits only 0.02.
    runOnce(left < 0.05 ? left : 0.05);
    if (predicate()) return true;
  }
}

void NSRunLoop::runUntilIdle() {
  while (runOnce(0)) {
  }
}

void NSRunLoop::advance(double seconds) {
  auto vc = virtualClock();
  if (!vc) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The extra second in the timeout keeps runUntil from giving up before the deadline predicate
    // becomes true.
    runUntil([&] { return std::chrono::steady_clock::now() >= deadline; }, seconds + 1);
    return;
  }
  // Negative seconds move nothing. At 10 with timers at 11 and 13, advance(2) sets the clock to
  // 11, fires that timer, then ends at 12, leaving 13 pending.
  double target = vc->now() + (seconds > 0 ? seconds : 0);
  runUntilIdle();
  for (;;) {
    double next = nextTimerFireTime();
    if (next < 0 || next > target) break;
    // A timer that is already overdue fires without the clock being moved back.
    if (next > vc->now()) vc->set(next);
    runUntilIdle();
  }
  vc->set(target);
  runUntilIdle();
}

void NSRunLoop::run() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Because stopped_ is cleared here, a stop() issued before run() does not end it.
    stopped_ = false;
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopped_) break;
    }
    // stop() also notifies the wait, so a stop can end it before the half second is up.
    runOnce(0.5);
  }
}

void NSRunLoop::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  cv_.notify_all();
}

bool NSRunLoop::isMainThread() const { return std::this_thread::get_id() == mainThread_; }

void NSRunLoop::adoptCurrentThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  mainThread_ = std::this_thread::get_id();
}

void NSRunLoop::reset() {
  std::deque<Block> posted;
  std::map<std::pair<double, TimerId>, Block> timers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted.swap(posted_);
    timers.swap(timers_);
    timerTimes_.clear();
    stopped_ = false;
  }
  std::function<bool()> idle;
  // idle_ is swapped out as well, without the lock, since it is touched only on the main thread.
  idle.swap(idle_);
  // Destroyed outside the lock: captured objects may post or cancel in their destructors.
}

void dispatch_async_main(NSRunLoop::Block block) { NSRunLoop::main().post(std::move(block)); }

NSRunLoop::TimerId dispatch_after(double seconds, NSRunLoop::Block block) {
  // A negative delay is treated as zero by addTimer.
  return NSRunLoop::main().addTimer(seconds, std::move(block));
}
