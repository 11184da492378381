#pragma once
// A layer that shows what a capture session's camera sees: each picture the session takes
// becomes the layer's contents (on the main queue), drawn with the layer's video gravity.
#include <memory>
#include <string>

#include "quartz/CALayer.h"

class AVCaptureSession;
class PixelImage;

inline const std::string AVLayerVideoGravityResize = "AVLayerVideoGravityResize";
inline const std::string AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline const std::string AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

class AVCaptureVideoPreviewLayer : public CALayer {
 public:
  static std::shared_ptr<AVCaptureVideoPreviewLayer> layerWithSession(const std::shared_ptr<AVCaptureSession>& session);
  OBJECT_CLASS(AVCaptureVideoPreviewLayer)

  std::shared_ptr<AVCaptureSession> session() const { return session_; }
  const std::string& videoGravity() const { return videoGravity_; }
  void setVideoGravity(const std::string& gravity);
  // Pictures shown so far.
  int framesShown() const { return framesShown_; }

  // Main thread: shows a picture.
  void showFrame(const PixelImage& frame);

 private:
  std::shared_ptr<AVCaptureSession> session_;
  std::string videoGravity_ = AVLayerVideoGravityResizeAspect;
  int framesShown_ = 0;
};
