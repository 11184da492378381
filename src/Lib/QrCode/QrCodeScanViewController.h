#pragma once
// The modal QR scanner: it reads one QR code with the camera and hands its text to the
// delegate and then the block, on the main thread, then dismisses itself. It reports at most
// once per presentation; the back button reports nothing. Objects that are not QR codes, and
// codes without text, are passed over.
#include <functional>
#include <memory>
#include <string>

#include "capture/AVCaptureMetadataOutput.h"
#include "quartz/CGGeometry.h"
#include "uikit/UIViewController.h"

class AVCaptureSession;
class AVCaptureVideoPreviewLayer;
class UIButton;
class UIImage;
class UIImageView;
class UIView;

class QrCodeScanViewControllerDelegate {
 public:
  virtual ~QrCodeScanViewControllerDelegate() = default;
  virtual void sendResult(const std::string& result) = 0;
};

class QrCodeScanViewController : public UIViewController, public AVCaptureMetadataOutputObjectsDelegate {
 public:
  QrCodeScanViewController() = default;
  ~QrCodeScanViewController() override;
  OBJECT_CLASS(QrCodeScanViewController)
  static std::shared_ptr<QrCodeScanViewController> init() { return std::make_shared<QrCodeScanViewController>(); }

  std::function<void(const std::string&)> block;
  std::weak_ptr<QrCodeScanViewControllerDelegate> delegate;
  std::shared_ptr<UIView> sanFrameView;
  std::shared_ptr<UIButton> lightButton;
  std::shared_ptr<UIImageView> shineView;
  std::shared_ptr<AVCaptureSession> captureSession;
  std::shared_ptr<AVCaptureVideoPreviewLayer> videoPreviewLayer;

  void viewDidLoad() override;

  // Starts the camera; false (with a log line) when it cannot be opened.
  bool startReading();
  void stopReading();
  void tapOnLight(const std::shared_ptr<UIButton>& sender);
  void goBack(const std::shared_ptr<UIButton>& sender);
  static std::shared_ptr<UIImage> scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size);

  // Camera queue ("ScanQRCodeQueue").
  void captureOutput_didOutputMetadataObjects(AVCaptureOutput& output,
                                             const std::vector<std::shared_ptr<AVMetadataObject>>& objects,
                                             AVCaptureConnection* connection) override;
  // Main thread.
  void reportResult(const std::string& result);

 private:
  bool finished_ = false;  // reported, or left by the back button
};
