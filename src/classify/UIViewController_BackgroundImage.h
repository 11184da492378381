#pragma once
// A full-size background picture for a screen.
#include <string>

class UIViewController;

class UIViewController_BackgroundImage {
 public:
  // Adds one new layer, as large as the view's bounds now, showing the named package picture
  // scaled to fill (no picture: an empty layer), as the topmost sublayer of the view's layer at
  // the time of the call, so that views added later lie above it. Each call adds a layer.
  static void setBackgroundImage(UIViewController& vc, const std::string& imageName);
};
