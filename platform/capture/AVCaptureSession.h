#pragma once
// Runs the camera: while running, a thread of its own takes the camera's next picture every
// frame interval and hands it to each output. Stopping (or destroying) the session ends the
// thread; pictures already handed to an output's queue may still be decoded.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AVCaptureInput.h"
#include "AVCaptureOutput.h"

inline const std::string AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";
inline const std::string AVCaptureSessionPresetMedium = "AVCaptureSessionPresetMedium";
inline const std::string AVCaptureSessionPresetPhoto = "AVCaptureSessionPresetPhoto";

class AVCaptureSession : public std::enable_shared_from_this<AVCaptureSession> {
 public:
  static std::shared_ptr<AVCaptureSession> make() { return std::make_shared<AVCaptureSession>(); }
  AVCaptureSession() = default;
  ~AVCaptureSession();
  AVCaptureSession(const AVCaptureSession&) = delete;
  AVCaptureSession& operator=(const AVCaptureSession&) = delete;

  std::string sessionPreset = AVCaptureSessionPresetHigh;

  bool canAddInput(const std::shared_ptr<AVCaptureInput>& input) const;
  void addInput(std::shared_ptr<AVCaptureInput> input);
  void removeInput(const std::shared_ptr<AVCaptureInput>& input);
  bool canAddOutput(const std::shared_ptr<AVCaptureOutput>& output) const;
  void addOutput(std::shared_ptr<AVCaptureOutput> output);
  void removeOutput(const std::shared_ptr<AVCaptureOutput>& output);
  std::vector<std::shared_ptr<AVCaptureInput>> inputs() const;
  std::vector<std::shared_ptr<AVCaptureOutput>> outputs() const;

  void startRunning();
  void stopRunning();
  bool isRunning() const;
  // Pictures taken so far (tests).
  int framesDelivered() const;
  // A block told of each picture on the main queue (preview layers; hold the owner weakly).
  void addPreview(std::function<void(const std::shared_ptr<const PixelImage>&)> block);

 private:
  void run();
  void updateAttachment();

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::shared_ptr<AVCaptureInput>> inputs_;
  std::vector<std::shared_ptr<AVCaptureOutput>> outputs_;
  std::vector<std::function<void(const std::shared_ptr<const PixelImage>&)>> previews_;
  bool running_ = false;
  int frames_ = 0;
  std::thread thread_;
};
