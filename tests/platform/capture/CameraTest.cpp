// The camera stand-in: device, torch, input failures, and a running session that reads a
// picture file on the output's own queue.
#include <gtest/gtest.h>

#include <atomic>

#include "capture/AVCaptureDevice.h"
#include "capture/AVCaptureDeviceInput.h"
#include "capture/AVCaptureMetadataOutput.h"
#include "capture/AVCaptureSession.h"
#include "capture/AVMetadataMachineReadableCodeObject.h"
#include "capture/QRCodeGenerator.h"
#include "capture/UIImagePickerController.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "support/TestEnv.h"

namespace {

class CameraTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    AVCaptureDevice::resetStandIn();
  }
  void TearDown() override {
    AVCaptureDevice::resetStandIn();
    KpTest::TearDown();
  }
  // Renders the text as a QR image, writes it as a PNG in the test's data folder and returns the
  // path; a failed write is only a non-fatal failure, so the path is returned either way.
  std::string qrFile(const std::string& text, const std::string& name) {
    std::string path = dataDir->file(name);
    EXPECT_TRUE(QRCodeGenerator::imageForText(text)->writePNG(path));
    return path;
  }
};

// deviceInputWithDevice reports failure through the error out-parameter: an empty error on
// success, and nullptr with a message when opening fails or no device is given.
TEST_F(CameraTest, PresenceAndOpeningFailures) {
  EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera));
  EXPECT_TRUE(UIImagePickerController::isCameraDeviceAvailable(UIImagePickerControllerCameraDevice::Rear));
  EXPECT_FALSE(UIImagePickerController::isCameraDeviceAvailable(UIImagePickerControllerCameraDevice::Front));
  auto device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  ASSERT_TRUE(device);
  EXPECT_EQ(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeAudio), nullptr);
  std::string error;
  EXPECT_TRUE(AVCaptureDeviceInput::deviceInputWithDevice(device, &error));
  EXPECT_TRUE(error.empty());

  AVCaptureDevice::setOpenError("camera busy");
  EXPECT_EQ(AVCaptureDeviceInput::deviceInputWithDevice(device, &error), nullptr);
  EXPECT_NE(error.find("camera busy"), std::string::npos);

  // With the camera absent there is no default video device, so the next call is given a null
  // device directly.
  AVCaptureDevice::setCameraPresent(false);
  EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera));
  EXPECT_EQ(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), nullptr);
  EXPECT_EQ(AVCaptureDeviceInput::deviceInputWithDevice(nullptr, &error), nullptr);
  EXPECT_FALSE(error.empty());

  // After a reset, presence can also be switched off through the "camera.present" setting instead
  // of setCameraPresent.
  AVCaptureDevice::resetStandIn();
  Settings::shared().set("camera.present", false);
  EXPECT_FALSE(AVCaptureDevice::cameraPresent());
}

// setTorchMode without lockForConfiguration leaves the torch Off and logs "not locked"; under the
// lock it takes effect and stays active after unlocking.
TEST_F(CameraTest, TorchChangesOnlyUnderTheConfigurationLock) {
  auto device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  ASSERT_TRUE(device->hasTorch());
  device->setTorchMode(AVCaptureTorchModeOn);
  EXPECT_EQ(device->torchMode(), AVCaptureTorchModeOff);
  EXPECT_TRUE(Log::shared().contains("not locked"));
  ASSERT_TRUE(device->lockForConfiguration());
  device->setTorchMode(AVCaptureTorchModeOn);
  device->unlockForConfiguration();
  EXPECT_TRUE(device->isTorchActive());
  EXPECT_FALSE(device->isLockedForConfiguration());
}

