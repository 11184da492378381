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
    if (!queue_ || delegate_.expired() || types_.empty()) return;
    queue = queue_;
    types = types_;
    roi = rectOfInterest_;
  }
  std::weak_ptr<AVCaptureOutput> weakSelf = weak_from_this();
  queue->async([weakSelf, frame, types, roi] {
    auto self = std::static_pointer_cast<AVCaptureMetadataOutput>(weakSelf.lock());
    if (!self) return;
    auto codes = CodeReader::read(*frame, types, roi);
    if (codes.empty()) return;
    std::shared_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      delegate = self->delegate_.lock();
    }
    if (!delegate) return;
    std::vector<std::shared_ptr<AVMetadataObject>> objects(codes.begin(), codes.end());
    delegate->captureOutput_didOutputMetadataObjects(*self, objects, self->connection());
    // The last references to main-thread objects go back to the main queue.
    dispatch_async_main([delegate = std::move(delegate), self = std::move(self)] {});
  });
}
