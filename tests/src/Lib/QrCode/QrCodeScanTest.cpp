// The QR scanner screen, presented over a window and used through the driver, with camera
// pictures made by the app's own QR maker.
#include <gtest/gtest.h>

#include "Lib/QrCode/QrCodeScanViewController.h"
#include "automation/UIDriver.h"
#include "capture/AVCaptureDevice.h"
#include "capture/AVCaptureVideoPreviewLayer.h"
#include "capture/AVMetadataMachineReadableCodeObject.h"
#include "capture/AVCaptureMetadataOutput.h"
#include "classify/QrCode.h"
#include "foundation/Log.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSRunLoop.h"
#include "support/TestEnv.h"
#include "uikit/UIImage.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

// Records every reported text. When order is set, it also writes delegate reports into the list
// the block writes to, so the test can see which of the two came first.
struct Results : QrCodeScanViewControllerDelegate {
  std::vector<std::string>* order = nullptr;
  std::vector<std::string> texts;
  void sendResult(const std::string& result) override {
    texts.push_back(result);
    if (order) order->push_back("delegate " + result);
  }
};

class QrCodeScanTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    // Camera settings made by a test, such as setCameraPresent or setOpenError, are reset on both
    // sides of each test so they never reach the next one.
    AVCaptureDevice::resetStandIn();
    window = UIWindow::create();
    root = UIViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    driver = std::make_unique<UIDriver>(window);
    scanner = QrCodeScanViewController::init();
    results = std::make_shared<Results>();
    results->order = &order;
    scanner->delegate = results;
    // The block captures this and appends to the same order list as the delegate.
    scanner->block = [this](const std::string& text) { order.push_back("block " + text); };
  }
  void TearDown() override {
    scanner.reset();
    driver.reset();
    window.reset();
    AVCaptureDevice::resetStandIn();
    KpTest::TearDown();
  }
  void present() {
    root->presentViewController(scanner, true);
    // advance(1) lets the animated presentation finish before the test checks the screen.
    advance(1);
  }
  std::string qrPicture(const std::string& text) {
    // The counter gives each picture its own file, so a second picture in one test does not
    // overwrite the first.
    std::string path = dataDir->file("code-" + std::to_string(++pictures) + ".png");
    NSFileManager::defaultManager().createFileAtPath(path, UIImagePNGRepresentation(QrCode::makeQRCodeForString(text)));
    return path;
  }
  // What the camera queue reports for one picture holding this object.
  void detect(const std::string& type, std::optional<std::string> text) {
    auto object = std::make_shared<AVMetadataMachineReadableCodeObject>(type, CGRectMake(0, 0, 1, 1), text);
    AVCaptureMetadataOutput output;
    // Calls the delegate method directly, as the camera queue would, with no connection. Running
    // the main loop until idle then carries out whatever the scanner posts there.
    scanner->captureOutput_didOutputMetadataObjects(output, {object}, nullptr);
    NSRunLoop::main().runUntilIdle();
  }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIViewController> root;
  std::unique_ptr<UIDriver> driver;
  std::shared_ptr<QrCodeScanViewController> scanner;
  std::shared_ptr<Results> results;
  std::vector<std::string> order;
  int pictures = 0;
};

TEST_F(QrCodeScanTest, ACodeIsReportedOnceToDelegateThenBlockAndTheScreenCloses) {
  const std::string text = "http://127.0.0.1:8780/class/join?code=班级42";
  present();
  ASSERT_EQ(root->presentedViewController(), scanner);
  EXPECT_TRUE(driver->hasText("扫一扫"));
  EXPECT_TRUE(driver->hasText("打开照明"));
  AVCaptureDevice::queueFrameFromFile(qrPicture(text));

  ASSERT_TRUE(runUntil([&] { return !results->texts.empty(); }));
  // The delegate hears the text before the block, and each hears it exactly once.
  EXPECT_EQ(order, (std::vector<std::string>{"delegate " + text, "block " + text}));
  EXPECT_TRUE(Log::shared().contains("result----" + text));
  EXPECT_EQ(scanner->captureSession, nullptr) << "reading stops with the report";
  EXPECT_TRUE(scanner->shineView->isHidden());
  EXPECT_GT(scanner->videoPreviewLayer->framesShown(), 0);

  // Detections that were already on their way are not reported again.
  detect(AVMetadataObjectTypeQRCode, std::string("late"));
  // Still two entries: the late detection is dropped once reading has stopped.
  EXPECT_EQ(order.size(), 2u);
  advance(1);
  // Dismissal is animated, so the screen is gone only after the clock moves.
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(QrCodeScanTest, MadeCodeIsA300PointPictureAndNothingForEmptyText) {
  auto image = QrCode::makeQRCodeForString("KP");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), CGSizeMake(300, 300));
  // The corner pixel is white, so the code has a light margin around it.
  EXPECT_EQ(image->pixelAt(0, 0).r, 255) << "white quiet zone";
  EXPECT_EQ(QrCode::makeQRCodeForString(""), nullptr);
}

