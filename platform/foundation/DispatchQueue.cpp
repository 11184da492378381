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
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

DispatchQueue::~DispatchQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : workers_) {
    if (t.get_id() == std::this_thread::get_id()) t.detach();
    else if (t.joinable()) t.join();
  }
}

void DispatchQueue::async(Block block) {
  if (!block) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.push_back(std::move(block));
  }
  cv_.notify_one();
}

void DispatchQueue::work() {
  for (;;) {
    Block block;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      cv_.wait(lock, [&] { return stopping_ || !blocks_.empty(); });
      if (blocks_.empty()) return;
      block = std::move(blocks_.front());
      blocks_.pop_front();
      ++running_;
    }
    block();
    block = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --running_;
    }
    idleCv_.notify_all();
  }
}

void DispatchQueue::waitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idleCv_.wait(lock, [&] { return blocks_.empty() && running_ == 0; });
}

bool DispatchQueue::isCurrent() const {
  for (const auto& t : workers_) {
    if (t.get_id() == std::this_thread::get_id()) return true;
  }
  return false;
}

void dispatch_async(const std::shared_ptr<DispatchQueue>& queue, DispatchQueue::Block block) {
  if (queue) queue->async(std::move(block));
}
