/*
 * Keeps the delegate, its queue, the wanted code types and the region of interest under one mutex.
 * The session calls captureFrame on its own thread; captureFrame copies those settings and hands
 * the decoding to the delegate's queue. Whether the session has a camera input is set through
 * setAttached, and that decides which types are offered as available. The delegate is told only
 * when codes are found and both the output and the delegate still exist.
 */
#include "AVCaptureMetadataOutput.h"

#include <algorithm>

#include "CodeReader.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"

void AVCaptureMetadataOutput::setMetadataObjectsDelegate(std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate,
                                                         std::shared_ptr<DispatchQueue> queue) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = std::move(delegate);
  queue_ = std::move(queue);
}

std::shared_ptr<DispatchQueue> AVCaptureMetadataOutput::metadataObjectsCallbackQueue() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_;
}

std::vector<std::string> AVCaptureMetadataOutput::availableMetadataObjectTypes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Until a session with a camera input sets attached_, no types are offered, although
  // setMetadataObjectTypes accepts supported types either way.
  if (!attached_) return {};
  return CodeReader::supportedTypes();
}

std::vector<std::string> AVCaptureMetadataOutput::metadataObjectTypes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return types_;
}

void AVCaptureMetadataOutput::setMetadataObjectTypes(const std::vector<std::string>& types) {
  const auto& supported = CodeReader::supportedTypes();
  std::vector<std::string> kept;
  // Unsupported types are dropped with a log line and repeats are dropped silently, so {QR,
  // "face", QR} keeps just {QR}.
  for (const auto& t : types) {
    if (std::find(supported.begin(), supported.end(), t) == supported.end()) {
      NSLog("metadata object type not available: " + t);
    } else if (std::find(kept.begin(), kept.end(), t) == kept.end()) {
      kept.push_back(t);
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  types_ = std::move(kept);
}

CGRect AVCaptureMetadataOutput::rectOfInterest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rectOfInterest_;
}

void AVCaptureMetadataOutput::setRectOfInterest(CGRect rect) {
  std::lock_guard<std::mutex> lock(mutex_);
  rectOfInterest_ = rect;
}

void AVCaptureMetadataOutput::setAttached(bool attached) {
  std::lock_guard<std::mutex> lock(mutex_);
  attached_ = attached;
}

void AVCaptureMetadataOutput::captureFrame(const std::shared_ptr<const PixelImage>& frame) {
  std::shared_ptr<DispatchQueue> queue;
  std::vector<std::string> types;
  CGRect roi;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without a queue, a living delegate or at least one type, the picture is dropped here and
    // never queued.
    if (!queue_ || delegate_.expired() || types_.empty()) return;
    // The block works on copies of these values, so settings changed after the picture arrived do
    // not affect its decoding.
    queue = queue_;
    types = types_;
    roi = rectOfInterest_;
  }
  // Held weakly so queued blocks do not keep the output alive; if it is gone when the block runs,
  // the block returns at once.
  std::weak_ptr<AVCaptureOutput> weakSelf = weak_from_this();
  queue->async([weakSelf, frame, types, roi] {
    // The output owns this queue and the delegate may be a screen: whatever this block ends up
    // holding last is let go on the main queue, never on the queue's own worker.
    struct ReleaseOnMain {
      std::shared_ptr<AVCaptureMetadataOutput> output;
      std::shared_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate;
      ~ReleaseOnMain() {
        if (output || delegate) dispatch_async_main([o = std::move(output), d = std::move(delegate)] {});
      }
    } held;
    // The cast holds because weakSelf was taken from this object, which is an
    // AVCaptureMetadataOutput.
    held.output = std::static_pointer_cast<AVCaptureMetadataOutput>(weakSelf.lock());
    if (!held.output) return;
    auto codes = CodeReader::read(*frame, types, roi);
    // When nothing is found, the delegate is neither locked nor called.
    if (codes.empty()) return;
    {
      std::lock_guard<std::mutex> lock(held.output->mutex_);
      // The delegate is read again on the queue, so one replaced or released after the picture was
      // queued is seen here.
      held.delegate = held.output->delegate_.lock();
    }
    if (!held.delegate) return;
    // Converts to the base-class pointers that the delegate method takes.
    std::vector<std::shared_ptr<AVMetadataObject>> objects(codes.begin(), codes.end());
    held.delegate->captureOutput_didOutputMetadataObjects(*held.output, objects, held.output->connection());
  });
}
