/*
 * viewDidLoad lays out the header, the square scan frame and the torch button. When a rear camera
 * exists, startReading wires a capture session whose QR results arrive on a serial queue in
 * captureOutput_didOutputMetadataObjects. That callback hops to the main queue through a weak
 * reference. reportResult, guarded by finished_, hands only the first result to the delegate and
 * the block, then stops the session and dismisses. goBack sets the same flag, so results still
 * queued afterwards are dropped.
 */
#include "QrCodeScanViewController.h"

#include <algorithm>
#include <cmath>

#include "capture/AVCaptureDevice.h"
#include "capture/AVCaptureDeviceInput.h"
#include "capture/AVCaptureSession.h"
#include "capture/AVCaptureVideoPreviewLayer.h"
#include "capture/AVMetadataMachineReadableCodeObject.h"
#include "capture/UIImagePickerController.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "quartz/CABasicAnimation.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"

QrCodeScanViewController::~QrCodeScanViewController() {
  // Stops a session that neither reportResult nor goBack stopped.
  if (captureSession) captureSession->stopRunning();
}

void QrCodeScanViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = std::static_pointer_cast<QrCodeScanViewController>(shared_from_this());
  const double W = UIScreen::mainScreen().bounds().size.width;
  auto root = view();

  auto background = UIImageView::create(root->bounds());
  background->setImage(UIImage::imageNamed("jiaocaiBack"));
  background->setUserInteractionEnabled(true);
  root->addSubview(background);

  auto header = UIView::create(CGRectMake(0, 0, W, 64));
  auto nav = UIImageView::create(CGRectMake(0, 0, W, 64));
  nav->setImage(UIImage::imageNamed("nav"));
  header->addSubview(nav);
  auto title = std::make_shared<UILabel>(CGRectMake(0, 24, W, 30));
  title->setTextAlignment(NSTextAlignment::Center);
  title->setTextColor(UIColor::whiteColor());
  title->setText("扫一扫");
  header->addSubview(title);
  auto back = UIButton::create(CGRectMake(20, 24, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self, &QrCodeScanViewController::goBack, UIControlEventTouchUpInside);
  header->addSubview(back);
  root->addSubview(header);

  // The scan frame is a square W - 60 wide, 60 points below the 64-point header. startReading
  // needs it in place for the preview layer.
  sanFrameView = UIView::create(CGRectMake(30, 124, W - 60, W - 60));
  root->addSubview(sanFrameView);

  // Below the scan frame, and smaller where a short screen leaves less room than its 120 points.
  const double lightTop = 124 + (W - 60);
  // Example: W = 320 on a 480-point screen gives lightTop 384 and light min(120, 480 - 384 - 8) =
  // 88.
  const double light = std::min(120.0, UIScreen::mainScreen().bounds().size.height - lightTop - 8);
  lightButton = UIButton::create(CGRectMake((W - light) / 2, lightTop, light, light));
  lightButton->layer()->setCornerRadius(light / 2);
  lightButton->layer()->setMasksToBounds(true);
  lightButton->setBackgroundColor(UIColor::orangeColor());
  lightButton->setTitle("打开照明", UIControlStateNormal);
  lightButton->addTarget(self, &QrCodeScanViewController::tapOnLight, UIControlEventTouchUpInside);
  root->addSubview(lightButton);

  if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera) ||
      !UIImagePickerController::isCameraDeviceAvailable(UIImagePickerControllerCameraDevice::Rear)) {
    // Shown once this screen is on the window, so that the alert lies over it.
    dispatch_async_main([] { UIAlertView::initWithTitle("提示", "没有摄像头或摄像头不可用", {}, "确定", {})->show(); });
    // With no camera no session is made; stopReading and the destructor only act on a session that
    // exists.
    return;
  }
  startReading();
}

