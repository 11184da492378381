#include "AVCaptureDeviceInput.h"

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(
    const std::shared_ptr<AVCaptureDevice>& device, std::string* error) {
  if (!device) {
    if (error) *error = "cannot record: no camera";
    return nullptr;
  }
  std::string reason = AVCaptureDevice::openError();
  if (!reason.empty()) {
    if (error) *error = "cannot open the camera: " + reason;
    return nullptr;
  }
  // Clearing it means a reused string keeps no reason from an earlier failed call.
  if (error) error->clear();
  return std::make_shared<AVCaptureDeviceInput>(device);
}
