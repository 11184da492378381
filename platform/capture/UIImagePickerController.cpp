#include "UIImagePickerController.h"

#include "AVCaptureDevice.h"

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type) {
  if (type == UIImagePickerControllerSourceTypeCamera) return AVCaptureDevice::cameraPresent();
  return true;
}

bool UIImagePickerController::isCameraDeviceAvailable(UIImagePickerControllerCameraDevice device) {
  // The stand-in has a rear camera only.
  return device == UIImagePickerControllerCameraDeviceRear && AVCaptureDevice::cameraPresent();
}
