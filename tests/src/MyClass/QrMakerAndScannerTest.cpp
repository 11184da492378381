// The stand-alone QR maker (made codes read back through zbar, recolouring) and the stand-alone
// code scanner (its geometry, the result alert and reading again after it).
#include <gtest/gtest.h>

#include <cmath>

#include "MyClass/KpZQrCode.h"
#include "MyClass/ScanningViewController.h"
#include "automation/UIDriver.h"
#include "capture/AVCaptureDevice.h"
#include "capture/AVCaptureSession.h"
#include "capture/AVMetadataMachineReadableCodeObject.h"
#include "capture/CodeReader.h"
#include "capture/PixelImage.h"
#include "coreimage/CIImage.h"
#include "foundation/NSRunLoop.h"
#include "support/TestEnv.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

// QR makers' tests need nothing beyond what KpTest already sets up.
class QrMakerTest : public KpTest {};

// Each text is made into a code, drawn at 250 points and read back. The extent's width is the
// module count, so the scale is 250 divided by it: a 25-wide extent gives scale 10 and a 250 by
// 250 image in which module 3 covers pixel columns 30 to 39.
TEST_F(QrMakerTest, AMadeCodeReadsBackWithSharpModules) {
  for (const std::string text : {"abc", "402113", "班级 http://127.0.0.1/class?id=3"}) {
    auto code = KpZQrCode::createQRForString(text);
    ASSERT_TRUE(code) << text;
    const CGRect extent = code->extent();
    // A whole-numbered extent lets its width be taken below as an int module count.
    EXPECT_EQ(extent, CGRectIntegral(extent));
    auto image = KpZQrCode::createNonInterpolatedUIImageFormCIImage(code, 250);
    ASSERT_TRUE(image);
    const int modules = static_cast<int>(extent.size.width);
    // The product is truncated toward zero, so any rounding error in 250 / width lowers the side
    // rather than raising it.
    const int side = static_cast<int>(extent.size.width * (250 / extent.size.width));
    EXPECT_EQ(image->size(), CGSizeMake(side, side)) << text;
    // Every pixel is black or white: no smoothing between modules.
    const double scale = 250 / extent.size.width;
    // Every third pixel in each direction is checked, about a ninth of the image.
    for (int y = 0; y < side; y += 3) {
      for (int x = 0; x < side; x += 3) {
        const auto p = image->pixelAt(x, y);
        ASSERT_TRUE(p.r == 0 || p.r == 255) << text << " at " << x << "," << y;
        // Within one module the colour does not change: the same as the module's first pixel.
        const int first = static_cast<int>(std::ceil(static_cast<int>(x / scale) * scale));
        ASSERT_EQ(p.r, image->pixelAt(std::min(first, side - 1), y).r) << text << " at " << x << "," << y;
      }
    }
    // A QR code has at least 21 modules per side, so a smaller width would mean the extent is not
    // counted in modules.
    EXPECT_GT(modules, 20);
    // Decoding goes through the PNG bytes, so what is checked is the picture as written out.
    auto pixels = PixelImage::fromPNGData(image->pngData());
    ASSERT_TRUE(pixels);
    // Exactly one QR symbol must be found, and its text must match with the CJK characters and the
    // URL intact.
    auto read = CodeReader::read(*pixels, {AVMetadataObjectTypeQRCode});
    ASSERT_EQ(read.size(), 1u) << text;
    EXPECT_EQ(read[0]->stringValue(), text);
  }
}

// Dark pixels of the recoloured copy must come out exactly 255, 0, 0 and opaque; every other
// sampled pixel must be fully transparent.
TEST_F(QrMakerTest, RecolouringPaintsTheDarkPixelsAndClearsTheRest) {
  auto image = KpZQrCode::createNonInterpolatedUIImageFormCIImage(KpZQrCode::createQRForString("abc"), 200);
  ASSERT_TRUE(image);
  auto red = KpZQrCode::imageBlackToTransparent(image, 255, 0, 0.9);
  ASSERT_TRUE(red);
  EXPECT_EQ(red->size(), image->size());
  // Both counts must end above zero, so neither branch can pass by never running.
  int dark = 0, clear = 0;
  for (int y = 0; y < static_cast<int>(image->size().height); y += 2) {
    for (int x = 0; x < static_cast<int>(image->size().width); x += 2) {
      const auto before = image->pixelAt(x, y);
      const auto after = red->pixelAt(x, y);
      // A red value of 0 marks a dark module, since the first test holds the maker to 0 or 255.
      if (before.r == 0) {
        ++dark;
        EXPECT_EQ((std::vector<int>{after.r, after.g, after.b, after.a}), (std::vector<int>{255, 0, 0, 255}));
      } else {
        ++clear;
        EXPECT_EQ(after.a, 0);
      }
    }
  }
  EXPECT_GT(dark, 0);
  EXPECT_GT(clear, 0);
  EXPECT_FALSE(KpZQrCode::imageBlackToTransparent(nullptr, 1, 2, 3));
}

