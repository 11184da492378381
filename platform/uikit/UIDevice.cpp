/*
 * Gives the single shared device object, forwards the version and vendor id to the foundation
 * Device layer, and announces orientation changes through the default notification centre.
 */
#include "uikit/UIDevice.h"

#include "foundation/Device.h"
#include "foundation/NSNotificationCenter.h"

UIDevice& UIDevice::currentDevice() {
  static UIDevice device;
  return device;
}

std::string UIDevice::systemVersion() const { return Device::systemVersion(); }
std::string UIDevice::identifierForVendor() const { return Device::identifierForVendor(); }

void UIDevice::setOrientation(UIDeviceOrientation o) {
  if (o == orientation_) return;
  orientation_ = o;
  NSNotificationCenter::defaultCenter().postNotificationName("UIDeviceOrientationDidChangeNotification", this);
}
