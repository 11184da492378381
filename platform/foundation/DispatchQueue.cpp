/*
 * Runs blocks on worker threads that pull from a shared list. async appends under the mutex and
 * wakes one worker. Each worker waits, takes the front block, counts it as running while it
 * executes, then wakes waitIdle callers. The list, counters and condition variables live in a
 * State that each worker holds its own reference to. The destructor sets stopping and joins the
 * workers.
 */
#include "DispatchQueue.h"

std::shared_ptr<DispatchQueue> DispatchQueue::global() {
  // Lives for the whole process: its workers may still be finishing when statics are torn down.
  static auto* queue = new std::shared_ptr<DispatchQueue>(new DispatchQueue("kp.global.default", 4));
  return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::serial(const std::string& label) {
  return std::shared_ptr<DispatchQueue>(new DispatchQueue(label, 1));
}

DispatchQueue::DispatchQueue(std::string label, int workers) : label_(std::move(label)), workerCount_(workers) {
  // state_ is declared before workers_, so it exists when each lambda copies the pointer, and
  // State outlives this object while any worker runs.
  for (int i = 0; i < workers; ++i) workers_.emplace_back([state = state_] { work(state); });
}

DispatchQueue::~DispatchQueue() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  state_->cv.notify_all();
  for (auto& t : workers_) {
    // A queue whose last reference is released inside one of its own blocks is destroyed on that
    // worker, which cannot join itself. It is detached and finishes through its State copy.
    if (t.get_id() == std::this_thread::get_id()) t.detach();
    else if (t.joinable()) t.join();
  }
}

void DispatchQueue::async(Block block) {
  if (!block) return;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->blocks.push_back(std::move(block));
  }
  state_->cv.notify_one();
}

void DispatchQueue::work(const std::shared_ptr<State>& state) {
  for (;;) {
    Block block;
    {
      std::unique_lock<std::mutex> lock(state->mutex);
      state->cv.wait(lock, [&] { return state->stopping || !state->blocks.empty(); });
      // After stopping, workers still drain the queued blocks and return only once the list is
      // empty.
      if (state->blocks.empty()) return;
      block = std::move(state->blocks.front());
      state->blocks.pop_front();
      ++state->running;
    }
    block();
    // Releasing the block before taking the lock runs its captures' destructors outside the lock,
    // and those may destroy this queue.
    block = nullptr;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      --state->running;
    }
    state->idleCv.notify_all();
  }
}

void DispatchQueue::waitIdle() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  // Needs both an empty list and no running block; an empty list alone could return while a block
  // was still executing.
  state_->idleCv.wait(lock, [&] { return state_->blocks.empty() && state_->running == 0; });
}

bool DispatchQueue::isCurrent() const {
  for (const auto& t : workers_) {
    if (t.get_id() == std::this_thread::get_id()) return true;
  }
  return false;
}

void dispatch_async(const std::shared_ptr<DispatchQueue>& queue, DispatchQueue::Block block) {
  // A null queue drops the block.
  if (queue) queue->async(std::move(block));
}