// Each test starts and ends with the capture device reset, and ends with the screen back at its
// default size, so a size set by show never carries into a later test.
class ScannerTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    AVCaptureDevice::resetStandIn();
  }
  void TearDown() override {
    scanner.reset();
    window.reset();
    AVCaptureDevice::resetStandIn();
    UIScreen::mainScreen().setSize(UIScreen::kDefaultSize);
    KpTest::TearDown();
  }
  // The screen size is set before the window and scanner are made, because the scanner's frames
  // follow the screen. Running the main loop until idle lets loading, layout and the session start
  // finish before any check.
  void show(double width, double height) {
    UIScreen::mainScreen().setSize(CGSizeMake(width, height));
    window = UIWindow::create();
    scanner = ScanningViewController::create();
    window->setRootViewController(scanner);
    window->makeKeyAndVisible();
    NSRunLoop::main().runUntilIdle();
  }
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<ScanningViewController> scanner;
};

TEST_F(ScannerTest, FrameAndLineOnANarrowScreen) {
  show(320, 568);
  ASSERT_TRUE(scanner->imageView);
  // The 190-point frame is centred: (320 - 190) / 2 = 65 across and (568 - 190) / 2 = 189 down.
  // The line starts 5 points inside it and is 180 wide.
  EXPECT_EQ(scanner->imageView->frame(), CGRectMake(65, 189, 190, 190));
  EXPECT_EQ(scanner->line->frame(), CGRectMake(70, 194, 180, 1));
  // Down 90 steps, then up again.
  for (int i = 0; i < 90; ++i) scanner->animation1();
  EXPECT_EQ(scanner->num, 90);
  EXPECT_TRUE(scanner->upOrdown);
  // After 90 steps the line sits 180 below its start, the frame's inner height, and upOrdown has
  // turned true.
  EXPECT_DOUBLE_EQ(scanner->line->y(), 194 + 180);
  scanner->animation1();
  // The next step counts num back down.
  EXPECT_EQ(scanner->num, 89);
  // The rect of interest is a fraction of the camera picture, with its axes swapped against the
  // portrait screen. x and width come from the height 568, y and height from the width 320, so x =
  // 189 / 568.
  EXPECT_EQ(scanner->output->rectOfInterest(), CGRectMake((568.0 - 190) / 2 / 568, (320.0 - 190) / 2 / 320, 190.0 / 568, 190.0 / 320));
  EXPECT_EQ(scanner->shades.size(), 4u);
}

TEST_F(ScannerTest, AResultIsShownAndReadingGoesOnAfterSure) {
  show(375, 667);
  ASSERT_TRUE(scanner->session && scanner->session->isRunning());
  UIDriver driver(window);
  auto code = std::make_shared<AVMetadataMachineReadableCodeObject>(AVMetadataObjectTypeQRCode, CGRectMake(0, 0, 1, 1),
                                                                    std::string("abc"));
  // The delegate method is called directly, with the scanner's own output and no connection, just
  // as a camera read would call it.
  scanner->captureOutput_didOutputMetadataObjects(*scanner->output, {code}, nullptr);
  ASSERT_TRUE(runUntil([&] {
    for (const auto& t : driver.alertTexts()) {
      if (t == "扫描结果：abc") return true;
    }
    return false;
  }));
  // The session stays stopped while the result alert is up, so no second read can raise another
  // alert.
  EXPECT_FALSE(scanner->session->isRunning());
  ASSERT_TRUE(driver.pressAlertButton("Sure"));
  NSRunLoop::main().runUntilIdle();
  EXPECT_TRUE(scanner->session->isRunning());
  // Leaving stops line and camera; coming back starts them with the same pipeline.
  auto session = scanner->session;
  scanner->beginAppearanceTransition(false, false);
  scanner->endAppearanceTransition();
  EXPECT_FALSE(session->isRunning());
  EXPECT_FALSE(scanner->timer);
  scanner->beginAppearanceTransition(true, false);
  scanner->endAppearanceTransition();
  // Coming back reuses the same session object rather than building a new one.
  EXPECT_EQ(scanner->session, session);
  EXPECT_TRUE(session->isRunning());
  EXPECT_TRUE(scanner->timer);
}

}  // namespace
