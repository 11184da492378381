#pragma once
// Something a capture session takes pictures from.
#include <memory>

class AVCaptureDevice;

class AVCaptureInput {
 public:
  virtual ~AVCaptureInput() = default;
  virtual std::shared_ptr<AVCaptureDevice> device() const = 0;
};
