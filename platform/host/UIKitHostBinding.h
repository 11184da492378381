#pragma once
// Connects the desktop window to the application: it draws the application's visible windows
// and sends mouse touches to the front-most window under the pointer, typed text and editing
// keys to the first responder, and wheel turns to a scroll handler.
#include <functional>

#include "host/DesktopHost.h"

class UIKitHostBinding {
 public:
  // Installs the blocks on the host; the host may outlive nothing it was given.
  static void bind(DesktopHost& host);

  // Scrolling from the wheel, by the view layer that owns scrolling: given the point and the
  // distance in points, returns whether something scrolled. None is installed by default.
  using WheelHandler = std::function<bool(CGPoint point, double dx, double dy)>;
  static void setWheelHandler(WheelHandler handler);

  // Draws every visible window of the application, back to front.
  static void drawApplication(cairo_t* cr, CGSize points);
};
