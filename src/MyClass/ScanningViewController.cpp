/*
 * Runs the scan screen declared in the header. viewDidLoad lays out the hint, the frame image and
 * the line. Each viewWillAppear starts a 0.02 s timer that steps the line and starts the camera,
 * and viewWillDisappear stops both. The capture pipeline is built on the first appearance that
 * gets a camera input. Its delegate callback arrives on a serial queue and hands the first code's
 * text to the main thread, where showResult stops the session and raises the alert. The showing_
 * flag keeps reading stopped and later codes ignored until the alert's button clears it.
 */
#include "MyClass/ScanningViewController.h"

#include <cmath>

#include "capture/AVCaptureDevice.h"
#include "capture/AVCaptureDeviceInput.h"
#include "capture/AVCaptureSession.h"
#include "capture/AVCaptureVideoPreviewLayer.h"
#include "capture/AVMetadataMachineReadableCodeObject.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSTimer.h"
#include "quartz/CALayer.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"

// Stops the timer and the camera if the screen is destroyed without viewWillDisappear having run;
// the timer's block holds only a weak reference, so it does not keep this object alive.
ScanningViewController::~ScanningViewController() {
  if (timer) timer->invalidate();
  if (session) session->stopRunning();
}

void ScanningViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto v = view();
  v->setBackgroundColor(UIColor::whiteColor());
  auto hint = UILabel::create(CGRectMake(60, 100, 290, 50));
  hint->setBackgroundColor(UIColor::clearColor());
  hint->setNumberOfLines(2);
  hint->setTextColor(UIColor::blueColor());
  hint->setText("将条码二维码放入框中就能自动扫描");
  v->addSubview(hint);
  // The frame is square, with side equal to the view centre's x plus 30, and centred on the
  // screen; on a 375-point-wide view the centre is 187.5 and the side is 217.5.
  const double side = frameSide(v->center().x);
  imageView = UIImageView::create(CGRectMake((s.width - side) / 2, (s.height - side) / 2, side, side));
  imageView->setImage(UIImage::imageNamed("scanscanBg.png"));
  v->addSubview(imageView);
  // The line starts 5 points inside the frame's top-left corner, is 10 points narrower than the
  // frame and is one point tall.
  line = UIImageView::create(CGRectMake(imageView->x() + 5, imageView->y() + 5, side - 10, 1));
  line->setImage(UIImage::imageNamed("scanLine"));
  v->addSubview(line);
  // num counts 2-point steps from the frame's top; upOrdown false means the line is moving down.
  num = 0;
  upOrdown = false;
}

void ScanningViewController::startTimer() {
  // A second appearance without a disappearance in between must not schedule a second timer
  // stepping the same line.
  if (timer) return;
  std::weak_ptr<ScanningViewController> weak = self();
  timer = NSTimer::scheduledTimerWithTimeInterval(0.02, true, [weak](NSTimer&) {
    if (auto self = weak.lock()) self->animation1();
  });
}

void ScanningViewController::animation1() {
  const double top = imageView->y() + 5;
  if (!upOrdown) {
    ++num;
    line->setY(top + 2 * num);
    if (num == static_cast<std::int32_t>(std::floor((imageView->width() - 10) / 2))) upOrdown = true;
  } else {
    --num;
    line->setY(top + 2 * num);
    if (num == 0) upOrdown = false;
  }
}

void ScanningViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  startTimer();
  setupCamera();
}

void ScanningViewController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // Clearing the pointer lets the next startTimer make a new timer.
  if (timer) timer->invalidate();
  timer.reset();
  if (session) session->stopRunning();
}