bool QrCodeScanViewController::startReading() {
  std::string error;
  auto input = AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo),
                                                           &error);
  // Without an input nothing is set up and the error is only logged; viewDidLoad does not use the
  // return value.
  if (!input) {
    NSLog(error);
    return false;
  }
  captureSession = AVCaptureSession::make();
  captureSession->addInput(input);
  auto output = AVCaptureMetadataOutput::make();
  captureSession->addOutput(output);
  auto self = std::static_pointer_cast<QrCodeScanViewController>(shared_from_this());
  // The delegate is passed as a weak reference, so the output does not keep this controller alive.
  // Callbacks run on the serial queue, not the main thread.
  output->setMetadataObjectsDelegate(std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate>(self),
                                     DispatchQueue::serial("ScanQRCodeQueue"));
  output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode});

  videoPreviewLayer = AVCaptureVideoPreviewLayer::layerWithSession(captureSession);
  videoPreviewLayer->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
  videoPreviewLayer->setFrame(sanFrameView->layer()->bounds());
  sanFrameView->layer()->addSublayer(videoPreviewLayer);

  const double side = sanFrameView->bounds().size.width;
  shineView = UIImageView::create(CGRectMake(0, 0, side, 3));
  shineView->setImage(UIImage::imageNamed("shine"));
  sanFrameView->addSubview(shineView);
  auto move = CABasicAnimation::animationWithKeyPath("transform.translation.y");
  move->fromValue = 0.0;
  // Ending at height - 3 puts the 3-point line on the frame's bottom edge: 257 for a 260-point
  // frame.
  move->toValue = sanFrameView->bounds().size.height - 3;
  move->duration = 2.0;
  // HUGE_VALF repeats the sweep without end; it stops only when stopReading removes the
  // animations.
  move->repeatCount = HUGE_VALF;
  move->removedOnCompletion = false;
  move->fillMode = kCAFillModeForwards;
  shineView->layer()->addAnimation(move, "shine");

  captureSession->startRunning();
  return true;
}

void QrCodeScanViewController::stopReading() {
  if (captureSession) captureSession->stopRunning();
  if (shineView) {
    shineView->layer()->removeAllAnimations();
    shineView->setHidden(true);
  }
  captureSession.reset();
}

void QrCodeScanViewController::captureOutput_didOutputMetadataObjects(
    AVCaptureOutput&, const std::vector<std::shared_ptr<AVMetadataObject>>& objects, AVCaptureConnection*) {
  // Only the first object of a batch is looked at.
  if (objects.empty()) return;
  auto code = std::dynamic_pointer_cast<AVMetadataMachineReadableCodeObject>(objects.front());
  if (!code || code->type() != AVMetadataObjectTypeQRCode) {
    NSLog("不是二维码");
    return;
  }
  if (!code->stringValue()) return;
  std::weak_ptr<QrCodeScanViewController> weak =
      std::static_pointer_cast<QrCodeScanViewController>(shared_from_this());
  // The text is copied into the task and the controller is held weakly, so a controller that is
  // gone by then drops the result.
  dispatch_async_main([weak, text = *code->stringValue()] {
    if (auto self = weak.lock()) self->reportResult(text);
  });
}

void QrCodeScanViewController::reportResult(const std::string& result) {
  // Several callbacks can be queued before the session stops; the flag lets only the first
  // through.
  if (finished_) return;
  finished_ = true;
  stopReading();
  NSLog("result----" + result);
  // The delegate is told before the block runs; either may be absent.
  if (auto d = delegate.lock()) d->sendResult(result);
  if (block) block(result);
  dismissViewControllerAnimated(true);
}

void QrCodeScanViewController::goBack(const std::shared_ptr<UIButton>&) {
  // Set before stopping, so any result already queued for the main thread is dropped.
  finished_ = true;
  stopReading();
  dismissViewControllerAnimated(true);
}

void QrCodeScanViewController::tapOnLight(const std::shared_ptr<UIButton>& sender) {
  auto button = sender ? sender : lightButton;
  // The title is the only record of whether the torch is on.
  bool turnOn = button->titleForState(UIControlStateNormal) == "打开照明";
  auto device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  if (device && device->hasTorch()) {
    device->lockForConfiguration();
    device->setTorchMode(turnOn ? AVCaptureTorchModeOn : AVCaptureTorchModeOff);
    device->unlockForConfiguration();
  }
  button->setTitle(turnOn ? "关闭照明" : "打开照明", UIControlStateNormal);
}

std::shared_ptr<UIImage> QrCodeScanViewController::scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size) {
  return image ? image->resizedTo(size) : nullptr;
}
