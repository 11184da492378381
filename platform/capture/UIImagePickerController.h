#pragma once
// The questions screens ask before they use the camera, answered by the camera stand-in.
enum UIImagePickerControllerSourceType {
  UIImagePickerControllerSourceTypePhotoLibrary = 0,
  UIImagePickerControllerSourceTypeCamera = 1,
  UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};
enum UIImagePickerControllerCameraDevice {
  UIImagePickerControllerCameraDeviceRear = 0,
  UIImagePickerControllerCameraDeviceFront = 1,
};

class UIImagePickerController {
 public:
  static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);
  static bool isCameraDeviceAvailable(UIImagePickerControllerCameraDevice device);
};