void ScanningViewController::setupCamera() {
  // While the result alert is up, showing_ keeps the camera stopped on return; the alert's button
  // restarts it instead.
  if (session) {
    // Made once; coming back only starts it again.
    if (!showing_) session->startRunning();
    return;
  }
  device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  std::string error;
  input = AVCaptureDeviceInput::deviceInputWithDevice(device, &error);
  // With no input, session stays empty, so the next appearance tries the whole setup again.
  if (!input) {
    NSLog(error);
    return;
  }
  output = AVCaptureMetadataOutput::make();
  // Callbacks come one batch at a time on a serial queue, off the main thread.
  output->setMetadataObjectsDelegate(
      std::static_pointer_cast<AVCaptureMetadataOutputObjectsDelegate>(self()),
      DispatchQueue::serial("ScanningQueue"));
  auto v = view();
  const CGRect f = imageView->frame();
  const double vw = v->bounds().size.width, vh = v->bounds().size.height;
  // The rect of interest is fractions of the view with the axes swapped: the y offset over the
  // height first, then the x offset over the width, then height and width. A 217.5 frame in a 375
  // × 667 view gives about (0.337, 0.21, 0.326, 0.58).
  output->setRectOfInterest(CGRectMake((vh - f.size.height) / 2 / vh, (vw - f.size.width) / 2 / vw, f.size.height / vh,
                                       f.size.width / vw));
  session = AVCaptureSession::make();
  session->sessionPreset = AVCaptureSessionPresetHigh;
  if (session->canAddInput(input)) session->addInput(input);
  if (session->canAddOutput(output)) session->addOutput(output);
  output->setMetadataObjectTypes({AVMetadataObjectTypeEAN13Code, AVMetadataObjectTypeEAN8Code,
                                  AVMetadataObjectTypeCode128Code, AVMetadataObjectTypeQRCode});
  // Index 0 puts the preview under every subview so the hint, frame and line stay visible; the
  // frame is then raised above the rest.
  preview = AVCaptureVideoPreviewLayer::layerWithSession(session);
  preview->setVideoGravity(AVLayerVideoGravityResize);
  preview->setFrame(v->layer()->bounds());
  v->layer()->insertSublayer(preview, 0);
  v->bringSubviewToFront(imageView);
  const double W = vw;
  // Four half-transparent grey strips dim everything outside the frame: a full-width band above, a
  // strip on the left, a full-width band below and a strip on the right.
  for (const CGRect r : {CGRectMake(0, 0, W, f.origin.y), CGRectMake(0, f.origin.y, f.origin.x, f.size.height),
                         CGRectMake(0, CGRectGetMaxY(f), W, vh - CGRectGetMaxY(f)),
                         CGRectMake(CGRectGetMaxX(f), f.origin.y, W - CGRectGetMaxX(f), f.size.height)}) {
    auto shade = UIView::create(r);
    shade->setBackgroundColor(UIColor::grayColor());
    shade->setAlpha(0.5);
    v->addSubview(shade);
    shades.push_back(shade);
  }
  session->startRunning();
}

void ScanningViewController::captureOutput_didOutputMetadataObjects(AVCaptureOutput&,
                                                                    const std::vector<std::shared_ptr<AVMetadataObject>>& objects,
                                                                    AVCaptureConnection*) {
  // Only the first object counts; one that is not a readable code, or has no text, gives an empty
  // string.
  if (objects.empty()) return;
  auto code = std::dynamic_pointer_cast<AVMetadataMachineReadableCodeObject>(objects.front());
  const std::string text = code && code->stringValue() ? *code->stringValue() : std::string();
  std::weak_ptr<ScanningViewController> weak = self();
  // A weak reference makes a callback that arrives after the screen is gone do nothing.
  dispatch_async_main([weak, text] {
    if (auto self = weak.lock()) self->showResult(text);
  });
}

void ScanningViewController::showResult(const std::string& text) {
  // Several callbacks can queue up before stopRunning takes effect; this flag drops all but the
  // first until the alert is dismissed.
  if (showing_) return;
  showing_ = true;
  if (session) session->stopRunning();
  UIAlertView::initWithTitle("", "扫描结果：" + text, std::static_pointer_cast<UIAlertViewDelegate>(self()),
                             "Sure")
      ->show();
}

void ScanningViewController::alertView_clickedButtonAtIndex(UIAlertView&, long) {
  // If the screen left while the alert was up, the session stays stopped here, and the next
  // viewWillAppear restarts it through setupCamera now that showing_ is clear.
  showing_ = false;
  if (session && isVisible()) session->startRunning();
}
