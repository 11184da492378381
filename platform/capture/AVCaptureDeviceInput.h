#pragma once
// The camera opened as a session input. Opening fails (null, with the reason in `error`) when
// there is no camera or the camera cannot be opened (no permission, busy).
#include <memory>
#include <string>

#include "AVCaptureDevice.h"
#include "AVCaptureInput.h"

class AVCaptureDeviceInput : public AVCaptureInput {
 public:
  static std::shared_ptr<AVCaptureDeviceInput> deviceInputWithDevice(const std::shared_ptr<AVCaptureDevice>& device,
                                                                     std::string* error = nullptr);
  std::shared_ptr<AVCaptureDevice> device() const override { return device_; }

  explicit AVCaptureDeviceInput(std::shared_ptr<AVCaptureDevice> device) : device_(std::move(device)) {}

 private:
  std::shared_ptr<AVCaptureDevice> device_;
};
