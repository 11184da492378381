#pragma once
// A camera screen that reads one bar code or QR code inside its scan frame and shows the text
// in an alert ("扫描结果：..."); reading stops while the alert is up and goes on after "Sure". A
// line moves up and down the frame. The views and the capture pipeline are made once; the line
// and the camera stop when the screen leaves and start again when it comes back.
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/AVCaptureMetadataOutput.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIViewController.h"

class AVCaptureDevice;
class AVCaptureDeviceInput;
class AVCaptureSession;
class AVCaptureVideoPreviewLayer;
class NSTimer;
class UIImageView;

class ScanningViewController : public UIViewController,
                               public AVCaptureMetadataOutputObjectsDelegate,
                               public UIAlertViewDelegate {
 public:
  OBJECT_CLASS(ScanningViewController)
  ~ScanningViewController() override;

  std::shared_ptr<AVCaptureDevice> device;
  std::shared_ptr<AVCaptureDeviceInput> input;
  std::shared_ptr<AVCaptureMetadataOutput> output;
  std::shared_ptr<AVCaptureSession> session;
  std::shared_ptr<AVCaptureVideoPreviewLayer> preview;
  std::shared_ptr<UIImageView> imageView;
  std::shared_ptr<UIImageView> line;
  std::shared_ptr<NSTimer> timer;
  std::int32_t num = 0;
  bool upOrdown = false;
  std::vector<std::shared_ptr<UIView>> shades;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setupCamera();
  void animation1();
  void startTimer();
  // Camera queue; the result is shown on the main thread.
  void captureOutput_didOutputMetadataObjects(AVCaptureOutput& output,
                                             const std::vector<std::shared_ptr<AVMetadataObject>>& objects,
                                             AVCaptureConnection* connection) override;
  void showResult(const std::string& text);
  void alertView_clickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

  // The scan frame's side for a view whose centre is at x.
  static double frameSide(double centreX) { return centreX + 30; }

 private:
  bool showing_ = false;
};