TEST_F(QrCodeScanTest, OnlyQRCodesWithTextAreReported) {
  // With no delegate, only the block reports, which shows the block does not depend on the
  // delegate.
  scanner->delegate.reset();
  present();
  detect(AVMetadataObjectTypeEAN13Code, std::string("9787107253157"));
  EXPECT_TRUE(Log::shared().contains("不是二维码"));
  // A QR code whose text is missing reports nothing.
  detect(AVMetadataObjectTypeQRCode, std::nullopt);
  EXPECT_TRUE(order.empty());
  detect(AVMetadataObjectTypeQRCode, std::string("only the block"));
  EXPECT_EQ(order, std::vector<std::string>{"block only the block"});
}

TEST_F(QrCodeScanTest, NoCameraShowsTheAlertAndReportsNothing) {
  AVCaptureDevice::setCameraPresent(false);
  present();
  auto texts = driver->alertTexts();
  EXPECT_EQ(texts, (std::vector<std::string>{"提示", "没有摄像头或摄像头不可用", "确定"}));
  EXPECT_EQ(scanner->captureSession, nullptr);
  ASSERT_TRUE(driver->pressAlertButton("确定"));
  EXPECT_TRUE(driver->alertTexts().empty());
  // Dismissing the alert does not close the scanner.
  EXPECT_EQ(root->presentedViewController(), scanner) << "the screen stays until the user goes back";
  EXPECT_TRUE(order.empty());
}

TEST_F(QrCodeScanTest, CameraThatCannotBeOpenedOnlyLogs) {
  AVCaptureDevice::setOpenError("not authorised");
  present();
  EXPECT_TRUE(Log::shared().contains("not authorised"));
  EXPECT_EQ(scanner->captureSession, nullptr);
  // An open error is only logged: no alert and no session.
  EXPECT_TRUE(driver->alertTexts().empty());
}

TEST_F(QrCodeScanTest, BackButtonClosesAndReportsNothing) {
  present();
  ASSERT_TRUE(scanner->captureSession);
  driver->tapAt(CGPointMake(35, 39));  // the back button
  EXPECT_EQ(scanner->captureSession, nullptr);
  AVCaptureDevice::queueFrameFromFile(qrPicture("too late"));
  // Neither the frame queued after going back nor a direct detection is reported.
  detect(AVMetadataObjectTypeQRCode, std::string("too late"));
  advance(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_TRUE(order.empty());
  // The queued frame is never consumed, because no camera reads after the session ends.
  EXPECT_EQ(AVCaptureDevice::queuedFrameCount(), 1u) << "no camera runs after going back";
}

TEST_F(QrCodeScanTest, TorchButtonSwitchesTheTorch) {
  present();
  auto device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  ASSERT_TRUE(driver->tap(UILocator::text("打开照明")));
  EXPECT_TRUE(device->isTorchActive());
  // The device is unlocked again after the torch is switched.
  EXPECT_FALSE(device->isLockedForConfiguration());
  ASSERT_TRUE(driver->tap(UILocator::text("关闭照明")));
  EXPECT_FALSE(device->isTorchActive());
  EXPECT_TRUE(driver->hasText("打开照明"));
}

// The torch button lies whole on the screen below the scan frame, on both phone sizes.
TEST_F(QrCodeScanTest, TheTorchButtonShowsWholeOnBothPhoneSizes) {
  // Window, root, driver and scanner are rebuilt after each setSize, so the layout is made for the
  // size just set.
  for (const CGSize size : {CGSize{320, 480}, CGSize{375, 667}}) {
    SCOPED_TRACE(size.width);
    UIScreen::mainScreen().setSize(size);
    window = UIWindow::create();
    root = UIViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    driver = std::make_unique<UIDriver>(window);
    scanner = QrCodeScanViewController::init();
    present();
    auto button = scanner->lightButton;
    ASSERT_TRUE(button);
    const CGRect whole = button->convertRectToView(button->bounds(), nullptr);
    // If the visible part equals the whole frame in window coordinates, the button is not clipped
    // by the screen.
    EXPECT_EQ(driver->visibleRect(button), whole);
    EXPECT_GE(whole.origin.y, CGRectGetMaxY(scanner->sanFrameView->convertRectToView(scanner->sanFrameView->bounds(), nullptr)));
    EXPECT_TRUE(driver->tap(UILocator::text("打开照明")));
    EXPECT_TRUE(driver->hasText("关闭照明"));
  }
  // Restores the default size, since the screen size outlives this test.
  UIScreen::mainScreen().setSize(UIScreen::kDefaultSize);
}

}  // namespace
