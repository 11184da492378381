#pragma once
// Up to `limit` threads that run the jobs given to them, in order. A thread is started only when
// a job finds every started one busy, so a server that is mostly idle (a test's) keeps a handful;
// threads are not ended before the pool is. Which connection gets a worker, and when, is the
// poller's and the address shares' to decide, not the pool's.
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool : public httplib::TaskQueue {
 public:
  explicit WorkerPool(std::size_t limit) : limit_(limit) {}
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool() override = default;

  void enqueue(std::function<void()> fn) override;
  // Runs the jobs still queued, then joins every thread.
  void shutdown() override;

 private:
  void work();

  const std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable cond_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};