// A delegate that records each delivered object's type and text, using "<nil>" when the object is
// not a machine-readable code or has no string value.
struct Reader : AVCaptureMetadataOutputObjectsDelegate {
  std::mutex mutex;
  std::vector<std::string> texts;
  std::vector<std::string> types;
  std::atomic<bool> onOwnQueue{true};
  std::shared_ptr<DispatchQueue> queue;
  void captureOutput_didOutputMetadataObjects(AVCaptureOutput&, const std::vector<std::shared_ptr<AVMetadataObject>>& objects,
                                             AVCaptureConnection*) override {
    // Once any call runs off the delegate queue, the flag stays false for the rest of the run. It
    // is atomic because the queue writes it and the test thread reads it.
    onOwnQueue = onOwnQueue && queue->isCurrent();
    // The appends are locked because the test thread polls count() while the queue is still
    // delivering.
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& o : objects) {
      types.push_back(o->type());
      auto code = std::dynamic_pointer_cast<AVMetadataMachineReadableCodeObject>(o);
      texts.push_back(code && code->stringValue() ? *code->stringValue() : "<nil>");
    }
  }
  // Number of objects delivered so far, read under the same mutex as the appends.
  std::size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return texts.size();
  }
};

// The whole path: frames queued on the device, session started, the output decodes each frame and
// calls the delegate on reader->queue.
TEST_F(CameraTest, RunningSessionReadsQueuedPicturesOnTheOutputQueue) {
  auto device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  auto input = AVCaptureDeviceInput::deviceInputWithDevice(device);
  auto session = AVCaptureSession::make();
  auto output = AVCaptureMetadataOutput::make();
  // The output offers no types until it is in a session that has an input; after both are added it
  // offers four.
  EXPECT_TRUE(output->availableMetadataObjectTypes().empty());
  session->addInput(input);
  session->addOutput(output);
  EXPECT_EQ(output->availableMetadataObjectTypes().size(), 4u);

  auto reader = std::make_shared<Reader>();
  reader->queue = DispatchQueue::serial("ScanQRCodeQueue");
  output->setMetadataObjectsDelegate(reader, reader->queue);
  // The unknown type is dropped and only the QR type is kept.
  output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode, "no.such.type"});
  EXPECT_EQ(output->metadataObjectTypes(), std::vector<std::string>{AVMetadataObjectTypeQRCode});

  // A blank grey frame is queued ahead of the QR frame, so the first frame decodes to nothing and
  // exactly one delivery is expected.
  std::string blank = dataDir->file("blank.png");
  PixelImage::grey(100, 100).writePNG(blank);
  AVCaptureDevice::queueFrameFromFile(blank);
  AVCaptureDevice::queueFrameFromFile(qrFile("第一个", "one.png"));
  session->startRunning();
  EXPECT_TRUE(session->isRunning());
  ASSERT_TRUE(runUntil([&] { return reader->count() >= 1; }));
  session->stopRunning();
  EXPECT_FALSE(session->isRunning());
  // Drains any delivery still on the queue, so the vectors can be compared without the lock.
  reader->queue->waitIdle();
  EXPECT_EQ(reader->texts, std::vector<std::string>{"第一个"});
  EXPECT_EQ(reader->types, std::vector<std::string>{AVMetadataObjectTypeQRCode});
  EXPECT_TRUE(reader->onOwnQueue);

  // A stopped session takes no pictures.
  int taken = session->framesDelivered();
  // A frame queued after the stop stays on the device: framesDelivered does not change and one
  // frame remains queued.
  AVCaptureDevice::queueFrameFromFile(qrFile("second", "two.png"));
  // Runs the main loop until it is idle, giving a stopped session every chance to take the frame.
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(session->framesDelivered(), taken);
  EXPECT_EQ(AVCaptureDevice::queuedFrameCount(), 1u);
}

// Nothing is queued, only the one file from the "camera.frames" setting, so seeing two or more
// deliveries shows the file is read again; the second delivery carries the same text.
TEST_F(CameraTest, PicturesFromTheSettingRepeat) {
  Settings::shared().set("camera.frames", Value::array({qrFile("from settings", "s.png")}));
  auto session = AVCaptureSession::make();
  session->addInput(AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo)));
  auto output = AVCaptureMetadataOutput::make();
  session->addOutput(output);
  auto reader = std::make_shared<Reader>();
  reader->queue = DispatchQueue::serial("reader");
  output->setMetadataObjectsDelegate(reader, reader->queue);
  output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode});
  session->startRunning();
  ASSERT_TRUE(runUntil([&] { return reader->count() >= 2; }));
  session.reset();  // destroying a running session stops it
  // After the session is destroyed, waits for the queue to go idle so no delivery is still
  // appending while texts is read.
  reader->queue->waitIdle();
  EXPECT_EQ(reader->texts[1], "from settings");
}

}  // namespace
