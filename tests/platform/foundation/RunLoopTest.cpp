/*
 * Drives the main run loop and dispatch queues under the fixture's clock. `advance` moves that
 * clock so due timers fire, and a run-loop turn runs only the blocks posted before it began. Idle
 * work fills turns that have nothing else due, and blocks sent to worker queues come back to the
 * main thread. Where other threads are involved, `waitIdle` or `runUntil` waits for them before
 * results are read.
 */
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "foundation/DispatchQueue.h"
#include "foundation/DispatchSourceTimer.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSTimer.h"
#include "support/TestEnv.h"

namespace {

class RunLoopTest : public KpTest {};

TEST_F(RunLoopTest, TimersFireInClockOrderWithPostedBlocksBetween) {
  std::vector<std::string> order;
  dispatch_after(0.7, [&] { order.push_back("0.7"); });
  dispatch_after(0.2, [&] {
    order.push_back("0.2");
    dispatch_async_main([&] { order.push_back("posted by 0.2"); });
  });
  dispatch_after(0.2, [&] { order.push_back("0.2 second"); });
  // Cancelled before any time passes, so "cancelled" must never appear even though 0.3 falls
  // inside the 0.5 advanced below.
  auto cancelled = dispatch_after(0.3, [&] { order.push_back("cancelled"); });
  NSRunLoop::main().cancelTimer(cancelled);
  // 0.5 covers both 0.2 timers but not 0.7, which needs 0.2 more; the block posted by the first
  // 0.2 timer runs before the second timer due at the same date.
  advance(0.5);
  EXPECT_EQ(order, (std::vector<std::string>{"0.2", "posted by 0.2", "0.2 second"}));
  advance(0.2);
  EXPECT_EQ(order.back(), "0.7");
}

// A turn runs what was posted before it began: what those blocks post runs in the next turn, so a
// window draws between a reply and the work it sets off. Nothing is lost or reordered.
TEST_F(RunLoopTest, ATurnRunsWhatWasPostedBeforeItBegan) {
  auto& loop = NSRunLoop::main();
  std::vector<std::string> order;
  dispatch_async_main([&] {
    order.push_back("a");
    dispatch_async_main([&] {
      order.push_back("posted by a");
      dispatch_async_main([&] { order.push_back("posted by that"); });
    });
  });
  dispatch_async_main([&] { order.push_back("b"); });
  // This turn runs "a" and "b", both posted before it began; what "a" posted waits for the next
  // turn.
  EXPECT_TRUE(loop.runOnce(0));
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(loop.hasPostedWork());
  EXPECT_TRUE(loop.runOnce(0));
  EXPECT_EQ(order.back(), "posted by a");
  loop.runUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "posted by a", "posted by that"}));
  // runOnce reports false when a turn found no posted work to run.
  EXPECT_FALSE(loop.runOnce(0));
}

// Idle work goes a step at a time where the loop would wait, and never ahead of posted work.
TEST_F(RunLoopTest, IdleWorkRunsAStepAtATimeWhileNothingElseIsDue) {
  auto& loop = NSRunLoop::main();
  std::vector<std::string> order;
  int left = 3;
  loop.setIdleWork([&] {
    order.push_back("idle " + std::to_string(left));
    // The return value says whether more idle work remains: left goes 3, 2, 1, and the third step
    // answers false.
    return --left > 0;
  });
  dispatch_async_main([&] { order.push_back("posted"); });
  EXPECT_TRUE(loop.runOnce(1));
  EXPECT_EQ(order, (std::vector<std::string>{"posted"}));
  // A turn with nothing posted runs one idle step, yet runOnce still reports false, so an idle
  // step does not count as posted work.
  EXPECT_FALSE(loop.runOnce(1));
  EXPECT_EQ(order.back(), "idle 3");
  dispatch_async_main([&] { order.push_back("posted again"); });
  loop.runOnce(1);
  EXPECT_EQ(order.back(), "posted again");
  loop.runOnce(1);
  loop.runOnce(1);
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "idle 3", "posted again", "idle 2", "idle 1"}));
  // runIdleStep reports false once the idle work has answered false.
  EXPECT_FALSE(loop.runIdleStep());
}

