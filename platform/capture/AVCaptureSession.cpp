/*
 * Keeps inputs, outputs and preview blocks under one mutex and runs a capture loop on its own
 * thread from startRunning until stopRunning. Adding an input or output, or removing an input,
 * works out again whether any input has a video device and tells every output through setAttached.
 * Each turn of the loop copies the lists under the lock and reads the next picture file. It hands
 * the picture to the outputs on this thread and to the previews on the main queue, then waits one
 * frame interval or until stopped.
 */
#include "AVCaptureSession.h"

#include <algorithm>
#include <chrono>

#include "AVCaptureDevice.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"

// The thread captures this, so it has to be stopped and joined before the members it uses are
// destroyed.
AVCaptureSession::~AVCaptureSession() { stopRunning(); }

bool AVCaptureSession::canAddInput(const std::shared_ptr<AVCaptureInput>& input) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Null inputs and inputs already added are refused, so each input appears at most once.
  return input && std::find(inputs_.begin(), inputs_.end(), input) == inputs_.end();
}

void AVCaptureSession::addInput(std::shared_ptr<AVCaptureInput> input) {
  if (!canAddInput(input)) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inputs_.push_back(std::move(input));
  }
  // Runs after the lock is released, because it calls into the outputs.
  updateAttachment();
}

void AVCaptureSession::removeInput(const std::shared_ptr<AVCaptureInput>& input) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inputs_.erase(std::remove(inputs_.begin(), inputs_.end(), input), inputs_.end());
  }
  updateAttachment();
}

bool AVCaptureSession::canAddOutput(const std::shared_ptr<AVCaptureOutput>& output) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void AVCaptureSession::addOutput(std::shared_ptr<AVCaptureOutput> output) {
  if (!canAddOutput(output)) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outputs_.push_back(std::move(output));
  }
  updateAttachment();
}

void AVCaptureSession::removeOutput(const std::shared_ptr<AVCaptureOutput>& output) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outputs_.erase(std::remove(outputs_.begin(), outputs_.end(), output), outputs_.end());
  }
  // The removed output is told directly, because updateAttachment only visits outputs still in the
  // list.
  if (output) output->setAttached(false);
}

void AVCaptureSession::updateAttachment() {
  std::vector<std::shared_ptr<AVCaptureOutput>> outputs;
  bool hasCamera = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outputs = outputs_;
    for (const auto& in : inputs_) hasCamera = hasCamera || (in->device() && in->device()->hasMediaType(AVMediaTypeVideo));
  }
  // setAttached is called on the copy, outside the lock.
  for (const auto& out : outputs) out->setAttached(hasCamera);
}

std::vector<std::shared_ptr<AVCaptureInput>> AVCaptureSession::inputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inputs_;
}

std::vector<std::shared_ptr<AVCaptureOutput>> AVCaptureSession::outputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return outputs_;
}

void AVCaptureSession::startRunning() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_) return;
  // A thread that stopped on its own is joined first, because assigning over a joinable
  // std::thread calls std::terminate.
  if (thread_.joinable()) thread_.join();
  running_ = true;
  thread_ = std::thread([this] { run(); });
}

void AVCaptureSession::stopRunning() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  cv_.notify_all();
  // A join from the session's own thread, such as an output stopping the session in captureFrame,
  // would wait on itself; that thread is instead joined by the next startRunning.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool AVCaptureSession::isRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

int AVCaptureSession::framesDelivered() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

void AVCaptureSession::addPreview(std::function<void(const std::shared_ptr<const PixelImage>&)> block) {
  std::lock_guard<std::mutex> lock(mutex_);
  previews_.push_back(std::move(block));
}

void AVCaptureSession::run() {
  // The interval is read once per start, so a changed setting takes effect from the next
  // startRunning.
  const auto interval = std::chrono::duration<double>(AVCaptureDevice::frameInterval());
  for (;;) {
    std::vector<std::shared_ptr<AVCaptureOutput>> outputs;
    std::vector<std::function<void(const std::shared_ptr<const PixelImage>&)>> previews;
    bool hasCamera = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!running_) return;
      outputs = outputs_;
      previews = previews_;
      // Unlike updateAttachment, any input with a device counts here, whatever its media type.
      for (const auto& in : inputs_) hasCamera = hasCamera || in->device() != nullptr;
    }
    // No picture is taken when nobody would receive it, so queued test pictures stay queued.
    if (hasCamera && (!outputs.empty() || !previews.empty())) {
      if (auto path = AVCaptureDevice::nextFramePath()) {
        if (auto image = PixelImage::readPNG(*path)) {
          auto frame = std::make_shared<const PixelImage>(std::move(*image));
          for (const auto& out : outputs) out->captureFrame(frame);
          // Every output and preview gets the same shared frame object; each preview runs in its
          // own main-queue block.
          for (const auto& preview : previews) dispatch_async_main([preview, frame] { preview(frame); });
          std::lock_guard<std::mutex> lock(mutex_);
          // Counts only pictures that were read and handed out.
          ++frames_;
        } else {
          // An unreadable file is logged and not counted, and the loop goes on with the next
          // interval.
          NSLog("camera picture unreadable: " + *path);
        }
      }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns early once stopRunning clears running_ and notifies; at 0.1 seconds this gives at
    // most ten pictures a second, fewer when decoding is slow.
    cv_.wait_for(lock, interval, [this] { return !running_; });
    if (!running_) return;
  }
}
