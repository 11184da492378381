// Every test of a program that links the capture library starts with the camera stand-in in
// its default state: no pictures queued from an earlier test.
#include "TestEnv.h"
#include "capture/AVCaptureDevice.h"

namespace {
const KpTestSetUpStep resetCameraStandIn([] { AVCaptureDevice::resetStandIn(); });
}  // namespace
