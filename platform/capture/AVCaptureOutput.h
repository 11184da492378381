#pragma once
// Something a capture session hands its pictures to. Called on the session's own thread.
#include <memory>

#include "AVCaptureConnection.h"
#include "PixelImage.h"

class AVCaptureSession;

class AVCaptureOutput : public std::enable_shared_from_this<AVCaptureOutput> {
 public:
  virtual ~AVCaptureOutput() = default;
  AVCaptureConnection* connection() { return &connection_; }

 protected:
  friend class AVCaptureSession;
  // A new picture; called on the session's thread.
  virtual void captureFrame(const std::shared_ptr<const PixelImage>& frame) = 0;
  // Whether the session this output belongs to has a video input (set by the session).
  virtual void setAttached(bool attached) = 0;

 private:
  AVCaptureConnection connection_;
};
