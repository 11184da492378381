#include "AVCaptureDeviceInput.h"

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(
    const std::shared_ptr<AVCaptureDevice>& device, std::string* error) {
  if (!device) {
    if (error) *error = "Error Domain=AVFoundationErrorDomain Code=-11814 \"Cannot Record\" (no camera)";
    return nullptr;
  }
  std::string reason = AVCaptureDevice::openError();
  if (!reason.empty()) {
    if (error) *error = "Error Domain=AVFoundationErrorDomain Code=-11852 \"" + reason + "\"";
    return nullptr;
  }
  if (error) error->clear();
  return std::make_shared<AVCaptureDeviceInput>(device);
}
