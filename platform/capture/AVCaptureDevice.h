#pragma once
// The camera stand-in: one rear camera with a torch, present or absent. Its pictures are image
// files (PNG): those a test queues are taken first, each once; then, while none is queued, the
// files named by the setting "camera.frames" (one path or a list) in turn.
// Settings: "camera.present" (default true), "camera.openError" (an error text makes opening
// the camera fail), "camera.frameInterval" (seconds between pictures, default 0.1).
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

inline const std::string AVMediaTypeVideo = "vide";
inline const std::string AVMediaTypeAudio = "soun";

enum AVCaptureTorchMode { AVCaptureTorchModeOff = 0, AVCaptureTorchModeOn = 1, AVCaptureTorchModeAuto = 2 };
enum AVCaptureDevicePosition {
  AVCaptureDevicePositionUnspecified = 0,
  AVCaptureDevicePositionBack = 1,
  AVCaptureDevicePositionFront = 2,
};

class AVCaptureDevice : public std::enable_shared_from_this<AVCaptureDevice> {
 public:
  // The camera for video, or null when there is none (or another media type is asked for).
  static std::shared_ptr<AVCaptureDevice> defaultDeviceWithMediaType(const std::string& mediaType);
  static std::vector<std::shared_ptr<AVCaptureDevice>> devicesWithMediaType(const std::string& mediaType);

  // What a test (or the settings) makes of the camera. Overrides win over the settings;
  // resetStandIn() returns to the settings and drops queued pictures.
  static void setCameraPresent(bool present);
  static bool cameraPresent();
  static void setOpenError(const std::string& error);  // "" opens fine
  static std::string openError();
  static void queueFrameFromFile(const std::string& path);
  static std::size_t queuedFrameCount();
  static void resetStandIn();
  // The next picture for a running session (queued first, then the setting's files).
  static std::optional<std::string> nextFramePath();
  static double frameInterval();

  std::string uniqueID() const { return "kp-rear-camera"; }
  std::string localizedName() const { return "Back Camera"; }
  AVCaptureDevicePosition position() const { return AVCaptureDevicePositionBack; }
  bool hasMediaType(const std::string& mediaType) const { return mediaType == AVMediaTypeVideo; }

  bool hasTorch() const { return true; }
  bool isTorchAvailable() const { return true; }
  bool isTorchModeSupported(AVCaptureTorchMode mode) const { return mode >= AVCaptureTorchModeOff && mode <= AVCaptureTorchModeAuto; }
  bool lockForConfiguration(std::string* error = nullptr);
  void unlockForConfiguration();
  bool isLockedForConfiguration() const;
  AVCaptureTorchMode torchMode() const;
  // Only while the configuration is locked; otherwise the change is refused and logged.
  void setTorchMode(AVCaptureTorchMode mode);
  bool isTorchActive() const;

 private:
  AVCaptureDevice() = default;
  mutable std::mutex mutex_;
  bool locked_ = false;
  AVCaptureTorchMode torchMode_ = AVCaptureTorchModeOff;
};
