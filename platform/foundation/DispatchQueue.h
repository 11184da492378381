#pragma once
// Background queues: the global queue is a small thread pool, a named serial queue one worker.
// Results go back to the main thread with dispatch_async_main().
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
 public:
  using Block = std::function<void()>;

  // The default-priority global queue (concurrent).
  static std::shared_ptr<DispatchQueue> global();
  // A new serial queue with a label; work runs in order on one thread.
  static std::shared_ptr<DispatchQueue> serial(const std::string& label);

  ~DispatchQueue();
  void async(Block block);
  const std::string& label() const { return label_; }
  bool isSerial() const { return workerCount_ == 1; }
  // Blocks the caller until every block queued so far has run (tests).
  void waitIdle();
  // Whether the calling thread is one of this queue's workers.
  bool isCurrent() const;

 private:
  // What the workers use, shared with them: a queue released by the last block it runs is
  // destroyed on its own worker, which then still needs the lock and the list to finish.
  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    std::condition_variable idleCv;
    std::deque<Block> blocks;
    int running = 0;
    bool stopping = false;
  };

  DispatchQueue(std::string label, int workers);
  static void work(const std::shared_ptr<State>& state);

  std::string label_;
  int workerCount_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::vector<std::thread> workers_;
};

void dispatch_async(const std::shared_ptr<DispatchQueue>& queue, DispatchQueue::Block block);