TEST_F(RunLoopTest, RepeatingTimerKeepsCadenceUntilInvalidated) {
  int fired = 0;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer& t) {
    // Invalidating from inside its own block on the third firing; without it, advance(10) would
    // fire it about ten times.
    if (++fired == 3) t.invalidate();
  });
  advance(0.5);
  EXPECT_EQ(fired, 0);
  advance(10);
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, PausedTimerFiresAfterItsNewDate) {
  int fired = 0;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer&) { ++fired; });
  timer->setFireDate(NSTimer::distantFuture());
  advance(5);
  EXPECT_EQ(fired, 0);
  // With the 1.0 interval, the new date now + 1 gives firings at +1 and +2 within the 2.5
  // advanced: two.
  timer->setFireDate(NSRunLoop::main().now() + 1);
  advance(2.5);
  EXPECT_EQ(fired, 2);
  timer->invalidate();
}

TEST_F(RunLoopTest, WorkerResultsComeBackToTheMainThread) {
  std::atomic<bool> onMain{true};
  int done = 0;
  for (int i = 0; i < 8; ++i) {
    dispatch_async(DispatchQueue::global(), [&] {
      dispatch_async_main([&] {
        // Any one of the 8 blocks running off the main thread turns this false for good.
        onMain = onMain && NSRunLoop::main().isMainThread();
        ++done;
      });
    });
  }
  // Turns the main loop until all 8 replies have run; false means it gave up waiting.
  ASSERT_TRUE(runUntil([&] { return done == 8; }));
  EXPECT_TRUE(onMain);
}

TEST_F(RunLoopTest, SerialQueueKeepsOrder) {
  auto queue = DispatchQueue::serial("ScanQRCodeQueue");
  std::vector<int> seen;
  // i is captured by value so each block pushes its own index; seen is written without a lock
  // because a serial queue runs one block at a time.
  for (int i = 0; i < 50; ++i) queue->async([&seen, i] { seen.push_back(i); });
  queue->waitIdle();
  ASSERT_EQ(seen.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(RunLoopTest, TimerBlockKeepsItsCapturesAfterInvalidatingItsTimer) {
  auto payload = std::make_shared<std::string>("still here");
  std::string seen;
  // payload is copied into the block, so after the reset below the block holds the only reference,
  // and invalidating inside the block must not drop those captures before seen is read.
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [payload, &seen](NSTimer& t) {
    t.invalidate();
    seen = *payload;
  });
  payload.reset();
  advance(1.5);
  EXPECT_EQ(seen, "still here");
  EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, SerialQueueReleasedByItsOwnLastBlockFinishesCleanly) {
  std::atomic<bool> ran{false};
  std::atomic<bool> after{false};
  std::promise<void> released;
  {
    auto queue = DispatchQueue::serial("released.from.inside");
    // Once the caller has let go, the queue's only owner is the block it runs: dropping the block
    // destroys the queue on its own worker.
    queue->async([queue, &ran, done = released.get_future().share()] {
      done.wait();
      ran = true;
    });
    queue.reset();
    released.set_value();
  }
  ASSERT_TRUE(runUntil([&] { return ran.load(); }));
  // Another queue's worker runs after the destroyed one's has gone back to its loop.
  auto other = DispatchQueue::serial("other");
  other->async([&after] { after = true; });
  other->waitIdle();
  EXPECT_TRUE(after);
}

TEST_F(RunLoopTest, DispatchTimerSourceRunsHandlerOnItsQueue) {
  std::atomic<int> ticks{0};
  auto source = DispatchSourceTimer::create(DispatchQueue::global());
  // First firing at 0, then every 1.0.
  source->setTimer(0, 1.0);
  source->setEventHandler([&] { ++ticks; });
  source->resume();
  advance(2.5);  // fires at 0, 1 and 2
  // The handler runs on the global queue; waiting for it to go idle keeps ticks from being read
  // before the last tick lands.
  DispatchQueue::global()->waitIdle();
  EXPECT_EQ(ticks.load(), 3);
  source->cancel();
  // Three more seconds would add ticks if cancel had not stopped the source.
  advance(3);
  DispatchQueue::global()->waitIdle();
  EXPECT_EQ(ticks.load(), 3);
}

}  // namespace
