/*
 * Holds process-wide camera state in one StandIn: whether a camera exists, an open error, a queue
 * of frame file paths and a single shared device. Values set through the static setters win;
 * otherwise they come from the Settings keys "camera.present", "camera.openError", "camera.frames"
 * and "camera.frameInterval". Frames come first from the queue, then cycle through the settings
 * list. Each device guards its configuration lock and torch mode with its own mutex, and the torch
 * changes only while the device is locked. resetStandIn drops the overrides and returns the device
 * to unlocked with the torch off.
 */
#include "AVCaptureDevice.h"

#include <deque>

#include "foundation/Log.h"
#include "foundation/Settings.h"

namespace {
struct StandIn {
  std::mutex mutex;
  std::optional<bool> present;
  std::optional<std::string> openError;
  std::deque<std::string> queued;
  std::size_t settingIndex = 0;
  std::shared_ptr<AVCaptureDevice> device;
};
StandIn& standIn() {
  // Allocated once and never deleted, so it is never destroyed and stays usable while other
  // statics are torn down.
  static auto* s = new StandIn();
  return *s;
}
}  // namespace

std::shared_ptr<AVCaptureDevice> AVCaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
  // cameraPresent takes the same non-recursive mutex, so it must run before the lock below is
  // held.
  if (mediaType != AVMediaTypeVideo || !cameraPresent()) return nullptr;
  auto& s = standIn();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Created on first request and then reused, so every caller and devicesWithMediaType share one
  // device.
  if (!s.device) s.device = std::shared_ptr<AVCaptureDevice>(new AVCaptureDevice());
  return s.device;
}

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::devicesWithMediaType(const std::string& mediaType) {
  auto device = defaultDeviceWithMediaType(mediaType);
  if (!device) return {};
  return {device};
}

void AVCaptureDevice::setCameraPresent(bool present) {
  auto& s = standIn();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.present = present;
}

bool AVCaptureDevice::cameraPresent() {
  auto& s = standIn();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.present) return *s.present;
  }
  Value v = Settings::shared().value("camera.present");
  // With neither an override nor a setting, a camera counts as present.
  return v.is_null() ? true : boolValue(v);
}

void AVCaptureDevice::setOpenError(const std::string& error) {
  auto& s = standIn();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.openError = error;
}

std::string AVCaptureDevice::openError() {
  auto& s = standIn();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.openError) return *s.openError;
  }
  return Settings::shared().string("camera.openError");
}

void AVCaptureDevice::queueFrameFromFile(const std::string& path) {
  auto& s = standIn();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.queued.push_back(path);
}

std::size_t AVCaptureDevice::queuedFrameCount() {
  auto& s = standIn();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.queued.size();
}

void AVCaptureDevice::resetStandIn() {
  auto& s = standIn();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.present.reset();
  s.openError.reset();
  s.queued.clear();
  s.settingIndex = 0;
  if (s.device) {
    // The order is the StandIn mutex, then the device's mutex; the device's own methods take only
    // its mutex.
    std::lock_guard<std::mutex> deviceLock(s.device->mutex_);
    s.device->locked_ = false;
    s.device->torchMode_ = AVCaptureTorchModeOff;
  }
}

std::optional<std::string> AVCaptureDevice::nextFramePath() {
  auto& s = standIn();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Queued paths are used once each, oldest first.
    if (!s.queued.empty()) {
      std::string path = s.queued.front();
      s.queued.pop_front();
      return path;
    }
  }
  Value frames = Settings::shared().value("camera.frames");
  std::vector<std::string> paths;
  // A single string counts as a one-path list.
  if (frames.is_string()) paths.push_back(frames.get<std::string>());
  if (frames.is_array()) {
    for (const auto& f : frames) {
      if (f.is_string()) paths.push_back(f.get<std::string>());
    }
  }
  if (paths.empty()) return std::nullopt;
  std::lock_guard<std::mutex> lock(s.mutex);
  // The index only grows until a reset, and the modulo keeps it in range even if the list changes;
  // with ["a","b"] the calls return a, b, a.
  return paths[s.settingIndex++ % paths.size()];
}

double AVCaptureDevice::frameInterval() {
  Value v = Settings::shared().value("camera.frameInterval");
  double interval = v.is_number() ? v.get<double>() : 0.1;
  // A missing, non-numeric, zero or negative value gives 0.1 seconds.
  return interval > 0 ? interval : 0.1;
}

bool AVCaptureDevice::lockForConfiguration(std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Locking always succeeds, so any error text passed in comes back empty.
  if (error) error->clear();
  locked_ = true;
  return true;
}

void AVCaptureDevice::unlockForConfiguration() {
  std::lock_guard<std::mutex> lock(mutex_);
  locked_ = false;
}

bool AVCaptureDevice::isLockedForConfiguration() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return locked_;
}

AVCaptureTorchMode AVCaptureDevice::torchMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return torchMode_;
}

void AVCaptureDevice::setTorchMode(AVCaptureTorchMode mode) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Outside lockForConfiguration the change is dropped and only logged.
    if (locked_) {
      torchMode_ = mode;
      return;
    }
  }
  NSLog("torch mode not changed: the camera's configuration is not locked");
}

bool AVCaptureDevice::isTorchActive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only On counts as active, so Auto reads as inactive.
  return torchMode_ == AVCaptureTorchModeOn;
}
