/*
 * Declares the device singleton. The system name, model, device name and idiom are fixed answers,
 * while orientation changes only through setOrientation.
 */
#pragma once
// The device: OS version text, model, orientation.
#include <string>

enum class UIDeviceOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, FaceUp = 5, FaceDown = 6 };
enum class UIUserInterfaceIdiom { Phone = 0, Pad = 1 };

class UIDevice {
 public:
  static UIDevice& currentDevice();
  std::string systemVersion() const;
  std::string systemName() const { return "iOS"; }
  std::string model() const { return "iPhone"; }
  std::string name() const { return "kp-device"; }
  std::string identifierForVendor() const;
  UIUserInterfaceIdiom userInterfaceIdiom() const { return UIUserInterfaceIdiom::Phone; }
  UIDeviceOrientation orientation() const { return orientation_; }
  // Posts "UIDeviceOrientationDidChangeNotification" on a change.
  void setOrientation(UIDeviceOrientation o);

 private:
  // Because it starts as Portrait, a first setOrientation(Portrait) posts no notification.
  UIDeviceOrientation orientation_ = UIDeviceOrientation::Portrait;
};
