#pragma once
// Reads codes in the session's pictures. Each picture is decoded on the delegate's queue,
// limited to `metadataObjectTypes` and to `rectOfInterest` (normalised picture coordinates,
// origin top left; the whole picture by default); when something is found the delegate is told
// on that queue. The delegate is held weakly; the strong reference taken for the call is let
// go on the main queue, so a screen acting as delegate is never destroyed on the camera queue.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AVCaptureOutput.h"
#include "AVMetadataObject.h"
#include "foundation/DispatchQueue.h"
#include "quartz/CGGeometry.h"

class AVCaptureMetadataOutputObjectsDelegate {
 public:
  virtual ~AVCaptureMetadataOutputObjectsDelegate() = default;
  virtual void captureOutput_didOutputMetadataObjects(AVCaptureOutput& output,
                                                     const std::vector<std::shared_ptr<AVMetadataObject>>& objects,
                                                     AVCaptureConnection* connection) = 0;
};

class AVCaptureMetadataOutput : public AVCaptureOutput {
 public:
  static std::shared_ptr<AVCaptureMetadataOutput> make() { return std::make_shared<AVCaptureMetadataOutput>(); }

  void setMetadataObjectsDelegate(std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate,
                                  std::shared_ptr<DispatchQueue> queue);
  std::shared_ptr<DispatchQueue> metadataObjectsCallbackQueue() const;

  // Types the output can report: the four code types once it is in a session with a camera
  // input, none before.
  std::vector<std::string> availableMetadataObjectTypes() const;
  std::vector<std::string> metadataObjectTypes() const;
  // Types it cannot report are left out (and logged).
  void setMetadataObjectTypes(const std::vector<std::string>& types);
  CGRect rectOfInterest() const;
  void setRectOfInterest(CGRect rect);

 protected:
  void captureFrame(const std::shared_ptr<const PixelImage>& frame) override;
  void setAttached(bool attached) override;

 private:
  mutable std::mutex mutex_;
  std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate_;
  std::shared_ptr<DispatchQueue> queue_;
  std::vector<std::string> types_;
  CGRect rectOfInterest_ = CGRectMake(0, 0, 1, 1);
  bool attached_ = false;
};
